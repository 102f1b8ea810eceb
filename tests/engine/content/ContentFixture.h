/*
 * Gives the content tests a world on a temporary content folder, plus a set of reflected types for
 * content to name. Each type lists what content may set or call in a static Reflect, and SetUp
 * registers the types before the test body runs. Marker and AwakeProbe keep a record of what
 * happened to them, for a test to read afterwards.
 */
#pragma once
// Types and a temporary content folder shared by the content tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace contenttest {

enum class Mood { Calm, Angry };
// The pointer is never read; its type alone selects this overload. Keep it in Mood's namespace,
// where argument-dependent lookup can find it.
inline engine::EnumNames<Mood> ReflectEnum(Mood*) { return {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}}; }

// Not a component: Everything holds it as a nested value and as a list element. The nonzero hp
// default tells a field that was left out from one set to 0.
struct Stats {
    int hp = 1;
    std::string label;
    static void Reflect(engine::TypeInfo<Stats>& t) { t.Field("hp", &Stats::hp).Field("label", &Stats::label); }
};

/// A target with content-bound methods that records how it was called.
struct Marker : engine::Component {
    int id = 0;
    std::vector<std::string> calls;
    int updates = 0;
    void Update() override { ++updates; }
    void Ping() { calls.push_back("Ping"); }
    void Hit(int amount) { calls.push_back("Hit " + std::to_string(amount)); }
    // std::to_string writes six decimals, so Scale(3) is recorded as "Scale 3.000000".
    void Scale(float factor) { calls.push_back("Scale " + std::to_string(factor)); }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    // Leaves out calls and updates, which are the record and not something for content to set.
    static void Reflect(engine::TypeInfo<Marker>& t) {
        t.Field("id", &Marker::id)
            .Method("Ping", &Marker::Ping)
            .Method("Hit", &Marker::Hit)
            .Method("Scale", &Marker::Scale)
            .Method("Say", &Marker::Say);
    }
};

/// One field of every kind.
struct Everything : engine::Component {
    bool flag = false;
    int count = 0;
    float ratio = 0;
    double precise = 0;
    std::string text;
    Mood mood = Mood::Calm;
    engine::Vector2 size;
    engine::Vector3 offset;
    engine::Quaternion turn;
    engine::Color tint;
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Transform> target;
    engine::Handle<Marker> marker;
    engine::TemplateRef next;
    Stats stats;
    std::vector<float> steps;
    std::vector<Stats> waves;
    std::vector<engine::Handle<engine::GameObject>> items;
    engine::MethodRef onClick;

    // A member added above must be listed here as well, or content can't name it.
    static void Reflect(engine::TypeInfo<Everything>& t) {
        t.Field("flag", &Everything::flag)
            .Field("count", &Everything::count)
            .Field("ratio", &Everything::ratio)
            .Field("precise", &Everything::precise)
            .Field("text", &Everything::text)
            .Field("mood", &Everything::mood)
            .Field("size", &Everything::size)
            .Field("offset", &Everything::offset)
            .Field("turn", &Everything::turn)
            .Field("tint", &Everything::tint)
            .Field("panel", &Everything::panel)
            .Field("target", &Everything::target)
            .Field("marker", &Everything::marker)
            .Field("next", &Everything::next)
            .Field("stats", &Everything::stats)
            .Field("steps", &Everything::steps)
            .Field("waves", &Everything::waves)
            .Field("items", &Everything::items)
            .Field("onClick", &Everything::onClick);
    }
};

/// Fields with caps, as those that count or size what the game builds declare them.
struct Crowd : engine::Component {
    int amount = 0;
    std::vector<engine::Vector3> points;
    // Adds up the path through the points in order. From x = -50 to x = 50 is 100 and passes;
    // going back to 0 makes 150 and gets the message. With no points or one the loop doesn't run
    // and the span stays 0.
    static std::string CheckSpan(const Crowd& crowd) {
        float span = 0;
        for (size_t i = 1; i < crowd.points.size(); ++i) span += engine::Vector3::Distance(crowd.points[i - 1], crowd.points[i]);
        return span <= 100 ? "" : "the points span more than 100";
    }
    static void Reflect(engine::TypeInfo<Crowd>& t) {
        // Bounds given with a field can't limit the length of the whole path, so that rule is a
        // separate check on the object.
        t.Field("amount", &Crowd::amount, 0, 10).Field("points", &Crowd::points, -50, 50).Check(&Crowd::CheckSpan);
    }
};

/// Records, in Awake, what its fields held then.
struct AwakeProbe : engine::Component {
    int value = 0;
    engine::Handle<Marker> other;
    // Stays -1 until Awake has run. The field below is also -1 when the handle had no target, so
    // use this one to tell whether Awake ran.
    int valueAtAwake = -1;
    int otherIdAtAwake = -1;
    void Awake() override {
        valueAtAwake = value;
        otherIdAtAwake = other ? other->id : -1;
    }
    static void Reflect(engine::TypeInfo<AwakeProbe>& t) {
        t.Field("value", &AwakeProbe::value).Field("other", &AwakeProbe::other);
    }
};

// Runs before each test, so within one process the same types are registered again and again.
inline void RegisterTestTypes() {
    engine::TypeRegistry::Register<Stats>();
    engine::TypeRegistry::Register<Marker>();
    engine::TypeRegistry::Register<Everything>();
    engine::TypeRegistry::Register<AwakeProbe>();
    engine::TypeRegistry::Register<Crowd>();
}

/// A content folder of its own for each test, with a world to instantiate into.
class ContentTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // The members are built before SetUp runs, so the world was given this path before the
        // folder was made here.
        std::filesystem::create_directories(root);
    }

    /// Writes a file below the content folder ("Props/Panel.json").
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a test loads it. Writing the same name again replaces the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    /// The name error lines give a content file.
    std::string FileLabel(const std::string& relative) const { return (root / relative).string(); }

    // Keep this order: root is made from base and the world from root. Destruction runs the other
    // way, so the world goes before its folder.
    testsupport::TempFolder base{"formula-runner-content"};
    std::filesystem::path root = base / "content";
    test::TestWorld world{root};
};

}  // namespace contenttest
