#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/log/Log.h"
#include "player/CameraController.h"
#include "player/ConnectBone.h"
#include "player/PlayerFixture.h"
#include "player/SplineController.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using playertest::FRAME;
using playertest::PlayerFixture;

namespace {

class PlayerRigTest : public PlayerFixture {
protected:
    void TearDown() override {
        PlayerFixture::TearDown();
        if (!emptyContent.empty()) fs::remove_all(emptyContent);
    }

    /// A character root with a loader whose placed skin is a bare body on an object named `placedName`.
    ::Player* PlaceSkinAndLoad(const std::string& placedName) {
        GameObject* root = GameObject::Create("Character");
        root->AddComponent<engine::CharacterController>();
        auto loaderObject = GameObject::CreateDetached("Loader");
        loader = loaderObject->AddComponent<PlayerLoader>();
        auto placed = GameObject::CreateDetached(placedName);
        ::Player* body = placed->AddComponent<::Player>();
        loaderObject->AddChild(std::move(placed));
        world.Attach(std::move(loaderObject), root);
        return body;
    }

    /// A content folder with nothing in it, so no skin template can load.
    void UseEmptyContent() {
        emptyContent = fs::temp_directory_path() / ("formula-runner-rig-" + std::to_string(::getpid()));
        fs::create_directories(emptyContent);
        engine::Resources::SetRoot(emptyContent);
    }

    fs::path emptyContent;
};

// --- Skin loading --------------------------------------------------------------------------------

TEST_F(PlayerRigTest, APlacedSkinNamedLikeTheSelectedOneStays) {
    ::Player* placed = PlaceSkinAndLoad("Default");
    EXPECT_EQ(loader->Player(), placed);
    EXPECT_TRUE(placed->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(loader->GetGameObject()->GetChildCount(), 1u) << "nothing instantiated";
}

TEST_F(PlayerRigTest, AnyOtherPlacedSkinIsReplacedByAnInstanceOfTheSelectedOne) {
    ::Player* placed = PlaceSkinAndLoad("Robot");
    EXPECT_FALSE(placed->GetGameObject()->IsActiveSelf());
    ::Player* worn = loader->Player();
    ASSERT_NE(worn, nullptr);
    EXPECT_NE(worn, placed);
    EXPECT_EQ(worn->GetName(), "Default");
    EXPECT_EQ(worn->GetGameObject()->GetParent(), loader->GetGameObject());
    EXPECT_TRUE(worn->GetGameObject()->IsActiveInHierarchy());
    EXPECT_NE(worn->capsule.Get(), nullptr) << "the new body found the character's capsule";
}

TEST_F(PlayerRigTest, WithoutTheSelectedSkinsTemplateTheCharacterHasNoActiveBody) {
    UseEmptyContent();
    LogCapture log;
    ::Player* placed = PlaceSkinAndLoad("Robot");
    EXPECT_EQ(loader->Player(), placed);
    EXPECT_FALSE(placed->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no skin template 'Skins/Default'"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(PlayerRigTest, AnimationOperationsFireTheSkinsTriggersOnlyWhileTheBodyLives) {
    MakeCharacter();
    ::Player* body = loader->Player();
    engine::Animator* animator = body->animator.Get();
    world.Frame(FRAME);
    loader->Run();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Run"));
    loader->Jump();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Jump"));
    loader->Idle();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Idle"));

    LogCapture log;  // the "Stop" trace line
    body->CalculateWeight("-20");
    world.Frame(FRAME);
    ASSERT_TRUE(animator->IsInState("Fall"));
    loader->Run();
    loader->Jump();
    loader->Idle();
    for (const char* trigger : {"run", "jump", "idle"}) EXPECT_FALSE(animator->IsTriggerSet(trigger)) << trigger;
}

// --- Stretch handle, attachments and the camera ---------------------------------------------------

TEST_F(PlayerRigTest, StretchHandleExtrapolatesPastItsEnds) {
    GameObject* go = GameObject::Create("Stretch");
    auto* handle = go->AddComponent<SplineController>();
    handle->start = {0, 1, 0};
    handle->end = {0, 3, 2};
    handle->tall = 1.5f;
    world.Frame(FRAME);
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), (Vector3{0, 4, 3})) << "half the distance beyond end";
    handle->tall = -0.5f;
    world.Frame(FRAME);
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), (Vector3{0, 0, -1}));
}

TEST_F(PlayerRigTest, ConnectBoneKeepsTheOffsetOfItsFirstFramePlusItsOwn) {
    GameObject* target = GameObject::Create("Head");
    target->GetTransform()->SetPosition({1, 2, 3});
    GameObject* hat = GameObject::Create("Hat");
    hat->GetTransform()->SetPosition({1, 3, 3});
    auto* bone = hat->AddComponent<ConnectBone>();
    bone->target = target->GetTransform();
    bone->offset = {0, 0, 1};
    world.Frame(FRAME);
    EXPECT_EQ(bone->originOffset, (Vector3{0, 1, 0}));

    target->GetTransform()->SetPosition({5, 0, 0});
    world.Frame(FRAME);
    EXPECT_EQ(hat->GetTransform()->GetPosition(), (Vector3{5, 1, 1}));

    bone->target.Reset();  // unset: it stays where it is
    world.Frame(FRAME);
    EXPECT_EQ(hat->GetTransform()->GetPosition(), (Vector3{5, 1, 1}));
}

TEST_F(PlayerRigTest, CameraFollowsHeightAndDepthKeepsItsSideAndRetargetsWithoutAJump) {
    GameObject* character = GameObject::Create("Character");
    GameObject* boss = GameObject::Create("Boss");
    boss->GetTransform()->SetPosition({3, 0, 50});
    auto cameraObject = GameObject::CreateDetached("Camera");
    cameraObject->GetTransform()->SetPosition({2, 6, -8});
    auto* follow = cameraObject->AddComponent<CameraController>();
    follow->target = character;
    world.Attach(std::move(cameraObject), nullptr);
    engine::Transform* camera = follow->GetTransform();
    EXPECT_EQ(CameraController::Instance->Get(), follow);
    EXPECT_EQ(follow->offset, (Vector3{2, 6, -8}));

    character->GetTransform()->SetPosition({-3, 1, 10});
    world.Frame(FRAME);
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 7, 2})) << "x stays, y and z follow rigidly";

    follow->SetTarget(boss);
    EXPECT_EQ(follow->offset, (Vector3{-1, 7, -48}));
    world.Frame(FRAME);
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 7, 2})) << "no jump at the switch";
    boss->GetTransform()->SetPosition({3, 4, 60});
    world.Frame(FRAME);
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 11, 12}));
}

TEST_F(PlayerRigTest, CameraInstanceIsTheLatestAndClearsOnlyWithIt) {
    auto* first = GameObject::Create("First")->AddComponent<CameraController>();
    auto* second = GameObject::Create("Second")->AddComponent<CameraController>();
    EXPECT_EQ(CameraController::Instance->Get(), second);
    world.Destroy(first->GetGameObject());
    world.FlushDestroyed();
    EXPECT_EQ(CameraController::Instance->Get(), second);
    world.Destroy(second->GetGameObject());
    world.FlushDestroyed();
    EXPECT_EQ(CameraController::Instance->Get(), nullptr);
}

}  // namespace
