// The screen UI drawn for real into a small offscreen window (SDL's offscreen driver over Mesa), as the
// renderer's tests do, plus what it builds without GL. The window is 108 × 192: a default canvas draws
// at a tenth of its 1080 × 1920 canvas pixels.

#include "engine/ui/UiRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Primitives.h"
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
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Ten canvas pixels make one screen pixel, so sizes and insets below are multiples of ten wherever
// an exact pixel count is expected.
constexpr int WIDTH = 108;
constexpr int HEIGHT = 192;
constexpr double FRAME = 1.0 / 60.0;

// Compares red, green and blue and leaves alpha out. The channels are widened to int before the
// subtraction, so a smaller value minus a larger one does not wrap round.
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
        MakeWorld();
    }
    /// A fresh world, whose UI has loaded no picture yet.
    void MakeWorld() {
        world.reset();
        world = std::make_unique<test::TestWorld>();
        Screen::SetSize(WIDTH, HEIGHT);  // the screen's size is the world's, and the window stays
        // With no camera the renderer clears the screen to black; the UI draws over that.
        renderer = &world->GetOrAddSubsystem<Renderer>();
        ui = &world->GetOrAddSubsystem<UiRenderer>();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }

    /// A child stretched over `parent`'s rectangle less `inset` canvas pixels on each side.
    RectTransform* AddRect(GameObject* parent, float inset = 0) {
        auto child = GameObject::CreateDetached("Element");
        auto* rect = child->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        // With anchors at the parent's corners the size is the parent's plus this delta: an inset
        // of 100 in a width of 1080 leaves 880. A negative inset makes the child larger than its
        // parent.
        rect->sizeDelta = {-2 * inset, -2 * inset};
        // The parent takes ownership here; the plain pointer taken before the move stays valid for
        // the caller.
        parent->AddChild(std::move(child));
        return rect;
    }
    Image* AddImage(GameObject* parent, Color color, float inset = 0) {
        auto* image = AddRect(parent, inset)->GetGameObject()->AddComponent<Image>();
        image->color = color;
        return image;
    }

    // Runs one whole frame and then reads the screen, so changes made since the last call show up
    // together in the result.
    Texture2D Draw() {
        world->Frame(FRAME);
        return renderer->ReadScreenPixels();
    }

    std::unique_ptr<test::TestWorld> world;
    Renderer* renderer = nullptr;
    UiRenderer* ui = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiRendererTest, AHorizontalFillCoversItsShareOfTheWidthFromItsOrigin) {
    // Fills the whole canvas, so the covered share can be read as a number of the row's 108
    // pixels.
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
    // Half of 108 is 54: from the left that is pixels 0 to 53, from the right 54 to 107. An amount
    // of 1.5 gives the same 108 pixels as 1. The one bar is reused, so both its amount and its
    // origin are set in every round.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.amount << (c.origin == ImageFillOrigin::Left ? " left" : " right"));
        bar->fillAmount = c.amount;
        bar->fillOrigin = c.origin;
        const Texture2D picture = Draw();
        EXPECT_EQ(CountInRow(picture, HEIGHT / 2, red), c.covered);
        // With nothing covered there is no pixel to look at, so -1 skips the check.
        if (c.firstX >= 0) {
            EXPECT_TRUE(Near(picture.GetPixel(c.firstX, HEIGHT / 2), red, 8));
        }
    }
}

