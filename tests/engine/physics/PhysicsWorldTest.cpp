#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/PhysicsFixture.h"

using engine::Collider;
using engine::GameObject;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using physicstest::PhysicsFixture;

namespace {

using PhysicsWorldTest = PhysicsFixture;

// --- Closest points ----------------------------------------------------------------------------

struct ClosestCase {
    const char* name;
    // A factory and not a finished collider: the case table is built when the tests are
    // registered, before a fixture has made its world, so the shape can only be created once the
    // test body runs.
    std::function<Collider*()> make;
    Vector3 point;
    Vector3 expected;
};

// Position, rotation and scale go on the object before the caller adds its collider. The shape is
// therefore created on an object that already stands in its final pose.
GameObject* Placed(Vector3 position, Quaternion rotation = Quaternion::Identity(), Vector3 scale = Vector3::One()) {
    GameObject* go = GameObject::Create("Shape");
    go->GetTransform()->SetPositionAndRotation(position, rotation);
    go->GetTransform()->SetLocalScale(scale);
    return go;
}

Collider* Sphere() {
    auto* sphere = Placed({1, 2, 3}, Quaternion::Identity(), {2, 1, 1})->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.5f);  // the largest scale factor makes it 1
    return sphere;
}

// Turned 90° about y and stretched along local z: world x spans ±2, y 0 to 2, z ±1.
Collider* Box() {
    auto* box = Placed({0, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 2})->AddComponent<engine::BoxCollider>();
    box->SetCenter({0, 1, 0});
    box->SetSize({2, 2, 2});
    return box;
}

// Upright, radius 0.5: the segment runs from y = 0.5 to 1.5.
Collider* Capsule() {
    // Only the centre is set, so the expected values rest on the defaults, height 2 and radius
    // 0.5. Raising the centre to y = 1 puts the capsule's bottom at y = 0 and its top at y = 2.
    auto* capsule = Placed({0, 0, 0})->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    return capsule;
}

// Lying along z at x = 10, radius 1, tip to tip 4: the segment runs from z = −1 to 1.
Collider* CapsuleAlongZ() {
    auto* capsule = Placed({10, 0, 0})->AddComponent<engine::CapsuleCollider>();
    capsule->SetDirection(engine::CapsuleCollider::Z_AXIS);
    capsule->SetRadius(1);
    capsule->SetHeight(4);
    return capsule;
}

// Its object tipped over, the character capsule stays upright about its turned centre (0, 0, 1).
Collider* TippedCharacter() {
    // The quarter turn about x carries the local centre (0, 1, 0) to (0, 0, 1). Upright, the
    // capsule's top is then at y = 1; lying down with its object it would reach only y = 0.5,
    // which is how the case tells the two apart.
    auto* controller = Placed({0, 0, 0}, Quaternion::Euler(90, 0, 0))->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    return controller;
}

// The fixture already derives from the test base class, so only the parameter interface is added
// here; deriving from TestWithParam as well would bring in that base a second time.
class ClosestPointTest : public PhysicsFixture, public ::testing::WithParamInterface<ClosestCase> {};

// A point outside must land on the surface, and a point inside must come back unchanged. The shape
// is made here, inside the fixture's world, once for each case.
TEST_P(ClosestPointTest, IsExact) {
    const ClosestCase& c = GetParam();
    Collider* collider = c.make();
    EXPECT_PRED_FORMAT3(mathtest::VecNear, collider->ClosestPoint(c.point), c.expected, 1e-5f);
}

