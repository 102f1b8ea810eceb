#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/SweepMath.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

/// Push-outs before a move: each resolves the deepest overlap left.
constexpr int MAX_PUSH_OUTS = 4;
/// Sweeps per move: the first goes along the motion, each further one slides along what was hit.
constexpr int MAX_SWEEPS = 5;
/// Motion left shorter than this is not swept.
constexpr float MIN_MOVE = 1.0e-5f;
/// Overlaps shallower than this are left alone (Bullet's contacts jitter at this scale).
constexpr float MIN_PENETRATION = 1.0e-4f;
/// Hit normals pointing down steeper than this are a ceiling.
constexpr float CEILING_NORMAL_Y = -0.7071f;
/// A wall tilted less than this (the y of its normal) is upright: what falls past it keeps falling.
constexpr float WALL_TILT = 0.02f;
/// A mesh sweep stops this close to the surface.
constexpr float SWEEP_TOLERANCE = 1.0e-4f;

/// The copy of a move's trigger enters that is delivered, kept between moves so that passing a trigger
/// does not allocate. A move made from inside a trigger callback finds it taken and uses its own.
thread_local std::vector<ContactPair> spareDelivery;

std::vector<ContactPair> TakeDeliveryList() {
    std::vector<ContactPair> list;
    list.swap(spareDelivery);
    list.clear();
    return list;
}

void ReturnDeliveryList(std::vector<ContactPair>& list) {
    if (list.capacity() > spareDelivery.capacity()) spareDelivery.swap(list);
}

/// The nearest convex solid a capsule sweep hits, and every convex trigger it touches on the way (the
/// caller drops those beyond the solid: Bullet reports them while it still searches for the nearest).
/// Mesh colliders in the way are only listed: SweepMesh handles them.
class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCallback(const BulletWorld& world, const PhysicsBody& self, int layer, const btVector3& motion, int sweep,
                  std::vector<BulletWorld::SweptTrigger>& triggers, std::vector<const PhysicsBody*>& meshes)
        : world_(world),
          self_(self),
          layer_(layer),
          motion_(motion),
          sweep_(sweep),
          triggers_(triggers),
          meshes_(meshes) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* other = BulletWorld::BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!other || !world_.QuerySees(&self_, layer_, *other, QueryTargets::Both)) return false;
        if (other->collider->GetShape() != ColliderShape::Mesh) return true;
        meshes_.push_back(other);
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const PhysicsBody* other = BulletWorld::BodyOf(result.m_hitCollisionObject);
        if (other->trigger) {
            for (BulletWorld::SweptTrigger& seen : triggers_)
                if (seen.id == other->id && seen.sweep == sweep_) {
                    seen.fraction = std::min(seen.fraction, static_cast<float>(result.m_hitFraction));
                    return m_closestHitFraction;
                }
            triggers_.push_back({other->id, sweep_, static_cast<float>(result.m_hitFraction)});
            return m_closestHitFraction;  // triggers never shorten the sweep
        }
        btVector3 n = normalInWorldSpace
                          ? result.m_hitNormalLocal
                          : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Triangle hits may report either face; a surface we run into faces against the motion.
        if (n.dot(motion_) > 0) n = -n;
        normal = n;
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }

    btVector3 normal{0, 0, 0};

private:
    const BulletWorld& world_;
    const PhysicsBody& self_;
    int layer_;
    btVector3 motion_;
    int sweep_;
    std::vector<BulletWorld::SweptTrigger>& triggers_;
    std::vector<const PhysicsBody*>& meshes_;
};

/// The first contact of the capsule (segment p–q, radius) moving by `motion` with a mesh collider's
/// triangles, within maxFraction of the motion; the normal in world space.
class MeshSweep final : public btTriangleCallback {
public:
    MeshSweep(const PhysicsBody& mesh, Vector3 p, Vector3 q, float radius, Vector3 motion, float maxFraction)
        : radius_(radius), best_(maxFraction) {
        // Into the mesh's space (its vertices carry the scale; the pose is a rotation and a shift).
        const btTransform& pose = mesh.object->getWorldTransform();
        basis_ = pose.getBasis();
        const btMatrix3x3 inverse = basis_.transpose();
        p_ = FromBullet(inverse * (ToBullet(p) - pose.getOrigin()));
        q_ = FromBullet(inverse * (ToBullet(q) - pose.getOrigin()));
        motion_ = FromBullet(inverse * ToBullet(motion));
        const float reach = radius + SWEEP_TOLERANCE;
        const Vector3 grow{reach, reach, reach};
        const Vector3 low = Vector3::Min(Vector3::Min(p_, q_), Vector3::Min(p_ + motion_, q_ + motion_)) - grow;
        const Vector3 high = Vector3::Max(Vector3::Max(p_, q_), Vector3::Max(p_ + motion_, q_ + motion_)) + grow;
        // A mesh collider's shape is a triangle mesh, or an empty shape (also concave) without triangles.
        static_cast<const btConcaveShape*>(mesh.cooked.shape.get())->processAllTriangles(this, ToBullet(low), ToBullet(high));
    }