TEST_F(UiRendererTest, GroupAlphasMultiplyDownTheTreeAndButtonsTintTheirGraphic) {
    auto* outer = canvas->GetGameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    // The panel is clear and draws nothing itself. It is there to carry the inner group, so the
    // pixel's value comes from the white image alone.
    Image* panel = AddImage(canvas->GetGameObject(), Color::Clear());
    panel->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* white = AddImage(panel->GetGameObject(), Color::White(), 100);
    const Texture2D picture = Draw();
    // 0.5 × 0.5 × 255 is about 64. Had only one of the groups counted, it would be about 128.
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {64, 64, 64, 255}, 3)) << "a quarter of white over black";
    // An inset of 100 canvas pixels is 10 screen pixels, so (2, 2) lies outside the white image
    // and shows the cleared screen.
    EXPECT_TRUE(Near(picture.GetPixel(2, 2), {0, 0, 0, 255}, 1)) << "outside the inset image";

    // Both groups go back to full alpha, so the grey measured next comes from the button's tint
    // and from nothing else.
    outer->alpha = 1;
    panel->GetGameObject()->GetComponent<CanvasGroup>()->alpha = 1;
    auto* button = white->GetGameObject()->AddComponent<Button>();
    button->interactable = false;
    button->disabledColor = {0.5f, 0.5f, 0.5f, 1};
    // White times a tint of 0.5 is about 128.
    EXPECT_TRUE(Near(Draw().GetPixel(WIDTH / 2, HEIGHT / 2), {128, 128, 128, 255}, 3));
    EXPECT_EQ(white->color, Color::White()) << "the tint leaves the graphic's own colour alone";
    button->interactable = true;
    EXPECT_TRUE(Near(Draw().GetPixel(WIDTH / 2, HEIGHT / 2), {255, 255, 255, 255}, 1));
}

TEST_F(UiRendererTest, CanvasesDrawBySortOrderAndChildrenOverParentsWithinClips) {
    AddImage(canvas->GetGameObject(), Color::Red());
    auto* front = GameObject::Create("Front")->AddComponent<Canvas>();
    front->sortOrder = 1;
    // Inset by 30 screen pixels, so both canvases cover the centre and the pixel there tells which
    // one was drawn last.
    AddImage(front->GetGameObject(), Color::Blue(), 300);
    // Changed after both canvases exist: the order has to follow the current values, not the order
    // of creation.
    canvas->sortOrder = 2;
    Texture2D picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {255, 0, 0, 255}, 1)) << "the red canvas sorts last";
    canvas->sortOrder = 0;
    picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2), {0, 0, 255, 255}, 1));

    // A clip 400 canvas pixels (40 screen pixels) wide cuts a child three times as wide.
    Image* window = AddImage(front->GetGameObject(), Color::Clear(), 340);
    window->GetGameObject()->AddComponent<RectClip>();
    // An inset of -400 adds 800 to the 400, which makes the child 1200 wide. Without the clip it
    // would fill all 108 pixels of the row instead of 40.
    Image* wide = AddImage(window->GetGameObject(), Color::Green(), -400);
    picture = Draw();
    EXPECT_EQ(CountInRow(picture, HEIGHT / 2, {0, 255, 0, 255}), 40);
    wide->GetGameObject()->SetActive(false);
    EXPECT_EQ(CountInRow(Draw(), HEIGHT / 2, {0, 255, 0, 255}), 0);
}

TEST_F(UiRendererTest, PicturesTextAndRenderTexturesShow) {
    const testsupport::TempFolder content("fr-ui-test");
    fs::create_directories(content / "Pictures");
    ASSERT_TRUE(Png::Write(content / "Pictures/Yellow.png", Texture2D(4, 4, {255, 255, 0, 255})));
    fs::create_directories(content / "Fonts");
    fs::copy_file(fs::path(FR_TEST_SOURCE_DIR) / "../content/Fonts/DejaVuSans-Bold.ttf", content / "Fonts/DejaVuSans-Bold.ttf");
    Resources::SetRoot(content.Path());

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

}

TEST_F(UiRendererTest, TheToastShowsOverEveryCanvasNearTheBottom) {
    canvas->sortOrder = 1000;
    AddImage(canvas->GetGameObject(), Color::Red());
    DesktopToast::Show("Thank for rating!");
    const Texture2D picture = Draw();
    const int row = static_cast<int>(HEIGHT * UiRenderer::TOAST_HEIGHT_SHARE);
    EXPECT_GT(WIDTH - CountInRow(picture, row, {255, 0, 0, 255}), 40) << "the strip covers the red there";
    EXPECT_EQ(CountInRow(picture, HEIGHT / 2, {255, 0, 0, 255}), WIDTH) << "and nothing else";
}

