#include "ui/BodySizeLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "level/FinishLine.h"
#include "level/FormulaGate.h"
#include "level/TallGate.h"
#include "player/Formula.h"
#include "player/Player.h"
#include "ui/MainScene.h"

namespace {

/// Below this forward part of its look the character faces too far aside for a walk by depth (a
/// fall, a spin): every gate is looked at.
constexpr float MIN_FACING = 0.1f;
/// Metres added to the band a walk by depth looks through, far above a float's rounding on a level
/// tens of kilometres long.
constexpr float ROUNDING_ROOM = 0.5f;

/// The body's own death rule on a pair of values (see Player::Dead).
bool Kills(int32_t tallHundredths, int32_t weightHundredths) { return weightHundredths <= 0 || tallHundredths <= 10; }

}  // namespace

bool BodySizeLabel::OneGateKills(int32_t tallHundredths, int32_t weightHundredths, std::span<const RowGate> row) {
    for (const RowGate& gate : row) {
        if (gate.calculation.empty()) continue;
        const Formula::Result result = gate.tall ? Formula::EvaluateTall(tallHundredths, gate.calculation)
                                                 : Formula::EvaluateWeight(weightHundredths, gate.calculation);
        if (!result) continue;
        if (gate.tall ? Kills(result.value, weightHundredths) : Kills(tallHundredths, result.value)) return true;
    }
    return false;
}

int32_t BodySizeLabel::ShownValue(int32_t tallHundredths, int32_t weightHundredths) {
    // Height dies at 0.1 and girth at 0: the margins, not the values, say which is nearer. A tie shows
    // the girth, the value most gates take from.
    const int64_t tallMargin = static_cast<int64_t>(tallHundredths) - 10;
    return tallMargin < weightHundredths ? tallHundredths : weightHundredths;
}

void BodySizeLabel::Start() { Show(false); }

void BodySizeLabel::Show(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (engine::Text* text = label.Get()) text->GetGameObject()->SetActive(visible);
}

void BodySizeLabel::FindRun() {
    engine::World* world = engine::World::Current();
    if (!world) return;
    body_ = world->FindObjectOfType<Player>();
    camera_ = engine::Camera::Main();
    gates_.clear();
    std::vector<float> depths;
    gateReach_ = 0;
    for (FormulaGate* gate : world->FindObjectsOfType<FormulaGate>()) {
        gates_.emplace_back(gate);
        const engine::Vector3 place = gate->GetTransform()->GetPosition();
        depths.push_back(place.z);
        gateReach_ = std::max(gateReach_, std::sqrt(place.x * place.x + place.y * place.y));
    }
    byDepth_.Build(depths);
    row_.reserve(gates_.size());
}

void BodySizeLabel::LateUpdate() {
    if (!running_) {
        if (!MainScene::RunBegun(main_)) return;
        running_ = true;
        FindRun();
    }
    const Player* body = body_.Get();
    if (!body || body->Dead() || FinishLine::Finished || !camera_) {
        Show(false);
        return;
    }
    UpdateDanger(*body);
    Place(*body);
}

template <class Visit>
void BodySizeLabel::VisitAhead(engine::Vector3 at, engine::Vector3 forward, const float& until, Visit visit) const {
    const auto look = [&](uint32_t entry) {
        const FormulaGate* gate = gates_[entry].Get();
        if (!gate || !gate->GetGameObject()->IsActiveInHierarchy()) return;
        const float ahead = engine::Vector3::Dot(gate->GetTransform()->GetPosition() - at, forward);
        if (ahead > 0) visit(*gate, ahead, entry);
    };
    if (!(forward.z > MIN_FACING)) {
        for (uint32_t entry = 0; entry < gates_.size(); ++entry) look(entry);
        return;
    }
    // How far ahead a gate is differs from how far its depth is by at most the sideways part of the
    // look times the gate's distance off the character's line: no gate outside that band can be ahead,
    // or nearer than `until`. The room covers rounding.
    const float aside = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    const float off = aside * (gateReach_ + std::sqrt(at.x * at.x + at.y * at.y)) + ROUNDING_ROOM;
    for (size_t i = byDepth_.LowerBound(at.z - off / forward.z); i < byDepth_.Size(); ++i) {
        if (forward.z * (byDepth_.DepthAt(i) - at.z) - off > until) break;
        look(byDepth_.EntryAt(i));
    }
}

void BodySizeLabel::UpdateDanger(const Player& body) {
    const engine::Transform* character = body.GetTransform();
    const engine::Vector3 at = character->GetPosition();
    const engine::Vector3 forward = character->Forward();
    // The nearest gate still standing ahead starts the row (of two as near, the first listed); those
    // about as far ahead make it up.
    float nearest = std::numeric_limits<float>::max();
    const FormulaGate* first = nullptr;
    uint32_t firstEntry = 0;
    VisitAhead(at, forward, nearest, [&](const FormulaGate& gate, float ahead, uint32_t entry) {
        if (ahead < nearest || (ahead == nearest && entry < firstEntry)) {
            nearest = ahead;
            first = &gate;
            firstEntry = entry;
        }
    });
    const int32_t tall = body.TallHundredths();
    const int32_t weight = body.WeightHundredths();
    if (first == dangerRow_ && tall == dangerTall_ && weight == dangerWeight_) return;
    dangerRow_ = first;
    dangerTall_ = tall;
    dangerWeight_ = weight;
    row_.clear();
    if (first) {
        const float rowEnd = nearest + ROW_DEPTH;
        VisitAhead(at, forward, rowEnd, [&](const FormulaGate& gate, float ahead, uint32_t) {
            if (ahead - nearest < ROW_DEPTH) row_.push_back({gate.calculation, dynamic_cast<const TallGate*>(&gate) != nullptr});
        });
    }
    danger_ = OneGateKills(tall, weight, row_);
    if (engine::Text* text = label.Get()) text->color = danger_ ? dangerColor : safeColor;
}

void BodySizeLabel::Place(const Player& body) {
    engine::Text* text = label.Get();
    if (!text) return;
    const engine::Vector3 top = body.head ? body.head->GetTransform()->GetPosition() : body.GetTransform()->GetPosition();
    const engine::Vector3 viewport = camera_->WorldToViewportPoint(top + engine::Vector3{0, HEAD_CLEARANCE, 0});
    // Behind the camera (a death fall, a camera turned away) there is no place on the screen for it.
    if (!(viewport.z > 0)) {
        Show(false);
        return;
    }
    Show(true);
    if (engine::RectTransform* rect = text->GetGameObject()->GetComponent<engine::RectTransform>()) {
        rect->anchorMin = rect->anchorMax = {std::clamp(viewport.x, SIDE_MARGIN, 1 - SIDE_MARGIN), viewport.y};
        rect->anchoredPosition = {0, 0};
    }
    const int32_t value = ShownValue(body.TallHundredths(), body.WeightHundredths());
    if (value != shown_) {
        shown_ = value;
        text->text = std::to_string(value);
    }
}
