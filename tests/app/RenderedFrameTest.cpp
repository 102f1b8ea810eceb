// One rendered frame of level 1 (offscreen, the bot running), checked coarsely where the picture must
// show something: the sky at the top, the runner, the road beside it and a gate's formula text ahead.
// Not a golden image: the points are found from the world (camera projection of the runner, the road
// and the nearest text), and colours are compared by hue and rough brightness, so the looks can change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UiRenderer.h"
#include "player/Player.h"
#include "track/SolidRoad.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Vector3;

namespace {

/// Runs `check` at the end of one frame, after it was drawn and before it is swapped away.
class FrameCheck final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    uint64_t atFrame = 0;
    std::function<void()> check;

    void EndOfFrame() override {
        if (check && engine::Time::FrameCount() == atFrame) check();
    }
};

/// Colour with its brightness taken out: two lit shades of one surface have nearly the same.
Vector3 Hue(Color c) {
    const float sum = std::max(1e-3f, c.r + c.g + c.b);
    return {c.r / sum, c.g / sum, c.b / sum};
}

float HueDistance(Color a, Color b) { return (Hue(a) - Hue(b)).Magnitude(); }

class RenderedFrameTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp{"fr-frame-test"};
};

TEST_F(RenderedFrameTest, Level1ShowsSkyRunnerRoadAndFormulaText) {
    constexpr uint64_t FRAME = 150;
    bool checked = false;
    const std::string data = (tmp / "data").string();
    const char* argv[] = {"formula-runner", "--offscreen", "--autoplay", "--level", "1",
                          "--frames",       "160",         "--data-dir", data.c_str()};
    const int code = app::RunApplication(9, argv, [&](engine::World& world) {
        FrameCheck& frameCheck = world.GetOrAddSubsystem<FrameCheck>();
        frameCheck.atFrame = FRAME;
        frameCheck.check = [&] {
            checked = true;
            engine::Renderer* renderer = engine::Renderer::Current();
            engine::Camera* camera = engine::Camera::Main();
            ASSERT_TRUE(renderer && camera);
            const engine::Texture2D shot = renderer->ReadScreenPixels();
            ASSERT_GT(shot.Width(), 0);
            auto pixel = [&](Vector3 world, const char* what) -> std::optional<Color> {
                const Vector3 screen = camera->WorldToScreenPoint(world);
                const int x = static_cast<int>(std::lround(screen.x)), y = static_cast<int>(std::lround(screen.y));
                EXPECT_TRUE(screen.z > 0 && x >= 0 && y >= 0 && x < shot.Width() && y < shot.Height())
                    << what << " is off the screen at " << screen.x << ", " << screen.y;
                if (!(screen.z > 0 && x >= 0 && y >= 0 && x < shot.Width() && y < shot.Height())) return std::nullopt;
                return Color::FromColor32(shot.GetPixel(x, y));
            };

            // The sky: the top rows, between the renderer's zenith and horizon colours (or the
            // camera's background colour when it clears to a colour).
            const Color top = Color::FromColor32(shot.GetPixel(shot.Width() / 2, shot.Height() - 2));
            if (camera->clearFlags == engine::CameraClearFlags::Skybox) {
                const Color zenith = renderer->skyZenithColor, horizon = renderer->skyHorizonColor;
                for (auto [seen, low, high] : {std::tuple{top.r, zenith.r, horizon.r}, std::tuple{top.g, zenith.g, horizon.g},
                                               std::tuple{top.b, zenith.b, horizon.b}}) {
                    EXPECT_GE(seen, std::min(low, high) - 0.06f) << "sky at the top";
                    EXPECT_LE(seen, std::max(low, high) + 0.06f) << "sky at the top";
                }
            } else {
                EXPECT_LT(HueDistance(top, camera->backgroundColor), 0.05f) << "background at the top";
            }

            // The runner, halfway up its body, in its own colour.
            std::vector<Player*> players = engine::World::Current()->FindObjectsOfType<Player>();
            ASSERT_EQ(players.size(), 1u);
            engine::GameObject& runner = *players[0]->GetGameObject();
            const Vector3 feet = runner.GetTransform()->GetPosition();
            engine::SkinnedMeshRenderer* body = runner.GetComponentInChildren<engine::SkinnedMeshRenderer>();
            ASSERT_TRUE(body && !body->materials.empty() && body->materials[0]);
            if (auto seen = pixel(feet + Vector3{0, 0.5f, 0}, "the runner")) {
                EXPECT_LT(HueDistance(*seen, body->materials[0]->color), 0.08f) << "runner colour";
            }

            // The road's top a step to the side of the runner, towards the middle of the road.
            std::vector<RoadCreator::SolidRoad*> roads = engine::World::Current()->FindObjectsOfType<RoadCreator::SolidRoad>();
            ASSERT_FALSE(roads.empty());
            auto* roadRenderer = roads[0]->GetGameObject()->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(roadRenderer && !roadRenderer->materials.empty() && roadRenderer->materials[0]);
            const Vector3 beside = feet + Vector3{feet.x > 0 ? -1.0f : 1.0f, 0.01f, 0};
            if (auto seen = pixel(beside, "the road beside the runner")) {
                EXPECT_LT(HueDistance(*seen, roadRenderer->materials[0]->color), 0.08f) << "road colour";
                EXPECT_GT(HueDistance(*seen, top), 0.02f) << "the road should not look like the sky";
            }

            // The nearest formula ahead: white glyph pixels around where it projects.
            const engine::TextMesh* nearest = nullptr;
            float nearestZ = 1e9f;
            for (engine::TextMesh* text : engine::World::Current()->FindObjectsOfType<engine::TextMesh>()) {
                const float z = text->GetTransform()->GetPosition().z;
                if (!text->text.empty() && z > feet.z + 3 && z < nearestZ) nearest = text, nearestZ = z;
            }
            ASSERT_NE(nearest, nullptr) << "no formula text ahead of the runner";
            const Vector3 textPoint = nearest->GetTransform()->GetPosition();
            const Vector3 screen = camera->WorldToScreenPoint(textPoint);
            const Vector3 oneUnitUp = camera->WorldToScreenPoint(textPoint + Vector3{0, 1, 0});
            const int reach = std::max(4, static_cast<int>(std::abs(oneUnitUp.y - screen.y)));
            int white = 0, looked = 0;
            for (int y = static_cast<int>(screen.y) - reach; y <= static_cast<int>(screen.y) + reach; ++y)
                for (int x = static_cast<int>(screen.x) - reach; x <= static_cast<int>(screen.x) + reach; ++x) {
                    if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) continue;
                    ++looked;
                    const Color c = Color::FromColor32(shot.GetPixel(x, y));
                    if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++white;
                }
            EXPECT_GE(white, 15) << "formula '" << nearest->text << "' shows no white glyph pixels";
            EXPECT_LT(white, looked / 2) << "formula '" << nearest->text << "' is a white blot, not text";
        };
        engine::SceneManager::LoadScene("Gameplay");
    });
    EXPECT_EQ(code, app::EXIT_CODE_OK);
    EXPECT_TRUE(checked);
}

