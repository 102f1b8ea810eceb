#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

using engine::CharacterController;
using engine::Vector3;
using physicstest::PhysicsFixture;

namespace {

using NestedDeliveryTest = PhysicsFixture;

/// Moves the character on once, from inside its first trigger enter.
struct MoveOnEnter : engine::Component {
    Vector3 motion;
    bool moved = false;
    void OnTriggerEnter(engine::Collider& other) override {
        auto* controller = dynamic_cast<CharacterController*>(&other);
        if (moved || !controller) return;
        moved = true;
        controller->Move(motion);
    }
};

// The enters of one move are delivered from a list that a move made inside a callback must not
// disturb: the nested move delivers its own enters at once, then the outer delivery goes on.
TEST_F(NestedDeliveryTest, AMoveInsideATriggerCallbackKeepsTheOuterMovesEnters) {
    MakeRoad();
    MakeBox("A", {0, 1, 3}, {8, 2, 0.05f}, true)->GetGameObject()->AddComponent<MoveOnEnter>()->motion = {0, 0, 6};
    MakeBox("B", {0, 1, 3.3f}, {8, 2, 0.05f}, true);
    MakeBox("C", {0, 1, 8}, {8, 2, 0.05f}, true);
    MakeBox("D", {0, 1, 12}, {8, 2, 0.05f}, true);
    CharacterController* player = MakeCharacter({0, 0, 0});
    player->GetComponent<physicstest::Walker>()->SetEnabled(false);
    Frames(1);
    player->Move({0, 0, 4});  // passes A and B; A's callback moves it on past C
    EXPECT_EQ(enters, (std::vector<std::string>{"A<Player", "C<Player", "Player<C", "Player<A", "B<Player", "Player<B"}));
    EXPECT_NEAR(Feet(player).z, 10, 1e-3f);
    enters.clear();
    player->Move({0, 0, 4});  // a plain move after the nested one
    EXPECT_EQ(enters, (std::vector<std::string>{"D<Player", "Player<D"}));
}

}  // namespace