// CapsuleLowerHemisphere shows the arithmetic: from the lower segment end (0, 0.5, 0) the point
// (0.6, −0.3, 0) lies at offset (0.6, −0.8, 0), which has length 1. Scaled to the radius 0.5 that
// is (0.3, −0.4, 0), so the surface point is (0.3, 0.1, 0).
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosestPointTest,
    ::testing::Values(ClosestCase{"SphereOutside", Sphere, {1, 2, 10}, {1, 2, 4}},
                      ClosestCase{"SphereInsideIsThePoint", Sphere, {1.5f, 2.5f, 3}, {1.5f, 2.5f, 3}},
                      ClosestCase{"BoxFace", Box, {5, 1, 0.5f}, {2, 1, 0.5f}},
                      ClosestCase{"BoxEdge", Box, {0, 5, 5}, {0, 2, 1}},
                      ClosestCase{"BoxCorner", Box, {3, -1, -3}, {2, 0, -1}},
                      ClosestCase{"BoxInsideIsThePoint", Box, {1.9f, 1, 0.9f}, {1.9f, 1, 0.9f}},
                      ClosestCase{"CapsuleTop", Capsule, {0, 5, 0}, {0, 2, 0}},
                      ClosestCase{"CapsuleSide", Capsule, {2, 1, 0}, {0.5f, 1, 0}},
                      ClosestCase{"CapsuleLowerHemisphere", Capsule, {0.6f, -0.3f, 0}, {0.3f, 0.1f, 0}},
                      ClosestCase{"CapsuleInsideIsThePoint", Capsule, {0.2f, 1.7f, 0}, {0.2f, 1.7f, 0}},
                      ClosestCase{"CapsuleAlongZTip", CapsuleAlongZ, {10, 0, 9}, {10, 0, 2}},
                      ClosestCase{"CapsuleAlongZSide", CapsuleAlongZ, {13, 0, 0.5f}, {11, 0, 0.5f}},
                      ClosestCase{"CharacterStaysUpright", TippedCharacter, {0, 10, 1}, {0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The road spans x from −4 to 4 and z from −2 to 8, and is lifted to y = 1 after its collider was
// added. The first point drops straight onto a face; the second, at x = 9, is beside the road and
// stops at the edge x = 4.
TEST_F(PhysicsWorldTest, MeshClosestPointIsOnItsTriangles) {
    GameObject* road = MakeRoad(10, 4);
    road->GetTransform()->SetPosition({0, 1, 0});
    auto* collider = road->GetComponent<engine::MeshCollider>();
    EXPECT_PRED_FORMAT3(mathtest::VecNear, collider->ClosestPoint({1, 5, 3}), Vector3(1, 1, 3), 1e-5f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, collider->ClosestPoint({9, 1, 3}), Vector3(4, 1, 3), 1e-5f);
}

// --- Rigid bodies ------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, GravityIsASettingThatBodiesFallByUnlessTheyOptOut) {
    EXPECT_EQ(physics.GetGravity(), Vector3(0, -9.81f, 0));
    physics.SetGravity({0, -20, 0});
    auto* ball = MakeBox("Ball", {0, 100, 0}, {1, 1, 1})->GetGameObject()->AddComponent<Rigidbody>();
    // It stays at its starting place in space with nothing to collide with, and must still gain
    // the same speed as the ball.
    auto* pointMass = GameObject::Create("PointMass")->AddComponent<Rigidbody>();  // no collider at all
    auto* floating = MakeBox("Floating", {5, 100, 0}, {1, 1, 1})->GetGameObject()->AddComponent<Rigidbody>();
    floating->SetUseGravity(false);

    Frames(60);  // 50 fixed steps of 0.02 s
    EXPECT_EQ(physics.GetStepCount(), 50u);
    // 50 steps × 0.02 s × 20 gives a speed of 20.
    EXPECT_NEAR(ball->GetVelocity().y, -20.0f, 1e-3f);
    EXPECT_NEAR(pointMass->GetVelocity().y, -20.0f, 1e-3f);
    // Each step updates the speed first and then moves by the new speed, so the fall is 20 × 0.02²
    // × (1 + 2 + … + 50) = 0.008 × 1275 = 10.2. The exact parabola would give 10, which is outside
    // the tolerance.
    EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 100 - 0.5f * 20 * 1.02f, 1e-2f);  // semi-implicit Euler
    EXPECT_EQ(floating->GetVelocity(), Vector3::Zero());
    EXPECT_EQ(floating->GetTransform()->GetPosition(), Vector3(5, 100, 0));
}

// One body goes from kinematic to dynamic and back. While kinematic it keeps the place its
// Transform gives it; while dynamic it falls and comes to rest.
TEST_F(PhysicsWorldTest, KinematicSwitchAtRunTime) {
    MakeBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    engine::BoxCollider* crate = MakeBox("Crate", {0, 5, 0}, {1, 1, 1});
    auto* body = crate->GetGameObject()->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    Frames(30);
    EXPECT_EQ(crate->GetTransform()->GetPosition(), Vector3(0, 5, 0));
    body->AddForce({0, 1000, 0});  // nothing moves a kinematic body but its Transform
    EXPECT_EQ(body->GetVelocity(), Vector3::Zero());

    body->SetIsKinematic(false);
    Frames(30);
    // After about half a second of falling the crate has dropped some 1.2 units from y = 5, so it
    // is below 4 but still well clear of the ground.
    EXPECT_LT(crate->GetTransform()->GetPosition().y, 4.0f);
    EXPECT_LT(body->GetVelocity().y, -1.0f);
    Frames(120);
    // The ground box is 1 high with its centre at −0.5, so its top is y = 0 and the crate's centre
    // rests half its height above that.
    EXPECT_NEAR(crate->GetTransform()->GetPosition().y, 0.5f, 0.05f);  // resting on the ground

    body->SetIsKinematic(true);
    crate->GetTransform()->SetPosition({0, 3, 0});  // as a tween would
    Frames(30);
    EXPECT_EQ(crate->GetTransform()->GetPosition(), Vector3(0, 3, 0));
    RaycastHit hit;
    // The ray shows that the collider followed the Transform. With the centre at y = 3, the
    // crate's top is at 3.5; a shape left where it had been resting would be hit near y = 1.
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, Vector3::Down(), 20, hit));
    EXPECT_EQ(hit.collider, crate);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

