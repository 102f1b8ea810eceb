#pragma once
// Private to engine/physics: the Bullet objects behind PhysicsWorld, one PhysicsBody record per
// collision object, the trigger-contact bookkeeping and the query filter shared with the character
// capsule. This header includes Bullet: never include it from a public header (the game does not
// see Bullet) or from outside engine/physics.
//
// Records are owned here; a Collider or Rigidbody points at its record only while in the world.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class BulletWorld;
class CharacterController;
class Collider;
class GameObject;
class Mesh;
class Rigidbody;
class Transform;

inline btVector3 ToBullet(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class BodyKind : uint8_t {
    /// A collider without a rigid body: follows its Transform, never simulated, asleep.
    Static,
    /// A kinematic rigid body: follows its Transform, pushes dynamic bodies.
    Kinematic,
    /// Simulated; writes its pose back to its Transform.
    Dynamic,
    /// A character capsule: moved only by CharacterController::Move (or its Transform).
    Character,
};

/// What a Bullet shape was built from, in world units; a different key means a rebuild.
struct ShapeKey {
    float values[3] = {0, 0, 0};
    int axis = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

/// A Bullet shape with the arrays a triangle mesh reads (members die in reverse: shape first).
struct CookedShape {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btCollisionShape> shape;
};

/// One collision object in the Bullet world. It listens to its object's transform (the records on
/// one object chain behind the first, which tells them all) so the step visits only what changed.
struct PhysicsBody final : TransformListener {
    /// Queues this record and those chained behind it for the next step's sync.
    void OnTransformChanged(Transform& transform) override;
    BulletWorld* world = nullptr;
    /// The next record listening through this one to the same transform.
    PhysicsBody* sharedNext = nullptr;

    Collider* collider = nullptr;
    /// Set when this record is the rigid body's body.
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    /// The collider's id, or the rigid body's when it has no collider: the stable id contacts use.
    ObjectId id;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    /// The layer the broadphase filter last saw (queries read the object's live layer).
    int layer = 0;
    /// Transform::GetWorldVersion() when the collision object was last placed from (or written to) it.
    uint64_t transformVersion = 0;
    /// Step count at which the record last moved (synced, simulated or added): its trigger contacts
    /// are re-examined after that step, and character moves keep syncing it for a while.
    uint64_t movedStep = 0;
    bool inMovingList = false;
    bool contactCheckQueued = false;
    /// Waiting in the next step's list of records to sync (its transform or layer changed).
    bool syncQueued = false;
    /// Counted among the world's dynamic records.
    bool countedDynamic = false;
    /// The collider's local centre times the object's scale: origin = position + rotation × this.
    Vector3 scaledCenter;
    ShapeKey key;

    /// The mesh the shape was cooked from (held, so its address cannot be reused while compared).
    std::shared_ptr<Mesh> mesh;
    CookedShape cooked;
    /// A btRigidBody for Kinematic and Dynamic records.
    std::unique_ptr<btCollisionObject> object;
    size_t slot = 0;

    btRigidBody* Rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool IsRigid() const { return kind == BodyKind::Kinematic || kind == BodyKind::Dynamic; }
};

/// A trigger and the non-trigger collider it touches (both by id).
struct ContactPair {
    ObjectId trigger;
    ObjectId other;
    bool operator==(const ContactPair&) const = default;
};

/// Which records a query sees.
enum class QueryTargets : uint8_t { Solids, Triggers, Both };

class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // --- Membership (from the components' OnEnable / OnDisable and setters) --------------------
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    /// A shape value or the trigger switch changed: rebuild and re-place now.
    void RefreshCollider(Collider& collider);
    void AddRigidbody(Rigidbody& rigidbody);
    void RemoveRigidbody(Rigidbody& rigidbody);
    /// Mass, gravity switch or kinematic switch changed.
    void RefreshRigidbody(Rigidbody& rigidbody);

    // --- Settings ------------------------------------------------------------------------------
    Vector3 GetGravity() const { return gravity_; }
    void SetGravity(Vector3 gravity);
    bool LayersCollide(int a, int b) const { return (layerMasks_[a] >> b) & 1u; }
    void SetLayerCollision(int a, int b, bool collide);

    // --- The step ------------------------------------------------------------------------------
    void Step(float fixedDeltaTime);
    void DispatchStepContacts();
    uint64_t GetStepCount() const { return stepCount_; }
    size_t GetBodyCount() const { return bodies_.size(); }

    // --- Queries -------------------------------------------------------------------------------
    /// Brings what a query between steps must see up to date: mesh colliders whose mesh changed and
    /// colliders that moved in recent steps (tweened objects keep moving).
    void SyncForQueries();
    /// Every record: what a rare query (a ray) must see, whoever moved what since the last step.
    void SyncAll();
    /// Re-places one record from its Transform if it moved (and rebuilds a rescaled shape).
    void SyncBody(PhysicsBody& body);
    /// Whether a query made on behalf of `self` (may be null) sees `other`: a different record in
    /// the world, of the wanted kind, on a layer that collides with `selfLayer` (live layers), and not
    /// on self's object or below it when self is a character.
    bool QuerySees(const PhysicsBody* self, int selfLayer, const PhysicsBody& other, QueryTargets targets) const;
    static PhysicsBody* BodyOf(const btCollisionObject* object) {
        return static_cast<PhysicsBody*>(object->getUserPointer());
    }
    btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
    /// Places a record's collision object at a world pose and refreshes its broadphase box.
    void Place(PhysicsBody& body, Vector3 origin, Quaternion rotation);

    // --- Trigger contacts ----------------------------------------------------------------------
    /// Sets the contacts of `body` to exactly `touching` (ids of the records it overlaps now): pairs
    /// no longer touching are dropped, new ones are appended to `enters`.
    void UpdateContacts(const PhysicsBody& body, const std::vector<ObjectId>& touching, std::vector<ContactPair>& enters);
    bool IsTouching(const ContactPair& pair) const;
    /// Calls OnTriggerEnter for each pair on both objects' enabled components, re-checking every
    /// handle before each call; a pair whose colliders left the world meanwhile is skipped.
    void Deliver(const std::vector<ContactPair>& enters);
    /// Ids of the records `body` overlaps now that can touch it as a trigger contact, in `out`.
    void FindTouching(PhysicsBody& body, std::vector<ObjectId>& out);

    /// A trigger a character sweep touched: which sweep of the move, how far along it.
    struct SweptTrigger {
        ObjectId id;
        int sweep = 0;
        float fraction = 0;
    };
    /// Scratch lists for character moves, emptied by each Move before it delivers anything (so a
    /// Move started from a trigger callback may reuse them).
    std::vector<SweptTrigger> sweptTriggers;
    std::vector<const PhysicsBody*> sweptMeshes;
    std::vector<ObjectId> touchingNow;
    std::vector<ContactPair> moveEnters;
    /// PhysicsWorld::SetContactObserver's observer, called by Deliver; empty: none.
    std::function<void(Collider& trigger, Collider& other)> contactObserver;

private:
    PhysicsBody& CreateBody(Collider* collider, Rigidbody* rigidbody);
    void DestroyBody(PhysicsBody& body);
    void BuildShape(PhysicsBody& body);
    void BuildObject(PhysicsBody& body, Vector3 velocity, Vector3 angularVelocity);
    void AddToWorld(PhysicsBody& body);
    void RemoveFromWorld(PhysicsBody& body);
    /// Rebuilds shape and collision object from the components (kind, trigger, layer, size, mass) and
    /// puts it back where its object is, keeping a dynamic body's velocity.
    void Rebuild(PhysicsBody& body);
    /// Builds a primitive shape again at its new size in the storage of the old one, when nothing
    /// but its size changed (same shape type and axis, same kind, trigger and layer, not simulated):
    /// the collision object and its broadphase entry stay, so a body resized at every gate allocates
    /// nothing. False, with nothing changed, when a Rebuild is needed instead.
    bool ResizeInPlace(PhysicsBody& body);
    void PlaceFromTransform(PhysicsBody& body);
    void ApplyGravity(PhysicsBody& body);
    static Vector3 LocalCenterOf(const Collider& collider);
    void WriteBack(PhysicsBody& body);
    void MarkMoved(PhysicsBody& body);
    ShapeKey ComputeKey(const PhysicsBody& body) const;
    BodyKind KindFor(const Collider* collider, const Rigidbody* rigidbody) const;
    /// The object's rigid body if it is enabled, else nullptr.
    static Rigidbody* ActiveRigidbodyOn(const GameObject& go);
    void ForgetContactsOf(ObjectId id);
    friend struct PhysicsBody;
    void QueueSync(PhysicsBody& body);
    /// Puts `body` among the listeners of its object's transform, or takes it out.
    static void Listen(PhysicsBody& body);
    static void StopListening(PhysicsBody& body);

    class PairFilter;
    /// Bullet's memory routed through free lists with room for a played frame's broadphase nodes:
    /// made before any Bullet object below, so every block they take comes from the lists.
    struct MemoryRoom {
        MemoryRoom();
    };

    MemoryRoom memory_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    /// Static colliders' own list, over the same broadphase and dispatcher: queries and contacts find
    /// them through the broadphase as before, but the step's passes over its objects (bounds,
    /// kinematic state, islands) no longer visit every static one of the level.
    std::unique_ptr<btCollisionWorld> statics_;
    std::unique_ptr<PairFilter> pairFilter_;

    /// Every record; PhysicsBody::slot is its index.
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    /// Kept in sync between steps as well: records that moved in the last few steps, and mesh
    /// colliders (whose mesh may be built or replaced at any time).
    std::vector<PhysicsBody*> moving_;
    std::vector<PhysicsBody*> meshBodies_;
    /// Records whose transform or layer changed since the last step, and the step's own copy of
    /// them (so syncing may queue for the next one); a step visits these, not every record.
    std::vector<PhysicsBody*> toSync_;
    std::vector<PhysicsBody*> syncing_;
    /// Records simulated by Bullet, whose poses the step writes back.
    size_t dynamicCount_ = 0;
    /// Trigger contacts in progress: each pair entered once and not left since.
    std::vector<ContactPair> touching_;
    /// Records whose trigger contacts the next step re-examines.
    std::vector<PhysicsBody*> contactChecks_;
    /// Enters found by the step, delivered by DispatchStepContacts; the spare is the room the
    /// delivered list hands back, so that steps trade the two lists instead of growing new ones.
    std::vector<ContactPair> stepEnters_;
    std::vector<ContactPair> spareEnters_;
    std::vector<ObjectId> scratchIds_;
    /// Entries each contact list has room for from the start.
    static constexpr size_t CONTACT_ROOM = 32;
    Vector3 gravity_;
    uint32_t layerMasks_[32];
    uint64_t stepCount_ = 0;
};

}  // namespace engine
