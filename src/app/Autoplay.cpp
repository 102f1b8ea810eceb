#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "level/Barrier.h"
#include "level/Bomb.h"
#include "level/Cutter.h"
#include "level/Gem.h"
#include "level/Scaler.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"
#include "player/Formula.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "track/Road.h"
#include "ui/Rate.h"
#include "ui/ResultScene.h"
#include "ui/RewardSkinScene.h"

namespace app {

namespace {

using Kind = Autoplay::Sighting::Kind;

/// How far ahead the bot looks, in world units; further rows are not yet readable.
constexpr float LOOK_AHEAD = 40;
/// A row is passed once the character's centre is this far beyond it: clear of the object's depth
/// and the character's own.
constexpr float PASSED = 1.5f;
/// Objects within this depth of the nearest one ahead form one row.
constexpr float ROW_DEPTH = 2;
/// Half the character's width: something this close to the character's path touches it.
constexpr float CHARACTER_HALF_WIDTH = 0.5f;
/// Extra room kept from what harms, for the character's sideways sway.
constexpr float SAFETY = 0.3f;
/// Good things only count where the character is sure to go through them: well inside their width.
constexpr float SURE_HIT = 0.6f;
/// Killing the body outweighs anything else a row offers.
constexpr float DEATH = -1000;
constexpr float HAZARD = -100;
constexpr float GEM = 0.3f;
/// Spots tried across the road.
constexpr float LANE_STEP = 0.1f;
/// Among spots of equal worth, the nearest wins: moving is a risk of its own.
constexpr float MOVE_COST = 0.001f;
/// Within something good, the middle is worth a little more than the edge (per unit from the edge).
constexpr float CENTRE_BONUS = 0.01f;
/// Extra depth looked at on either side of what the bot needs: track objects move across the road,
/// not along it, but an object nudged a little along it since the last scan is still seen.
constexpr float DEPTH_SLACK = 5;

/// The body after a formula of the given kind, or empty when the formula does not evaluate.
std::optional<int32_t> After(const std::string& formula, int32_t current, bool tall) {
    if (formula.empty()) return current;
    Formula::Result result = tall ? Formula::EvaluateTall(current, formula) : Formula::EvaluateWeight(current, formula);
    if (!result) return std::nullopt;
    return result.value;
}

/// What a body change is worth: its growth in world units, or DEATH when the body ends up too small.
float Change(std::optional<int32_t> next, int32_t current, bool tall) {
    if (!next) return 0;
    if (tall ? *next <= 10 : *next <= 0) return DEATH;
    return static_cast<float>(*next - current) / 100.0f;
}

/// Where `transform` is in `space` (world space when space is null).
engine::Vector3 PositionIn(const engine::Transform* space, const engine::Transform& transform) {
    const engine::Vector3 world = transform.GetPosition();
    return space ? space->InverseTransformPoint(world) : world;
}

/// Share of its full size a screen's button has to have grown to before the bot taps it.
constexpr float POPPED_IN = 0.99f;

/// While there is nothing to steer (the finish, a screen open) the bot looks again this often: what it
/// waits for (a screen's button popping in, the next character) takes longer than that to show, and
/// a scene walk every frame would cost the run more than the game's own frame does.
constexpr int IDLE_RESCAN_FRAMES = 8;

template <class T>
void Track(engine::World& world, Kind kind, std::vector<Autoplay::Tracked>& out,
           std::string (*formula)(const engine::Component&), std::string (*formulaWeight)(const engine::Component&)) {
    // Inactive ones too: Look skips what is not shown, and one shown later needs no new scan.
    for (T* object : world.FindObjectsOfType<T>(true)) out.push_back({kind, object, formula, formulaWeight});
}

/// The entries `which` of `tracked` as the bot sees them, in that order.
void Look(const std::vector<Autoplay::Tracked>& tracked, const std::vector<uint32_t>& which,
          const engine::Transform* space, std::vector<Autoplay::Sighting>& out) {
    for (const uint32_t index : which) {
        const Autoplay::Tracked& entry = tracked[index];
        engine::Component* object = entry.object.Get();
        if (!object || !object->IsActiveAndEnabled()) continue;
        engine::Transform* transform = object->GetTransform();
        float halfWidth = 0.75f;
        if (auto* box = object->GetComponent<engine::BoxCollider>()) {
            // A taken pickup stays in place with its trigger off: nothing to see any more.
            if (!box->IsActiveAndEnabled()) continue;
            halfWidth = 0.5f * std::abs(box->GetSize().x * transform->GetLossyScale().x);
        }
        const engine::Vector3 at = PositionIn(space, *transform);
        out.push_back({entry.kind, at.x, at.z, halfWidth, entry.formula ? entry.formula(*object) : std::string(),
                       entry.formulaWeight ? entry.formulaWeight(*object) : std::string(),
                       static_cast<int32_t>(index)});
    }
}

}  // namespace

float Autoplay::Value(const Sighting& object, int32_t tall, int32_t weight) {
    switch (object.kind) {
        case Kind::TallGate:
            return Change(After(object.formula, tall, true), tall, true);
        case Kind::WeightGate:
            return Change(After(object.formula, weight, false), weight, false);
        case Kind::Scaler: {
            // Girth first, then height, as a scaler applies them.
            const float girth = Change(After(object.formulaWeight, weight, false), weight, false);
            const float height = Change(After(object.formula, tall, true), tall, true);
            return std::min(girth, height) <= DEATH ? DEATH : girth + height;
        }
        case Kind::Gem:
            return GEM;
        case Kind::Hazard:
            return HAZARD;
        case Kind::Other:
            break;
    }
    return 0;
}

float Autoplay::ChooseLane(const std::vector<Sighting>& row, float centre, float halfRoad, float from,
                           int32_t tall, int32_t weight) {
    std::vector<float> values;
    values.reserve(row.size());
    for (const Sighting& object : row) values.push_back(Value(object, tall, weight));
    return ChooseLane(row, values, centre, halfRoad, from);
}

float Autoplay::ChooseLane(const std::vector<Sighting>& row, const std::vector<float>& values, float centre,
                           float halfRoad, float from) {
    float best = std::clamp(from, centre - halfRoad, centre + halfRoad);
    float bestScore = -std::numeric_limits<float>::infinity();
    const int steps = static_cast<int>(std::floor(2 * halfRoad / LANE_STEP + 0.5f));
    const size_t count = std::min(row.size(), values.size());
    for (int i = 0; i <= steps; ++i) {
        const float x = (centre - halfRoad) + LANE_STEP * static_cast<float>(i);
        float score = -MOVE_COST * std::abs(x - from);
        for (size_t k = 0; k < count; ++k) {
            const Sighting& object = row[k];
            const float value = values[k];
            const float distance = std::abs(x - object.x);
            // Harm counts wherever it could touch; good only where it is sure to be taken.
            if (value < 0 && distance < object.halfWidth + CHARACTER_HALF_WIDTH + SAFETY) score += value;
            if (value > 0 && distance < object.halfWidth * SURE_HIT)
                score += value + CENTRE_BONUS * (object.halfWidth - distance);
        }
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

Autoplay::Autoplay(engine::InputSystem& input) {
    auto source = std::make_unique<engine::ManualInputSource>();
    pointer_ = source.get();
    input.SetSource(std::move(source));
}

std::optional<float> Autoplay::PointerFor(float x, const engine::Camera& camera) const {
    // The controller's lateral target is where the character stood when the drag began, plus the
    // finger's sideways travel on its touch plane times the drag gain. That travel is linear in the
    // screen x, so two points of the screen give it.
    const float width = static_cast<float>(engine::Screen::Width());
    const float left =
        camera.ScreenToWorldPoint({0, screenY_, PlayerController::TOUCH_DEPTH}).x * PlayerController::DRAG_GAIN;
    const float right =
        camera.ScreenToWorldPoint({width, screenY_, PlayerController::TOUCH_DEPTH}).x * PlayerController::DRAG_GAIN;
    if (!(std::abs(right - left) > 1e-6f)) return std::nullopt;
    const float wanted = pressWorldX_ + (x - pressCharacterX_);
    const float screenX = (wanted - left) / (right - left) * width;
    if (!std::isfinite(screenX)) return std::nullopt;
    return screenX;
}

void Autoplay::Rescan(engine::World& world) {
    scannedWorld_ = world.GetSerial();
    scannedLiveCount_ = engine::Object::LiveCount();
    scannedCreatedCount_ = engine::Object::CreatedCount();
    framesSinceScan_ = 0;
    controller_ = world.FindObjectOfType<PlayerController>();
    body_ = world.FindObjectOfType<Player>();
    road_ = world.FindObjectOfType<Road>();
    camera_ = engine::Camera::Main();
    rate_ = world.FindObjectOfType<Rate>();
    result_ = world.FindObjectOfType<ResultScene>();
    rewardSkin_ = world.FindObjectOfType<RewardSkinScene>();
    tracked_.clear();
    depths_.clear();
    byDepth_.Build(depths_);
    // With no character to steer the track objects are of no use, and listing them is most of a scan.
    if (!controller_.Get()) return;
    auto tall = [](const engine::Component& c) { return static_cast<const TallGate&>(c).calculation; };
    auto weight = [](const engine::Component& c) { return static_cast<const WeightGate&>(c).calculation; };
    auto scalerTall = [](const engine::Component& c) { return static_cast<const Scaler&>(c).calculationTall; };
    auto scalerWeight = [](const engine::Component& c) { return static_cast<const Scaler&>(c).calculationWeight; };
    Track<TallGate>(world, Kind::TallGate, tracked_, tall, nullptr);
    Track<WeightGate>(world, Kind::WeightGate, tracked_, weight, nullptr);
    Track<Scaler>(world, Kind::Scaler, tracked_, scalerTall, scalerWeight);
    Track<Gem>(world, Kind::Gem, tracked_, nullptr, nullptr);
    Track<Bomb>(world, Kind::Hazard, tracked_, nullptr, nullptr);
    Track<Cutter>(world, Kind::Hazard, tracked_, nullptr, nullptr);
    Track<Barrier>(world, Kind::Hazard, tracked_, nullptr, nullptr);
    const engine::Transform* space = controller_->GetTransform()->GetParent();
    depths_.clear();
    for (const Tracked& entry : tracked_) {
        const engine::Component* object = entry.object.Get();
        depths_.push_back(object ? PositionIn(space, *object->GetTransform()).z
                                 : std::numeric_limits<float>::quiet_NaN());
    }
    byDepth_.Build(depths_);
}

bool Autoplay::AnswerPrompt() {
    Rate* rate = rate_.Get();
    engine::GameObject* prompt = rate ? rate->content.Get() : nullptr;
    if (!prompt || !rate->IsActiveAndEnabled() || !prompt->IsActiveInHierarchy()) {
        promptFrames_ = 0;
        return false;
    }
    engine::Button* button = nullptr;
    for (engine::Button* candidate : prompt->GetComponentsInChildren<engine::Button>())
        if (candidate->GetName() == RATE_BUTTON) button = candidate;
    if (!button) return false;
    Tap(*button, promptFrames_);
    return true;
}

bool Autoplay::LeaveScreen() {
    if (!playsOn_) return false;
    engine::Button* button = nullptr;
    if (const RewardSkinScene* screen = rewardSkin_.Get(); screen && screen->IsActiveAndEnabled())
        button = screen->claimButton.Get();
    else if (const ResultScene* result = result_.Get(); result && result->IsActiveAndEnabled())
        button = result->gemButton.Get();
    // The collect button pops in from nothing: a press before it has grown lands on what is behind it.
    if (!button || !button->IsInteractable() || button->GetTransform()->GetLocalScale().x < POPPED_IN) {
        screenFrames_ = 0;
        return false;
    }
    Tap(*button, screenFrames_);
    return true;
}

void Autoplay::Tap(const engine::Button& button, int& frames) {
    const auto* rect = button.GetComponent<engine::RectTransform>();
    if (rect) pointer_->pointerPosition = rect->GetWorldRect().Center();
    // A click is a press and a release over the button, and the press must be a new one: the pointer
    // may still be held from the drag begun before the button showed.
    pointer_->pointerDown = frames == 1 || frames == 2;
    frames = (frames + 1) % 4;
    // The drag begins afresh once the button's screen has gone.
    pressed_ = false;
    target_.reset();
}

void Autoplay::Steer(engine::World& world) {
    const bool idle = !controller_.Get() || !camera_.Get() || !camera_->IsActiveAndEnabled();
    // While there is a character to steer nothing but objects made or gone changes what the bot
    // finds: a scan walks the whole scene, so a long level would pay for one every few frames.
    if (world.GetSerial() != scannedWorld_ || engine::Object::LiveCount() != scannedLiveCount_ ||
        engine::Object::CreatedCount() != scannedCreatedCount_ || (idle && ++framesSinceScan_ >= IDLE_RESCAN_FRAMES))
        Rescan(world);
    if (AnswerPrompt() || LeaveScreen()) return;
    PlayerController* controller = controller_.Get();
    engine::Camera* camera = camera_.Get();
    if (!controller || !camera) {
        // Nothing to play yet (or any more): let go, so the next character starts a fresh drag.
        pointer_->pointerDown = false;
        pressed_ = false;
        target_.reset();
        return;
    }
    engine::Transform* self = controller->GetTransform();
    const engine::Transform* space = self->GetParent();
    const engine::Vector3 at = self->GetLocalPosition();
    if (!pressed_) {
        pressed_ = true;
        pressScreenX_ = 0.5f * static_cast<float>(engine::Screen::Width());
        screenY_ = 0.3f * static_cast<float>(engine::Screen::Height());
        pressWorldX_ = camera->ScreenToWorldPoint({pressScreenX_, screenY_, PlayerController::TOUCH_DEPTH}).x *
                       PlayerController::DRAG_GAIN;
        pressCharacterX_ = at.x;
        pointer_->pointerDown = true;
        pointer_->pointerPosition = {pressScreenX_, screenY_};
        target_ = at.x;
        return;
    }

    // Only what can make the next row: from just behind the character to a row's depth past the
    // look-ahead, in the tracked list's order, as a look at every object would find it.
    byDepth_.Query(at.z - PASSED - DEPTH_SLACK, at.z + LOOK_AHEAD + ROW_DEPTH + DEPTH_SLACK, inView_);
    seen_.clear();
    Look(tracked_, inView_, space, seen_);

    float nearest = std::numeric_limits<float>::infinity();
    for (const Sighting& s : seen_)
        if (s.z > at.z - PASSED && s.z < at.z + LOOK_AHEAD) nearest = std::min(nearest, s.z);
    if (std::isfinite(nearest)) {
        row_.clear();
        for (const Sighting& s : seen_)
            if (s.z >= nearest && s.z <= nearest + ROW_DEPTH) row_.push_back(s);
        // The body's size is on the screen: its height and girth as the formulas read them.
        const Player* body = body_.Get();
        const int32_t tall = body ? body->TallHundredths() : 20;
        const int32_t weight = body ? body->WeightHundredths() : 20;
        const float halfRoad = std::max(0.0f, controller->roadWidth - controller->radius);
        // The range the controller allows there: it follows the road where it bends.
        const Road* road = road_.Get();
        const float centre = road ? road->GetCentreAtDepth(nearest).x : 0.0f;
        // A formula is evaluated once per object and body size, not for every spot tried across the
        // road in every frame.
        rowValues_.clear();
        for (const Sighting& s : row_) {
            if (s.tracked < 0 || static_cast<size_t>(s.tracked) >= tracked_.size()) {
                rowValues_.push_back(Value(s, tall, weight));
                continue;
            }
            Tracked& entry = tracked_[static_cast<size_t>(s.tracked)];
            if (entry.valuedTall != tall || entry.valuedWeight != weight) {
                entry.value = Value(s, tall, weight);
                entry.valuedTall = tall;
                entry.valuedWeight = weight;
            }
            rowValues_.push_back(entry.value);
        }
        target_ = ChooseLane(row_, rowValues_, centre, halfRoad, at.x);
    }
    if (!target_) target_ = at.x;
    if (std::optional<float> screenX = PointerFor(*target_, *camera))
        pointer_->pointerPosition = {*screenX, screenY_};
    pointer_->pointerDown = true;
}

}  // namespace app
