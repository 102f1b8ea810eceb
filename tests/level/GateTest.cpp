/*
 * Tests how gates and scalers on the track turn a written formula into a display, a sound and a
 * change of the character's body. Walk moves the capsule through trigger boxes placed ahead, so
 * those results come from physics contacts, while some tests call OnTriggerEnter or ApplyDisplay
 * directly. Girth and height are read back in hundredths and both start at 20, the base of the
 * expected numbers. Fields are set after a gate exists, so it must be enabled again before its
 * display is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/TextMesh.h"
#include "level/GateDisplay.h"
#include "level/LevelFixture.h"
#include "level/Scaler.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"

namespace leveltest {
namespace {

using Strings = std::vector<std::string>;

class GateTest : public LevelFixture {
protected:
    /// A gate with its text and both panels, the text and panels set against the formula, as authored
    /// content may be.
    template <class T>
    T* MakeGate(const std::string& calculation, float z = 3) {
        T* gate = Place<T>("Gate", z);
        GameObject* text = Child(gate, "Text");
        gate->calculationTextMesh = text->AddComponent<engine::TextMesh>();
        // Neither this text nor two visible panels is a result the display rule can give here, so
        // a passing check proves that the rule ran.
        gate->calculationTextMesh->text = "stale";
        gate->red = Child(gate, "Red");
        gate->blue = Child(gate, "Blue");
        gate->calculation = calculation;
        // Content sets the fields before the gate is enabled: reload it so the display rule sees them.
        gate->GetGameObject()->SetActive(false);
        gate->GetGameObject()->SetActive(true);
        return gate;
    }
};

// One formula with the text expected on the gate; red tells which panel shows, and blue must be
// the opposite.
struct DisplayCase {
    std::string calculation;
    std::string text;
    bool red;
};

TEST_F(GateTest, PanelAndTextFollowTheFormulasCharactersWhenTheGateIsEnabled) {
    // A minus or a slash makes the gate red wherever it stands: "*2/4" and "*-1" are red, while
    // "*0.5" is blue although it shrinks. In the text "*" becomes "x" and "/" becomes ":", so
    // "*2/4" reads "x2:4".
    const std::vector<DisplayCase> cases = {
        {"-10", "-10", true},     {"*2", "x2", false},        {"/2", ":2", true},
        {"+5", "+5", false},      {"*0.5", "x0.5", false},    {"*2/4", "x2:4", true},
        {"", "", false},          {"*-1", "x-1", true},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.calculation);
        TallGate* gate = MakeGate<TallGate>(c.calculation);
        EXPECT_EQ(gate->calculationTextMesh->text, c.text);
        EXPECT_EQ(gate->red->IsActiveSelf(), c.red);
        EXPECT_EQ(gate->blue->IsActiveSelf(), !c.red);
        EXPECT_EQ(GateDisplay::IsReducing(c.calculation), c.red);
    }
}

TEST_F(GateTest, GatesWithoutTextOrPanelsStillShowWhatTheyHave) {
    TallGate* gate = Place<TallGate>("Bare", 3);
    gate->calculation = "/2";
    gate->ApplyDisplay();  // no text, no panels: nothing to set, nothing fails
    gate->red = Child(gate, "Red");
    gate->ApplyDisplay();
    EXPECT_TRUE(gate->red->IsActiveSelf());
}

TEST_F(GateTest, ATallGateAppliesItsFormulaToHeightOnceAndDisappears) {
    MakeCharacter();
    TallGate* gate = MakeGate<TallGate>("*2");
    Walk(6);
    // Height goes 20 * 2 = 40 and girth keeps its 20; a second use of the gate would give 80.
    EXPECT_EQ(body->TallHundredths(), 40);
    EXPECT_EQ(body->WeightHundredths(), 20);
    EXPECT_FALSE(gate->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(Sounds(), Strings{"bubble"});
    // Walking back through where it stood does nothing more.
    capsule->Move({0, 0, -6});
    Walk(6);
    EXPECT_EQ(body->TallHundredths(), 40);
}

TEST_F(GateTest, AWeightGateAppliesItsFormulaToGirthAndReducingFormulasPunch) {
    MakeCharacter();
    WeightGate* gate = MakeGate<WeightGate>("-5");
    Walk(6);
    // Girth goes 20 - 5 = 15, and the minus sign selects the punch.
    EXPECT_EQ(body->WeightHundredths(), 15);
    EXPECT_EQ(body->TallHundredths(), 20);
    EXPECT_FALSE(gate->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(Sounds(), Strings{"punch"});
}

TEST_F(GateTest, TheSoundFollowsTheCharactersNotTheEffect) {
    engine::LogCapture log;  // the expected error lines stay out of the test output
    MakeCharacter();
    MakeGate<WeightGate>("*0.5", 2);  // shrinks, yet a "gain"
    MakeGate<TallGate>("/2", 4);
    // The gate at z 2 is reached before the one at z 4, which fixes the order of the sounds: girth
    // 20 * 0.5 = 10 with a bubble, then height 20 / 2 = 10 with a punch.
    Walk(6);
    EXPECT_EQ(body->WeightHundredths(), 10);
    EXPECT_EQ(body->TallHundredths(), 10);
    EXPECT_EQ(Sounds(), (Strings{"bubble", "punch"}));
}

TEST_F(GateTest, OtherCollidersLeaveTheGateArmed) {
    MakeCharacter();
    TallGate* gate = MakeGate<TallGate>("+10");
    GameObject* crate = GameObject::Create("Crate");
    auto* crateBox = crate->AddComponent<engine::BoxCollider>();
    crate->SetTag("player");  // tags compare case-sensitively
    gate->OnTriggerEnter(*crateBox);
    EXPECT_TRUE(gate->GetGameObject()->IsActiveSelf());
    // The real character still gets the effect, 20 + 10 = 30, so the rejected contact cost
    // nothing.
    Walk(6);
    EXPECT_EQ(body->TallHundredths(), 30);
}

TEST_F(GateTest, ATaggedContactWithoutABodyUsesTheGateUpSilently) {
    MakeCharacter(false);
    TallGate* gate = MakeGate<TallGate>("+10");
    // The tag alone uses the gate up; the sound needs a Player body, so the list stays empty.
    Walk(6);
    EXPECT_FALSE(gate->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(GateTest, AFormulaThatDoesNotEvaluateStillUsesTheGateAndPlaysItsSound) {
    MakeCharacter();
    engine::LogCapture log;
    // The sound depends on the characters, and there is no minus or slash here, hence the bubble
    // although evaluation fails and height stays at 20.
    TallGate* gate = MakeGate<TallGate>("*)");
    Walk(6);
    EXPECT_EQ(body->TallHundredths(), 20);
    EXPECT_FALSE(gate->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(Sounds(), Strings{"bubble"});
    EXPECT_GE(log.CountLevel(engine::LogLevel::Error), 1u);
}

TEST_F(GateTest, AScalerAppliesBothFormulasAndStaysTaken) {
    MakeCharacter();
    Scaler* scaler = Place<Scaler>("Scaler", 3);
    scaler->model = Child(scaler, "Model");
    scaler->fx = Child(scaler, "Fx");
    scaler->calculationWeight = "+10";
    scaler->calculationTall = "*3";
    // Child objects start shown, so this frame lets the scaler hide its effect before it is
    // touched.
    Frames(1);
    EXPECT_FALSE(scaler->fx->IsActiveSelf());
    Walk(6);
    EXPECT_EQ(body->WeightHundredths(), 30);
    EXPECT_EQ(body->TallHundredths(), 60);
    // A scaler takes itself out of play by disabling its collider and swapping model for effect,
    // where a gate deactivates its whole object.
    EXPECT_FALSE(scaler->col->IsEnabled());
    EXPECT_FALSE(scaler->model->IsActiveSelf());
    EXPECT_TRUE(scaler->fx->IsActiveSelf());
    EXPECT_EQ(Sounds(), Strings{"hit-03"});
    // Girth and height animate together.
    EXPECT_TRUE(body->tallTween.IsActive() && body->weightTween.IsActive());
}

TEST_F(GateTest, AScalerWithAnEmptyFormulaSkipsThatValue) {
    MakeCharacter();
    Scaler* scaler = Place<Scaler>("Scaler", 3);
    // calculationWeight keeps its default, so only height may change: 20 + 5 = 25.
    scaler->calculationTall = "+5";
    Walk(6);
    EXPECT_EQ(body->WeightHundredths(), 20);
    EXPECT_EQ(body->TallHundredths(), 25);
}

TEST_F(GateTest, AGateLoadedFromContentShowsItsFormulaWhateverWasAuthored) {
    // Authored with the multiplication's text and the blue panel, but the formula divides.
    const auto gate = engine::Template::Parse("Gate", R"({
        "name": "Gate",
        "components": [{"type": "WeightGate", "fields": {
            "calculation": "/2", "calculationTextMesh": {"ref": "Text"}, "red": {"ref": "Red"}, "blue": {"ref": "Blue"}}}],
        "children": [
            {"name": "Text", "components": [{"type": "TextMesh", "fields": {"text": "x2", "anchor": "LowerLeft"}}]},
            {"name": "Red", "active": false},
            {"name": "Blue"}]})", "Gate.json");
    ASSERT_NE(gate, nullptr);
    auto* placed = gate->Instantiate()->GetComponent<WeightGate>();
    ASSERT_NE(placed, nullptr);
    // The rule rewrites the text but leaves the authored anchor alone.
    EXPECT_EQ(placed->calculationTextMesh->text, ":2");
    EXPECT_EQ(placed->calculationTextMesh->anchor, engine::TextAnchor::LowerLeft);
    // Red was authored inactive and blue active, so both panels must be switched.
    EXPECT_TRUE(placed->red->IsActiveSelf());
    EXPECT_FALSE(placed->blue->IsActiveSelf());
}

TEST_F(GateTest, GatesAndScalersAreContentTypes) {
    for (const char* name : {"TallGate", "WeightGate", "Scaler", "TextMesh"})
        EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
}  // namespace leveltest