    void processTriangle(btVector3* triangle, int, int) override {
        float fraction;
        Vector3 normal;
        if (sweepmath::SweepCapsuleTriangle(p_, q_, radius_, motion_, FromBullet(triangle[0]), FromBullet(triangle[1]),
                                            FromBullet(triangle[2]), best_, SWEEP_TOLERANCE, fraction, normal) &&
            (!hit_ || fraction < best_)) {
            hit_ = true;
            best_ = fraction;
            normal_ = normal;
        }
    }

    bool Hit() const { return hit_; }
    float Fraction() const { return best_; }
    Vector3 Normal() const { return FromBullet(basis_ * ToBullet(normal_)); }

private:
    float radius_;
    float best_;
    bool hit_ = false;
    Vector3 p_, q_, motion_, normal_;
    btMatrix3x3 basis_;
};

/// The deepest overlap of the capsule with a solid, as the direction and depth to push it out.
class PenetrationCallback final : public btCollisionWorld::ContactResultCallback {
public:
    PenetrationCallback(const BulletWorld& world, const PhysicsBody& self, int layer)
        : world_(world), self_(self), layer_(layer) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* other = BulletWorld::BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return other && world_.QuerySees(&self_, layer_, *other, QueryTargets::Solids);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar distance = point.getDistance();
        if (distance < deepest) {
            deepest = distance;
            // The normal points from the second object towards the first.
            normal = a->getCollisionObject() == self_.object.get() ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        }
        return 0;
    }

    btScalar deepest = 0;
    btVector3 normal{0, 0, 0};

private:
    const BulletWorld& world_;
    const PhysicsBody& self_;
    int layer_;
};

}  // namespace

CharacterController::CharacterController() : Collider(ColliderShape::Character) {
    // Room for a busy move's enters before the first trigger is met (the list keeps what it grows to).
    constexpr size_t DELIVERY_ROOM = 16;
    if (spareDelivery.capacity() < DELIVERY_ROOM) spareDelivery.reserve(DELIVERY_ROOM);
}

CharacterController::~CharacterController() = default;

void CharacterController::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void CharacterController::GetWorldSegment(Vector3& a, Vector3& b, float& radius) const {
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    radius = std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float half = std::max(std::fabs(height_) * std::fabs(scale.y) * 0.5f, radius);
    const Vector3 center = transform->TransformPoint(center_);
    const Vector3 along = Vector3::Up() * (half - radius);
    a = center - along;
    b = center + along;
}

