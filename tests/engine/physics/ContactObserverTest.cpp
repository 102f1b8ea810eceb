/*
 * Checks when the contact observer is called relative to trigger callbacks. Both write to one log,
 * so a single comparison covers order, count and absence. Contacts come from a character's own
 * move in some tests and from a trigger moving over a standing character in another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"
#include "engine/tween/Tweens.h"

using engine::Collider;
using engine::GameObject;
using physicstest::PhysicsFixture;

namespace {

/// The observer writes into the same log as the trigger callbacks, so the order between the two shows.
class ContactObserverTest : public PhysicsFixture {
protected:
    void Observe() {
        physics.SetContactObserver([this](Collider& trigger, Collider& other) {
            enters.push_back("seen " + trigger.GetName() + "<" + other.GetName());
        });
    }
};

TEST_F(ContactObserverTest, SeesEachContactOfACharacterMoveOnceJustBeforeItIsDelivered) {
    MakeRoad();
    MakeBox("Gate0", {0, 1.5f, 3}, {8, 3, 0.05f}, true);
    // Two gates one move spans: each is observed right before its own delivery, in track order.
    MakeBox("Gate1", {0, 1.5f, 6}, {8, 3, 0.05f}, true);
    // The move from z = 4 to 6 takes the capsule's front from 4.5 to 6.5, past both near faces at
    // 5.975 and 6.475.
    MakeBox("Gate2", {0, 1.5f, 6.5f}, {8, 3, 0.05f}, true);
    MakeCharacter({0, 0, 0}, {0, 0, 2});
    Observe();
    Frames(6);
    EXPECT_EQ(enters, (std::vector<std::string>{"seen Gate0<Player", "Gate0<Player", "Player<Gate0",
                                                "seen Gate1<Player", "Gate1<Player", "Player<Gate1",
                                                "seen Gate2<Player", "Gate2<Player", "Player<Gate2"}));
}

TEST_F(ContactObserverTest, SeesContactsFoundByTheStepAndStopsWhenRemoved) {
    MakeRoad();
    MakeCharacter({0, 0, 0});
    engine::BoxCollider* sweeper = MakeBox("Sweeper", {-10, 1, 0}, {2, 2, 2}, true);
    engine::Tweens::Move(sweeper->GetTransform(), {10, 1, 0}, 1.0f).SetEase(engine::Ease::Linear);
    Observe();
    // 70 frames outlast the one-second tween, so the sweeper has left the character and the way
    // back counts as a new enter.
    Frames(70);
    EXPECT_EQ(enters, (std::vector<std::string>{"seen Sweeper<Player", "Sweeper<Player", "Player<Sweeper"}));

    enters.clear();
    // An empty function removes the observer; the trigger callbacks go on without it.
    physics.SetContactObserver({});
    engine::Tweens::Move(sweeper->GetTransform(), {-10, 1, 0}, 1.0f).SetEase(engine::Ease::Linear);
    Frames(70);
    EXPECT_EQ(enters, (std::vector<std::string>{"Sweeper<Player", "Player<Sweeper"}));
}

/// Disables the other gate's collider when the character enters this one.
struct DisableOther : engine::Component {
    engine::Handle<Collider> other;
    void OnTriggerEnter(Collider&) override {
        if (Collider* collider = other.Get()) collider->SetEnabled(false);
    }
};

TEST_F(ContactObserverTest, AContactSkippedBecauseAnEarlierCallbackDisabledItsTriggerIsNotSeen) {
    MakeRoad();
    engine::BoxCollider* a = MakeBox("A", {0, 1, 3}, {8, 2, 0.05f}, true);
    // The move that brings the capsule's front from 2.5 to 3.0 reaches A at 2.975 and B at 2.985,
    // so A's callback runs while B is still waiting in the same move.
    engine::BoxCollider* b = MakeBox("B", {0, 1, 3.01f}, {8, 2, 0.05f}, true);
    a->GetGameObject()->AddComponent<DisableOther>()->other = b;
    MakeCharacter({0, 0, 0}, {0, 0, 0.5f});
    Observe();
    Frames(20);
    // B leaves no line at all: the observer reports only contacts that are delivered, not those
    // merely found.
    EXPECT_EQ(enters, (std::vector<std::string>{"seen A<Player", "A<Player", "Player<A"}));
}

}  // namespace
