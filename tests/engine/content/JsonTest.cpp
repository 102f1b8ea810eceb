/*
 * Exercises the conversion between C++ records and JSON text, using a local record whose fields
 * are registered by name through reflection. Round trips write a record with ToJson and read the
 * text back with FromJson, while other tests feed hand-written text to FromJson and
 * FromJsonOverwrite, which differ in what a missing key leaves behind. The failure test also
 * watches the log, because a fault has to come back through the error string and not as a log
 * line. The last test takes one object off the front of a longer text.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ContentFixture.h"
#include "engine/content/Json.h"
#include "engine/log/Log.h"

using contenttest::Mood;
using contenttest::Stats;
using engine::Json;

namespace {

// Shaped like the saved profile: every scalar kind, a list, a nested record and an enum.
struct SaveRecord {
    bool vip = false;
    bool firstOpen = true;
    int coins = 0;
    int level = 1;
    std::string currentSkin = "Default";
    std::vector<std::string> ownedSkins;
    float skinProgress = 0;
    Mood mood = Mood::Calm;
    Stats stats;
    // The names are the JSON keys and the order of the calls is the order of the written keys, so
    // moving or renaming a line here changes the text the first test compares.
    static void Reflect(engine::TypeInfo<SaveRecord>& t) {
        t.Field("vip", &SaveRecord::vip)
            .Field("firstOpen", &SaveRecord::firstOpen)
            .Field("coins", &SaveRecord::coins)
            .Field("level", &SaveRecord::level)
            .Field("currentSkin", &SaveRecord::currentSkin)
            .Field("ownedSkins", &SaveRecord::ownedSkins)
            .Field("skinProgress", &SaveRecord::skinProgress)
            .Field("mood", &SaveRecord::mood)
            .Field("stats", &SaveRecord::stats);
    }
};

TEST(JsonTest, WritesCompactObjectWithKeysInDeclarationOrder) {
    SaveRecord record;
    // The whole text is compared, so a new field or a changed default in SaveRecord or Stats has
    // to be reflected here.
    EXPECT_EQ(Json::ToJson(record),
              R"({"vip":false,"firstOpen":true,"coins":0,"level":1,"currentSkin":"Default","ownedSkins":[],)"
              R"("skinProgress":0.0,"mood":"Calm","stats":{"hp":1,"label":""}})");
    record.coins = 120;
    record.ownedSkins = {"Default", "Red"};
    record.skinProgress = 0.1f;
    record.mood = Mood::Angry;
    std::string text = Json::ToJson(record);
    EXPECT_NE(text.find(R"("coins":120)"), std::string::npos);
    EXPECT_NE(text.find(R"("ownedSkins":["Default","Red"])"), std::string::npos);
    // The comma after 0.1 is part of the check: 0.1f widened to double would print as
    // 0.10000000149011612 and would not match.
    EXPECT_NE(text.find(R"("skinProgress":0.1,)"), std::string::npos) << text;

    SaveRecord back;
    ASSERT_TRUE(Json::FromJson(text, back));
    EXPECT_EQ(back.coins, 120);
    EXPECT_EQ(back.ownedSkins, record.ownedSkins);
    EXPECT_EQ(back.skinProgress, 0.1f);
    EXPECT_EQ(back.mood, Mood::Angry);
}

TEST(JsonTest, FloatsRoundTripBitForBit) {
    // These sit at the edges of float: thirds and tenths have no exact binary form, 16777217 is
    // 2^24 + 1 and rounds to 16777216 before the test starts, and the limits cover the largest,
    // smallest normal and smallest subnormal values.
    const float values[] = {0.1f, 1.0f / 3.0f, -2.5e-7f, 16777217.0f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), -0.0f};
    for (float v : values) {
        SaveRecord record;
        record.skinProgress = v;
        SaveRecord back;
        ASSERT_TRUE(Json::FromJson(Json::ToJson(record), back)) << v;
        // Bits are compared because -0.0f == 0.0f holds, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(back.skinProgress), std::bit_cast<uint32_t>(v)) << Json::ToJson(record);
    }
}

TEST(JsonTest, ReadingMatchesKeysByNameSkipsUnknownKeysAndKeepsMissingFields) {
    SaveRecord record;
    record.coins = 50;
    record.currentSkin = "Blue";
    // The unknown key holds a nested list and object, which must be skipped whole, and stats has
    // an unknown key of its own.
    ASSERT_TRUE(Json::FromJsonOverwrite(R"({"level": 4, "unknown": [1, {"x": 2}], "stats": {"hp": 9, "extra": 1}})", record));
    EXPECT_EQ(record.level, 4);
    EXPECT_EQ(record.stats.hp, 9);
    EXPECT_EQ(record.coins, 50) << "a missing key keeps the current value";
    EXPECT_EQ(record.currentSkin, "Blue");

    SaveRecord fresh;
    fresh.coins = 50;
    ASSERT_TRUE(Json::FromJson(R"({"level": 4})", fresh));
    EXPECT_EQ(fresh.coins, 0) << "FromJson starts from a new record";
    EXPECT_EQ(fresh.level, 4);
}

TEST(JsonTest, TextThatIsNotARecordFailsQuietlyAndChangesNothing) {
    // The bad texts fall into three groups: malformed JSON, valid JSON whose root is not an
    // object, and objects with a field of the wrong kind or range. 3000000000, for instance, is
    // above the 32-bit maximum of 2147483647.
    const char* texts[] = {
        "", "not json", "{\"coins\": 1", "[1, 2]", "42", "null", "\"text\"",
        R"({"coins": "many"})", R"({"coins": 1.5})", R"({"coins": 3000000000})", R"({"vip": 1})",
        R"({"ownedSkins": "Red"})", R"({"ownedSkins": ["Red", 2]})", R"({"mood": "Sad"})", R"({"stats": [1]})",
        // Beyond the float range: read as an infinity it would be saved as null, which does not read back.
        R"({"skinProgress": 1e300})", R"({"skinProgress": -3.5e38})",
        "{\"coins\": 1, \"currentSkin\": \"a\xff\"}",
    };
    engine::LogCapture capture;
    for (const char* text : texts) {
        // The values 7 and 8 differ from the defaults and from the texts. The last text has a
        // valid coins of 1 ahead of its bad string, so a reader that stored fields as it went
        // would leave 1 here instead of 7.
        SaveRecord record;
        record.coins = 7;
        record.level = 8;
        std::string error;
        EXPECT_FALSE(Json::FromJsonOverwrite(text, record, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(record.coins, 7) << text;
        EXPECT_EQ(record.level, 8) << text;
        // Runs after the checks on the record, since nothing is asserted about what a failed
        // FromJson leaves in it.
        EXPECT_FALSE(Json::FromJson(text, record)) << text;
    }
    EXPECT_TRUE(capture.Entries().empty()) << "callers decide whether a failure is worth a line";
}

TEST(JsonTest, InvalidUtf8InAStringIsWrittenWithoutThrowing) {
    SaveRecord record;
    // The byte 0xFF cannot occur in UTF-8, so it cannot be copied through as it is: reading the
    // text back below only works if the output is well formed.
    record.currentSkin = "bad\xff";
    std::string text;
    EXPECT_NO_THROW(text = Json::ToJson(record));
    SaveRecord back;
    EXPECT_TRUE(Json::FromJson(text, back));
}

}  // namespace

TEST(JsonTest, ALeadingObjectIsReadAndTheTextAfterItHandedBack) {
    struct Case {
        std::string text;
        bool read;
        std::string rest;
        size_t keys;
    };
    // Whitespace after the object is dropped from the rest, so "  and more" comes back as "and
    // more". The rest is not parsed: an unfinished second object is still handed back.
    const std::vector<Case> cases = {
        {"{}", true, "", 0},
        {" \n{\"a\": [1, {\"b\": 2}]}\n\t ", true, "", 1},
        {R"({"a": 1}  and more)", true, "and more", 1},
        {R"({"a": "}"}{"b": 2})", true, R"({"b": 2})", 1},  // a brace in a string does not end the object
        {R"({"a": 1} {"a": 2)", true, R"({"a": 2)", 1},
        {R"({"a": 1)", false, "", 0},
        {"[1, 2] tail", false, "", 0},
        {"x{}", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::JsonValue value;
        // Starts as a value no case expects, so a successful read that forgot to set it would fail
        // the comparison.
        std::string_view rest = "unchanged";
        std::string error;
        ASSERT_EQ(Json::ParseLeadingObject(c.text, value, rest, &error), c.read);
        if (!c.read) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(rest, c.rest);
        // Counts top-level keys only: {"a": [1, {"b": 2}]} gives 1.
        EXPECT_EQ(value.size(), c.keys);
    }
}
