#pragma once
// A character as the levels carry it, for the track objects' tests: the root with the player tag, its
// capsule and movement controller, and the default skin's body below it. Track objects are trigger
// boxes placed ahead; Walk moves the capsule through them, so contacts come from the physics world.

#include <gtest/gtest.h>

#include "support/GameWorld.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/time/Random.h"
#include "frame/GameConst.h"
#include "game/GameTypes.h"
#include "level/Barrier.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "services/SoundManager.h"

namespace leveltest {

using engine::GameObject;
using engine::Vector3;

constexpr double FRAME = 1.0 / 60.0;

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(7);
        world.GetOrAddSubsystem<engine::InputSystem>().SetSource(std::make_unique<engine::ManualInputSource>());
        SoundManager::Instance()->ClearPlayed();
    }

    void Frames(int n, double frame = FRAME) {
        for (int i = 0; i < n; ++i) world.Frame(frame);
    }

    /// The character root at the origin with the default skin's body below it (or none).
    void MakeCharacter(bool withBody = true) {
        if (!ground) {
            // The movement controller keeps the capsule under gravity: give it a road to stand on.
            ground = GameObject::Create("Road");
            ground->GetTransform()->SetPosition({0, -0.5f, 50});
            ground->AddComponent<engine::BoxCollider>()->SetSize({16, 1, 120});
        }
        character = GameObject::Create("Character");
        character->SetTag(GameConst::Data().playertag);
        character->SetLayer(GameConst::Data().playerLayer);
        capsule = character->AddComponent<engine::CharacterController>();
        capsule->SetCenter({0, 1, 0});
        controller = character->AddComponent<PlayerController>();
        if (withBody) {
            auto skin = engine::Resources::LoadTemplate("Skins/Default");
            EXPECT_NE(skin, nullptr);
            if (skin) body = skin->Instantiate(character)->GetComponentInChildren<Player>();
            EXPECT_NE(body, nullptr);
        }
        Frames(1);
    }

    /// A trigger box of 2 × 2 × 0.5 units at `z` on the track carrying a T.
    template <class T>
    T* Place(const std::string& name, float z, float x = 0) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition({x, 1, z});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({2, 2, 0.5f});
        box->SetIsTrigger(true);
        return go->AddComponent<T>();
    }

    /// An empty child object of `parent`, shown.
    static GameObject* Child(engine::Component* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent->GetGameObject(), false);
        return go;
    }

    /// Moves the capsule forward by `distance` in steps of 0.25 units, one frame each.
    void Walk(float distance) {
        for (float walked = 0; walked < distance; walked += 0.25f) {
            capsule->Move({0, 0, 0.25f});
            world.Frame(FRAME);
        }
    }

    /// The keys of the sound effects played so far, oldest first.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> keys;
        for (const auto& played : SoundManager::Instance()->GetPlayed()) keys.push_back(played.key);
        return keys;
    }

    test::GameWorld world;
    GameObject* ground = nullptr;
    GameObject* character = nullptr;
    engine::CharacterController* capsule = nullptr;
    PlayerController* controller = nullptr;
    Player* body = nullptr;
};

}  // namespace leveltest
