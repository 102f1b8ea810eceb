// The screen UI drawn for real into a small offscreen window (SDL's offscreen driver over Mesa), as the
// renderer's tests do, plus what it builds without GL. The window is 108 × 192: a default canvas draws
// at a tenth of its 1080 × 1920 canvas pixels.

#include "engine/ui/UiRenderer.h"

#include <gtest/gtest.h>
#include <unistd.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RenderImage.h"
#include "engine/ui/Text.h"
#include "support/OffscreenGlTest.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int WIDTH = 108;
constexpr int HEIGHT = 192;
constexpr double FRAME = 1.0 / 60.0;

bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

/// Pixels of row `y` close to `color`.
int CountInRow(const Texture2D& picture, int y, Color32 color) {
    int count = 0;
    for (int x = 0; x < picture.Width(); ++x) count += Near(picture.GetPixel(x, y), color, 8) ? 1 : 0;
    return count;
}

class UiRendererTest : public testsupport::OffscreenGlTest<WIDTH, HEIGHT> {
protected:
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        world = std::make_unique<World>();
        // With no camera the renderer clears the screen to black; the UI draws over that.
        renderer = &world->GetOrAddSubsystem<Renderer>();
        ui = &world->GetOrAddSubsystem<UiRenderer>();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override {
        world.reset();
        DesktopToast::Clear();
        Screen::Reset();
    }

    /// A child stretched over `parent`'s rectangle less `inset` canvas pixels on each side.
    RectTransform* AddRect(GameObject* parent, float inset = 0) {
        auto child = GameObject::CreateDetached("Element");
        auto* rect = child->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {-2 * inset, -2 * inset};
        parent->AddChild(std::move(child));
        return rect;
    }
    Image* AddImage(GameObject* parent, Color color, float inset = 0) {
        auto* image = AddRect(parent, inset)->GetGameObject()->AddComponent<Image>();
        image->color = color;
        return image;
    }

    Texture2D Draw() {
        world->Frame(FRAME);
        return renderer->ReadScreenPixels();
    }

    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    UiRenderer* ui = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiRendererTest, AHorizontalFillCoversItsShareOfTheWidthFromItsOrigin) {
    Image* bar = AddImage(canvas->GetGameObject(), Color::Red());
    bar->fillMethod = ImageFillMethod::Horizontal;
    const Color32 red{255, 0, 0, 255};
    const struct {
        float amount;
        ImageFillOrigin origin;
        int covered;
        int firstX;  // a pixel that must be covered, or -1
    } cases[] = {
        {0, ImageFillOrigin::Left, 0, -1},       {0.5f, ImageFillOrigin::Left, 54, 0},
        {1, ImageFillOrigin::Left, 108, 107},    {0.5f, ImageFillOrigin::Right, 54, 107},
        {1.5f, ImageFillOrigin::Left, 108, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.amount << (c.origin == ImageFillOrigin::Left ? " left" : " right"));
        bar->fillAmount = c.amount;
        bar->fillOrigin = c.origin;
        const Texture2D picture = Draw();
        EXPECT_EQ(CountInRow(picture, HEIGHT / 2, red), c.covered);
        if (c.firstX >= 0) {
            EXPECT_TRUE(Near(picture.GetPixel(c.firstX, HEIGHT / 2), red, 8));
        }
    }
}

TEST_F(UiRendererTest, GroupAlphasMultiplyDownTheTreeAndButtonsTintTheirGraphic) {
    auto* outer = canvas->GetGameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    Image* panel = AddImage(canvas->GetGameObject(), Color::Clear());
    panel->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* white = AddImage(panel->GetGameObject(), Color::White(), 100);
    const Texture2D picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {64, 64, 64, 255}, 3)) << "a quarter of white over black";
    EXPECT_TRUE(Near(picture.GetPixel(2, 2), {0, 0, 0, 255}, 1)) << "outside the inset image";

    outer->alpha = 1;
    panel->GetGameObject()->GetComponent<CanvasGroup>()->alpha = 1;
    auto* button = white->GetGameObject()->AddComponent<Button>();
    button->interactable = false;
    button->disabledColor = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(Near(Draw().GetPixel(WIDTH / 2, HEIGHT / 2), {128, 128, 128, 255}, 3));
    EXPECT_EQ(white->color, Color::White()) << "the tint leaves the graphic's own colour alone";
    button->interactable = true;
    EXPECT_TRUE(Near(Draw().GetPixel(WIDTH / 2, HEIGHT / 2), {255, 255, 255, 255}, 1));
}