/// Level 1's screen at `frame` (the result screen over the finished level, its dim handed to the
/// renderer or drawn as a quad over the picture), and whether the renderer took a dim that frame.
engine::Texture2D ResultScreen(const std::string& data, uint64_t frame, bool handOverDim, bool& dimTaken) {
    engine::Texture2D shot;
    const std::string frames = std::to_string(frame + 2);
    const char* argv[] = {"formula-runner", "--offscreen", "--autoplay", "--level",    "1",         "--frames",
                          frames.c_str(),   "--size",      "360x640",    "--data-dir", data.c_str()};
    const int code = app::RunApplication(static_cast<int>(std::size(argv)), argv, [&](engine::World& world) {
        world.GetOrAddSubsystem<engine::UiRenderer>().SetHandsOverScreenDim(handOverDim);
        FrameCheck& frameCheck = world.GetOrAddSubsystem<FrameCheck>();
        frameCheck.atFrame = frame;
        frameCheck.check = [&] {
            dimTaken = engine::UiRenderer::Current()->GetDrawList().GetDimVertex() != engine::UiDrawList::NO_COVER;
            shot = engine::Renderer::Current()->ReadScreenPixels();
        };
        engine::SceneManager::LoadScene("Gameplay");
    });
    EXPECT_EQ(code, app::EXIT_CODE_OK);
    return shot;
}

TEST_F(RenderedFrameTest, AResultScreensDimMixedIntoTheFrameLooksAsTheQuadDrawnOverIt) {
    // Well after the finish: the screen is open, its stars and confetti moving over the dimmed level.
    constexpr uint64_t FRAME = 1650;
    bool tookDim = true, tookDimAsQuad = true;
    const engine::Texture2D mixed = ResultScreen((tmp / "mixed").string(), FRAME, true, tookDim);
    const engine::Texture2D quad = ResultScreen((tmp / "quad").string(), FRAME, false, tookDimAsQuad);
    EXPECT_TRUE(tookDim) << "the result screen's backdrop should be handed to the renderer";
    EXPECT_FALSE(tookDimAsQuad);
    ASSERT_GT(mixed.Width(), 0);
    ASSERT_EQ(mixed.Width(), quad.Width());
    ASSERT_EQ(mixed.Height(), quad.Height());
    // Over the level the dim is mixed in once instead of blended over the stored colour: within one
    // step. The HUD under it is blended after the mix, so the blend's own rounding is no longer shrunk
    // by the dim: the soft edges of its pictures may be off by two.
    int worst = 0, pastOne = 0;
    for (int y = 0; y < mixed.Height(); ++y)
        for (int x = 0; x < mixed.Width(); ++x) {
            const engine::Color32 a = mixed.GetPixel(x, y), b = quad.GetPixel(x, y);
            const int step = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, step);
            pastOne += step > 1;
        }
    EXPECT_LE(worst, 2);
    EXPECT_LT(pastOne, mixed.Width() * mixed.Height() / 200) << "pixels more than one step apart";
}

}  // namespace
