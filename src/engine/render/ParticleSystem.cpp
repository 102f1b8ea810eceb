#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/FieldCode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

/// A particle is a flat octagon, opaque at its centre and fading to its rim: round and soft without a
/// texture, in 8 triangles (a hexagon's corners still showed at phone size).
constexpr int RIM_POINTS = 8;
constexpr int VERTICES_PER_PARTICLE = RIM_POINTS + 1;
constexpr int INDICES_PER_PARTICLE = RIM_POINTS * 3;
/// The rim's share of the centre's alpha: enough for a small blob to read on a phone, soft enough to
/// look round.
constexpr float RIM_ALPHA = 0.15f;
constexpr float RIM_COS[RIM_POINTS] = {1.0f, 0.70710678f, 0.0f, -0.70710678f, -1.0f, -0.70710678f, 0.0f, 0.70710678f};
constexpr float RIM_SIN[RIM_POINTS] = {0.0f, 0.70710678f, 1.0f, 0.70710678f, 0.0f, -0.70710678f, -1.0f, -0.70710678f};
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

std::string CheckEmitter(const ParticleSystem& p) {
    if (p.burst > p.maxParticles)
        return "burst " + std::to_string(p.burst) + " is more than maxParticles " + std::to_string(p.maxParticles) +
               "; raise maxParticles or lower burst";
    return {};
}

}  // namespace

void ParticleSystem::Reflect(TypeInfo<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("duration", &ParticleSystem::duration, 0.001, 3600)
        .Field("burst", &ParticleSystem::burst, 0, MAX_PARTICLES_LIMIT)
        .Field("rate", &ParticleSystem::rate, 0, 10000)
        .Field("maxParticles", &ParticleSystem::maxParticles, 1, MAX_PARTICLES_LIMIT)
        .Field("lifetime", &ParticleSystem::lifetime, 0.001, 3600)
        .Field("lifetimeRandom", &ParticleSystem::lifetimeRandom, 0, 1)
        .Field("speed", &ParticleSystem::speed, -1000, 1000)
        .Field("speedRandom", &ParticleSystem::speedRandom, 0, 1)
        .Field("spreadAngle", &ParticleSystem::spreadAngle, 0, 180)
        .Field("radius", &ParticleSystem::radius, 0, 1000)
        .Field("startSize", &ParticleSystem::startSize, 0, 1000)
        .Field("endSize", &ParticleSystem::endSize, 0, 1000)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravity", &ParticleSystem::gravity, -1000, 1000)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("seed", &ParticleSystem::seed)
        .Field("material", &ParticleSystem::material)
        .Check(&CheckEmitter);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnEnable() {
    // Without a renderer nothing would ever simulate: the emitter stays as idle as it started.
    if (Renderer* renderer = Renderer::Current()) renderer->AddParticleSystem(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (Renderer* renderer = Renderer::Current()) renderer->RemoveParticleSystem(*this);
    Stop();
    Clear();
}

void ParticleSystem::Play() {
    playing_ = true;
    burstDue_ = true;
    playTime_ = 0;
    rateEmitted_ = 0;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
    count_ = 0;
    pending_ = 0;
}

void ParticleSystem::Emit(int count) {
    // Capped, so code asking every frame of a headless run (where nothing simulates) holds no debt.
    if (count > 0) pending_ = std::min(pending_ + std::min(count, maxParticles), maxParticles);
}

void ParticleSystem::EnsureStorage() {
    if (particles_.size() == static_cast<size_t>(maxParticles)) return;
    particles_.clear();
    particles_.shrink_to_fit();
    particles_.resize(static_cast<size_t>(std::max(maxParticles, 1)));
    count_ = std::min(count_, maxParticles);
}

void ParticleSystem::Simulate(float deltaTime) {
    if (!IsAlive()) return;
    const float dt = std::max(deltaTime, 0.0f);

    // Age, move and retire; the last live particle fills a retired one's place, so the live ones stay
    // packed at the front and nothing moves in memory but that one.
    Vector3 pull{0, -gravity, 0};
    if (simulationSpace == ParticleSpace::Local) pull = Quaternion::Inverse(GetTransform()->GetRotation()) * pull;
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        p.velocity += pull * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    int due = pending_;
    pending_ = 0;
    if (playing_) {
        if (burstDue_) {
            due += burst;
            burstDue_ = false;
        }
        playTime_ += dt;
        // Counted from the play's start rather than added up per frame, so a rate gives exactly
        // rate × duration particles whatever the frames were.
        const double emitted = std::min(playTime_, static_cast<double>(duration)) * rate;
        const int total = static_cast<int>(std::floor(emitted + 1e-6));
        due += total - rateEmitted_;
        rateEmitted_ = total;
        if (playTime_ >= duration) {
            if (loop) {
                playTime_ -= duration;
                rateEmitted_ = 0;
                burstDue_ = true;
            } else {
                playing_ = false;
            }
        }
    }
    if (due > 0) Spawn(due);
}

Vector3 ParticleSystem::NextDirection() {
    if (spreadAngle <= 0) return Vector3::Up();
    if (spreadAngle < 90) {
        // Up tilted by a point of the disc scaled to the cone's rim: only +, × and sqrt per particle,
        // so the same seed gives the same particles on every platform.
        const float reach = std::tan(spreadAngle * DEGREES_TO_RADIANS);
        for (;;) {
            const float x = NextRange(-1.0f, 1.0f), z = NextRange(-1.0f, 1.0f);
            if (x * x + z * z <= 1.0f) return Vector3{x * reach, 1, z * reach}.Normalized();
        }
    }
    // Wide cones: directions of the whole sphere, kept when inside the cone (half or more of them are).
    const float minCos = std::cos(spreadAngle * DEGREES_TO_RADIANS);
    for (;;) {
        const Vector3 p{NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f)};
        const float sq = p.SqrMagnitude();
        if (sq > 1.0f || sq < 1e-4f) continue;
        const Vector3 d = p / std::sqrt(sq);
        if (d.y >= minCos - 1e-6f) return d;
    }
}

void ParticleSystem::Spawn(int count) {
    EnsureStorage();
    if (!seeded_) {
        // The golden-ratio step keeps nearby seeds of emitter and run from giving related streams.
        random_ = Random::StateFromSeed(static_cast<uint32_t>(seed) * 0x9E3779B9u ^ Random::GetSeed());
        seeded_ = true;
    }
    const bool world = simulationSpace == ParticleSpace::World;
    const Transform* transform = GetTransform();
    const Quaternion rotation = world ? transform->GetRotation() : Quaternion::Identity();
    const Vector3 origin = world ? transform->GetPosition() : Vector3{};
    const int room = maxParticles - count_;
    for (int n = std::min(count, room); n > 0; --n) {
        Particle& p = particles_[static_cast<size_t>(count_++)];
        Vector3 offset;
        if (radius > 0) {
            do {
                offset = {NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f)};
            } while (offset.SqrMagnitude() > 1.0f);
            offset = offset * radius;
        }
        const Vector3 direction = NextDirection();
        const float speedNow = speed * (1.0f - speedRandom * NextValue());
        p.position = origin + rotation * offset;
        p.velocity = rotation * direction * speedNow;
        p.age = 0;
        p.lifetime = lifetime * (1.0f - lifetimeRandom * NextValue());
        if (p.lifetime <= 0) p.lifetime = 1e-3f;
    }
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    const float t = particle.age / particle.lifetime;
    return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    return Color::Lerp(startColor, endColor, particle.age / particle.lifetime);
}

