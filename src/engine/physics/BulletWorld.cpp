#include "engine/physics/BulletWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

/// Gives the thread's spare list of an enter's components room for this many (see EnterOn).
void ReserveEnterRoom(size_t components);

/// Records that stopped moving stay in sync between steps this many steps longer (0.5 s at 50 Hz):
/// a tween pausing for a frame does not drop out.
constexpr uint64_t MOVING_KEEP_STEPS = 25;
/// Broadphase tree nodes kept free from the start: a leaf moving between the two trees takes one or
/// two, and a frame moves a handful at most.
constexpr size_t NODE_ROOM = 64;
/// Bullet's default box margin; thin boxes get a smaller one so the margin never exceeds the box.
constexpr btScalar BOX_MARGIN = 0.04f;

// Walks up the parents, starting with the object itself, so an object counts as part of its own
// hierarchy. A null object gives false.
bool IsInHierarchy(const GameObject* object, const GameObject* root) {
    for (const GameObject* go = object; go; go = go->GetParent())
        if (go == root) return true;
    return false;
}

// Removes the first match and keeps the order of the rest; a value that is not in the list is
// ignored. The first match is enough here because a body is entered at most once in the lists this
// is used on.
template <class T>
void EraseValue(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// Bullet only makes broadphase pairs that the simulation needs: a dynamic solid against another solid
// on a colliding layer. Triggers, statics and character capsules find their contacts by queries, so
// static scenery costs the step nothing.
class BulletWorld::PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const BulletWorld& world) : world_(world) {}

    // Bullet asks this when two broadphase boxes begin to overlap, not again on each step. A body
    // whose kind, trigger flag or layer changes must therefore be taken out and added again before
    // the new answer counts.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const PhysicsBody* a = BodyOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
        const PhysicsBody* b = BodyOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
        // A record without a collider is a rigidbody with no shape, so it has nothing to collide
        // with.
        if (!a || !b || !a->collider || !b->collider || a->trigger || b->trigger) return false;
        if (a->kind != BodyKind::Dynamic && b->kind != BodyKind::Dynamic) return false;
        // Several colliders may sit on one object; they must not push each other apart.
        if (a->gameObject == b->gameObject) return false;
        return world_.LayersCollide(a->layer, b->layer);
    }

private:
    const BulletWorld& world_;
};

// --- Construction ------------------------------------------------------------------------------

namespace {

/// Bullet's pools, sized to what a level holds at once rather than its default of 4,096 of each
/// (3.6 MB of contact manifolds alone, touched up front). Only pairs with a simulated body take them:
/// the busiest shipped level has two at a time; one past the pool is taken from the heap instead.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

}  // namespace

BulletWorld::MemoryRoom::MemoryRoom() {
    bulletmemory::Install();
    bulletmemory::Reserve(sizeof(btDbvtNode), NODE_ROOM);
}

BulletWorld::BulletWorld()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get())),
      statics_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get())),
      pairFilter_(std::make_unique<PairFilter>(*this)) {
    // Statics only move when we place them (and then refresh their box ourselves).
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~0u);
    SetGravity(PhysicsWorld::DEFAULT_GRAVITY);
    // Room for a busy frame's contacts up front: the lists keep their room, so only a frame with more
    // contacts than any before it allocates, and the first gate or gem of a run does not.
    for (auto* ids : {&touchingNow, &scratchIds_}) ids->reserve(CONTACT_ROOM);
    for (auto* pairs : {&moveEnters, &touching_, &stepEnters_, &spareEnters_}) pairs->reserve(CONTACT_ROOM);
    sweptTriggers.reserve(CONTACT_ROOM);
    sweptMeshes.reserve(CONTACT_ROOM);
    contactChecks_.reserve(CONTACT_ROOM);
    toSync_.reserve(CONTACT_ROOM);
    syncing_.reserve(CONTACT_ROOM);
    ReserveEnterRoom(CONTACT_ROOM);
    // The broadphase's pair search keeps a stack in each tree that it sizes on its first use, which
    // would be the first played frame.
    for (btDbvt& tree : broadphase_->m_sets) tree.m_stkStack.reserve(btDbvt::DOUBLE_STACKSIZE);
}

BulletWorld::~BulletWorld() {
    // Objects normally leave with their components (the world destroys objects before its modules);
    // anything still here is unlinked so no component points into freed memory.
    for (auto& body : bodies_) {
        RemoveFromWorld(*body);
        body->gameObject->GetTransform()->SetListener(nullptr);
        if (body->collider) {
            body->collider->world_ = nullptr;
            body->collider->body_ = nullptr;
        }
        if (body->rigidbody) {
            body->rigidbody->world_ = nullptr;
            body->rigidbody->body_ = nullptr;
        }
    }
    bodies_.clear();
    statics_.reset();
    dynamics_.reset();
}

// --- Settings ----------------------------------------------------------------------------------

void BulletWorld::SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    dynamics_->setGravity(ToBullet(gravity));
    for (auto& body : bodies_) ApplyGravity(*body);
}

// Gives a dynamic body the world's gravity or none, depending on its rigidbody's flag. Other kinds
// are not moved by forces and are left alone.
void BulletWorld::ApplyGravity(PhysicsBody& body) {
    if (body.kind != BodyKind::Dynamic) return;
    const bool use = body.rigidbody && body.rigidbody->useGravity_;
    body.Rigid()->setGravity(use ? ToBullet(gravity_) : btVector3(0, 0, 0));
    // A sleeping body is not simulated, so without waking it would stay put after the gravity
    // changed or was switched on.
    if (use) body.Rigid()->activate();
}

