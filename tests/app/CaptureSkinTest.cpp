// The skin capture, rendered for real into a small render texture in an offscreen window: pictures for
// every skin of a catalogue made for the test, and how the capture ends when it cannot go on.

#include "app/CaptureSkin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "player/Player.h"
#include "support/AppWorld.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr double FRAME = 1.0 / 60.0;
// Width and height differ so that a picture with its sides swapped fails the size checks, and both
// are smaller than the 48 by 48 window, so a capture of the window instead of the texture would
// fail them too.
constexpr int PICTURE_WIDTH = 32;
constexpr int PICTURE_HEIGHT = 40;

/// A skin whose root carries the player body, shown as a red ball, and one without it, a blue box.
constexpr const char* BLOB_SKIN = R"({"name": "Blob", "components": [{"type": "Player"}],
  "children": [{"name": "Ball", "components": [
    {"type": "Shape", "fields": {"kind": "Sphere", "size": [1.5, 1.5, 1.5]}}, {"type": "MeshFilter"},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.9, 0.1, 0.1]}]}}]}]})";
// The root has no Player component, which covers the path where the capture finds no body to
// change and films the model as it is.
constexpr const char* CRATE_SKIN = R"({"name": "Crate", "components": [
    {"type": "Shape", "fields": {"kind": "Box", "size": [1.5, 1.5, 1.5]}}, {"type": "MeshFilter"},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.1, 0.1, 0.9]}]}}]})";

// One window serves the whole suite, while each test gets its own folder and world. A test builds
// its scene with MakeCapture, steps the world until the capture reports it has finished, then
// checks the pictures, the log and the models left under the capturing object.
class CaptureSkinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions options;
        options.width = 48;
        options.height = 48;
        options.offscreen = true;
        std::string error;
        // Open hands over ownership and release passes it to the static pointer, so
        // TearDownTestSuite has to delete it. A failed assertion here only leaves this function,
        // which is why SetUp checks the pointer again before each test.
        window_ = engine::Window::Open(options, error).release();
        ASSERT_NE(window_, nullptr) << "no offscreen GL 3.3 context: " << error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen GL 3.3 context (see the first failure)";
        fs::create_directories(folder / "content" / "Skins");
        std::ofstream(folder / "content" / "Skins" / "Blob.json") << BLOB_SKIN;
        std::ofstream(folder / "content" / "Skins" / "Crate.json") << CRATE_SKIN;
        // The root is static state that outlives a test, while the folder is new for each one, so
        // it has to be set again every time.
        CaptureSkin::SetPictureRoot(folder / "out");
        world.GetOrAddSubsystem<engine::Renderer>();
    }

    /// The catalogue, then a camera 3 units in front of the capturing object filming into `target`.
    CaptureSkin* MakeCapture(const std::string& skinList, const std::string& target = "Capture") {
        // The list is pasted in as raw JSON, so callers pass a whole array such as ["Blob",
        // "Crate"]. The temporary stream closes at the end of the statement, so the file is
        // complete before any frame runs.
        std::ofstream(folder / "content" / "ShopData.json")
            << R"({"type": "ShopData", "fields": {"skinList": )" << skinList << "}}";
        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->GetTransform()->SetPosition({0, 0, -3});
        auto* texture = cameraObject->AddComponent<engine::RenderTexture>();
        texture->name = "Capture";
        texture->width = PICTURE_WIDTH;
        texture->height = PICTURE_HEIGHT;
        texture->Awake();  // AddComponent ran it before the size was set
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = {1, 1, 1, 1};
        // The camera refers to its texture by name: the default matches the name given above, and
        // an empty string leaves it without a target.
        camera->targetTexture = target;
        auto* capture = GameObject::Create("CaptureSkin")->AddComponent<CaptureSkin>();
        // These fields are filled in after AddComponent, so the capture must not depend on them
        // until the first frame. One test relies on that by changing savePath after this function
        // returns.
        capture->savePath = "Skins/Preview";
        capture->cam = camera;
        return capture;
    }
    // The frame limit turns a capture that never ends into a failure instead of a hang. The
    // assertion only leaves this helper, so the checks in the calling test still run.
    void RunUntilFinished(const CaptureSkin* capture, int maxFrames = 20) {
        for (int i = 0; i < maxFrames && !capture->Finished(); ++i) world.Frame(FRAME);
        ASSERT_TRUE(capture->Finished());
    }
    fs::path Picture(const std::string& id) const { return folder / "out" / "Skins" / "Preview" / (id + ".png"); }

    static inline engine::Window* window_ = nullptr;
    // Declared before the world because the world's initializer uses it; members are destroyed in
    // reverse, so the world goes before its folder.
    testsupport::TempFolder folder{"formula-runner-captureskin"};
    test::AppWorld world{folder / "content"};
};