// --- Membership --------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, ADisabledColliderLeavesTheWorldAndComesBackWhenEnabled) {
    engine::BoxCollider* wall = MakeBox("Wall", {0, 1, 5}, {8, 2, 0.5f});
    auto hitsWall = [&] {
        RaycastHit hit;
        return physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit) && hit.collider == wall;
    };
    ASSERT_TRUE(hitsWall());
    // Taken while the wall is in the world, so that the count after disabling can be compared
    // without assuming how many bodies a scene holds.
    const size_t bodies = physics.GetBodyCount();

    wall->SetEnabled(false);
    EXPECT_FALSE(wall->IsInWorld());
    EXPECT_EQ(physics.GetBodyCount(), bodies - 1);
    EXPECT_FALSE(hitsWall());
    wall->SetEnabled(true);
    EXPECT_TRUE(hitsWall());
    // The second way out of the world: the collider stays enabled, but its object is inactive.
    // Reactivating the object is checked by the raycast further down.
    wall->GetGameObject()->SetActive(false);
    EXPECT_FALSE(hitsWall());
    wall->GetGameObject()->SetActive(true);

    Frames(60);  // long settled: only a ray's own sync can see the change below
    wall->GetTransform()->SetLocalScale({1, 1, 4});  // now 2 thick: its near face moves to z = 4
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-3f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, hit.normal, Vector3::Back(), 1e-4f);
}

