#pragma once
// An emitter of small camera-facing blobs that live a while and fade: bursts (a pickup, a hit) and
// steady streams (dust, confetti). The particles are simulated on the CPU in storage of maxParticles
// made once, each emitter drawn as one mesh (one draw call) with its material, and left out like any
// mesh when its particles are outside the view.
//
// Only what draws: nothing gameplay reads. The renderer advances its emitters once a frame, after every
// update (World::Frame, phase 9), so a run without a renderer (--headless) spends nothing on them and
// its emitters never start their storage. Their randomness is their own generator (the seed field
// mixed with the run's seed), never the engine's stream, so adding an effect changes no run.
//
//   {"type": "ParticleSystem", "fields": {"burst": 24, "lifetime": 0.6, "speed": 4, "spreadAngle": 70,
//    "startSize": 0.3, "endSize": 0.05, "startColor": [0.3, 1, 0.85, 1], "endColor": [1, 1, 1, 0],
//    "gravity": 6}}
//
// docs/effects.md lists every field for designers.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/time/Random.h"

namespace engine {

/// Where particles live once emitted.
enum class ParticleSpace {
    /// In the emitter's object: they move, turn and scale with it (a trail stuck to a character).
    Local = 0,
    /// In the world: once out, they stay where they were thrown whatever the emitter does next.
    World = 1,
};

inline EnumNames<ParticleSpace> ReflectEnum(ParticleSpace*) {
    return {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}};
}

/// One live particle, in the emitter's simulation space.
struct Particle {
    Vector3 position;
    /// Metres per second.
    Vector3 velocity;
    /// Seconds since it was emitted, and how long it lives in all.
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public Component {
public:
    /// Hard cap of the storage; content asking for more fails at load.
    static constexpr int MAX_PARTICLES_LIMIT = 4096;

    // --- Fields (content) ------------------------------------------------------------------------
    /// Starts playing whenever the component is enabled (its object shown).
    bool playOnAwake = true;
    /// Plays again from the start (burst included) each time duration runs out; otherwise one play.
    bool loop = false;
    /// Seconds of one play: the rate emits during it.
    float duration = 1;
    /// Particles emitted at once when a play starts.
    int burst = 0;
    /// Particles per second during a play.
    float rate = 0;
    /// Size of the storage: particles past it are not emitted while it is full.
    int maxParticles = 64;
    /// Seconds a particle lives; lifetimeRandom (0–1) is the share of it each may lose at random.
    float lifetime = 1;
    float lifetimeRandom = 0;
    /// Metres per second a particle leaves with; speedRandom (0–1) the share it may lose at random.
    float speed = 1;
    float speedRandom = 0;
    /// Half-angle in degrees of the cone around the object's up (+y) that particles leave along:
    /// 0 straight up, 90 a half sphere, 180 every way.
    float spreadAngle = 30;
    /// Particles start anywhere in a ball of this radius (metres) around the object.
    float radius = 0;
    /// Width in metres at birth and at death, linear in between.
    float startSize = 0.2f;
    float endSize = 0.2f;
    /// Colour (alpha included) at birth and at death, linear in between; times the material's colour.
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    /// Metres per second squared pulling every particle down the world's −y (negative lifts).
    float gravity = 0;
    ParticleSpace simulationSpace = ParticleSpace::World;
    /// Mixed with the run's seed (Random::GetSeed): the same pair gives the same particles.
    int seed = 0;
    /// Drawn with; null draws unlit and blended, which is what particles nearly always want. An
    /// opaque material draws the blobs' soft edges hard.
    std::shared_ptr<Material> material;

    // --- Code ------------------------------------------------------------------------------------
    ~ParticleSystem() override;
    void OnEnable() override;
    /// Stops and clears: a hidden effect shown again starts afresh.
    void OnDisable() override;

    /// Starts a play from its beginning (its burst on the next simulation); particles still out stay.
    void Play();
    /// Ends the play: nothing more is emitted, particles out live out their lives.
    void Stop();
    /// Removes every particle and whatever Emit queued.
    void Clear();
    /// Emits `count` particles at the next simulation, play or no play (as many as the storage has room).
    void Emit(int count);

    /// Advances by `deltaTime` seconds: ages, moves and retires the particles out, then emits what is
    /// due (the play's burst, its rate, Emit's count) at age 0. The renderer calls it once a frame.
    void Simulate(float deltaTime);

    bool IsPlaying() const { return playing_; }
    /// Playing, or particles still out.
    bool IsAlive() const { return playing_ || count_ > 0 || pending_ > 0; }
    int GetParticleCount() const { return count_; }
    /// The particle at `index` (below GetParticleCount), in the simulation space.
    const Particle& GetParticle(int index) const { return particles_[static_cast<size_t>(index)]; }
    /// Room of the storage; 0 until the first simulation that emits, then maxParticles.
    size_t GetCapacity() const { return particles_.capacity(); }
    /// A live particle's width and colour now, from its age.
    float SizeOf(const Particle& particle) const;
    Color ColorOf(const Particle& particle) const;

    /// Rebuilds the mesh of the live particles facing a camera whose right and up (unit vectors, in the
    /// simulation space) are given, and returns it; it lives as long as the emitter.
    std::shared_ptr<const Mesh> BuildMesh(const Vector3& right, const Vector3& up);
    /// What the mesh is drawn with: the material field, or the emitter's own unlit, blended one.
    std::shared_ptr<Material> GetDrawMaterial();

    static void Reflect(TypeInfo<ParticleSystem>& t);

private:
    void Spawn(int count);
    float NextValue() { return Random::BitsToValue(Random::NextBits(random_)); }
    float NextRange(float a, float b) { return Random::BitsToRange(Random::NextBits(random_), a, b); }
    /// A unit direction inside the cone of spreadAngle around +y.
    Vector3 NextDirection();
    void EnsureStorage();

    std::vector<Particle> particles_;
    int count_ = 0;
    /// Asked for by Emit, not yet emitted.
    int pending_ = 0;
    bool playing_ = false;
    bool burstDue_ = false;
    /// Seconds into the play, and particles the rate has emitted in it.
    double playTime_ = 0;
    int rateEmitted_ = 0;
    bool seeded_ = false;
    Random::State random_{};

    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> defaultMaterial_;
    std::vector<Vector3> vertices_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
};

}  // namespace engine
