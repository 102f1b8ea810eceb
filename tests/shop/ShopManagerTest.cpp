#include <gtest/gtest.h>

#include <memory>

#include "app/GameTypes.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "player/Player.h"
#include "shop/ShopManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

class ShopManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameTypes();
        engine::Resources::SetRoot(FR_TEST_SOURCE_DIR "/../content");
    }
    void TearDown() override { engine::Resources::SetRoot("content"); }

    engine::World world;
    ShopManager* shop = ShopManager::Instance();
};

TEST_F(ShopManagerTest, EveryPlayerWearsTheDefaultSkinWhoseTemplateIsABody) {
    EXPECT_EQ(shop->CurrentSkin(), "Default");
    std::shared_ptr<const engine::Template> model = shop->GetSkinModel(shop->CurrentSkin());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRoot().GetName(), "Default") << "a placed copy is recognised by its name";
    EXPECT_NE(model->GetRoot().GetComponent<Player>(), nullptr);
}

TEST_F(ShopManagerTest, AMissingSkinIsNothingAndAnUnsafeIdIsAnError) {
    LogCapture log;
    EXPECT_EQ(shop->GetSkinModel("NoSuchSkin"), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "the caller decides what a missing skin means";
    EXPECT_EQ(shop->GetSkinModel("../Scenes/Main"), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
}

}  // namespace