// Static colliders and bodies are kept in separate lists over one broadphase: a collider that turns
// kinematic and back changes lists, and taking it out of the wrong one would drop a neighbour instead.
TEST_F(PhysicsWorldTest, AColliderTurningKinematicAndBackLeavesEveryOtherInPlace) {
    MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<engine::BoxCollider*> posts;
    for (int i = 0; i < 4; ++i) posts.push_back(MakeBox("Post", {i * 4.0f, 1, 10}, {1, 2, 1}));
    // Simulated bodies, listed before the turns below: each must still fall and land after them.
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(MakeBox("Crate", {i * 2.0f - 6, 3, -5}, {1, 1, 1})->GetGameObject()->AddComponent<Rigidbody>());
    const size_t bodies = physics.GetBodyCount();

    auto* turned = posts[1]->GetGameObject()->AddComponent<Rigidbody>();
    turned->SetIsKinematic(true);
    Frames(5);
    turned->SetEnabled(false);  // static again
    posts[2]->SetEnabled(false);
    posts[1]->GetTransform()->SetPosition({4, 1, 12});
    Frames(5);

    EXPECT_EQ(physics.GetBodyCount(), bodies - 1);
    for (size_t i = 0; i < posts.size(); ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        const bool found = physics.Raycast({i * 4.0f, 1, 0}, Vector3::Forward(), 100, hit);
        if (i == 2) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider, posts[i]);
        EXPECT_NEAR(hit.distance, i == 1 ? 11.5f : 9.5f, 1e-3f);
    }
    Frames(120);
    for (Rigidbody* crate : crates) EXPECT_NEAR(crate->GetTransform()->GetPosition().y, 0.5f, 0.05f);
}

// A collider resized at run time (the character's capsule grows at every gate) keeps its collision
// object and is rebuilt to its new size in place: a ray must find each new size, growing and shrinking.
TEST_F(PhysicsWorldTest, AResizedColliderIsHitAtEachNewSize) {
    struct Case {
        const char* what;
        std::function<Collider*()> make;
        std::function<void(Collider&, float)> resize;
    };
    // Each shape sits at z = 10 on the ray's line; size s puts its near face at z = 10 − s.
    const Case cases[] = {
        {"box by its size", [] { return Placed({0, 1, 10})->AddComponent<engine::BoxCollider>(); },
         [](Collider& c, float s) { static_cast<engine::BoxCollider&>(c).SetSize({2, 2, 2 * s}); }},
        {"box by its object's scale", [] { return Placed({0, 1, 10})->AddComponent<engine::BoxCollider>(); },
         [](Collider& c, float s) { c.GetTransform()->SetLocalScale({1, 1, 2 * s}); }},
        {"sphere", [] { return Placed({0, 1, 10})->AddComponent<engine::SphereCollider>(); },
         [](Collider& c, float s) { static_cast<engine::SphereCollider&>(c).SetRadius(s); }},
        {"capsule along z",
         [] {
             auto* capsule = Placed({0, 1, 10})->AddComponent<engine::CapsuleCollider>();
             capsule->SetDirection(engine::CapsuleCollider::Z_AXIS);
             capsule->SetRadius(0.25f);
             return capsule;
         },
         [](Collider& c, float s) { static_cast<engine::CapsuleCollider&>(c).SetHeight(2 * s); }},
    };
    for (const Case& c : cases) {
        Collider* collider = c.make();
        for (const float size : {0.5f, 3.0f, 1.0f}) {
            c.resize(*collider, size);
            Frames(1);
            RaycastHit hit;
            ASSERT_TRUE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit)) << c.what << " at " << size;
            EXPECT_EQ(hit.collider, collider) << c.what;
            EXPECT_NEAR(hit.distance, 10 - size, 0.05f) << c.what << " at " << size;
        }
        world.Destroy(collider->GetGameObject());
        world.FlushDestroyed();
    }
    // The character's capsule grows upwards from its feet: a ray from above meets its new top.
    auto* character = Placed({0, 0, 30})->AddComponent<engine::CharacterController>();
    character->SetRadius(0.5f);
    for (const float height : {2.0f, 5.0f, 1.5f}) {
        character->SetCenter({0, height / 2, 0});
        character->SetHeight(height);
        Frames(1);
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast({0, 20, 30}, Vector3::Down(), 100, hit)) << height;
        EXPECT_NEAR(hit.distance, 20 - height, 0.05f) << height;
    }
}

