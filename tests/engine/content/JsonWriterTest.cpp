#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"

using engine::Json;
using engine::JsonValue;
using engine::JsonWriter;

namespace {

// Texts whose escaping is easy to get wrong: JSON's own escapes, the other control characters, DEL,
// well-formed UTF-8 of every length, and each way UTF-8 can be ill-formed (stray continuation bytes,
// overlong forms, surrogates, past U+10FFFF, sequences cut short in the middle and at the end).
const std::vector<std::string> AWKWARD_TEXTS = {
    "",
    "plain",
    "\"quoted\"",
    "back\\slash\\",
    "\b\f\n\r\t",
    std::string("nul\0in the middle", 17),
    "\x01\x1f\x7f",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\x81",
    "\xEF\xBB\xBF",                  // a byte order mark
    "\x80",                          // a continuation byte alone
    "\xBF\xBF",
    "\xC0\xAF",                      // overlong '/'
    "\xC1\xBF",
    "\xE0\x80\xAF",                  // overlong, three bytes
    "\xE0\xA0\x80",                  // the smallest three-byte form
    "\xED\xA0\x80",                  // a surrogate
    "\xED\x9F\xBF",                  // just below the surrogates
    "\xF0\x8F\xBF\xBF",              // overlong, four bytes
    "\xF4\x8F\xBF\xBF",              // U+10FFFF
    "\xF4\x90\x80\x80",              // past U+10FFFF
    "\xF5\x80\x80\x80",
    "\xFE\xFF",
    "\xE2\x82",                      // cut short at the end
    "\xE2\x82" "A",                  // cut short before an ASCII byte
    "\xE2\x82\xE2\x82\xAC",          // cut short before a whole sequence
    "\xF0\x9F\x8F",
    "a\xC3",
    "key with \"both\" \\ and \xFF",
};

std::string Written(int indent, auto write) {
    std::string out;
    JsonWriter writer(out, indent);
    write(writer);
    return out;
}

TEST(JsonWriterTest, StringsAreEscapedAsDumpEscapesThem) {
    for (const std::string& text : AWKWARD_TEXTS) {
        JsonValue object = JsonValue::object();
        object[text] = text;
        for (int indent : {-1, 2}) {
            const std::string written = Written(indent, [&](JsonWriter& json) {
                json.BeginObject();
                json.Key(text);
                json.String(text);
                json.EndObject();
            });
            EXPECT_EQ(written, Json::Dump(object, indent)) << "text of " << text.size() << " bytes, indent " << indent;
        }
    }
}

// Every text of one and two bytes, and three-byte texts after every lead byte that narrows what may
// follow it: the table above is a sample, this is the whole space where a sequence starts or breaks.
TEST(JsonWriterTest, EveryShortByteSequenceIsEscapedAsDumpEscapesIt) {
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a) {
        texts.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    for (int lead : {0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5})
        for (int second = 0x70; second < 0xD0; ++second)
            for (int third : {0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xE2})
                texts.push_back({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)});
    size_t mismatches = 0;
    for (const std::string& text : texts) {
        std::string escaped = "\"";
        JsonWriter::AppendEscaped(escaped, text);
        escaped += '"';
        if (escaped != Json::Dump(JsonValue(text)) && ++mismatches <= 5) {
            std::string bytes;
            for (unsigned char c : text) bytes += std::to_string(c) + " ";
            ADD_FAILURE() << "bytes " << bytes << "escaped differently";
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(JsonWriterTest, NumbersAreWrittenAsDumpWritesThem) {
    const std::vector<double> doubles = {
        0.0, -0.0, 1.0, -1.0, 0.1, -2.5, 100.0, 1e-4, 1e-5, 123456789012345.0, 1e15, 1e16, 1e21, -1e300,
        DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), static_cast<double>(0.1f),
        static_cast<double>(FLT_MAX), 1.0 / 3.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double value : doubles) {
        const std::string written = Written(-1, [&](JsonWriter& json) { json.Double(value); });
        EXPECT_EQ(written, Json::Dump(JsonValue(value))) << value;
        EXPECT_EQ(written, nlohmann::json(value).dump()) << value;
    }
    const std::vector<int64_t> integers = {0, -1, 7, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
    for (int64_t value : integers) {
        const std::string written = Written(-1, [&](JsonWriter& json) { json.Int(value); });
        EXPECT_EQ(written, Json::Dump(JsonValue(value))) << value;
    }
}

TEST(JsonWriterTest, NestedObjectsAreLaidOutAsDumpLaysThemOut) {
    JsonValue tree = JsonValue::object();
    tree["format"] = "x";
    tree["empty"] = JsonValue::object();
    tree["values"]["a"]["int"] = 1;
    tree["values"]["b"]["float"] = 0.5;
    tree["values"]["c"] = JsonValue::object();
    tree["last"] = "\n";
    for (int indent : {-1, 0, 2, 4}) {
        const std::string written = Written(indent, [&](JsonWriter& json) {
            json.BeginObject();
            json.Key("format");
            json.String("x");
            json.Key("empty");
            json.BeginObject();
            json.EndObject();
            json.Key("values");
            json.BeginObject();
            json.Key("a");
            json.BeginObject();
            json.Key("int");
            json.Int(1);
            json.EndObject();
            json.Key("b");
            json.BeginObject();
            json.Key("float");
            json.Double(0.5);
            json.EndObject();
            json.Key("c");
            json.BeginObject();
            json.EndObject();
            json.EndObject();
            json.Key("last");
            json.String("\n");
            json.EndObject();
        });
        EXPECT_EQ(written, Json::Dump(tree, indent)) << "indent " << indent;
    }
    // Raw text stands for a value dumped apart, as a line's fields are.
    const std::string raw = Written(-1, [&](JsonWriter& json) {
        json.BeginObject();
        json.Key("tree");
        json.Raw(Json::Dump(tree));
        json.EndObject();
    });
    EXPECT_EQ(raw, Json::Dump(JsonValue{{"tree", tree}}));
}

}  // namespace