// Both layers must be from 0 to 31, since each is used as a shift in a 32-bit mask. Both rows are
// written so the matrix stays symmetric: for layers 3 and 5 with collide false, bit 5 goes from
// row 3 and bit 3 from row 5.
void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    if (collide) {
        layerMasks_[a] |= bitB;
        layerMasks_[b] |= bitA;
    } else {
        layerMasks_[a] &= ~bitB;
        layerMasks_[b] &= ~bitA;
    }
    // Existing broadphase pairs were filtered with the old matrix: let the simulated bodies pair again.
    for (auto& body : bodies_)
        if (body->kind == BodyKind::Dynamic && body->collider) {
            RemoveFromWorld(*body);
            AddToWorld(*body);
        }
}

// --- Membership --------------------------------------------------------------------------------

Rigidbody* BulletWorld::ActiveRigidbodyOn(const GameObject& go) {
    // An inactive or disabled rigidbody counts as absent, so a collider added beside it becomes
    // static.
    Rigidbody* rigidbody = go.GetComponent<Rigidbody>();
    return rigidbody && rigidbody->IsActiveAndEnabled() ? rigidbody : nullptr;
}

// The order of the tests is the rule. A character shape wins over everything, a missing rigidbody
// means static, and a mesh falls back to kinematic even if its rigidbody asks to be simulated. A
// rigidbody without a collider can still be dynamic.
BodyKind BulletWorld::KindFor(const Collider* collider, const Rigidbody* rigidbody) const {
    if (collider && collider->GetShape() == ColliderShape::Character) return BodyKind::Character;
    if (!rigidbody) return BodyKind::Static;
    if (rigidbody->isKinematic_) return BodyKind::Kinematic;
    if (collider && collider->GetShape() == ColliderShape::Mesh) return BodyKind::Kinematic;
    return BodyKind::Dynamic;
}

void BulletWorld::AddCollider(Collider& collider) {
    // Adding a collider that already has a record does nothing.
    if (collider.body_) return;
    Rigidbody* rigidbody = nullptr;
    if (collider.GetShape() != ColliderShape::Character) {
        rigidbody = ActiveRigidbodyOn(*collider.GetGameObject());
        if (rigidbody && rigidbody->body_) {
            if (rigidbody->body_->collider) {
                rigidbody = nullptr;  // the body already has its shape; this collider just follows the object
            } else {
                // The body was a point mass waiting for a shape: this collider becomes it.
                rigidbody->velocity_ = rigidbody->GetVelocity();
                rigidbody->angularVelocity_ = rigidbody->GetAngularVelocity();
                // The velocities were copied out first because they would go with the point mass.
                // CreateBody below starts the new body from those fields, so the motion carries
                // on.
                DestroyBody(*rigidbody->body_);
                rigidbody->body_ = nullptr;
            }
        }
    }
    if (rigidbody && collider.GetShape() == ColliderShape::Mesh && !rigidbody->isKinematic_)
        Log::Warning("MeshCollider on '" + collider.GetName() +
                     "': a mesh cannot be a dynamic body; it moves as a kinematic one (make the Rigidbody kinematic)");
    // The back-links are set after this call. That works because Rebuild, which runs inside it,
    // reaches the collider and rigidbody through the record's own pointers.
    PhysicsBody& body = CreateBody(&collider, rigidbody);
    collider.world_ = this;
    collider.body_ = &body;
    if (rigidbody) {
        rigidbody->world_ = this;
        rigidbody->body_ = &body;
    }
}

// Drops the collider's record but keeps its rigidbody simulated: the velocities are saved, then
// AddRigidbody finds the rigidbody a new home that starts from them.
void BulletWorld::RemoveCollider(Collider& collider) {
    PhysicsBody* body = collider.body_;
    if (!body) return;
    Rigidbody* rigidbody = body->rigidbody;
    if (rigidbody) {
        rigidbody->velocity_ = rigidbody->GetVelocity();
        rigidbody->angularVelocity_ = rigidbody->GetAngularVelocity();
        // Must be null before AddRigidbody is called, which returns at once for a rigidbody that
        // still has a body.
        rigidbody->body_ = nullptr;
    }
    DestroyBody(*body);
    collider.world_ = nullptr;
    // Also cleared before AddRigidbody, which scans the object's colliders for one with a body and
    // would otherwise pick this one, whose record is gone.
    collider.body_ = nullptr;
    if (rigidbody) {
        rigidbody->world_ = nullptr;
        AddRigidbody(*rigidbody);  // onto the object's next collider, or as a point mass
    }
}

void BulletWorld::RefreshCollider(Collider& collider) {
    PhysicsBody* body = collider.body_;
    if (!body) return;
    const bool trigger = collider.GetShape() != ColliderShape::Character && collider.isTrigger_;
    if (trigger != body->trigger) {
        Rebuild(*body);
    } else if (!(ComputeKey(*body) == body->key)) {
        if (!ResizeInPlace(*body)) Rebuild(*body);
    } else {
        PlaceFromTransform(*body);
        MarkMoved(*body);
    }
}

