/*
 * Follows an address through Application::OpenUrl to its possible ends: a hook, a refusal with a
 * warning, a log line in a headless run, or a separate opener program. The first fixture installs
 * a hook that records addresses in `opened`; tests aimed at a later stage take it out first. The
 * second fixture writes a settings file into a temporary folder, makes that the content root and
 * reads the result through ApplicationSettings::Data(). Hook, opener, headless flag and content
 * root are static state, so each test sets what it needs before the call it checks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/ApplicationSettings.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::ApplicationSettings;
using engine::LogCapture;
using engine::LogLevel;

namespace {

struct OpenUrlTest : ::testing::Test {
    void SetUp() override {
        // The hook keeps a pointer to this fixture, so it must not be called once the test object
        // is gone.
        Application::SetOpenUrlHook([this](const std::string& address) { opened.push_back(address); });
    }
    test::TestWorld world;
    std::vector<std::string> opened;
};

TEST_F(OpenUrlTest, WebAndStoreAddressesGoToTheOpenerExactlyAsGiven) {
    // The upper-case address shows that the scheme is matched without regard to case, and that the
    // accepted text is not normalised on its way out.
    const std::vector<std::string> good = {
        "https://play.google.com/store/apps/details?id=org.formularunner",
        "http://example.org/",
        "HTTPS://EXAMPLE.ORG/a?b=$(reboot);c=`id`&d='e'|f",  // shell syntax means nothing without a shell
        "market://details?id=org.formularunner",
    };
    LogCapture log;
    for (const std::string& address : good) EXPECT_TRUE(Application::OpenUrl(address)) << address;
    // Comparing whole vectors checks count, order and bytes together: one hook call for each
    // address.
    EXPECT_EQ(opened, good);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(OpenUrlTest, AnythingElseIsRefusedWithAWarning) {
    for (const std::string address : {"", "https://", "file:///etc/passwd", "-e https://example.org",
                                      "javascript:alert(1)", "ftp://example.org", "https://exa mple.org",
                                      "https://example.org/\n--help", "mailto:a@example.org", "www.example.org"}) {
        // A new capture each round makes the count of 1 apply to this address alone.
        LogCapture log;
        EXPECT_FALSE(Application::OpenUrl(address)) << address;
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << address;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenUrlTest, AHeadlessRunOpensNothingAndLogsTheAddress) {
    // With the fixture's hook left in, the hook could answer in place of the headless branch.
    Application::SetOpenUrlHook(nullptr);
    Application::SetHeadless(true);
    Application::SetUrlOpener("/nonexistent/opener");  // would fail loudly if it were started
    LogCapture log;
    // Opening nothing in a headless run still counts as success, so callers need no special case.
    EXPECT_TRUE(Application::OpenUrl("https://example.org/"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "https://example.org/"));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

/// The real launch path, with a script of our own as the opener that writes down its arguments.
TEST_F(OpenUrlTest, TheOpenerProgramGetsTheAddressAsItsOneArgument) {
    testsupport::TempFolder folder("formula-runner-openurl");
    const fs::path script = folder / "opener.sh";
    const fs::path out = folder / "args.txt";
    {
        std::ofstream file(script);
        // The script writes its argument count and then its first argument. It writes to a .tmp
        // name and renames that at the end, so args.txt is complete as soon as it exists. The
        // enclosing block closes the script before it is run, since a file still open for writing
        // cannot be executed.
        file << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"" << out.string() << ".tmp\"\n"
             << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    // A newly written file has no execute permission, and the opener is started as a program.
    fs::permissions(script, fs::perms::owner_all);
    Application::SetOpenUrlHook(nullptr);
    Application::SetUrlOpener(script.string());

    // A shell would run the $(...) part and create the file "pwned". ${IFS} stands where a blank
    // would, because an address with a space in it is refused before any launch.
    const std::string address = "https://example.org/p?q=$(touch${IFS}" + (folder / "pwned").string() + ");x='y'&z=*";
    EXPECT_TRUE(Application::OpenUrl(address));
    // The call does not wait for the opener; the test does, for at most a few seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "the opener did not run";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The first line, 1, proves that the address was not split at the ; & or * in it.
    EXPECT_EQ(text.str(), "1\n" + address + "\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(OpenUrlTest, AnOpenerThatCannotStartIsAWarningNotACrash) {
    Application::SetOpenUrlHook(nullptr);
    Application::SetUrlOpener("formula-runner-no-such-opener");
    LogCapture log;
    // A program that cannot be started is reported by this very call, although OpenUrl does not
    // wait for one that does start.
    EXPECT_FALSE(Application::OpenUrl("https://example.org/"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "formula-runner-no-such-opener"));
}

TEST_F(OpenUrlTest, ResetRestoresTheDefaultOpenerAndDropsTheHook) {
    Application::SetUrlOpener("/bin/true");
    // SetUp's hook is still installed here, so the empty `opened` at the end shows that Reset
    // dropped it.
    Application::Reset();
    EXPECT_EQ(Application::GetUrlOpener(), Application::DEFAULT_URL_OPENER);
    Application::SetHeadless(true);  // so the check below launches nothing
    EXPECT_TRUE(Application::OpenUrl("https://example.org/"));
    EXPECT_TRUE(opened.empty());
}

// --- The store listing settings ----------------------------------------------------------------

struct ApplicationSettingsTest : ::testing::Test {
    void UseContent(const std::string& json) {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the content root points at it.
        std::ofstream(folder / "ApplicationSettings.json") << json;
        engine::Resources::SetRoot(folder.Path());
    }
    // Declared before the world, so it is destroyed after it and the folder still exists while the
    // world is torn down.
    testsupport::TempFolder folder{"formula-runner-appsettings"};
    test::TestWorld world;
};

TEST_F(ApplicationSettingsTest, TheShippedContentNamesTheListingOfOurIdentifier) {
    LogCapture log;
    // No UseContent here: this reads the content that is in place without a test folder.
    const ApplicationSettings& settings = ApplicationSettings::Data();
    EXPECT_EQ(settings.identifier, "org.formularunner");
    EXPECT_EQ(settings.StoreListingAddress(), "https://play.google.com/store/apps/details?id=org.formularunner");
    EXPECT_TRUE(Application::IsOpenableUrl(settings.StoreListingAddress()));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ApplicationSettingsTest, ContentSetsBothAndAMissingAssetGivesTheDefaults) {
    UseContent(R"({"type": "ApplicationSettings", "fields": {"identifier": "com.example.game_2",
                   "storeListingPrefix": "market://details?id="}})");
    EXPECT_EQ(ApplicationSettings::Data().StoreListingAddress(), "market://details?id=com.example.game_2");

    fs::remove(folder / "ApplicationSettings.json");
    engine::Resources::SetRoot(folder.Path());
    // Data() has already loaded the first file, so the cache must be emptied before the missing
    // file can show.
    ApplicationSettings::ClearCache();
    LogCapture log;
    EXPECT_EQ(ApplicationSettings::Data().identifier, ApplicationSettings::DEFAULT_IDENTIFIER);
    EXPECT_EQ(ApplicationSettings::Data().storeListingPrefix, ApplicationSettings::DEFAULT_STORE_LISTING_PREFIX);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(ApplicationSettingsTest, UnusableValuesFallBackToTheirDefaultsWithAWarningEach) {
    // The identifier has an empty part between its dots as well as blanks and a semicolon; the
    // prefix has a scheme that OpenUrl refuses.
    UseContent(R"({"type": "ApplicationSettings", "fields": {"identifier": "org..x; rm -rf",
                   "storeListingPrefix": "file:///tmp/"}})");
    // The capture has to exist before the first Data() call, which is where the values are checked
    // and warned about.
    LogCapture log;
    const ApplicationSettings& settings = ApplicationSettings::Data();
    EXPECT_EQ(settings.identifier, ApplicationSettings::DEFAULT_IDENTIFIER);
    EXPECT_EQ(settings.storeListingPrefix, ApplicationSettings::DEFAULT_STORE_LISTING_PREFIX);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
}

}  // namespace
