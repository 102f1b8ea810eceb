// --capture-skins DIR as a run: the shipped content's skins filmed offscreen into DIR/Skins/Preview,
// the data folder kept apart, and the ways such a run stops.

#include "app/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // setenv

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Png.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

/// Clears an environment variable for the life of the guard.
class Unset {
public:
    // The old value is copied into a string before unsetenv, because the pointer from getenv need
    // not stay valid once the environment changes. A variable that was not set leaves old_ empty,
    // so the destructor then leaves it unset instead of giving it an empty value.
    explicit Unset(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        unsetenv(name);
    }
    ~Unset() {
        if (old_) setenv(name_, old_->c_str(), 1);
    }

private:
    // Kept as a bare pointer, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

class CaptureSkinsRunTest : public ::testing::Test {
protected:

    static int Run(std::vector<std::string> args) {
        // The program name goes in before any pointer is taken, since inserting moves the strings.
        // From here on args stays unchanged until the call returns, which keeps every c_str() in
        // argv valid.
        args.insert(args.begin(), "formula-runner");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return app::RunApplication(static_cast<int>(argv.size()), argv.data());
    }
    /// Runs with stderr captured; the exit code, and stderr in `err`.
    static int RunQuietly(std::vector<std::string> args, std::string& err) {
        testing::internal::CaptureStderr();
        const int code = Run(std::move(args));
        err = testing::internal::GetCapturedStderr();
        return code;
    }

    testsupport::TempFolder tmp{"fr-capture-test"};
};

TEST_F(CaptureSkinsRunTest, WritesAPictureOfEverySkinOfTheCatalogueAndExitsZero) {
    std::ifstream catalogueFile(fs::path(FR_DEFAULT_CONTENT_DIR) / "ShopData.json");
    ASSERT_TRUE(catalogueFile) << "no skin catalogue in the content";
    const auto skins = nlohmann::json::parse(catalogueFile)["fields"]["skinList"].get<std::vector<std::string>>();
    ASSERT_FALSE(skins.empty());

    const fs::path art = tmp / "art", data = tmp / "data";
    std::string err;
    // Pictures and data go to two separate folders, so the checks at the end can tell which of
    // them a file was written to.
    ASSERT_EQ(RunQuietly({"--offscreen", "--capture-skins", art.string(), "--data-dir", data.string()}, err), 0) << err;
    for (const std::string& id : skins) {
        std::string why;
        std::optional<engine::Texture2D> picture = engine::Png::Read(art / "Skins" / "Preview" / (id + ".png"), &why);
        ASSERT_TRUE(picture) << id << ": " << why;
        const engine::Color32 first = picture->GetPixels().front();
        // The first pixel stands for the background. Alpha is left out of the comparison, so a
        // change in transparency alone does not count as a visible skin.
        const auto differs = [&](engine::Color32 p) { return p.r != first.r || p.g != first.g || p.b != first.b; };
        const auto& pixels = picture->GetPixels();
        // More than a fiftieth of the pixels must differ from the first one: in a picture of
        // 256x256, which has 65536 pixels, at least 1311.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), differs), static_cast<long>(pixels.size() / 50))
            << id << ": the picture is (nearly) one colour; the skin is not in view";
    }
    // The pictures' folder is only for pictures; saves and the log stay in the data folder.
    EXPECT_FALSE(fs::exists(data / "Skins"));
    EXPECT_FALSE(fs::exists(art / "state"));
    EXPECT_TRUE(fs::exists(data / "state"));
}

TEST_F(CaptureSkinsRunTest, StopsWithOneLineAndANonZeroCodeWhenItCannotCapture) {
    // The folder exists but is empty, so this case fails for want of the capture scene and not for
    // want of the folder.
    fs::create_directories(tmp / "bare-content");
    std::ofstream(tmp / "a-file") << "not a folder";
    const std::string art = (tmp / "art").string(), data = (tmp / "data").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string mentions;
    };
    const Case cases[] = {
        {"headless", {"--headless", "--capture-skins", art, "--data-dir", data}, 2, "not --headless"},
        {"pictures folder is a file", {"--offscreen", "--capture-skins", (tmp / "a-file").string(), "--data-dir", data},
         1, "--capture-skins cannot use the folder"},
        {"content without the capture scene",
         {"--offscreen", "--capture-skins", art, "--data-dir", data, "--content", (tmp / "bare-content").string()},
         1, "has no CaptureSkin"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunQuietly(c.args, err), c.exitCode) << c.what;
        // Other output may come before the message, so the search runs from the end. The text from
        // there on must hold exactly one newline, which means that the message is a single line
        // and that no further line follows it.
        const size_t at = err.rfind("formula-runner: ");
        ASSERT_NE(at, std::string::npos) << c.what << ": " << err;
        const std::string last = err.substr(at);
        EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << c.what << ": " << last;
        EXPECT_NE(last.find(c.mentions), std::string::npos) << c.what << ": " << last;
    }

    // With both variables cleared, neither X11 nor Wayland is announced to the run. The guards put
    // them back when the test body ends, also after a failed assertion.
    Unset noX("DISPLAY"), noWayland("WAYLAND_DISPLAY");
    std::string err;
    EXPECT_EQ(RunQuietly({"--capture-skins", art, "--data-dir", data}, err), 2);
    EXPECT_NE(err.find("add --offscreen"), std::string::npos) << err;
    // Here the whole of stderr is counted, not just its last part: the refusal is the only line
    // printed.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