// Joins the first collider, in component order, that is in the world and has no rigidbody yet;
// further colliders on the object keep their own records. With no such collider the rigidbody gets
// a record of its own with an empty shape.
void BulletWorld::AddRigidbody(Rigidbody& rigidbody) {
    if (rigidbody.body_) return;
    GameObject& go = *rigidbody.GetGameObject();
    for (size_t i = 0; i < go.GetComponentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(go.GetComponentAt(i));
        if (!collider || !collider->body_ || collider->body_->rigidbody) continue;
        // A character's body is moved by its own component and would ignore the rigidbody in
        // KindFor.
        if (collider->GetShape() == ColliderShape::Character) continue;
        PhysicsBody& body = *collider->body_;
        body.rigidbody = &rigidbody;
        rigidbody.world_ = this;
        rigidbody.body_ = &body;
        if (collider->GetShape() == ColliderShape::Mesh && !rigidbody.isKinematic_)
            Log::Warning("MeshCollider on '" + go.GetName() +
                         "': a mesh cannot be a dynamic body; it moves as a kinematic one (make the Rigidbody kinematic)");
        // The static object cannot simply be switched over: Rebuild works out the new kind and
        // starts a dynamic body from the rigidbody's stored velocities.
        Rebuild(body);
        return;
    }
    PhysicsBody& body = CreateBody(nullptr, &rigidbody);
    rigidbody.world_ = this;
    rigidbody.body_ = &body;
}

void BulletWorld::RemoveRigidbody(Rigidbody& rigidbody) {
    PhysicsBody* body = rigidbody.body_;
    if (!body) return;
    // Saved while the body still exists, so that a later AddRigidbody can resume the motion.
    rigidbody.velocity_ = rigidbody.GetVelocity();
    rigidbody.angularVelocity_ = rigidbody.GetAngularVelocity();
    rigidbody.world_ = nullptr;
    rigidbody.body_ = nullptr;
    // Cleared before Rebuild, so that KindFor sees no rigidbody.
    body->rigidbody = nullptr;
    if (body->collider)
        Rebuild(*body);  // the collider stays, as a static one
    else
        DestroyBody(*body);
}

// Applies changed rigidbody settings. A different kind needs a full Rebuild, while mass and
// gravity are changed on the live object, which keeps its pose and velocity.
void BulletWorld::RefreshRigidbody(Rigidbody& rigidbody) {
    PhysicsBody* body = rigidbody.body_;
    if (!body) return;
    if (KindFor(body->collider, &rigidbody) != body->kind) {
        // Motion does not survive a switch of kind: a kinematic body made dynamic starts at rest,
        // because Rebuild takes these fields when the old object was not dynamic.
        rigidbody.velocity_ = Vector3::Zero();
        rigidbody.angularVelocity_ = Vector3::Zero();
        Rebuild(*body);
        return;
    }
    if (body->kind != BodyKind::Dynamic) return;
    btRigidBody* rb = body->Rigid();
    // The inertia must follow the same rule as in BuildObject, so that changing the mass gives the
    // same body as rebuilding it.
    btVector3 inertia(0, 0, 0);
    if (body->collider) body->cooked.shape->calculateLocalInertia(rigidbody.mass_, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * rigidbody.mass_);
    rb->setMassProps(rigidbody.mass_, inertia);
    // setMassProps sets the inertia in the body's local axes; this derives the world-space tensor
    // that the solver uses.
    rb->updateInertiaTensor();
    // Bullet keeps gravity as a force, mass times acceleration, so it is applied again once the
    // new mass is in place.
    ApplyGravity(*body);
}

// --- Records -----------------------------------------------------------------------------------

PhysicsBody& BulletWorld::CreateBody(Collider* collider, Rigidbody* rigidbody) {
    auto owned = std::make_unique<PhysicsBody>();
    PhysicsBody& body = *owned;
    body.collider = collider;
    body.rigidbody = rigidbody;
    body.gameObject = collider ? collider->GetGameObject() : rigidbody->GetGameObject();
    body.id = collider ? collider->GetInstanceId() : rigidbody->GetInstanceId();
    body.world = this;
    body.slot = bodies_.size();
    bodies_.push_back(std::move(owned));
    if (collider && collider->GetShape() == ColliderShape::Mesh) meshBodies_.push_back(&body);
    Rebuild(body);
    Listen(body);
    return body;
}

void BulletWorld::DestroyBody(PhysicsBody& body) {
    RemoveFromWorld(body);
    ForgetContactsOf(body.id);
    StopListening(body);
    if (body.countedDynamic) --dynamicCount_;
    EraseValue(moving_, &body);
    EraseValue(meshBodies_, &body);
    EraseValue(contactChecks_, &body);
    if (body.syncQueued) EraseValue(toSync_, &body);
    const size_t slot = body.slot;
    if (slot + 1 != bodies_.size()) {
        std::swap(bodies_[slot], bodies_.back());
        bodies_[slot]->slot = slot;
    }
    bodies_.pop_back();
}

// The casts rely on each shape value belonging to one collider class. A mesh has no centre of its
// own: its vertices already count from the object's origin.
Vector3 BulletWorld::LocalCenterOf(const Collider& collider) {
    switch (collider.GetShape()) {
        case ColliderShape::Box: return static_cast<const BoxCollider&>(collider).GetCenter();
        case ColliderShape::Sphere: return static_cast<const SphereCollider&>(collider).GetCenter();
        case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(collider).GetCenter();
        case ColliderShape::Character: return static_cast<const CharacterController&>(collider).GetCenter();
        case ColliderShape::Mesh: break;
    }
    return Vector3::Zero();
}