TEST_F(CaptureSkinTest, FilmsEverySkinInOrderAndLeavesEachModelDeactivated) {
    CaptureSkin* capture = MakeCapture(R"(["Blob", "Crate"])");
    LogCapture log;
    RunUntilFinished(capture);
    EXPECT_TRUE(capture->Succeeded());
    EXPECT_EQ(capture->WrittenCount(), 2);
    // A successful capture also logs at error level, once per skin, so error lines alone do not
    // mean that it failed.
    EXPECT_EQ(log.Count(LogLevel::Error, "Blob, False"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Crate, False"), 1u);

    // Each picture shows its own model alone: the one before was put away first.
    struct Expected { const char* id; bool red; };
    for (const Expected& e : {Expected{"Blob", true}, Expected{"Crate", false}}) {
        std::string why;
        auto picture = engine::Png::Read(Picture(e.id), &why);
        ASSERT_TRUE(picture) << e.id << ": " << why;
        EXPECT_EQ(picture->Width(), PICTURE_WIDTH);
        EXPECT_EQ(picture->Height(), PICTURE_HEIGHT);
        const engine::Color32 centre = picture->GetPixel(PICTURE_WIDTH / 2, PICTURE_HEIGHT / 2);
        const engine::Color32 corner = picture->GetPixel(0, 0);
        // Comparing channels instead of exact colours leaves room for shading: Blob has 0.9 red
        // against 0.1 blue, and Crate has the two swapped.
        EXPECT_EQ(centre.r > centre.b, e.red) << e.id;
        EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255) << e.id << ": the background around it";
    }

    GameObject* root = capture->GetGameObject();
    // Filmed models stay as children in catalogue order, switched off but not destroyed.
    ASSERT_EQ(root->GetTransform()->GetChildCount(), 2u);
    GameObject* blob = root->GetTransform()->GetChild(0)->GetGameObject();
    GameObject* crate = root->GetTransform()->GetChild(1)->GetGameObject();
    EXPECT_FALSE(blob->IsActiveSelf());
    EXPECT_FALSE(crate->IsActiveSelf());
    // The body got "+10" on its girth (0.20 → 0.30); the box, which has none, was filmed as it is.
    ASSERT_NE(blob->GetComponent<Player>(), nullptr);
    EXPECT_EQ(blob->GetComponent<Player>()->WeightHundredths(), 30);
    EXPECT_EQ(crate->GetComponent<Player>(), nullptr);
}

TEST_F(CaptureSkinTest, AnEmptyCatalogueWritesNothingAndEndsAtOnce) {
    CaptureSkin* capture = MakeCapture("[]");
    // A single frame must be enough here, and zero pictures out of zero skins counts as success.
    world.Frame(FRAME);
    EXPECT_TRUE(capture->Finished());
    EXPECT_TRUE(capture->Succeeded());
    EXPECT_EQ(capture->WrittenCount(), 0);
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST_F(CaptureSkinTest, ACameraWithoutATargetTextureEndsTheCaptureAtTheFirstPicture) {
    CaptureSkin* capture = MakeCapture(R"(["Blob", "Crate"])", "");
    LogCapture log;
    RunUntilFinished(capture);
    EXPECT_FALSE(capture->Succeeded());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the camera has no target render texture; stopping at skin 'Blob'"));
    EXPECT_EQ(capture->GetGameObject()->GetTransform()->GetChildCount(), 1u) << "only the first model was made";
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST_F(CaptureSkinTest, AFailedWriteEndsTheCapture) {
    fs::create_directories(folder / "out" / "Skins");
    // A plain file in the folder's place makes the write fail without relying on permissions.
    std::ofstream(folder / "out" / "Skins" / "Preview") << "a file where the folder should be";
    CaptureSkin* capture = MakeCapture(R"(["Blob", "Crate"])");
    LogCapture log;
    RunUntilFinished(capture);
    EXPECT_FALSE(capture->Succeeded());
    EXPECT_EQ(capture->WrittenCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write"));
    // A failed write stops the run before the second model is made, unlike a missing model, which
    // is only skipped.
    EXPECT_EQ(capture->GetGameObject()->GetTransform()->GetChildCount(), 1u);
}

TEST_F(CaptureSkinTest, ASkinWithoutAModelIsSkippedAndTheCaptureCountsAsFailed) {
    CaptureSkin* capture = MakeCapture(R"(["Ghost", "Crate"])");
    LogCapture log;
    RunUntilFinished(capture);
    // One picture out of two skins: Crate is still filmed after Ghost is passed over, but the gap
    // makes the whole capture unsuccessful.
    EXPECT_FALSE(capture->Succeeded());
    EXPECT_EQ(capture->WrittenCount(), 1);
    EXPECT_EQ(capture->SkinCount(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "skin 'Ghost' has no model"));
    EXPECT_TRUE(fs::exists(Picture("Crate")));
}

TEST_F(CaptureSkinTest, ASavePathLeavingThePictureRootIsRefused) {
    CaptureSkin* capture = MakeCapture(R"(["Crate"])");
    // Taken from the root "out", this path leads to "elsewhere" beside it, still inside the test's
    // own folder, where the last check looks.
    capture->savePath = "../elsewhere";
    LogCapture log;
    RunUntilFinished(capture);
    EXPECT_FALSE(capture->Succeeded());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "savePath '../elsewhere'"));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