TEST_F(UiRendererTest, WithoutGlItBuildsTheSameListAndBatchesNeighbours) {
    World headless;
    auto& list = headless.GetOrAddSubsystem<UiRenderer>();
    // Layout and batching still run with this output, but nothing is sent to GL. That is why the
    // list below holds a batch while the draw call count stays 0.
    list.SetOutput(UiRenderer::Output::None);
    auto* own = GameObject::Create("Canvas")->AddComponent<Canvas>();
    // Insets from 0 to 90 give ten images of different sizes. They share colour and texture, so
    // nothing cuts the batch.
    for (int i = 0; i < 10; ++i) AddImage(own->GetGameObject(), Color::White(), static_cast<float>(i * 10));
    AddImage(own->GetGameObject(), Color::Clear());  // invisible: no quad
    headless.Frame(FRAME);
    EXPECT_EQ(list.GetDrawList().GetQuadCount(), 10u);
    EXPECT_EQ(list.GetDrawList().GetBatches().size(), 1u) << "ten plain images, one draw call";
    EXPECT_EQ(list.GetDrawCallCount(), 0);
}

/// The 3D frame under the UI: a camera clearing to green with a white box in its view.
Camera* AddLevelUnderTheUi() {
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::Green();
    GameObject* box = GameObject::Create("Box");
    // Five units along z from a camera left at its default place, which gives the renderer exactly
    // one object to draw when the cameras are not hidden.
    box->GetTransform()->SetPosition({0, 0, 5});
    box->AddComponent<MeshFilter>()->mesh = Primitives::Box({1, 1, 1});
    box->AddComponent<MeshRenderer>()->materials.push_back(std::make_shared<Material>());
    return camera;
}

