/*
 * Covers templates from JSON file to living objects: reading fields of each kind, resolving
 * references, nesting one template in another with overrides, and reporting faults. The usual path
 * is to write a file, load it with Resources::LoadTemplate, which yields a prototype, and call
 * Instantiate for independent copies whose components are then inspected. Fault tests go through
 * ExpectEachFails, which rewrites a single file for each case and demands one error line naming
 * the file and the place in it. Because loaded templates are cached by name, that rewriting
 * depends on clearing the cache before each load. The last tests probe the limits on nesting,
 * sizes and number ranges from both sides.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "engine/content/FieldCode.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateBuilder.h"
#include "engine/log/Log.h"

using contenttest::AwakeProbe;
using contenttest::ContentTest;
using contenttest::Everything;
using contenttest::Marker;
using contenttest::Mood;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
using engine::Vector3;

namespace {

// For vectors that went through a rotation, where sine and cosine leave small errors. Values
// copied straight from the file are compared exactly instead.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A panel whose root points at its own child in every reference kind.
constexpr const char* kPanel = R"({
  "name": "Panel",
  "transform": {"position": [0, 2, 0]},
  "components": [{"type": "Everything", "fields": {
    "panel": {"ref": "Text"}, "target": {"ref": "Text"}, "marker": {"ref": "Text"},
    "items": [{"ref": ""}, {"ref": "Text"}, null],
    "onClick": {"ref": "Text", "method": "Ping"}}}],
  "children": [{"name": "Text", "components": [{"type": "Marker", "fields": {"id": 3}}]}]
})";

// One faulty text and what its error line must say. The line is searched for `where`, so a case
// may give only the part that matters, such as ": more than 20000 objects", when the full pointer
// is of no interest. `file` differs from the default only when the fault is found in a nested
// template.
struct LoadErrorCase {
    const char* label;
    std::string text;
    std::string where;  // "<pointer>: <message>", after the file's name
    /// The file the error line names.
    const char* file = "Levels/Bad.json";
};

// Adds the table-driven fault check to the content fixture. Cases may refer to other files, which
// the calling test has to write first.
class TemplateTest : public ContentTest {
protected:
    /// Each case's text as the template Levels/Bad fails to load with one error line, naming the case's
    /// file and holding its `where`.
    void ExpectEachFails(std::initializer_list<LoadErrorCase> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            Write("Levels/Bad.json", c.text);
            // Each case reuses the name Levels/Bad with new text, so nothing kept from an earlier
            // load may answer for it.
            Resources::ClearCache();
            LogCapture capture;
            EXPECT_EQ(Resources::LoadTemplate("Levels/Bad"), nullptr);
            // Guards front() below. A failed assertion returns from this helper, so the remaining
            // cases are not run.
            ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
            const std::string& line = capture.Entries().front().message;
            // The file name has to open the line, while the expected text may stand anywhere after
            // it.
            EXPECT_EQ(line.rfind(FileLabel(c.file) + ": ", 0), 0u) << line;
            EXPECT_NE(line.find(c.where), std::string::npos) << line;
        }
    }
};

// Gives each field of Everything a value that differs from what a skipped read would leave, then
// sends the values through a write and a second read. The component is disabled in the file so
// that its enabled flag is tested too.
TEST_F(TemplateTest, EveryFieldKindIsReadFromATemplateAndCopiedIntoEachInstance) {
    Write("Props/Next.json", R"({"name": "Next"})");
    Write("Props/All.json", R"({
      "name": "All", "tag": "Gate", "layer": 5,
      "components": [{"type": "Everything", "enabled": false, "fields": {
        "flag": true, "count": -7, "ratio": 0.1, "precise": 0.125, "text": "+10", "mood": "Angry",
        "size": [1, 2], "offset": [1.5, -2, 3], "turn": [0, 90, 0], "tint": "#FF000080",
        "next": "Props/Next", "stats": {"hp": 4, "label": "boss"}, "steps": [0.5, 1, 2],
        "waves": [{"hp": 2}, {"label": "x"}]}}]
    })");
    auto all = Resources::LoadTemplate("Props/All");
    ASSERT_TRUE(all);
    GameObject* go = all->Instantiate();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->GetTag(), "Gate");
    EXPECT_EQ(go->GetLayer(), 5);
    auto* e = go->GetComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->IsEnabled());
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -7);
    // Exact on purpose: 0.1 in the file must become the float nearest to 0.1, with no error added
    // on the way. The double next to it uses 0.125, which binary holds exactly.
    EXPECT_EQ(e->ratio, 0.1f);
    EXPECT_EQ(e->precise, 0.125);
    EXPECT_EQ(e->text, "+10");
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->size, engine::Vector2(1, 2));
    EXPECT_EQ(e->offset, Vector3(1.5f, -2, 3));
    // The three numbers of turn are angles in degrees, and 90 about the y axis carries forward
    // onto right.
    ExpectNear(e->turn * Vector3::Forward(), Vector3::Right());
    // The digits are red, green, blue, alpha: FF is 255 and the final 80 is 128.
    EXPECT_EQ(e->tint.ToColor32().r, 255);
    EXPECT_EQ(e->tint.ToColor32().a, 128);
    // A template field is given by name in the file and is already usable here, so its root can be
    // read without a separate load.
    ASSERT_TRUE(e->next.Get());
    EXPECT_EQ(e->next.Get()->GetRoot().GetName(), "Next");
    EXPECT_EQ(e->stats.hp, 4);
    EXPECT_EQ(e->stats.label, "boss");
    EXPECT_EQ(e->steps, (std::vector<float>{0.5f, 1, 2}));
    ASSERT_EQ(e->waves.size(), 2u);
    EXPECT_EQ(e->waves[0].hp, 2);
    EXPECT_EQ(e->waves[1].hp, 1) << "a key missing in a nested record keeps the default";
    EXPECT_EQ(e->waves[1].label, "x");

    // Written back out and read into a fresh component, every value survives (references write as null).
    const engine::Type& type = engine::TypeRegistry::Get<Everything>();
    auto* fresh = GameObject::Create("Fresh")->AddComponent<Everything>();
    engine::ReadContext context(true);
    ASSERT_TRUE(type.ReadFields(type.ObjectOf(*fresh), type.WriteFields(type.ObjectOf(*e)), context)) << context.Error();
    // The written forms are compared, not the components. Object references write as null on both
    // sides, so they cannot make the two differ.
    EXPECT_EQ(type.WriteFields(type.ObjectOf(*fresh)), type.WriteFields(type.ObjectOf(*e)));
    EXPECT_EQ(fresh->ratio, 0.1f);
    EXPECT_EQ(fresh->mood, Mood::Angry);
    EXPECT_EQ(fresh->tint, e->tint);
    ExpectNear(fresh->turn * Vector3::Forward(), Vector3::Right());
    // A template field is not an object reference: it is written by name and survives the trip.
    EXPECT_EQ(fresh->next.name, "Props/Next");

    // Other spellings: enum by number, colour as an array, rotation as a quaternion.
    Write("Props/Other.json", R"({"components": [{"type": "Everything", "fields": {
      "mood": 1, "tint": [0.25, 0.5, 1], "turn": {"x": 0, "y": 0, "z": 0, "w": 2}}}]})");
    auto other = Resources::LoadTemplate("Props/Other");
    ASSERT_TRUE(other);
    auto* o = other->Instantiate()->GetComponent<Everything>();
    // Number 1 stands for the second name, since the enum's names run Calm, Angry.
    EXPECT_EQ(o->mood, Mood::Angry);
    // Three numbers leave out alpha, which becomes 1.
    EXPECT_EQ(o->tint, engine::Color(0.25f, 0.5f, 1, 1));
    // The quaternion has length 2. Scaled to unit length its w is 2 / 2 = 1, which is the
    // identity.
    EXPECT_EQ(o->turn, engine::Quaternion::Identity());
}

// Two copies are made so that a reference can go wrong in two ways: still pointing into the
// prototype, or pointing into the other copy. Both are ruled out for each copy.
TEST_F(TemplateTest, ReferencesInEachInstancePointIntoThatInstanceOnly) {
    Write("Props/Panel.json", kPanel);
    auto panel = Resources::LoadTemplate("Props/Panel");
    ASSERT_TRUE(panel);
    GameObject* a = panel->Instantiate();
    GameObject* b = panel->Instantiate();
    const GameObject* prototypeText = panel->GetRoot().Find("Text");
    for (GameObject* copy : {a, b}) {
        GameObject* other = copy == a ? b : a;
        GameObject* text = copy->Find("Text");
        auto* e = copy->GetComponent<Everything>();
        ASSERT_TRUE(text && e);
        EXPECT_EQ(e->panel.Get(), text);
        EXPECT_EQ(e->target.Get(), text->GetTransform());
        EXPECT_EQ(e->marker.Get(), text->GetComponent<Marker>());
        ASSERT_EQ(e->items.size(), 3u);
        // The empty path names the object that owns the component, here the root of the copy.
        EXPECT_EQ(e->items[0].Get(), copy);
        EXPECT_EQ(e->items[1].Get(), text);
        // A null entry keeps its place in the list, so the size stays 3 and this slot is simply
        // unset.
        EXPECT_FALSE(e->items[2]);
        EXPECT_EQ(e->onClick.target.Get(), text->GetComponent<Marker>());
        EXPECT_NE(e->panel.Get(), prototypeText);
        EXPECT_NE(e->panel.Get(), other->Find("Text"));
    }
    // Only the listener in the first copy may hear this, which shows that the event targets are
    // separate as well.
    a->GetComponent<Everything>()->onClick.Invoke();
    EXPECT_EQ(a->Find("Text")->GetComponent<Marker>()->calls, (std::vector<std::string>{"Ping"}));
    EXPECT_TRUE(b->Find("Text")->GetComponent<Marker>()->calls.empty());
}

TEST_F(TemplateTest, NestedInstancesTakeTheirOverridesAndReferencesAcrossTheFile) {
    Write("Props/Panel.json", kPanel);
    // Two kinds of path meet here. An override's `path` starts at the nested instance, so "Text"
    // is Left's own child and an empty path is Left itself, while a `ref` inside its fields starts
    // at the root of this file, as in "Right/Text".
    Write("Levels/Level01.json", R"({
      "name": "Level",
      "children": [
        {"instance": "Props/Panel", "name": "Left", "transform": {"position": [1, 0, 0]},
         "overrides": [{"path": "Text", "type": "Marker", "fields": {"id": 7}},
                       {"path": "", "type": "Everything", "fields": {"panel": {"ref": "Right/Text"}}}]},
        {"instance": "Props/Panel", "name": "Right", "active": false},
        {"name": "Watcher", "components": [{"type": "Everything", "fields": {"marker": {"ref": "Left/Text"}}}]}
      ]
    })");
    auto level = Resources::LoadTemplate("Levels/Level01");
    ASSERT_TRUE(level);
    GameObject* go = level->Instantiate();
    GameObject* left = go->Find("Left");
    GameObject* right = go->Find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->Find("Text")->GetComponent<Marker>()->id, 7);
    EXPECT_EQ(right->Find("Text")->GetComponent<Marker>()->id, 3);
    EXPECT_EQ(left->GetTransform()->GetLocalPosition(), Vector3(1, 0, 0)) << "the instance's position replaces the root's";
    // Right gives no transform of its own and keeps the position (0, 2, 0) written in the panel's
    // file.
    EXPECT_EQ(right->GetTransform()->GetLocalPosition(), Vector3(0, 2, 0));
    EXPECT_FALSE(right->IsActiveSelf());

    auto* leftPanel = left->GetComponent<Everything>();
    EXPECT_EQ(leftPanel->panel.Get(), right->Find("Text")) << "override reference, a path from the file's root";
    EXPECT_EQ(leftPanel->marker.Get(), left->Find("Text")->GetComponent<Marker>()) << "not overridden: its own copy";
    EXPECT_EQ(right->GetComponent<Everything>()->panel.Get(), right->Find("Text"));
    // An object of the outer file can refer to one inside a nested instance, by a path that passes
    // through the instance's name.
    EXPECT_EQ(go->Find("Watcher")->GetComponent<Everything>()->marker.Get(), left->Find("Text")->GetComponent<Marker>());

    // The nested template itself is untouched by the overrides.
    auto panel = Resources::LoadTemplate("Props/Panel");
    // Still the 3 from its file and not the 7 given to Left, so overrides went into the copy and
    // not into the shared prototype.
    EXPECT_EQ(panel->GetRoot().Find("Text")->GetComponent<Marker>()->id, 3);
}

TEST_F(TemplateTest, HooksRunAfterEveryFieldAndReferenceIsSet) {
    // The probe comes first and refers forward to a later sibling whose own field is set from the file.
    Write("Props/Probe.json", R"({
      "name": "Root",
      "children": [
        {"name": "Probe", "components": [{"type": "AwakeProbe", "fields": {"value": 5, "other": {"ref": "Target"}}}]},
        {"name": "Target", "components": [{"type": "Marker", "fields": {"id": 9}}]}
      ]
    })");
    auto probe = Resources::LoadTemplate("Props/Probe");
    ASSERT_TRUE(probe);
    // The value -1 marks a probe whose Awake has not run. The prototype holds its field values but
    // must not run hooks.
    EXPECT_EQ(probe->GetRoot().Find("Probe")->GetComponent<AwakeProbe>()->valueAtAwake, -1)
        << "the template's own objects never wake";
    GameObject* go = probe->Instantiate();
    auto* p = go->Find("Probe")->GetComponent<AwakeProbe>();
    // Awake saw 5 and the sibling's 9. Had hooks run as each object was built, the probe would
    // have woken before Target existed or had its id.
    EXPECT_EQ(p->valueAtAwake, 5);
    EXPECT_EQ(p->otherIdAtAwake, 9);
    // A single frame, so the update count must be exactly 1. A count of 2 would mean the component
    // was enrolled twice.
    world.Frame(1.0 / 60.0);
    EXPECT_EQ(go->Find("Target")->GetComponent<Marker>()->updates, 1) << "made by the registry, enrolled for Update";
}

TEST_F(TemplateTest, InactiveTemplateRootWakesOnlyWhenActivated) {
    Write("Props/Sleeper.json", R"({"name": "Sleeper", "active": false,
      "components": [{"type": "AwakeProbe", "fields": {"value": 2}}]})");
    auto sleeper = Resources::LoadTemplate("Props/Sleeper");
    ASSERT_TRUE(sleeper);
    GameObject* go = sleeper->Instantiate();
    auto* p = go->GetComponent<AwakeProbe>();
    // Being instantiated is not enough: as long as the root is inactive, Awake is held back and
    // the probe keeps its -1.
    EXPECT_EQ(p->valueAtAwake, -1);
    go->SetActive(true);
    EXPECT_EQ(p->valueAtAwake, 2);
}

TEST_F(TemplateTest, InstantiateUnderAParentKeepsTheTemplatesLocalPlacement) {
    Write("Props/Panel.json", kPanel);
    auto panel = Resources::LoadTemplate("Props/Panel");
    GameObject* host = GameObject::Create("Host");
    // Moved off the origin so that local and world positions differ: the template's local (0, 2,
    // 0) under this host gives (10, 2, 0) in the world.
    host->GetTransform()->SetLocalPosition({10, 0, 0});
    GameObject* placed = panel->Instantiate(host);
    EXPECT_EQ(placed->GetParent(), host);
    EXPECT_EQ(placed->GetTransform()->GetLocalPosition(), Vector3(0, 2, 0));
    ExpectNear(placed->GetTransform()->GetPosition(), {10, 2, 0});

    // With an explicit pose the position and rotation are in world space, even under a parent.
    // Taken as local, the position would come out as (11, 1, 1).
    GameObject* posed = panel->Instantiate({1, 1, 1}, engine::Quaternion::Euler(0, 90, 0), host);
    ExpectNear(posed->GetTransform()->GetPosition(), {1, 1, 1});
    ExpectNear(posed->GetTransform()->Forward(), Vector3::Right());
}

TEST_F(TemplateTest, LoadedTemplatesAreCachedByName) {
    Write("Props/Panel.json", kPanel);
    auto first = Resources::LoadTemplate("Props/Panel");
    ASSERT_TRUE(first);
    EXPECT_EQ(Resources::LoadTemplate("Props/Panel"), first);
    // After this the same name has to produce a different template, so the equality above came
    // from the cache.
    Resources::ClearCache();
    EXPECT_NE(Resources::LoadTemplate("Props/Panel"), first);
}


TEST_F(TemplateTest, InvalidTemplatesFailWithOneLineNamingFileAndPath) {
    Write("Props/Panel.json", kPanel);
    // Gives the name "../Outside" a file to find if it were resolved relative to Levels. The name
    // has to be refused for its form, not because nothing is there.
    Write("Outside.json", kPanel);
    // The pointers count list entries from 0, so a fault in the second child starts with
    // /children/1. Faults in references are reported at the field that holds them, not at the
    // object they aim for. An unknown key is an error here, although Json's record reader skips
    // such keys.
    ExpectEachFails({
        {"unknown field", R"({"components": [{"type": "Marker", "fields": {"idd": 1}}]})",
         "/components/0/fields/idd: unknown field 'idd' of Marker"},
        {"wrong kind", R"({"children": [{"name": "a"}, {"components": [{"type": "Everything", "fields": {"text": 5}}]}]})",
         "/children/1/components/0/fields/text: expected a string"},
        {"wrong kind in a list", R"({"components": [{"type": "Everything", "fields": {"steps": [1, "2"]}}]})",
         "/components/0/fields/steps/1: expected a number"},
        {"unknown enum name", R"({"components": [{"type": "Everything", "fields": {"mood": "Sad"}}]})",
         "/components/0/fields/mood: expected one of Calm, Angry"},
        {"no object at the path", R"({"components": [{"type": "Everything", "fields": {"panel": {"ref": "Nope"}}}]})",
         "/components/0/fields/panel/ref: no object at 'Nope'"},
        {"no component of the type", R"({"children": [{"name": "A"}],
           "components": [{"type": "Everything", "fields": {"marker": {"ref": "A"}}}]})",
         "/components/0/fields/marker: no Marker component on 'A'"},
        {"listener without the method", R"({"components": [{"type": "Marker"},
           {"type": "Everything", "fields": {"onClick": {"ref": "", "type": "Marker", "method": "Nope"}}}]})",
         "/components/1/fields/onClick/method: Marker has no method 'Nope'"},
        {"missing nested template", R"({"children": [{"name": "a"}, {"instance": "Props/Missing"}]})",
         "/children/1/instance: template 'Props/Missing' not found"},
        {"unsafe nested name", R"({"children": [{"instance": "../Outside"}]})",
         "/children/0/instance: template name '../Outside' rejected"},
        {"override of a missing object", R"({"children": [{"instance": "Props/Panel",
           "overrides": [{"path": "Nope", "type": "Marker", "fields": {}}]}]})",
         "/children/0/overrides/0/path: no object at 'Nope'"},
        {"missing template reference", R"({"components": [{"type": "Everything", "fields": {"next": "Props/Nope"}}]})",
         "/components/0/fields/next: template 'Props/Nope' not found"},
        {"misspelt object key", R"({"nmae": "x"})", "/nmae: unknown key 'nmae'"},
        {"layer out of range", R"({"layer": 32})", "/layer: expected a layer number from 0 to 31"},
        {"not JSON", R"({"name": )", "parse error"},
        {"not an object", R"([1, 2])", "expected a JSON object"},
    });
}

TEST_F(TemplateTest, AComponentOfAnUnknownTypeIsReportedAndLeftOutAndTheRestIsBuilt) {
    // Content newer than the build: each unknown component has its line, in the file or the nested
    // template it is written in, and everything else of the file, references included, is there.
    Write("Props/Newer.json", R"({"name": "Newer", "components": [{"type": "Hologram", "fields": {"glow": 1}}]})");
    Write("Levels/Mixed.json", R"({"name": "Mixed",
      "components": [{"type": "Nope"}, {"type": "Everything", "fields": {"count": 4, "marker": {"ref": "A"}}}],
      "children": [{"name": "A", "components": [{"type": "Marker", "fields": {"id": 2}}, {"type": "AlsoNope"}]},
                   {"instance": "Props/Newer"}]})");
    LogCapture capture;
    auto mixed = Resources::LoadTemplate("Levels/Mixed");
    ASSERT_TRUE(mixed);
    // Only error entries are kept, in the order they were logged, because the comparison below
    // also fixes the order: the outer file's own components first, then those of the nested
    // template.
    std::vector<std::string> lines;
    for (const engine::LogEntry& entry : capture.Entries())
        if (entry.level == LogLevel::Error) lines.push_back(entry.message);
    const std::vector<std::string> expected = {
        FileLabel("Levels/Mixed.json") + ": /components/0/type: unknown component type 'Nope' (is it registered with "
                                         "TypeRegistry?); the object 'Mixed' is built without it",
        FileLabel("Levels/Mixed.json") + ": /children/0/components/1/type: unknown component type 'AlsoNope' (is it "
                                         "registered with TypeRegistry?); the object 'A' is built without it",
        FileLabel("Props/Newer.json") + ": /components/0/type: unknown component type 'Hologram' (is it registered "
                                        "with TypeRegistry?); the object 'Newer' is built without it",
    };
    // Compared as a whole list, so an extra, missing or repeated line fails as well.
    EXPECT_EQ(lines, expected);

    GameObject* go = mixed->Instantiate();
    auto* e = go->GetComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->count, 4);
    // The reference was resolved although both its own object and its target had lost a component
    // to an unknown type.
    ASSERT_TRUE(e->marker.Get());
    EXPECT_EQ(e->marker.Get()->id, 2);
    EXPECT_EQ(e->marker.Get()->GetGameObject(), go->Find("A"));
    EXPECT_EQ(go->GetComponentCount(), 2u) << "its transform and Everything";
    EXPECT_EQ(go->Find("A")->GetComponentCount(), 2u) << "its transform and Marker";
    ASSERT_EQ(go->GetChildCount(), 2u);
    // The nested template's only component was left out, yet its object is still built and keeps
    // its place among the children.
    EXPECT_EQ(go->GetChild(1)->GetName(), "Newer");
}

// A template may fail because of another one it includes. The fault is reported where it has to be
// corrected, and the outer load adds no second line of its own.
TEST_F(TemplateTest, AFaultInANestedTemplateIsReportedOnceInItsOwnFile) {
    Write("Props/Broken.json", R"({"components": [{"type": "Marker", "fields": {"idd": 1}}]})");
    Write("Levels/UsesBroken.json", R"({"children": [{"instance": "Props/Broken"}]})");
    // These two include each other, so loading either would never end if the chain of open
    // templates were not checked.
    Write("Cycle/A.json", R"({"children": [{"instance": "Cycle/B"}]})");
    Write("Cycle/B.json", R"({"children": [{"instance": "Cycle/A"}]})");
    {
        LogCapture capture;
        EXPECT_EQ(Resources::LoadTemplate("Levels/UsesBroken"), nullptr);
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        const std::string& line = capture.Entries().front().message;
        EXPECT_EQ(line.rfind(FileLabel("Props/Broken.json") + ": /components/0/fields/idd: unknown field 'idd' of Marker", 0),
                  0u)
            << line;
    }
    {
        LogCapture capture;
        EXPECT_EQ(Resources::LoadTemplate("Cycle/A"), nullptr);
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        // The blame falls on B, because its child is the one that names A again while A is still
        // being loaded. The chain in brackets lists each template in the order it was entered.
        EXPECT_EQ(capture.Entries().front().message,
                  FileLabel("Cycle/B.json") + ": /children/0/instance: template 'Cycle/A' includes itself (Cycle/A -> "
                                              "Cycle/B -> Cycle/A)");
    }
}

TEST_F(TemplateTest, NestingPastTheBoundsFailsWithOneLineNamingFileAndPath) {
    // The expected messages further down spell out 48, 32 and 128 as text, so a change to one of
    // the limits needs those strings changed too.
    const size_t bound = engine::TemplateBuilder::MAX_OBJECT_DEPTH;
    // `levels` objects, each the only child of the one before, the innermost `innermost`.
    const auto chain = [](size_t levels, const std::string& innermost = R"({"name": "Leaf"})") {
        std::string text = innermost;
        // Wraps one level less than `levels`, as the innermost object is a level itself: chain(1)
        // is just the leaf, chain(3) puts it under two parents.
        for (size_t i = 1; i < levels; ++i) text = R"({"children": [)" + text + "]}";
        return text;
    };
    std::string chainOfTemplates;
    // A few more than the limit of 32, giving T0 to T35, so that the limit is reached well before
    // the chain ends. The last file is an empty object and would load.
    const size_t templates = Resources::MAX_TEMPLATE_NESTING + 4;
    for (size_t i = 0; i < templates; ++i) {
        chainOfTemplates += (i ? " -> " : "") + std::string("Chain/T") + std::to_string(i);
        Write("Chain/T" + std::to_string(i) + ".json",
              i + 1 < templates ? R"({"children": [{"instance": "Chain/T)" + std::to_string(i + 1) + R"("}]})" : "{}");
    }
    // With a bound of 48 this template is 44 levels tall. Below, chain(5) puts it under 4 objects
    // for exactly 48, and chain(6) under 5 for 49, one too many.
    Write("Props/Tall.json", chain(bound - 4));
    {
        SCOPED_TRACE("at the bounds");
        Write("Levels/Deep.json", chain(bound));
        Write("Levels/TallInside.json", chain(5, R"({"instance": "Props/Tall"})"));
        LogCapture capture;
        // Depth equal to the bound has to load. The failing cases after this are one level deeper,
        // so the pair fixes the exact limit.
        auto deep = Resources::LoadTemplate("Levels/Deep");
        auto tall = Resources::LoadTemplate("Levels/TallInside");
        EXPECT_TRUE(deep && tall) << (capture.Entries().empty() ? "" : capture.Entries().front().message);
    }
    std::string path = "/children/0";
    // Starting from one step, the loop makes 47 in all, the pointer of the 48th object counted
    // from the root.
    for (size_t i = 2; i < bound; ++i) path += "/children/0";
    // The template chain is blamed on T30: Levels/Bad is the first level, T0 the second and T30
    // the 32nd, so the T31 it asks for would be the 33rd. The long run of brackets is stopped by
    // the JSON reader's own depth bound, before any object is considered.
    ExpectEachFails({
        {"objects in the file", chain(bound + 1), path + ": objects nested more than 48 deep"},
        {"a nested template's objects", chain(6, R"({"instance": "Props/Tall"})"),
         ": template 'Props/Tall' here nests objects more than 48 deep"},
        {"templates in templates", R"({"children": [{"instance": "Chain/T0"}]})",
         "/children/0/instance: templates nested more than 32 deep (Levels/Bad -> Chain/T0 -> ", "Chain/T30.json"},
        {"text past the JSON bound", std::string(100000, '[') + std::string(100000, ']'),
         "not valid JSON: arrays and objects nested deeper than 128 levels"},
    });
}

TEST_F(TemplateTest, ContentAskingForMoreThanItsCapsFailsWithThePathAndTheCap) {
    // Both helpers wrap a complete fields object in a single component, which is why the expected
    // pointers begin with /components/0/fields.
    const auto everything = [](const std::string& fields) {
        return R"({"components": [{"type": "Everything", "fields": )" + fields + "}]}";
    };
    const auto crowd = [](const std::string& fields) {
        return R"({"components": [{"type": "Crowd", "fields": )" + fields + "}]}";
    };
    std::string manySteps = "[0";
    // One 0 plus 10000 ones makes 10001 entries, a single entry past the cap. The closing bracket
    // is added where the list is used.
    for (size_t i = 0; i < engine::ReadContext::MAX_LIST_ENTRIES; ++i) manySteps += ",1";
    std::string manyObjects;
    // Counts up to and including the cap, so the children alone already exceed it by one, before
    // their parent is counted.
    for (size_t i = 0; i <= engine::TemplateBuilder::MAX_OBJECTS; ++i) manyObjects += std::string(i ? "," : "") + "{}";
    // Sits on the edges: amount is the top of 0..10, coordinates reach 50, and going from point to
    // point covers 50 + 50 = 100.
    Write("Props/Crowd.json", crowd(R"({"amount": 10, "points": [[0, 0, 0], [50, 0, 0], [50, 0, 50]]})"));
    {
        SCOPED_TRACE("at the caps");
        LogCapture capture;
        EXPECT_TRUE(Resources::LoadTemplate("Props/Crowd"));
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 0u);
    }
    // Messages print numbers with few digits, so -1000000.5 shows as -1e+06 though it is the exact
    // value that breaks the bound. In the check over the fields each point is within -50..50, but
    // the steps are 50 and 100 long, so only the points taken together are at fault and the
    // pointer stops at the fields. The override case shows that a value set from outside the
    // nested template is held to the same range.
    ExpectEachFails({
        {"a position near the float limit", R"({"transform": {"position": [0, 3e38, 0]}})",
         "/transform/position: 3e+38 is beyond ±1000000, the bound of every number in content"},
        {"a number just past the bound", everything(R"({"ratio": -1000000.5})"), "/components/0/fields/ratio: -1e+06"},
        {"a double", everything(R"({"precise": 1e300})"), "/components/0/fields/precise: 1e+300 is beyond"},
        {"a colour", everything(R"({"tint": [1, 1, 1e9]})"), "/components/0/fields/tint: 1e+09 is beyond"},
        {"a rotation", R"({"transform": {"rotation": {"x": 1e30, "y": 0, "z": 0, "w": 1}}})",
         "/transform/rotation: 1e+30 is beyond"},
        {"a list past its length", everything(R"({"steps": )" + manySteps + "]}"),
         "/components/0/fields/steps: a list of 10001 entries is longer than 10000, the most content may hold"},
        {"a string past its length", everything(R"({"text": ")" + std::string(10001, 'x') + R"("})"),
         "/components/0/fields/text: a string of 10001 bytes is longer than 10000"},
        {"objects past their count", R"({"children": [)" + manyObjects + "]}",
         ": more than 20000 objects, the most a file may build"},
        {"a count past its field's range", crowd(R"({"amount": 1000000000})"),
         "/components/0/fields/amount: 1e+09 is outside 0..10, the range this field takes"},
        {"a point past its field's range", crowd(R"({"points": [[0, 0, 0], [0, 51, 0]]})"),
         "/components/0/fields/points: 51 is outside -50..50"},
        {"a check over the fields", crowd(R"({"points": [[0, 0, 0], [50, 0, 0], [-50, 0, 0]]})"),
         "/components/0/fields: the points span more than 100"},
        {"an override past the range", R"({"children": [{"instance": "Props/Crowd",
           "overrides": [{"path": "", "type": "Crowd", "fields": {"amount": 11}}]}]})", "/fields/amount: 11 is outside 0..10"},
    });
}

// Loading by name leaves it to the caller to decide whether absence matters. The same absence is
// an error when a file names the template, as the not-found cases above show.
TEST_F(TemplateTest, MissingTemplateIsNullWithoutAnError) {
    LogCapture capture;
    EXPECT_EQ(Resources::LoadTemplate("Props/Nothing"), nullptr);
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 0u);
}

}  // namespace
