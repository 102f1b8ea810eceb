// The depth-ordered index behind the looks that follow the character: a window query lists what a
// scan of every entry would, and a walk forward from a depth meets the entries by rising depth.

#include "engine/math/DepthWindow.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using engine::DepthWindow;

const float kNan = std::numeric_limits<float>::quiet_NaN();
// Out of order, two at one depth (a row of two gates), one with no place.
const std::vector<float> kDepths = {40, 20, 40, kNan, 55, -3, 20};

/// Every entry whose depth lies in [from, to], as a look at each one would list them.
std::vector<uint32_t> Scan(const std::vector<float>& depths, float from, float to) {
    std::vector<uint32_t> found;
    for (size_t i = 0; i < depths.size(); ++i)
        if (depths[i] >= from && depths[i] <= to) found.push_back(static_cast<uint32_t>(i));
    return found;
}

TEST(DepthWindowTest, FindsWhatAScanFindsAtTheBoundsInEntryOrderAndNothingForNanOrAnEmptyRange) {
    DepthWindow window;
    window.Build(kDepths);
    std::vector<uint32_t> out = {99};
    struct Case {
        float from, to;
    };
    for (const Case& c : {Case{20, 40}, Case{20.001f, 39.999f}, Case{-100, 100}, Case{40, 40}, Case{56, 90},
                          Case{-3, -3}, Case{30, 10}}) {
        window.Query(c.from, c.to, out);
        EXPECT_EQ(out, Scan(kDepths, c.from, c.to)) << c.from << ".." << c.to;
    }
    window.Query(kNan, 100, out);
    EXPECT_TRUE(out.empty());
    window.Build({});
    window.Query(-100, 100, out);
    EXPECT_TRUE(out.empty()) << "a rebuilt window forgets the entries before";
}

TEST(DepthWindowTest, AWalkFromADepthMeetsEveryEntryAtOrPastItByRisingDepthThenEntry) {
    DepthWindow window;
    window.Build(kDepths);
    struct Case {
        float from;
        std::vector<uint32_t> walk;  // the entries met, in order
    };
    for (const Case& c : {Case{-100, {5, 1, 6, 0, 2, 4}}, Case{20, {1, 6, 0, 2, 4}}, Case{20.001f, {0, 2, 4}},
                          Case{55, {4}}, Case{55.001f, {}}, Case{kNan, {}}}) {
        std::vector<uint32_t> met;
        float last = -std::numeric_limits<float>::infinity();
        for (size_t at = window.LowerBound(c.from); at < window.Size(); ++at) {
            EXPECT_GE(window.DepthAt(at), last);
            last = window.DepthAt(at);
            met.push_back(window.EntryAt(at));
        }
        EXPECT_EQ(met, c.walk) << "from " << c.from;
    }
}

}  // namespace