TEST_F(UiRendererTest, OnlyAnOpaqueImageOverTheWholeScreenHidesTheCamerasUnderIt) {
    testsupport::TempFolder content("fr-ui-cover");
    fs::create_directories(content / "UI");
    ASSERT_TRUE(Png::Write(content / "UI/Solid.png", Texture2D(4, 4, {255, 255, 255, 255})));
    Texture2D soft(4, 4, {255, 255, 255, 255});
    soft.SetPixel(0, 0, {255, 255, 255, 128});
    ASSERT_TRUE(Png::Write(content / "UI/Soft.png", soft));
    Resources::SetRoot(content.Path());

    const struct {
        const char* what;
        std::function<void(Image&)> change;
        bool covers;
    } cases[] = {
        {"a plain opaque backdrop", [](Image&) {}, true},
        {"an opaque picture", [](Image& i) { i.sprite = "UI/Solid"; }, true},
        {"under another canvas's translucent veil",
         [this](Image&) {
             auto* veil = GameObject::Create("Veil")->AddComponent<Canvas>();
             veil->sortOrder = 5;
             AddImage(veil->GetGameObject(), {1, 1, 1, 0.5f});
         },
         true},
        {"a translucent colour", [](Image& i) { i.color.a = 0.9f; }, false},
        {"a translucent group", [this](Image&) { canvas->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f; }, false},
        {"a button's translucent tint",
         [](Image& i) {
             auto* button = i.GetGameObject()->AddComponent<Button>();
             button->targetGraphic = &i;
             button->interactable = false;
             button->disabledColor = {1, 1, 1, 0.5f};
         },
         false},
        {"a picture with a translucent pixel", [](Image& i) { i.sprite = "UI/Soft"; }, false},
        {"a screen pixel short on each side", [](Image& i) { i.GetRectTransform()->sizeDelta = {-20, -20}; }, false},
        {"a fill short of the whole",
         [](Image& i) {
             i.fillMethod = ImageFillMethod::Horizontal;
             i.fillAmount = 0.95f;
         },
         false},
        {"inside a smaller clip",
         [](Image& i) {
             // The clip is 20 screen pixels narrower than the screen; the backdrop still spans it all.
             GameObject* parent = i.GetGameObject()->GetParent();
             parent->AddComponent<RectClip>();
             parent->GetComponent<RectTransform>()->sizeDelta = {-200, 0};
             i.GetRectTransform()->sizeDelta = {200, 0};
         },
         false},
        {"switched off", [](Image& i) { i.SetEnabled(false); }, false},
        {"on an inactive object", [](Image& i) { i.GetGameObject()->SetActive(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        world = std::make_unique<test::TestWorld>(content.Path());
        renderer = &world->GetOrAddSubsystem<Renderer>();
        ui = &world->GetOrAddSubsystem<UiRenderer>();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        AddLevelUnderTheUi();
        // Stretched over a parent of the canvas's size, so a clip on that parent can cut it.
        Image* backdrop = AddImage(AddRect(canvas->GetGameObject())->GetGameObject(), Color::Blue());
        c.change(*backdrop);
        Draw();
        EXPECT_EQ(renderer->WasScreenCovered(), c.covers);
        EXPECT_EQ(renderer->GetDrawCallCount(), c.covers ? 0 : 1) << "the box";
    }
}

// Opens and closes a backdrop between frames and checks the very next picture. The cover has to be
// decided from the current frame's layout before the cameras draw: last frame's answer would leave
// the screen empty on closing.
TEST_F(UiRendererTest, TheFrameABackdropOpensOrClosesIsDrawnFromThatFramesLayout) {
    AddLevelUnderTheUi();
    Image* backdrop = AddImage(canvas->GetGameObject(), Color::Blue());
    Camera* preview = GameObject::Create("PreviewCamera")->AddComponent<Camera>();
    preview->targetTexture = "Preview";
    preview->clearFlags = CameraClearFlags::SolidColor;
    preview->backgroundColor = Color::Red();
    // Draws no objects, only its red background, so the preview cannot be mistaken for the level
    // with its box.
    preview->cullingMask = 0;
    // Inset by 30 screen pixels: the centre shows the preview, while (2, 2) shows what lies around
    // it.
    RectTransform* host = AddRect(canvas->GetGameObject(), 300);
    host->GetGameObject()->AddComponent<RenderImage>()->texture = "Preview";

    Texture2D screen = Draw();
    EXPECT_TRUE(renderer->WasScreenCovered());
    EXPECT_TRUE(Near(screen.GetPixel(2, 2), {0, 0, 255, 255}, 1)) << "the backdrop";
    // This camera draws into a texture and not under the backdrop, so a covered screen must not
    // switch it off. Its image comes after the backdrop in the list and is drawn over it.
    EXPECT_TRUE(Near(screen.GetPixel(WIDTH / 2, HEIGHT / 2), {255, 0, 0, 255}, 1)) << "the preview still draws";

    // Closed between frames, as a screen's button does during the frame's updates: that frame shows
    // the level again, neither a stale nor an empty screen.
    backdrop->GetGameObject()->SetActive(false);
    screen = Draw();
    EXPECT_FALSE(renderer->WasScreenCovered());
    EXPECT_TRUE(Near(screen.GetPixel(2, 2), {0, 255, 0, 255}, 1)) << "the camera's background";
    backdrop->GetGameObject()->SetActive(true);
    screen = Draw();
    EXPECT_TRUE(renderer->WasScreenCovered());
    EXPECT_TRUE(Near(screen.GetPixel(2, 2), {0, 0, 255, 255}, 1));
}

TEST_F(UiRendererTest, WithoutGlTheListFindsACoverButTheCamerasAreNotLeftOut) {
    World headless;
    auto& list = headless.GetOrAddSubsystem<UiRenderer>();
    list.SetOutput(UiRenderer::Output::None);
    auto* own = GameObject::Create("Canvas")->AddComponent<Canvas>();
    AddImage(own->GetGameObject(), Color::Blue());
    headless.Frame(FRAME);
    // The list judges geometry and opacity alone, so it reports a cover whatever the output. The
    // renderer's own answer, checked next, also needs the UI to be really drawn; otherwise the
    // cameras would be left out with nothing in their place.
    EXPECT_TRUE(list.GetDrawList().CoversScreen());
    EXPECT_FALSE(list.CoversScreen()) << "nothing is drawn over the cameras";
}

/// Pixels that differ between two pictures of the same size, and by how much at most.
struct Difference {
    int pixels = 0;
    int most = 0;
};
Difference Compare(const Texture2D& a, const Texture2D& b) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            const int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            d.pixels += most > 0 ? 1 : 0;
            d.most = std::max(d.most, most);
        }
    return d;
}

TEST_F(UiRendererTest, ShippedPicturesDrawnInThePartsThatShowLookAsDrawnWhole) {
    // The result screen's and the shop's large pictures (large enough to be cut on this small screen)
    // over a level-like backdrop: the rays and the glow translucent, turned or stretched, a star turned
    // and partly off the screen, a gem in its own colours, a translucent turned pill.
    AddImage(canvas->GetGameObject(), {0.2f, 0.3f, 0.5f, 1});
    struct Shown {
        const char* sprite;
        Vector2 size, position;
        float degrees;
        Color color;
    };
    const Shown shown[] = {{"UI/Shine", {1500, 1500}, {0, 400}, 17, {1, 0.89f, 0.6f, 0.56f}},
                           {"UI/Glow", {1300, 1700}, {0, -500}, 0, {0.2f, 0.8f, 1, 0.75f}},
                           {"UI/Star", {1500, 1500}, {300, 300}, -8, {1, 0.82f, 0.25f, 1}},
                           {"UI/Gem", {1400, 1400}, {-100, -300}, 0, Color::White()},
                           {"UI/Pill", {1400, 1400}, {0, -700}, 30, {0.25f, 0.8f, 0.35f, 0.9f}}};
    for (const Shown& s : shown) {
        Image* image = AddImage(canvas->GetGameObject(), s.color);
        RectTransform* rect = image->GetRectTransform();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = s.size;
        rect->anchoredPosition = s.position;
        rect->GetTransform()->SetLocalEulerAngles({0, 0, s.degrees});
        image->sprite = s.sprite;
    }
    const Texture2D cut = Draw();
    ui->SetCutsPictures(false);
    const Texture2D whole = Draw();
    const Difference d = Compare(cut, whole);
    // Rounding where the pieces' texture coordinates are interpolated afresh: a step, on a few pixels.
    EXPECT_LE(d.most, 1);
    EXPECT_LE(d.pixels, WIDTH * HEIGHT / 100);
    EXPECT_FALSE(Near(cut.GetPixel(WIDTH / 2, HEIGHT / 2 + 40), {51, 77, 128, 255}, 8)) << "the rays show";
}

TEST_F(UiRendererTest, ARenderTextureShowsWhereItsCameraDrewAndNothingIsLostAroundIt) {
    // A preview camera clearing to nothing, with a box in the middle of its view: the texture is drawn
    // only around the box, and looks as drawn whole. A camera clearing to a colour that shows has no
    // such area.
    AddImage(canvas->GetGameObject(), {0.5f, 0.2f, 0.2f, 1});
    Camera* camera = GameObject::Create("PreviewCamera")->AddComponent<Camera>();
    camera->targetTexture = "Preview";
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 0};
    renderer->CreateRenderTexture("Preview", 64, 64);
    GameObject* box = GameObject::Create("Box");
    box->GetTransform()->SetPosition({0.3f, -0.2f, 5});
    box->GetTransform()->SetEulerAngles({20, 30, 0});
    box->AddComponent<MeshFilter>()->mesh = Primitives::Box({1, 1, 1});
    box->AddComponent<MeshRenderer>()->materials.push_back(std::make_shared<Material>());
    RectTransform* host = AddRect(canvas->GetGameObject(), 100);
    host->GetTransform()->SetLocalEulerAngles({0, 0, 10});
    host->GetGameObject()->AddComponent<RenderImage>()->texture = "Preview";

    const Texture2D cut = Draw();
    UiRect drawn;
    int width = 0, height = 0;
    ASSERT_TRUE(renderer->GetRenderTextureDrawnArea("Preview", drawn, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_GT(drawn.width, 4);
    EXPECT_LT(drawn.width * drawn.height, 64 * 64 / 2) << "a box a fifth of the view across";
    ui->SetCutsPictures(false);
    renderer->CreateRenderTexture("Preview", 64, 64);
    const Difference d = Compare(cut, Draw());
    // Texture coordinates interpolated over the part rather than the whole: a step, here and there.
    EXPECT_LE(d.most, 1);
    EXPECT_LE(d.pixels, WIDTH * HEIGHT / 1000);
    int boxPixels = 0;
    for (int y = 0; y < HEIGHT; ++y) boxPixels += WIDTH - CountInRow(cut, y, {128, 51, 51, 255});
    EXPECT_GT(boxPixels, 20) << "the box shows";

    camera->backgroundColor = {0, 0, 0, 0.5f};
    Draw();
    EXPECT_FALSE(renderer->GetRenderTextureDrawnArea("Preview", drawn, width, height));
}

TEST_F(UiRendererTest, QuadsDrawnAlikeShareADrawCallUnlessSomethingBetweenThemOverlaps) {
    // A row of five badges, each an opaque red square under a translucent blue one: two draw calls (the
    // reds join the opaque backdrop's), not ten. A red square over the first blue one must come after it.
    AddImage(canvas->GetGameObject(), {0.1f, 0.1f, 0.1f, 1});
    auto badge = [&](float x, Color color, float size) {
        Image* image = AddImage(canvas->GetGameObject(), color);
        RectTransform* rect = image->GetRectTransform();
        rect->anchorMin = rect->anchorMax = {0, 0.5f};
        rect->sizeDelta = {size, size};
        rect->anchoredPosition = {x, 0};
    };
    for (int i = 0; i < 5; ++i) {
        badge(100 + 200.0f * i, Color::Red(), 160);
        badge(100 + 200.0f * i, {0, 0, 1, 0.5f}, 100);
    }
    Texture2D screen = Draw();
    EXPECT_EQ(ui->GetDrawCallCount(), 2);
    EXPECT_TRUE(Near(screen.GetPixel(10 + 40, HEIGHT / 2), {128, 0, 128, 255}, 2)) << "blue over the third red";

    badge(100, Color::Red(), 60);
    screen = Draw();
    EXPECT_EQ(ui->GetDrawCallCount(), 3);
    EXPECT_TRUE(Near(screen.GetPixel(10, HEIGHT / 2), {255, 0, 0, 255}, 2)) << "the last red over the first blue";
    EXPECT_TRUE(Near(screen.GetPixel(10 + 20, HEIGHT / 2), {128, 0, 128, 255}, 2)) << "blue over the second red";
}

TEST_F(UiRendererTest, PicturesDrawnSmallerThanTheirSizeAverageTheirPixelsAndAtTheirSizeShowThem) {
    // One-texel black and white columns, 80 wide, drawn 16 pixels wide: five texels to a pixel, so a
    // picture sampled at its full size alone would show whole black or white columns, not their grey.
    // The same picture at its size, in the same batch, shows every column.
    testsupport::TempFolder content("fr-ui-mips");
    fs::create_directories(content / "UI");
    Texture2D stripes(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) stripes.SetPixel(x, y, x % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
    ASSERT_TRUE(Png::Write(content / "UI/Stripes.png", stripes));
    Resources::SetRoot(content.Path());

    RectTransform* rect = AddRect(canvas->GetGameObject());
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {160, 160};
    rect->GetGameObject()->AddComponent<Image>()->sprite = "UI/Stripes";
    RectTransform* large = AddRect(canvas->GetGameObject());
    large->anchorMin = large->anchorMax = large->pivot = {0, 0};
    large->anchoredPosition = {200, 0};
    large->sizeDelta = {800, 800};
    large->GetGameObject()->AddComponent<Image>()->sprite = "UI/Stripes";
    const Texture2D screen = Draw();
    for (int x = 0; x < 16; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(screen.GetPixel(x, 8), {128, 128, 128, 255}, 24));
    }
    for (int x = 20; x < 100; ++x) {
        SCOPED_TRACE(x);
        const uint8_t column = x % 2 ? 255 : 0;  // pixel 20 shows texel 0, black
        EXPECT_TRUE(Near(screen.GetPixel(x, 40), {column, column, column, 255}, 24));
    }
}

TEST_F(UiRendererTest, ASkinPictureDrawnSmallFirstLooksAsWithItsWholeChainAndWholeWhenDrawnLargerLater) {
    // The shipped 512 × 640 preview drawn small (the result screen's frame: a level-skipping texture)
    // and at its size (the reward screen's card), in both orders, each in a fresh UI: the pictures
    // must be the same to the bit. Drawn small first and large after, a texture still missing its
    // top levels would show the large one blurred.
    auto shots = [&](bool smallFirst) {
        MakeWorld();
        RectTransform* rect = AddRect(canvas->GetGameObject());
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->GetGameObject()->AddComponent<Image>()->sprite = "Skins/Preview/Bee";
        // Canvas pixels are a tenth of the window's: 216 × 274 is about 24 texels to a pixel, and
        // 5120 × 6400 one, moved so that the window shows the skin's middle, not its plain background.
        const Vector2 small{216, 274}, large{5120, 6400};
        std::vector<Texture2D> screens(2);
        for (int i = 0; i < 2; ++i) {
            const bool drawSmall = (i == 0) == smallFirst;
            rect->sizeDelta = drawSmall ? small : large;
            rect->anchoredPosition = drawSmall ? Vector2{100, 100} : Vector2{-2000, -2500};
            screens[drawSmall ? 0 : 1] = Draw();
        }
        return screens;
    };
    const std::vector<Texture2D> smallFirst = shots(true), largeFirst = shots(false);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "drawn small" : "drawn at its size");
        ASSERT_FALSE(smallFirst[i].Empty());
        EXPECT_TRUE(smallFirst[i].GetPixels() == largeFirst[i].GetPixels());
        // Not the black screen alone: the picture shows.
        EXPECT_LT(CountInRow(smallFirst[i], 12, {0, 0, 0, 255}), WIDTH);
    }
}

