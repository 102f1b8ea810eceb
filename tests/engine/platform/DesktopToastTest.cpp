#include "engine/platform/DesktopToast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "support/TestWorld.h"

using engine::DesktopToast;
using engine::LogCapture;
using engine::LogLevel;

namespace {

struct DesktopToastTest : ::testing::Test {
    /// The text showing at `now`, or "" when none.
    static std::string At(double now) {
        const std::string* shown = DesktopToast::Visible(now);
        return shown ? *shown : "";
    }
    test::TestWorld world;
};

TEST_F(DesktopToastTest, AMessageShowsForTwoSecondsFromTheFirstTimeItIsAskedFor) {
    EXPECT_EQ(DesktopToast::Visible(0), nullptr);
    LogCapture log;
    DesktopToast::Show("Thank for rating!");
    EXPECT_EQ(log.Count(LogLevel::Info, "toast: Thank for rating!"), 1u);

    // Shown at 10 s although queued earlier: its time starts when the screen first draws it.
    EXPECT_EQ(At(10.0), "Thank for rating!");
    EXPECT_EQ(At(11.99), "Thank for rating!");
    EXPECT_EQ(DesktopToast::Visible(12.0), nullptr);
    EXPECT_EQ(DesktopToast::Count(), 0u);
}

TEST_F(DesktopToastTest, ASecondMessageWaitsForTheFirstThenGetsItsOwnTwoSeconds) {
    DesktopToast::Show("one");
    EXPECT_EQ(At(5.0), "one");
    DesktopToast::Show("two");
    EXPECT_EQ(At(6.5), "one");
    EXPECT_EQ(At(7.25), "two");  // one ended at 7.0; two starts at the first look after that
    EXPECT_EQ(At(9.0), "two");
    EXPECT_EQ(At(9.25), "");
}

TEST_F(DesktopToastTest, MessagesWhoseTimeAllPassedBetweenLooksStartInTurn) {
    DesktopToast::Show("one");
    DesktopToast::Show("two");
    EXPECT_EQ(At(0.0), "one");
    EXPECT_EQ(At(100.0), "two");  // one is long over; two is not skipped
    EXPECT_EQ(At(101.0), "two");
}

TEST_F(DesktopToastTest, AClockThatGoesBackRestartsTheMessageInsteadOfHoldingIt) {
    DesktopToast::Show("one");
    EXPECT_EQ(At(50.0), "one");
    EXPECT_EQ(At(0.5), "one");  // a new world's time starts again at 0
    EXPECT_EQ(At(2.5), "");
}

TEST_F(DesktopToastTest, ClearDropsTheShowingAndTheWaitingMessages) {
    DesktopToast::Show("one");
    DesktopToast::Show("two");
    EXPECT_EQ(At(0.0), "one");
    DesktopToast::Clear();
    EXPECT_EQ(DesktopToast::Visible(0.5), nullptr);
    DesktopToast::Show("three");
    EXPECT_EQ(At(1.0), "three");
    EXPECT_EQ(At(2.9), "three");  // a fresh start, not the cleared message's time
}

}  // namespace