// Gathers what the cooked shape is made from, in world units. Position, rotation and centre are
// left out because they affect placement alone, so two equal keys mean the existing shape can
// stay.
ShapeKey BulletWorld::ComputeKey(const PhysicsBody& body) const {
    ShapeKey key;
    // A rigidbody without a collider has the default key each time, so moving or scaling its
    // object does not rebuild it.
    if (!body.collider) return key;
    const Collider& collider = *body.collider;
    // A capsule comes down to its radius and the distance between its end centres: ends at y =
    // -0.5 and y = 0.5 with radius 0.5 give the values 0.5 and 1.
    auto segment = [&key](Vector3 a, Vector3 b, float radius) {
        key.values[0] = radius;
        key.values[1] = Vector3::Distance(a, b);
    };
    Vector3 a, b;
    float radius = 0;
    switch (collider.GetShape()) {
        case ColliderShape::Box: {
            Vector3 half = static_cast<const BoxCollider&>(collider).GetWorldHalfExtents();
            key.values[0] = half.x;
            key.values[1] = half.y;
            key.values[2] = half.z;
            break;
        }
        case ColliderShape::Sphere:
            key.values[0] = static_cast<const SphereCollider&>(collider).GetWorldRadius();
            break;
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            capsule.GetWorldSegment(a, b, radius);
            segment(a, b, radius);
            key.axis = capsule.GetDirection();
            break;
        }
        case ColliderShape::Character:
            static_cast<const CharacterController&>(collider).GetWorldSegment(a, b, radius);
            segment(a, b, radius);
            key.axis = CapsuleCollider::Y_AXIS;
            break;
        case ColliderShape::Mesh: {
            Vector3 scale = body.gameObject->GetTransform()->GetLossyScale();
            // The signs of the scale are kept, unlike for a box, because a mirrored mesh has
            // different vertices.
            key.values[0] = scale.x;
            key.values[1] = scale.y;
            key.values[2] = scale.z;
            std::shared_ptr<Mesh> mesh = static_cast<const MeshCollider&>(collider).GetMesh();
            key.mesh = mesh.get();
            // The version catches a mesh edited in place, where the pointer stays the same.
            key.meshVersion = mesh ? mesh->GetVersion() : 0;
            break;
        }
    }
    return key;
}

void BulletWorld::BuildShape(PhysicsBody& body) {
    // Built into a fresh set, then swapped in: the old shape dies before the arrays it reads.
    CookedShape cooked;
    body.key = ComputeKey(body);
    body.mesh.reset();
    const ShapeKey& key = body.key;
    // Mesh is just a filler when there is no collider; the first branch below catches that case
    // before kind is looked at.
    const ColliderShape kind = body.collider ? body.collider->GetShape() : ColliderShape::Mesh;
    if (!body.collider) {
        cooked.shape = std::make_unique<btEmptyShape>();
    } else if (kind == ColliderShape::Box) {
        btVector3 half(key.values[0], key.values[1], key.values[2]);
        auto box = std::make_unique<btBoxShape>(half);
        // Half extents of (1, 0.01, 1) give a margin of 0.005, and a unit cube keeps the default,
        // since half of 0.5 is above 0.04.
        const btScalar smallest = std::min({half.x(), half.y(), half.z()});
        box->setMargin(std::min(BOX_MARGIN, smallest * 0.5f));
        cooked.shape = std::move(box);
    } else if (kind == ColliderShape::Sphere) {
        cooked.shape = std::make_unique<btSphereShape>(key.values[0]);
    } else if (kind == ColliderShape::Capsule || kind == ColliderShape::Character) {
        // Bullet's capsule height is the straight part between the end spheres.
        const btScalar radius = key.values[0], straight = key.values[1];
        if (key.axis == CapsuleCollider::X_AXIS)
            cooked.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
        else if (key.axis == CapsuleCollider::Z_AXIS)
            cooked.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
        else
            cooked.shape = std::make_unique<btCapsuleShape>(radius, straight);
    } else {
        std::shared_ptr<Mesh> mesh = static_cast<const MeshCollider&>(*body.collider).GetMesh();
        if (mesh) {
            const Vector3 scale{key.values[0], key.values[1], key.values[2]};
            cooked.vertices.reserve(mesh->GetVertices().size() * 3);
            for (Vector3 v : mesh->GetVertices()) {
                // The scale is baked into the vertices, which is why a change of scale has to
                // change the key and cook the mesh again.
                Vector3 s = Vector3::Scale(v, scale);
                cooked.vertices.insert(cooked.vertices.end(), {s.x, s.y, s.z});
            }
            // All submeshes go into one index list. Their indices are copied unchanged, as they
            // count into the same vertex list.
            for (int i = 0; i < mesh->GetSubMeshCount(); ++i) {
                const std::vector<int>& triangles = mesh->GetTriangles(i);
                cooked.indices.insert(cooked.indices.end(), triangles.begin(), triangles.end());
            }
            body.mesh = mesh;
        }
        // Covers both a missing mesh and one without triangles: the body keeps a valid shape that
        // hits nothing.
        if (cooked.indices.empty()) {
            cooked.shape = std::make_unique<btEmptyShape>();
        } else {
            // Bullet does not copy these arrays but reads them through the pointers given here, so
            // both vectors must be complete by now and live as long as the shape.
            cooked.arrays = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(cooked.indices.size() / 3), cooked.indices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(cooked.vertices.size() / 3), cooked.vertices.data(),
                static_cast<int>(3 * sizeof(btScalar)));
            cooked.shape = std::make_unique<btBvhTriangleMeshShape>(cooked.arrays.get(), true);
        }
    }
    // Swapping vectors hands over their buffers without moving the elements, so the pointers taken
    // above stay valid.
    std::swap(body.cooked, cooked);
}