// The step syncs only the records whose transform or layer told of a change: however a still
// collider is moved between steps, the next step finds it where its object now is.
TEST_F(PhysicsWorldTest, AStillColliderMovedBetweenStepsIsWhereItsObjectIsAtTheNextStep) {
    constexpr int APART = 9;  // a layer the character's does not meet
    physics.SetLayerCollision(APART, 0, false);
    struct Case {
        const char* what;
        Vector3 holderAt, zoneAt;  // the zone's local place under its holder
        int layer;
        std::function<void(GameObject& holder, GameObject& zone)> move;
    };
    const Case cases[] = {
        {"by its own transform", {}, {0, 1, 40}, 0,
         [](GameObject&, GameObject& zone) { zone.GetTransform()->SetPosition({0, 1, 0}); }},
        {"by its parent's", {0, 0, 40}, {0, 1, 0}, 0,
         [](GameObject& holder, GameObject&) { holder.GetTransform()->SetPosition({}); }},
        {"by its grandparent's, its parent read in between",
         {0, 0, 40}, {0, 1, 0}, 0,
         [](GameObject& holder, GameObject&) {
             holder.GetTransform()->GetParent()->SetPosition({0, 0, -40});
         }},
        {"twice, read between the moves", {}, {0, 1, 80}, 0,
         [](GameObject&, GameObject& zone) {
             zone.GetTransform()->SetPosition({0, 1, 40});
             (void)zone.GetTransform()->GetPosition();
             zone.GetTransform()->SetPosition({0, 1, 0});
         }},
        {"by its layer, standing on the character", {}, {0, 1, 0}, APART,
         [](GameObject&, GameObject& zone) { zone.SetLayer(0); }},
    };
    MakeRoad();
    MakeCharacter({0, 0, 0});
    for (const Case& c : cases) {
        GameObject* top = GameObject::Create("Top");
        GameObject* holder = GameObject::Create("Holder");
        holder->SetParent(top);
        holder->GetTransform()->SetLocalPosition(c.holderAt);
        if (std::string(c.what).find("grandparent") != std::string::npos) top->GetTransform()->SetPosition({0, 0, 40});
        engine::BoxCollider* zone = MakeBox("Zone", {}, {2, 2, 2}, true);
        zone->GetGameObject()->SetParent(holder, false);
        zone->GetTransform()->SetLocalPosition(c.zoneAt);
        zone->GetGameObject()->SetLayer(c.layer);
        // Long enough to have dropped out of the records kept in sync for having moved lately.
        Frames(40);
        ASSERT_TRUE(enters.empty()) << c.what << ": nothing touches before the move";
        (void)holder->GetTransform()->GetPosition();
        c.move(*holder, *zone->GetGameObject());
        Frames(2);
        EXPECT_EQ(enters, (std::vector<std::string>{"Zone<Player", "Player<Zone"})) << c.what;
        enters.clear();
        world.Destroy(top);
        world.FlushDestroyed();
        Frames(1);
    }
}

// The trigger spans z from 2.5 to 3.5 and the wall's near face is at 4.75. A default ray must pass
// through the trigger and report the wall behind it.
TEST_F(PhysicsWorldTest, TriggersAreSeenByRaysOnlyWhenAskedAndLayerMasksFilter) {
    engine::BoxCollider* zone = MakeBox("Zone", {0, 1, 3}, {8, 2, 1}, true);
    engine::BoxCollider* wall = MakeBox("Wall", {0, 1, 5}, {8, 2, 0.5f});
    wall->GetGameObject()->SetLayer(4);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit));
    EXPECT_EQ(hit.collider, wall);
    // −1 has every layer bit set, so only the last argument differs from the call before, and the
    // nearer trigger is now the hit.
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit, -1, true));
    EXPECT_EQ(hit.collider, zone);
    // The mask clears bit 4, the wall's layer, and triggers are not asked for, so neither box is
    // left to hit. The next ray keeps all layers but ends at 4, short of the wall's face at 4.75.
    EXPECT_FALSE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit, ~(1 << 4)));
    EXPECT_FALSE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 4, hit));
}

