/*
 * Checks the run-time type registry: finding a type by name or from a component, calling methods
 * through strings, and filling fields from data. The registry is static state that outlives a
 * single test, while the fixture registers its types before every test, so repeated registration
 * has to succeed. The Reflect functions supply the member names, and calls made through those
 * names land in the component, where the tests read the effect back.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/FieldCode.h"
#include "engine/log/Log.h"

using contenttest::Marker;
using engine::LogCapture;
using engine::LogLevel;
using engine::TypeRegistry;

namespace {

struct Walker : engine::Component {
    float speed = 1;
    // Not passed to Field, so a Runner reports two fields and not three.
    int steps = 0;
    void Step() { ++steps; }
    static void Reflect(engine::TypeInfo<Walker>& t) { t.Field("speed", &Walker::speed).Method("Step", &Walker::Step); }
};

struct Runner : Walker {
    bool sprint = false;
    static void Reflect(engine::TypeInfo<Runner>& t) { t.Inherit<Walker>().Field("sprint", &Runner::sprint); }
};

// Registered at static initialisation: this file is linked into the test executable directly.
struct StaticallyRegistered : engine::Component {
    int value = 0;
    static void Reflect(engine::TypeInfo<StaticallyRegistered>& t) { t.Field("value", &StaticallyRegistered::value); }
};
ENGINE_REGISTER_COMPONENT(StaticallyRegistered);

struct TypeRegistryTest : testing::Test {
    void SetUp() override {
        contenttest::RegisterTestTypes();
        TypeRegistry::Register<Walker>();
        TypeRegistry::Register<Runner>();
    }
    engine::World world;
};

TEST_F(TypeRegistryTest, TypesAreFoundByNameAndByComponent) {
    const engine::Type* marker = TypeRegistry::Find("Marker");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->IsComponent());
    EXPECT_EQ(TypeRegistry::FindFor(*engine::GameObject::Create("M")->AddComponent<Marker>()), marker);
    EXPECT_TRUE(TypeRegistry::Register<Marker>()) << "registering again is harmless";
    EXPECT_TRUE(TypeRegistry::Find("StaticallyRegistered"));
    EXPECT_FALSE(TypeRegistry::Find("Stats")->IsComponent());

    LogCapture capture;
    // Walker already has its own entry. Here it asks for a name held by another type, which is
    // refused with one error and leaves the old entry in place.
    EXPECT_FALSE(TypeRegistry::Register<Walker>("Marker"));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
    EXPECT_EQ(TypeRegistry::Find("Marker"), marker);
}

TEST_F(TypeRegistryTest, MethodsAreCalledByNameWithAMatchingArgument) {
    auto* m = engine::GameObject::Create("M")->AddComponent<Marker>();
    EXPECT_TRUE(TypeRegistry::Invoke(*m, "Ping"));
    EXPECT_TRUE(TypeRegistry::Invoke(*m, "Ping", 5)) << "a method without argument ignores one";
    EXPECT_TRUE(TypeRegistry::Invoke(*m, "Hit", 3));
    EXPECT_TRUE(TypeRegistry::Invoke(*m, "Scale", 0.5f));
    EXPECT_TRUE(TypeRegistry::Invoke(*m, "Say", std::string("hi")));
    EXPECT_EQ(m->calls, (std::vector<std::string>{"Ping", "Ping", "Hit 3", "Scale 0.500000", "Say hi"}));

    LogCapture capture;
    EXPECT_FALSE(TypeRegistry::Invoke(*m, "Hit"));
    // 1.5f is refused rather than cut down to 1, although Hit accepted the int 3 above.
    EXPECT_FALSE(TypeRegistry::Invoke(*m, "Hit", 1.5f));
    EXPECT_FALSE(TypeRegistry::Invoke(*m, "Nope"));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 3u);
    // Still the five calls from above, so none of the refused ones reached the component.
    EXPECT_EQ(m->calls.size(), 5u);
}

TEST_F(TypeRegistryTest, DerivedTypesInheritTheBasesFieldsAndMethodsFirst) {
    const engine::Type* runner = TypeRegistry::Find("Runner");
    ASSERT_TRUE(runner);
    ASSERT_EQ(runner->GetFields().size(), 2u);
    EXPECT_EQ(runner->GetFields()[0]->GetName(), "speed");
    EXPECT_EQ(runner->GetFields()[1]->GetName(), "sprint");

    auto* r = engine::GameObject::Create("R")->AddComponent<Runner>();
    engine::ReadContext context(true);
    // The integer 4 is accepted for the float field speed, which started at 1.
    ASSERT_TRUE(runner->ReadFields(runner->ObjectOf(*r), {{"speed", 4}, {"sprint", true}}, context)) << context.Error();
    EXPECT_EQ(r->speed, 4.0f);
    EXPECT_TRUE(r->sprint);
    // Step was registered by Walker and reaches Runner through Inherit.
    EXPECT_TRUE(TypeRegistry::Invoke(*r, "Step"));
    EXPECT_EQ(r->steps, 1);
}

}  // namespace
