#pragma once
// The body's size where the player looks: a number over the character's head, tracked to its place on
// the screen. It shows whichever of height and girth is nearer death, in the hundredths the gates'
// numbers count in (a girth of 0.35 shows 35, so a "-40" gate visibly takes it below nothing), and
// turns red while one gate of the next row ahead would kill the body (its formula, applied as the
// gate would, leaves the body dead by the body's own rule). Hidden before the run, once the body is
// dead and once the finish is crossed.
//
//   {"type": "BodySizeLabel", "fields": {"label": {"ref": "Canvas/Top/BodySize"}}}

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/DepthWindow.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class FormulaGate;
class MainScene;
class Player;

class BodySizeLabel final : public engine::Component {
public:
    /// Gates whose distances ahead differ by less than this (metres) are one row.
    static constexpr float ROW_DEPTH = 2.0f;
    /// How far above the head the number sits, metres.
    static constexpr float HEAD_CLEARANCE = 0.7f;
    /// Share of the screen's width the number keeps from either side, so a character at the road's
    /// edge on a bend still has all of its number on the screen.
    static constexpr float SIDE_MARGIN = 0.1f;

    /// One gate of a row as the rule sees it: its formula and whether it works on height.
    struct RowGate {
        std::string_view calculation;
        bool tall = false;
    };

    /// The number: a Text on a RectTransform of the canvas.
    engine::Handle<engine::Text> label;
    /// Its colours while the body is safe and while one gate ahead would kill it.
    engine::Color safeColor = engine::Color::White();
    engine::Color dangerColor{1.0f, 0.23f, 0.2f, 1.0f};

    /// Whether one gate of `row`, taken by a body of these values (hundredths), leaves it dead. A
    /// formula that does not evaluate kills nobody (the body would ignore it too).
    static bool OneGateKills(int32_t tallHundredths, int32_t weightHundredths, std::span<const RowGate> row);
    /// The value the label shows: height or girth, whichever is nearer its death threshold.
    static int32_t ShownValue(int32_t tallHundredths, int32_t weightHundredths);

    /// Whether it shows red now.
    bool InDanger() const { return danger_; }

    /// Hidden until the run begins.
    void Start() override;
    /// Follows the head and the gates ahead.
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<BodySizeLabel>& t) {
        t.Field("label", &BodySizeLabel::label)
            .Field("safeColor", &BodySizeLabel::safeColor)
            .Field("dangerColor", &BodySizeLabel::dangerColor);
    }

private:
    /// Finds the body, the camera and the level's gates, once, at the run's beginning, and orders the
    /// gates by depth: they stand where the level placed them.
    void FindRun();
    void Show(bool visible);
    /// The danger rule against the nearest row ahead; only worked out again when the values or the
    /// row change, so a steady frame evaluates nothing.
    void UpdateDanger(const Player& body);
    /// Calls `visit(gate, ahead)` for the standing gates ahead of `at` along `forward` (metres
    /// ahead, more than 0) until no later one can be less than `until` ahead, in depth order; every
    /// gate with a different order when the character looks too far aside.
    template <class Visit>
    void VisitAhead(engine::Vector3 at, engine::Vector3 forward, const float& until, Visit visit) const;
    void Place(const Player& body);

    engine::Handle<MainScene> main_;
    engine::Handle<Player> body_;
    engine::Handle<engine::Camera> camera_;
    std::vector<engine::Handle<FormulaGate>> gates_;
    /// The gates by depth, and how far the farthest lies from the road's axis (metres).
    engine::DepthWindow byDepth_;
    float gateReach_ = 0;
    /// Filled with the row's gates at each change, its room made once.
    std::vector<RowGate> row_;
    bool running_ = false;
    bool visible_ = true;
    bool danger_ = false;
    int32_t shown_ = INT32_MIN;
    // What the danger was last worked out for.
    int32_t dangerTall_ = INT32_MIN;
    int32_t dangerWeight_ = INT32_MIN;
    const FormulaGate* dangerRow_ = nullptr;
};