Vector3 CharacterController::ClosestPoint(Vector3 point) const {
    Vector3 a, b;
    float radius;
    GetWorldSegment(a, b, radius);
    return ClosestPointOnCapsule(a, b, radius, point);
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    BulletWorld* world = GetBulletWorld();
    if (!world) {
        if (!warnedInactive_)
            Log::Error("CharacterController.Move on '" + GetName() +
                       "': the controller is not enabled on an active object; it does not move");
        warnedInactive_ = true;
        return CollisionFlags::None;
    }
    // Tweened objects, fresh road meshes and a direct move of our own object are seen first.
    world->SyncForQueries();
    world->SyncBody(*GetBody());
    PhysicsBody& body = *GetBody();
    btCollisionObject* object = body.object.get();
    const auto* shape = static_cast<const btConvexShape*>(object->getCollisionShape());
    const int layer = GetGameObject()->GetLayer();
    const float skin = std::max(skinWidth, 0.0f);
    // The capsule's axis (between its end spheres) about its centre, and its radius, in world units.
    const float radius = body.key.values[0];
    const Vector3 along = Vector3::Up() * (body.key.values[1] * 0.5f);
    const Vector3 start = FromBullet(object->getWorldTransform().getOrigin());
    Vector3 position = start;

    // 1. Out of whatever overlaps us (something moved into the capsule, or it grew).
    for (int i = 0; i < MAX_PUSH_OUTS; ++i) {
        PenetrationCallback penetration(*world, body, layer);
        world->Dynamics().contactTest(object, penetration);
        if (penetration.deepest > -MIN_PENETRATION) break;
        position += FromBullet(penetration.normal).Normalized() * (-penetration.deepest + skin);
        world->Place(body, position, Quaternion::Identity());
    }

    // 2. Collide and slide.
    std::vector<BulletWorld::SweptTrigger>& swept = world->sweptTriggers;
    swept.clear();
    const float groundNormalY = std::cos(Maths::Clamp(slopeLimit, 0.0f, 89.0f) * Maths::Deg2Rad);
    CollisionFlags flags = CollisionFlags::None;
    Vector3 remaining = motion;
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    for (int sweep = 0; sweep < MAX_SWEEPS && remaining.SqrMagnitude() > MIN_MOVE * MIN_MOVE; ++sweep) {
        const Vector3 target = position + remaining;
        from.setOrigin(ToBullet(position));
        to.setOrigin(ToBullet(target));
        world->sweptMeshes.clear();
        SweepCallback callback(*world, body, layer, ToBullet(remaining), sweep, swept, world->sweptMeshes);
        world->Dynamics().convexSweepTest(shape, from, to, callback);
        bool hit = callback.hasHit();
        float fraction = hit ? static_cast<float>(callback.m_closestHitFraction) : 1.0f;
        Vector3 normal = FromBullet(callback.normal);
        for (const PhysicsBody* mesh : world->sweptMeshes) {
            const MeshSweep meshSweep(*mesh, position - along, position + along, radius, remaining,
                                      mesh->trigger ? 1.0f : fraction);
            if (!meshSweep.Hit()) continue;
            if (mesh->trigger) {
                swept.push_back({mesh->id, sweep, meshSweep.Fraction()});
            } else {
                hit = true;
                fraction = meshSweep.Fraction();
                normal = meshSweep.Normal();
            }
        }
        if (!hit) {
            position = target;
            break;
        }
        std::erase_if(swept, [&](const auto& t) { return t.sweep == sweep && t.fraction > fraction; });
        normal = normal.Normalized();
        if (normal == Vector3::Zero()) normal = -remaining.Normalized();
        // To the contact, then a skin gap out along the surface normal.
        position = position + remaining * fraction + normal * skin;
        // What is left of the motion, without the part into the surface. The vertical part is kept
        // apart: a frame's gravity is a long way down, and sliding it along a tilted surface would
        // turn it into a shove sideways (a hair of tilt on the road into drift, a ledge's edge into a
        // throw across the track).
        remaining = target - position;
        if (normal.y >= groundNormalY) {
            // Ground: it takes the whole downward part; the rest goes on at full horizontal speed,
            // lifted onto the surface (up a walkable slope).
            flags = flags | CollisionFlags::Below;
            remaining.y = std::max(remaining.y, 0.0f);
            const float into = Vector3::Dot(remaining, normal);
            if (into < 0) remaining.y -= into / normal.y;
        } else {
            // A wall, a steep slope or a ceiling: no climbing it, no sliding down it.
            flags = flags | (normal.y <= CEILING_NORMAL_Y ? CollisionFlags::Above : CollisionFlags::Sides);
            if (std::fabs(normal.y) > WALL_TILT && remaining.y * normal.y < 0) remaining.y = 0;
            const Vector3 across = Vector3{normal.x, 0, normal.z}.Normalized();
            const float into = Vector3::Dot(remaining, across);
            if (into < 0) remaining -= across * into;
        }
    }

    world->Place(body, position, Quaternion::Identity());
    const Vector3 moved = position - start;
    Transform* transform = GetTransform();
    if (moved != Vector3::Zero()) transform->SetPosition(transform->GetPosition() + moved);
    body.transformVersion = transform->GetWorldVersion();
    const float dt = Time::DeltaTime();
    velocity_ = dt > 0 ? moved / dt : Vector3::Zero();
    collisionFlags_ = flags;

    // 3. Trigger enters: those passed, in path order, then those we end inside, by id.
    std::sort(swept.begin(), swept.end(), [](const auto& a, const auto& b) {
        if (a.sweep != b.sweep) return a.sweep < b.sweep;
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.id.Value() < b.id.Value();
    });
    std::vector<ContactPair>& enters = world->moveEnters;
    enters.clear();
    for (const auto& t : swept) {
        const ContactPair pair{t.id, body.id};
        if (!world->IsTouching(pair) && std::find(enters.begin(), enters.end(), pair) == enters.end())
            enters.push_back(pair);
    }
    const auto passed = static_cast<std::ptrdiff_t>(enters.size());
    world->FindTouching(body, world->touchingNow);
    world->UpdateContacts(body, world->touchingNow, enters);
    const auto firstEnd = enters.begin() + passed;
    auto endEnters = std::remove_if(firstEnd, enters.end(), [&](const ContactPair& pair) {
        return std::find(enters.begin(), firstEnd, pair) != firstEnd;
    });
    enters.erase(endEnters, enters.end());
    std::sort(enters.begin() + passed, enters.end(),
              [](const ContactPair& a, const ContactPair& b) { return a.trigger.Value() < b.trigger.Value(); });

    // Delivered from a copy: a callback may move this (or another) controller, or free this one.
    if (!enters.empty()) {
        std::vector<ContactPair> deliver = TakeDeliveryList();
        deliver.assign(enters.begin(), enters.end());
        enters.clear();
        world->Deliver(deliver);
        ReturnDeliveryList(deliver);
    }
    return flags;
}

}  // namespace engine
