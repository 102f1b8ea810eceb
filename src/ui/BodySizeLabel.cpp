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
    for (FormulaGate* gate : world->FindObjectsOfType<FormulaGate>()) gates_.emplace_back(gate);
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

void BodySizeLabel::UpdateDanger(const Player& body) {
    const engine::Transform* character = body.GetTransform();
    const engine::Vector3 at = character->GetPosition();
    const engine::Vector3 forward = character->Forward();
    // The nearest gate still standing ahead starts the row; those about as far ahead make it up.
    float nearest = std::numeric_limits<float>::max();
    const FormulaGate* first = nullptr;
    for (const engine::Handle<FormulaGate>& handle : gates_) {
        const FormulaGate* gate = handle.Get();
        if (!gate || !gate->GetGameObject()->IsActiveInHierarchy()) continue;
        const float ahead = engine::Vector3::Dot(gate->GetTransform()->GetPosition() - at, forward);
        if (ahead > 0 && ahead < nearest) {
            nearest = ahead;
            first = gate;
        }
    }
    const int32_t tall = body.TallHundredths();
    const int32_t weight = body.WeightHundredths();
    if (first == dangerRow_ && tall == dangerTall_ && weight == dangerWeight_) return;
    dangerRow_ = first;
    dangerTall_ = tall;
    dangerWeight_ = weight;
    row_.clear();
    if (first) {
        for (const engine::Handle<FormulaGate>& handle : gates_) {
            const FormulaGate* gate = handle.Get();
            if (!gate || !gate->GetGameObject()->IsActiveInHierarchy()) continue;
            const float ahead = engine::Vector3::Dot(gate->GetTransform()->GetPosition() - at, forward);
            if (ahead > 0 && ahead - nearest < ROW_DEPTH)
                row_.push_back({gate->calculation, dynamic_cast<const TallGate*>(gate) != nullptr});
        }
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