TEST_F(PhysicsWorldTest, CollidersAndBodiesComeFromTemplateFields) {
    auto level = engine::Template::Parse("Level", R"({"name": "Level", "children": [
      {"name": "Barrier", "transform": {"position": [0, 0, 6]}, "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [3, 2, 0.5]}},
        {"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false, "isKinematic": false}}]},
      {"name": "Player", "components": [
        {"type": "CharacterController", "fields": {"height": 1.5, "radius": 0.4, "center": [0, 0.75, 0]}}]},
      {"name": "Segment", "components": [{"type": "MeshFilter"}, {"type": "MeshCollider"}]}]})",
                                         "Level.json");
    ASSERT_TRUE(level);
    GameObject* root = level->Instantiate();
    auto* barrier = root->Find("Barrier")->GetComponent<engine::BoxCollider>();
    auto* body = root->Find("Barrier")->GetComponent<Rigidbody>();
    auto* player = root->Find("Player")->GetComponent<engine::CharacterController>();
    ASSERT_TRUE(barrier && body && player);
    EXPECT_TRUE(barrier->IsTrigger());
    EXPECT_EQ(barrier->GetSize(), Vector3(3, 2, 0.5f));
    EXPECT_EQ(body->GetMass(), 2);
    EXPECT_FALSE(body->GetUseGravity());
    EXPECT_EQ(body->GetCollider(), barrier);
    EXPECT_EQ(barrier->GetAttachedRigidbody(), body);
    EXPECT_EQ(player->GetHeight(), 1.5f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, player->ClosestPoint({0, 10, 0}), Vector3(0, 1.5f, 0), 1e-5f);
    EXPECT_TRUE(root->Find("Segment")->GetComponent<engine::MeshCollider>()->IsInWorld());

    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, Vector3::Forward(), 100, hit, -1, true));
    EXPECT_EQ(hit.collider, barrier);
    EXPECT_NEAR(hit.distance, 5.75f, 1e-3f);
}

/// Builds its road mesh in its first frame, as a road segment does.
struct RoadBuilder : engine::Component {
    // Fills the mesh object that the filter already holds and leaves the pointer alone, so the
    // collider has to notice changed contents and cannot rely on seeing a different mesh.
    void Start() override {
        std::shared_ptr<engine::Mesh> built = physicstest::RoadMesh(100, 4);
        auto& mesh = *GetComponent<engine::MeshFilter>()->mesh;
        mesh.SetVertices(built->GetVertices());
        mesh.SetSubMeshCount(1);
        mesh.SetTriangles(built->GetTriangles(0), 0);
    }
};

// Covers two ways a mesh can change: the same object is filled after the collider was added, and
// later the filter is given another object. The walker adds the whole gravity vector to each
// frame's move, 9.81 units down, so a single move against outdated triangles would miss the
// expected height by far.
TEST_F(PhysicsWorldTest, AMeshColliderFollowsItsMeshAsItIsBuiltAndReplaced) {
    GameObject* road = GameObject::Create("Segment");
    road->AddComponent<engine::MeshFilter>()->mesh = std::make_shared<engine::Mesh>();
    road->AddComponent<engine::MeshCollider>();
    road->AddComponent<RoadBuilder>();
    engine::CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.05f});
    // The first frame has no fixed step: the move right after the build must already stand on it.
    Frames(1);
    EXPECT_NEAR(Feet(player).y, 0, 0.02f);
    Frames(30);
    EXPECT_NEAR(Feet(player).y, 0, 0.02f);

    // Long after, a new mesh in the filter, one unit lower: the very next move (no fixed step between)
    // drops the capsule onto it.
    Frames(60);
    // Only the vertices are lowered; the triangles keep their indices, so the road has the same
    // shape with its surface at y = −1.
    std::shared_ptr<engine::Mesh> lower = physicstest::RoadMesh(100, 4);
    std::vector<Vector3> vertices = lower->GetVertices();
    for (Vector3& v : vertices) v.y -= 1;
    lower->SetVertices(std::move(vertices));
    road->GetComponent<engine::MeshFilter>()->mesh = lower;
    // Called directly and not through a frame, so no step runs between the swap and the move.
    player->Move(physics.GetGravity());
    EXPECT_NEAR(Feet(player).y, -1, 0.02f);
    EXPECT_TRUE(player->IsGrounded());
}

}  // namespace
