// The number over the character: which value it shows and when it turns red.

#include <gtest/gtest.h>

#include <vector>

#include "ui/BodySizeLabel.h"

namespace {

using Row = std::vector<BodySizeLabel::RowGate>;

// Values in hundredths, as the body keeps them; the body dies at girth <= 0 or height <= 10.
TEST(BodySizeLabelTest, RedWhenOneGateOfTheRowAheadWouldKill) {
    struct Case {
        const char* what;
        int tall, weight;
        Row row;
        bool kills;
    };
    const std::vector<Case> cases = {
        {"no row ahead", 20, 20, {}, false},
        {"the start against a -10 girth gate", 20, 20, {{"-10", false}}, false},
        {"girth taken to exactly 0", 20, 20, {{"-20", false}}, true},
        {"girth taken below 0", 20, 20, {{"-30", false}, {"+20", false}}, true},
        {"only the blue gate of the row", 20, 20, {{"+20", false}, {"*2", true}}, false},
        {"height down to exactly 0.1 kills", 20, 50, {{"-10", true}}, true},
        {"height down to 0.11 lives", 21, 50, {{"-10", true}}, false},
        {"halving height 0.2 leaves 0.1", 20, 50, {{"/2", true}}, true},
        {"halving height 0.3 leaves 0.15", 30, 50, {{"/2", true}}, false},
        {"a height gate never reads the girth", 50, 5, {{"-30", true}}, false},
        {"a girth gate never reads the height", 11, 50, {{"-30", false}}, false},
        {"the girth's digits extend: 20 then '5' is 205", 20, 20, {{"5", false}}, false},
        {"times zero kills", 80, 80, {{"*0", false}}, true},
        {"a formula that does not evaluate kills nobody", 20, 20, {{"-", false}, {"", true}}, false},
        {"one bad gate of three is enough", 60, 60, {{"+10", true}, {"-5", false}, {"/6", true}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodySizeLabel::OneGateKills(c.tall, c.weight, c.row), c.kills) << c.what;
}

TEST(BodySizeLabelTest, ShowsTheValueNearerItsDeath) {
    struct Case {
        int tall, weight, shown;
    };
    // Height's margin is counted from 10, girth's from 0; a tie shows the girth.
    for (const Case& c : {Case{20, 20, 20}, Case{20, 9, 9}, Case{15, 9, 15}, Case{19, 9, 9}, Case{200, 35, 35},
                          Case{30, 80, 30}, Case{-5, 40, -5}, Case{40, -10, -10}})
        EXPECT_EQ(BodySizeLabel::ShownValue(c.tall, c.weight), c.shown) << c.tall << " " << c.weight;
}

}  // namespace