TEST_F(UiRendererTest, CanvasesDrawBySortOrderAndChildrenOverParentsWithinClips) {
    AddImage(canvas->GetGameObject(), Color::Red());
    auto* front = GameObject::Create("Front")->AddComponent<Canvas>();
    front->sortOrder = 1;
    AddImage(front->GetGameObject(), Color::Blue(), 300);
    canvas->sortOrder = 2;
    Texture2D picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {255, 0, 0, 255}, 1)) << "the red canvas sorts last";
    canvas->sortOrder = 0;
    picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {0, 0, 255, 255}, 1));

    // A clip 400 canvas pixels (40 screen pixels) wide cuts a child three times as wide.
    Image* window = AddImage(front->GetGameObject(), Color::Clear(), 340);
    window->GetGameObject()->AddComponent<RectClip>();
    Image* wide = AddImage(window->GetGameObject(), Color::Green(), -400);
    picture = Draw();
    EXPECT_EQ(CountInRow(picture, HEIGHT / 2, {0, 255, 0, 255}), 40);
    wide->GetGameObject()->SetActive(false);
    EXPECT_EQ(CountInRow(Draw(), HEIGHT / 2, {0, 255, 0, 255}), 0);
}

TEST_F(UiRendererTest, PicturesTextAndRenderTexturesShow) {
    std::string pattern = (fs::temp_directory_path() / "fr-ui-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path content = pattern;
    fs::create_directories(content / "Pictures");
    ASSERT_TRUE(Png::Write(content / "Pictures/Yellow.png", Texture2D(4, 4, {255, 255, 0, 255})));
    fs::create_directories(content / "Fonts");
    fs::copy_file(fs::path(FR_TEST_SOURCE_DIR) / "../content/Fonts/DejaVuSans-Bold.ttf", content / "Fonts/DejaVuSans-Bold.ttf");
    Resources::SetRoot(content);

    Image* picture = AddImage(canvas->GetGameObject(), Color::White(), 0);
    picture->GetRectTransform()->anchorMax = {1, 0.25f};
    picture->sprite = "Pictures/Yellow";

    RectTransform* label = AddRect(canvas->GetGameObject());
    label->anchorMin = {0, 0.25f};
    label->anchorMax = {1, 0.5f};
    auto* text = label->GetGameObject()->AddComponent<Text>();
    text->text = "WWWW";
    text->fontSize = 300;
    text->alignment = TextAnchor::MiddleCenter;

    Camera* camera = GameObject::Create("PreviewCamera")->AddComponent<Camera>();
    camera->targetTexture = "Preview";
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::Green();
    RectTransform* host = AddRect(canvas->GetGameObject());
    host->anchorMin = {0, 0.75f};
    host->GetGameObject()->AddComponent<RenderImage>()->texture = "Preview";

    const Texture2D screen = Draw();
    EXPECT_TRUE(Near(screen.GetPixel(WIDTH / 2, HEIGHT / 8), {255, 255, 0, 255}, 2)) << "the picture";
    int lit = 0;
    for (int y = HEIGHT / 4; y < HEIGHT / 2; ++y) lit += CountInRow(screen, y, {255, 255, 255, 255});
    EXPECT_GT(lit, 100) << "the label's letters";
    EXPECT_TRUE(Near(screen.GetPixel(WIDTH / 2, HEIGHT * 7 / 8), {0, 255, 0, 255}, 2)) << "the camera's picture";
    EXPECT_GE(ui->GetDrawCallCount(), 3);

    Resources::SetRoot(FR_TEST_SOURCE_DIR "/../content");
    fs::remove_all(content);
}

TEST_F(UiRendererTest, TheToastShowsOverEveryCanvasNearTheBottom) {
    canvas->sortOrder = 1000;
    AddImage(canvas->GetGameObject(), Color::Red());
    Resources::SetRoot(FR_TEST_SOURCE_DIR "/../content");
    DesktopToast::Show("Thank for rating!");
    const Texture2D picture = Draw();
    const int row = static_cast<int>(HEIGHT * UiRenderer::TOAST_HEIGHT_SHARE);
    EXPECT_GT(WIDTH - CountInRow(picture, row, {255, 0, 0, 255}), 40) << "the strip covers the red there";
    EXPECT_EQ(CountInRow(picture, HEIGHT / 2, {255, 0, 0, 255}), WIDTH) << "and nothing else";
}

TEST_F(UiRendererTest, WithoutGlItBuildsTheSameListAndBatchesNeighbours) {
    World headless;
    auto& list = headless.GetOrAddSubsystem<UiRenderer>();
    list.SetOutput(UiRenderer::Output::None);
    auto* own = GameObject::Create("Canvas")->AddComponent<Canvas>();
    for (int i = 0; i < 10; ++i) AddImage(own->GetGameObject(), Color::White(), static_cast<float>(i * 10));
    AddImage(own->GetGameObject(), Color::Clear());  // invisible: no quad
    headless.Frame(FRAME);
    EXPECT_EQ(list.GetDrawList().GetQuadCount(), 10u);
    EXPECT_EQ(list.GetDrawList().GetBatches().size(), 1u) << "ten plain images, one draw call";
    EXPECT_EQ(list.GetDrawCallCount(), 0);
}

}  // namespace