std::shared_ptr<const Mesh> ParticleSystem::BuildMesh(const Vector3& right, const Vector3& up) {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = GetGameObject()->GetName() + " particles";
    }
    // Made for the whole storage at once: the lists never grow again while the cap stays.
    const size_t cap = particles_.size();
    if (vertices_.size() != cap * VERTICES_PER_PARTICLE) {
        vertices_.assign(cap * VERTICES_PER_PARTICLE, Vector3{});
        colors_.assign(cap * VERTICES_PER_PARTICLE, Color{});
        triangles_.resize(cap * INDICES_PER_PARTICLE);
        for (size_t i = 0; i < cap; ++i) {
            const int centre = static_cast<int>(i * VERTICES_PER_PARTICLE);
            for (int k = 0; k < RIM_POINTS; ++k) {
                int* tri = &triangles_[i * INDICES_PER_PARTICLE + static_cast<size_t>(k) * 3];
                // Counter-clockwise seen from the camera, whichever way right × up points.
                tri[0] = centre;
                tri[1] = centre + 1 + (k + 1) % RIM_POINTS;
                tri[2] = centre + 1 + k;
            }
        }
    }
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        const float half = SizeOf(p) * 0.5f;
        Color color = ColorOf(p);
        const size_t base = static_cast<size_t>(i) * VERTICES_PER_PARTICLE;
        vertices_[base] = p.position;
        colors_[base] = color;
        color.a *= RIM_ALPHA;
        for (int k = 0; k < RIM_POINTS; ++k) {
            vertices_[base + 1 + static_cast<size_t>(k)] = p.position + right * (RIM_COS[k] * half) + up * (RIM_SIN[k] * half);
            colors_[base + 1 + static_cast<size_t>(k)] = color;
        }
    }
    const size_t vertexCount = static_cast<size_t>(count_) * VERTICES_PER_PARTICLE;
    mesh_->AssignColoredTriangles({vertices_.data(), vertexCount}, {colors_.data(), vertexCount},
                                  {triangles_.data(), static_cast<size_t>(count_) * INDICES_PER_PARTICLE});
    return mesh_;
}

std::shared_ptr<Material> ParticleSystem::GetDrawMaterial() {
    if (material) return material;
    if (!defaultMaterial_) {
        defaultMaterial_ = std::make_shared<Material>();
        defaultMaterial_->transparent = true;
        defaultMaterial_->unlit = true;
    }
    return defaultMaterial_;
}

}  // namespace engine