void BulletWorld::BuildObject(PhysicsBody& body, Vector3 velocity, Vector3 angularVelocity) {
    btCollisionShape* shape = body.cooked.shape.get();
    if (body.IsRigid()) {
        const bool dynamic = body.kind == BodyKind::Dynamic;
        const btScalar mass = dynamic ? body.rigidbody->mass_ : 0;
        btVector3 inertia(0, 0, 0);
        // A static or kinematic body keeps mass and inertia at zero, which Bullet reads as
        // immovable. For a shapeless one, 2/5 * m * r * r with r = 0.5 comes to 0.1 * m, so a mass
        // of 10 gives 1 about each axis.
        if (dynamic) {
            if (body.collider) shape->calculateLocalInertia(mass, inertia);
            else inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of radius 0.5
        }
        // No motion state is given: Place and WriteBack set and read the pose on the object
        // itself.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto rigid = std::make_unique<btRigidBody>(info);
        if (dynamic) {
            // Our own per-body gravity, so useGravity can switch it off.
            rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid->setLinearVelocity(ToBullet(velocity));
            rigid->setAngularVelocity(ToBullet(angularVelocity));
        } else {
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body is moved from outside, so it must not fall asleep while it stands
            // still between moves.
            rigid->setActivationState(DISABLE_DEACTIVATION);
        }
        body.object = std::move(rigid);
    } else {
        body.object = std::make_unique<btCollisionObject>();
        body.object->setCollisionShape(shape);
        if (body.kind == BodyKind::Character) {
            body.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            body.object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            body.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            body.object->setActivationState(ISLAND_SLEEPING);
        }
    }
    // Bullet still reports overlaps with such an object but does not push anything out of it.
    if (body.trigger)
        body.object->setCollisionFlags(body.object->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // This leads from a Bullet object back to its record. The record is allocated on its own, so
    // the address holds while bodies_ grows or is reordered.
    body.object->setUserPointer(&body);
}

void BulletWorld::Rebuild(PhysicsBody& body) {
    Vector3 velocity, angularVelocity;
    if (body.rigidbody) {
        velocity = body.rigidbody->velocity_;
        angularVelocity = body.rigidbody->angularVelocity_;
    }
    if (body.object && body.kind == BodyKind::Dynamic && body.rigidbody) {
        velocity = FromBullet(body.Rigid()->getLinearVelocity());
        angularVelocity = FromBullet(body.Rigid()->getAngularVelocity());
    }
    RemoveFromWorld(body);
    body.object.reset();  // before the shape it points at

    const bool wasTrigger = body.trigger;
    body.kind = KindFor(body.collider, body.rigidbody);
    if (body.countedDynamic != (body.kind == BodyKind::Dynamic)) {
        body.countedDynamic = !body.countedDynamic;
        if (body.countedDynamic) ++dynamicCount_;
        else --dynamicCount_;
    }
    body.trigger = body.collider && body.collider->GetShape() != ColliderShape::Character && body.collider->isTrigger_;
    body.layer = body.gameObject->GetLayer();
    if (wasTrigger != body.trigger) ForgetContactsOf(body.id);
    BuildShape(body);
    BuildObject(body, velocity, angularVelocity);
    PlaceFromTransform(body);
    AddToWorld(body);
    ApplyGravity(body);
    MarkMoved(body);
}

bool BulletWorld::ResizeInPlace(PhysicsBody& body) {
    btCollisionShape* shape = body.cooked.shape.get();
    if (!shape || !body.collider || !body.object || body.kind == BodyKind::Dynamic) return false;
    if (KindFor(body.collider, body.rigidbody) != body.kind || body.gameObject->GetLayer() != body.layer) return false;
    const ShapeKey key = ComputeKey(body);
    // The new shape is constructed exactly as BuildShape would, so it is the same to the last bit.
    switch (body.collider->GetShape()) {
        case ColliderShape::Box: {
            if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
            auto* box = static_cast<btBoxShape*>(shape);
            const btVector3 half(key.values[0], key.values[1], key.values[2]);
            box->~btBoxShape();
            new (box) btBoxShape(half);
            box->setMargin(std::min(BOX_MARGIN, std::min({half.x(), half.y(), half.z()}) * 0.5f));
            break;
        }
        case ColliderShape::Sphere: {
            if (shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
            auto* sphere = static_cast<btSphereShape*>(shape);
            sphere->~btSphereShape();
            new (sphere) btSphereShape(key.values[0]);
            break;
        }
        case ColliderShape::Capsule:
        case ColliderShape::Character: {
            if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || key.axis != body.key.axis)
                return false;
            const btScalar radius = key.values[0], straight = key.values[1];
            // Each axis is its own class: the storage keeps the class it was made with.
            if (key.axis == CapsuleCollider::X_AXIS) {
                auto* capsule = static_cast<btCapsuleShapeX*>(shape);
                capsule->~btCapsuleShapeX();
                new (capsule) btCapsuleShapeX(radius, straight);
            } else if (key.axis == CapsuleCollider::Z_AXIS) {
                auto* capsule = static_cast<btCapsuleShapeZ*>(shape);
                capsule->~btCapsuleShapeZ();
                new (capsule) btCapsuleShapeZ(radius, straight);
            } else {
                auto* capsule = static_cast<btCapsuleShape*>(shape);
                capsule->~btCapsuleShape();
                new (capsule) btCapsuleShape(radius, straight);
            }
            break;
        }
        case ColliderShape::Mesh:
            return false;
    }
    body.key = key;
    PlaceFromTransform(body);
    MarkMoved(body);
    return true;
}

void BulletWorld::AddToWorld(PhysicsBody& body) {
    if (!body.object || body.object->getBroadphaseHandle()) return;
    // Filter groups are unused: the pair filter and the query callbacks apply the layer matrix.
    if (body.IsRigid()) {
        dynamics_->addRigidBody(body.Rigid(), -1, -1);
    } else if (body.kind == BodyKind::Static) {
        // The same broadphase entry, in the same order, as the dynamics world would have made; the
        // island marks are the ones its step would have left on a static object.
        statics_->addCollisionObject(body.object.get(), -1, -1);
        body.object->setActivationState(ISLAND_SLEEPING);
        body.object->setIslandTag(-1);
        body.object->setCompanionId(-2);
    } else {
        dynamics_->addCollisionObject(body.object.get(), -1, -1);
    }
}

void BulletWorld::RemoveFromWorld(PhysicsBody& body) {
    if (!body.object || !body.object->getBroadphaseHandle()) return;
    if (body.IsRigid())
        dynamics_->removeRigidBody(body.Rigid());
    else if (body.kind == BodyKind::Static)
        statics_->removeCollisionObject(body.object.get());
    else
        dynamics_->removeCollisionObject(body.object.get());
}

// --- Placement ---------------------------------------------------------------------------------

void BulletWorld::Place(PhysicsBody& body, Vector3 origin, Quaternion rotation) {
    btTransform pose(ToBullet(rotation), ToBullet(origin));
    if (body.IsRigid())
        body.Rigid()->setCenterOfMassTransform(pose);
    else
        body.object->setWorldTransform(pose);
    // Bullet does not refresh the boxes of inactive objects by itself, as the constructor switched
    // that off. Without this call, queries would still look for the body at its old place.
    if (body.object->getBroadphaseHandle()) dynamics_->updateSingleAabb(body.object.get());
}

void BulletWorld::PlaceFromTransform(PhysicsBody& body) {
    Transform* transform = body.gameObject->GetTransform();
    const Vector3 center = body.collider ? LocalCenterOf(*body.collider) : Vector3::Zero();
    // Remembered for WriteBack, which has to take the same offset off again.
    body.scaledCenter = Vector3::Scale(center, transform->GetLossyScale());
    // The character capsule stays upright whatever its object's rotation.
    const Quaternion rotation =
        body.kind == BodyKind::Character ? Quaternion::Identity() : transform->GetRotation();
    Place(body, transform->TransformPoint(center), rotation);
    // Recording the version marks this pose as known, so SyncBody leaves the body alone until the
    // transform changes again.
    body.transformVersion = transform->GetWorldVersion();
}

void BulletWorld::WriteBack(PhysicsBody& body) {
    const btTransform& pose = body.object->getWorldTransform();
    const Quaternion rotation = FromBullet(pose.getRotation());
    // Undoes the offset of the collider's centre. With a scaled centre of (0, 1, 0), no rotation
    // and a body at (5, 3, 0), the object goes to (5, 2, 0).
    const Vector3 position = FromBullet(pose.getOrigin()) - rotation * body.scaledCenter;
    Transform* transform = body.gameObject->GetTransform();
    transform->SetPositionAndRotation(position, rotation);
    // Read after the transform is set; otherwise the next SyncBody would take the simulation's own
    // move for one made by game code.
    body.transformVersion = transform->GetWorldVersion();
}

// Keeps the body in the lists for syncing and contact checks. The two flags ensure it is entered
// once in each without searching, however often it moves in a step.
void BulletWorld::MarkMoved(PhysicsBody& body) {
    body.movedStep = stepCount_;
    if (!body.inMovingList) {
        body.inMovingList = true;
        moving_.push_back(&body);
    }
    if (!body.contactCheckQueued) {
        body.contactCheckQueued = true;
        contactChecks_.push_back(&body);
    }
}

void BulletWorld::QueueSync(PhysicsBody& body) {
    if (body.syncQueued) return;
    body.syncQueued = true;
    toSync_.push_back(&body);
}

void PhysicsBody::OnTransformChanged(Transform&) {
    for (PhysicsBody* body = this; body; body = body->sharedNext) body->world->QueueSync(*body);
}

void BulletWorld::Listen(PhysicsBody& body) {
    Transform* transform = body.gameObject->GetTransform();
    // Only records listen to a collider's transform, so whoever listens already heads their chain.
    body.sharedNext = static_cast<PhysicsBody*>(transform->GetListener());
    transform->SetListener(&body);
}

void BulletWorld::StopListening(PhysicsBody& body) {
    Transform* transform = body.gameObject->GetTransform();
    auto* head = static_cast<PhysicsBody*>(transform->GetListener());
    if (head == &body) {
        transform->SetListener(body.sharedNext);
    } else {
        for (PhysicsBody* at = head; at; at = at->sharedNext)
            if (at->sharedNext == &body) {
                at->sharedNext = body.sharedNext;
                break;
            }
    }
    body.sharedNext = nullptr;
}

void BulletWorld::SyncBody(PhysicsBody& body) {
    Transform* transform = body.gameObject->GetTransform();
    const bool moved = transform->GetWorldVersion() != body.transformVersion;
    bool meshChanged = false;
    if (body.collider && body.collider->GetShape() == ColliderShape::Mesh) {
        const Mesh* mesh = static_cast<const MeshCollider&>(*body.collider).PeekMesh();
        meshChanged = mesh != body.key.mesh || (mesh && mesh->GetVersion() != body.key.meshVersion);
    }
    if (!moved && !meshChanged) return;
    if (!(ComputeKey(body) == body.key)) {
        if (!ResizeInPlace(body)) Rebuild(body);  // rescaled or a new mesh
        return;
    }
    PlaceFromTransform(body);
    MarkMoved(body);
}

void BulletWorld::SyncAll() {
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
}

// A cheaper SyncAll for use between steps: it looks at mesh bodies and at those that moved
// recently. A body long at rest that is moved between steps is picked up by the next Step.
void BulletWorld::SyncForQueries() {
    for (size_t i = 0; i < meshBodies_.size(); ++i) SyncBody(*meshBodies_[i]);
    for (size_t i = 0; i < moving_.size(); ++i) SyncBody(*moving_[i]);
}

// --- The step ----------------------------------------------------------------------------------

void BulletWorld::Step(float fixedDeltaTime) {
    ++stepCount_;
    // 1. Whatever moved since the last step (tweens, game code) is put where its object is now: the
    // records whose transform or layer told of a change, and mesh colliders whose mesh changed (a
    // mesh is rebuilt without its transform knowing), in the order of the records, as a visit of
    // every record would meet them. A record left still is not visited at all.
    for (PhysicsBody* body : meshBodies_) {
        const Mesh* mesh = static_cast<const MeshCollider&>(*body->collider).PeekMesh();
        if (mesh != body->key.mesh || (mesh && mesh->GetVersion() != body->key.meshVersion)) QueueSync(*body);
    }
    syncing_.swap(toSync_);
    std::sort(syncing_.begin(), syncing_.end(), [](const PhysicsBody* a, const PhysicsBody* b) { return a->slot < b->slot; });
    for (size_t i = 0; i < syncing_.size(); ++i) {
        PhysicsBody& body = *syncing_[i];
        body.syncQueued = false;
        if (body.gameObject->GetLayer() != body.layer) {
            Rebuild(body);  // re-added so the broadphase pairs it under its new layer
        } else {
            SyncBody(body);
        }
        // Read clean, so that its next change is told again.
        body.gameObject->GetTransform()->GetLocalToWorldMatrix();
    }
    syncing_.clear();
    // 2. One step of exactly the fixed length: no sub-steps, no interpolated poses.
    dynamics_->stepSimulation(fixedDeltaTime, 0);
    // 3. Simulated bodies that moved write their pose back.
    for (size_t i = 0; dynamicCount_ > 0 && i < bodies_.size(); ++i) {
        PhysicsBody& body = *bodies_[i];
        if (body.kind == BodyKind::Dynamic && body.object->isActive()) {
            WriteBack(body);
            MarkMoved(body);
        }
    }
    // 4. Trigger contacts of everything that moved.
    for (size_t i = 0; i < contactChecks_.size(); ++i) {
        PhysicsBody& body = *contactChecks_[i];
        body.contactCheckQueued = false;
        FindTouching(body, scratchIds_);
        UpdateContacts(body, scratchIds_, stepEnters_);
    }
    contactChecks_.clear();
    std::erase_if(moving_, [this](PhysicsBody* body) {
        if (stepCount_ - body->movedStep <= MOVING_KEEP_STEPS) return false;
        body->inMovingList = false;
        return true;
    });
}

void BulletWorld::DispatchStepContacts() {
    if (stepEnters_.empty()) return;
    // Delivered from a list of their own, since a callback that destroys a collider forgets its
    // pending enters; the spare (empty but for its room) takes the step's place meanwhile, and the
    // delivered list is the next spare.
    std::vector<ContactPair> enters = std::move(stepEnters_);
    stepEnters_ = std::move(spareEnters_);
    stepEnters_.clear();
    std::sort(enters.begin(), enters.end(), [](const ContactPair& a, const ContactPair& b) {
        if (a.trigger.Value() != b.trigger.Value()) return a.trigger.Value() < b.trigger.Value();
        return a.other.Value() < b.other.Value();
    });
    Deliver(enters);
    enters.clear();
    if (enters.capacity() > spareEnters_.capacity()) spareEnters_ = std::move(enters);
}

// --- Queries -----------------------------------------------------------------------------------

bool BulletWorld::QuerySees(const PhysicsBody* self, int selfLayer, const PhysicsBody& other,
                            QueryTargets targets) const {
    // The rules shared by queries and contact checks. A body does not see itself, and a record
    // without a collider is not seen at all.
    if (&other == self || !other.collider) return false;
    if (targets == QueryTargets::Solids && other.trigger) return false;
    if (targets == QueryTargets::Triggers && !other.trigger) return false;
    // Takes the layer from the object instead of the record, so a change counts at once and not
    // just after the next Step.
    if (!LayersCollide(selfLayer, other.gameObject->GetLayer())) return false;
    if (self) {
        if (self->gameObject == other.gameObject) return false;
        // A character ignores whatever is attached below it. The next line applies the same rule
        // from the other side, so the result does not depend on which of the two is asking.
        if (self->kind == BodyKind::Character && IsInHierarchy(other.gameObject, self->gameObject)) return false;
        if (other.kind == BodyKind::Character && IsInHierarchy(self->gameObject, other.gameObject)) return false;
    }
    return true;
}

namespace {

/// Every record a collision object overlaps (penetrating), once each.
class TouchCollector final : public btCollisionWorld::ContactResultCallback {
public:
    TouchCollector(const BulletWorld& world, const PhysicsBody& self, std::vector<ObjectId>& out)
        : world_(world), self_(self), layer_(self.gameObject->GetLayer()), out_(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* other = BulletWorld::BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!other) return false;
        // A contact needs something that moves by itself: two plain statics never touch.
        if (self_.kind == BodyKind::Static && other->kind == BodyKind::Static) return false;
        // A trigger looks for solids and a solid for triggers, so two triggers or two solids do
        // not form a contact pair.
        return world_.QuerySees(&self_, layer_, *other,
                                self_.trigger ? QueryTargets::Solids : QueryTargets::Triggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points where the shapes are merely close; a distance of zero or more
        // is not yet an overlap.
        if (point.getDistance() >= 0) return 0;
        // Bullet may pass the two objects in either order, so the partner is whichever is not this
        // body.
        const btCollisionObject* object =
            a->getCollisionObject() == self_.object.get() ? b->getCollisionObject() : a->getCollisionObject();
        ObjectId id = BulletWorld::BodyOf(object)->id;
        // One partner can yield several contact points, but its id is wanted once.
        if (std::find(out_.begin(), out_.end(), id) == out_.end()) out_.push_back(id);
        return 0;
    }

private:
    const BulletWorld& world_;
    const PhysicsBody& self_;
    int layer_;
    std::vector<ObjectId>& out_;
};

}  // namespace

void BulletWorld::FindTouching(PhysicsBody& body, std::vector<ObjectId>& out) {
    out.clear();
    // The list is cleared by now, so a body without a collider or outside the world reports that
    // it touches nothing.
    if (!body.collider || !body.object->getBroadphaseHandle()) return;
    // contactTest searches the world on its own, so it also finds the trigger overlaps for which
    // the pair filter refuses a broadphase pair.
    TouchCollector collector(*this, body, out);
    dynamics_->contactTest(body.object.get(), collector);
}

// --- Trigger contacts --------------------------------------------------------------------------

bool BulletWorld::IsTouching(const ContactPair& pair) const {
    return std::find(touching_.begin(), touching_.end(), pair) != touching_.end();
}

// Brings touching_ in line with what the body touches now. Pairs that ended are dropped without a
// callback; new ones are remembered and also added to enters.
void BulletWorld::UpdateContacts(const PhysicsBody& body, const std::vector<ObjectId>& touching,
                                 std::vector<ContactPair>& enters) {
    std::erase_if(touching_, [&](const ContactPair& pair) {
        // Finds the partner if the body is in the pair in its present role. Pairs between other
        // bodies give null and are kept.
        const ObjectId* partner = body.trigger ? (pair.trigger == body.id ? &pair.other : nullptr)
                                               : (pair.other == body.id ? &pair.trigger : nullptr);
        return partner && std::find(touching.begin(), touching.end(), *partner) == touching.end();
    });
    for (ObjectId id : touching) {
        ContactPair pair = body.trigger ? ContactPair{body.id, id} : ContactPair{id, body.id};
        // When both sides moved, both are checked: trigger 7 adds the pair {7, 9}, and the check
        // of body 9 builds the same pair and stops here, so the enter is reported once.
        if (IsTouching(pair)) continue;
        touching_.push_back(pair);
        enters.push_back(pair);
    }
}

// Erased from both lists, so an enter still waiting for delivery is dropped with the body, and
// touching again later counts as a new enter.
void BulletWorld::ForgetContactsOf(ObjectId id) {
    std::erase_if(touching_, [id](const ContactPair& pair) { return pair.trigger == id || pair.other == id; });
    std::erase_if(stepEnters_, [id](const ContactPair& pair) { return pair.trigger == id || pair.other == id; });
}

namespace {

// The cast relies on pairs holding collider ids alone. That is so because FindTouching skips
// records without a collider and QuerySees hides them.
Collider* ResolveCollider(ObjectId id) { return static_cast<Collider*>(Object::Resolve(id)); }

/// The list of component ids an enter is delivered to, kept between enters so that taking a trigger
/// does not allocate. An enter delivered from inside a callback finds it taken and uses its own.
thread_local std::vector<ObjectId> spareComponents;

void ReserveEnterRoom(size_t components) { spareComponents.reserve(components); }

/// OnTriggerEnter(other) on every enabled component of the object (by id, as it is when each call
/// comes: callbacks may disable, destroy or add components).
void EnterOn(ObjectId objectId, ObjectId otherId) {
    auto* go = static_cast<GameObject*>(Object::Resolve(objectId));
    if (!go) return;
    std::vector<ObjectId> components;
    components.swap(spareComponents);
    components.clear();
    components.reserve(go->GetComponentCount());
    // Ids are gathered up front because a callback may add or remove components and so shift the
    // indices.
    for (size_t i = 0; i < go->GetComponentCount(); ++i) components.push_back(go->GetComponentAt(i)->GetInstanceId());
    for (ObjectId id : components) {
        auto* component = static_cast<Component*>(Object::Resolve(id));
        // Looked up again before each call, since the previous callback may have destroyed the
        // other collider; then nobody else is told.
        Collider* other = ResolveCollider(otherId);
        if (!other) break;
        if (component && component->IsActiveAndEnabled()) component->OnTriggerEnter(*other);
    }
    // A nested enter may have left its own list in the spare place. The larger buffer is kept, so
    // the room does not shrink.
    if (components.capacity() > spareComponents.capacity()) spareComponents.swap(components);
}

}  // namespace

// Tells both objects of each pair, the trigger's side first. Every step looks things up by id
// again, as any callback may destroy what the next one needs.
void BulletWorld::Deliver(const std::vector<ContactPair>& enters) {
    for (const ContactPair& pair : enters) {
        Collider* trigger = ResolveCollider(pair.trigger);
        Collider* other = ResolveCollider(pair.other);
        // A collider that an earlier callback disabled or destroyed makes no further contacts.
        if (!trigger || !other || !trigger->IsInWorld() || !other->IsInWorld()) continue;
        // Both object ids are taken before any callback runs, because the collider pointers may be
        // dead afterwards.
        const ObjectId triggerObject = trigger->GetGameObject()->GetInstanceId();
        const ObjectId otherObject = other->GetGameObject()->GetInstanceId();
        if (contactObserver) contactObserver(*trigger, *other);
        EnterOn(triggerObject, pair.other);
        // The other side hears of the enter if the trigger's collider still exists. If the other
        // object itself is gone, EnterOn returns without doing anything.
        if (ResolveCollider(pair.trigger)) EnterOn(otherObject, pair.trigger);
    }
}

}  // namespace engine