TEST_F(UiRendererTest, ASlicedPictureStretchedOverWhiteTexelsShowsEveryTexelItsMiddleReads) {
    // 16 × 16 pictures cut 4 texels in, drawn 60 pixels square with 4-pixel corners and tinted blue: a
    // white texel shows blue, a red one black. The middle part reads texels 4 to 11, and where it meets
    // the corners linear filtering also reads texels 3 and 12, which are red in one picture only.
    testsupport::TempFolder content("fr-ui-white");
    fs::create_directories(content / "UI");
    auto make = [&](const char* name, int ring) {
        Texture2D picture(16, 16, {255, 255, 255, 255});
        for (int i = 0; i < 16; ++i)
            for (int edge : {ring, 15 - ring}) {
                picture.SetPixel(edge, i, {255, 0, 0, 255});
                picture.SetPixel(i, edge, {255, 0, 0, 255});
            }
        ASSERT_TRUE(Png::Write(content / "UI" / (std::string(name) + ".png"), picture));
    };
    make("RedEdge", 0);
    make("RedRing", 3);
    Resources::SetRoot(content.Path());

    Image* image = AddImage(canvas->GetGameObject(), Color::Blue());
    image->GetRectTransform()->anchorMin = image->GetRectTransform()->anchorMax = {0.5f, 0.5f};
    image->GetRectTransform()->sizeDelta = {600, 600};
    image->imageType = ImageType::Sliced;
    image->sliceBorder = 4;
    image->sliceScale = 10;
    const Color32 blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    const int left = WIDTH / 2 - 30, middleY = HEIGHT / 2;

    image->sprite = "UI/RedEdge";
    Texture2D screen = Draw();
    EXPECT_TRUE(Near(screen.GetPixel(left, middleY), black, 8)) << "the corner column reads the red edge";
    EXPECT_TRUE(Near(screen.GetPixel(left + 4, middleY), blue, 1)) << "the middle's first column reads white";
    EXPECT_TRUE(Near(screen.GetPixel(WIDTH / 2, middleY), blue, 1));

    image->sprite = "UI/RedRing";
    screen = Draw();
    EXPECT_LT(screen.GetPixel(left + 4, middleY).b, 230) << "the middle's first column reads some of the ring";
    EXPECT_TRUE(Near(screen.GetPixel(WIDTH / 2, middleY), blue, 1));
}

}  // namespace
