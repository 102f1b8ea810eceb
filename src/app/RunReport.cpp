#include "app/RunReport.h"

#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/WorldHash.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "frame/SceneID.h"
#include "level/Barrier.h"
#include "level/Bomb.h"
#include "level/Cutter.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "level/Kicker.h"
#include "level/PlayerContact.h"
#include "level/Scaler.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"
#include "player/Player.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"
#include "ui/ResultScene.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

/// The number of the frame being run, counting from 1 (between frames: the last one run).
uint64_t CurrentFrame() { return engine::Time::FrameCount() + (engine::Time::InFrame() ? 1 : 0); }

/// The event for a contact with `object`, or null when it carries no track object.
Json EventFor(engine::GameObject& object) {
    Json event = {{"frame", CurrentFrame()}, {"object", object.GetName()}};
    auto withFormula = [&](const char* kind, const std::string& formula) {
        event["kind"] = kind;
        event["formula"] = formula;
        return event;
    };
    if (auto* gate = object.GetComponent<TallGate>()) return withFormula("TallGate", gate->calculation);
    if (auto* gate = object.GetComponent<WeightGate>()) return withFormula("WeightGate", gate->calculation);
    if (auto* scaler = object.GetComponent<Scaler>()) {
        event["kind"] = "Scaler";
        event["formula_weight"] = scaler->calculationWeight;
        event["formula_tall"] = scaler->calculationTall;
        return event;
    }
    if (auto* barrier = object.GetComponent<Barrier>()) return withFormula("Barrier", barrier->calculation);
    if (auto* bomb = object.GetComponent<Bomb>()) return withFormula("Bomb", bomb->calculation);
    if (auto* cutter = object.GetComponent<Cutter>()) return withFormula("Cutter", cutter->calculation);
    for (auto [kind, found] : {std::pair{"Kicker", object.GetComponent<Kicker>() != nullptr},
                               std::pair{"Gem", object.GetComponent<Gem>() != nullptr},
                               std::pair{"FinishLine", object.GetComponent<FinishLine>() != nullptr}}) {
        if (!found) continue;
        event["kind"] = kind;
        return event;
    }
    return nullptr;
}

/// Sixteen lower-case hex digits: JSON numbers above 2^53 do not survive every reader.
std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

size_t RunReport::ObjectCount(engine::World& world) {
    size_t count = 0;
    world.ForEachObject([&](engine::GameObject&) { ++count; }, true);
    return count;
}

RunReport::RunReport(engine::World& world, int level, std::filesystem::path file)
    : world_(world), level_(level), file_(std::move(file)) {
    world_.GetOrAddSubsystem<engine::PhysicsWorld>().SetContactObserver(
        [this](engine::Collider& trigger, engine::Collider& other) { OnContact(trigger, other); });
    listener_ = engine::SceneManager::AddSceneLoadedListener([this](engine::Scene& scene, engine::LoadSceneMode) {
        // The outcome is settled as the result screen opens; later frames only show it.
        if (!written_ && scene.GetName() == SceneName(SceneID::Result)) Write(FinishLine::Finished ? "win" : "lose");
    });
}

RunReport::~RunReport() {
    engine::SceneManager::RemoveSceneLoadedListener(listener_);
    if (auto* physics = world_.FindSubsystem<engine::PhysicsWorld>()) physics->SetContactObserver({});
}

void RunReport::OnContact(engine::Collider& trigger, engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Json event = EventFor(*trigger.GetGameObject());
    if (!event.is_null()) events_.push_back(std::move(event));
}

bool RunReport::Finish() {
    // A report the result screen could not write stays failed even if the last write goes through.
    const bool earlierOk = !written_ || writeOk_;
    if (!written_) Write("running");
    Json end = {{"frame", CurrentFrame()}};
    Json scenes = Json::array();
    for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) scenes.push_back(scene->GetName());
    end["scenes"] = std::move(scenes);
    Profile* profile = Profile::Instance();
    ShopManager* shop = ShopManager::Instance();
    end["level"] = profile ? profile->Level() : level_;
    end["coins"] = profile ? profile->Coins() : 0;
    end["skin"] = shop ? shop->CurrentSkin() : std::string();
    // The model the character wears now (the skin template's root is named after the skin).
    const Player* body = world_.FindObjectOfType<Player>();
    end["body"] = body ? body->GetGameObject()->GetName() : std::string();
    end["skin_progress"] = profile ? profile->SkinProgress() : 0.0f;
    end["objects"] = ObjectCount(world_);
    end["transforms_hash"] = Hex(engine::TransformsHash(world_));
    report_["end"] = std::move(end);
    Save();
    writeOk_ = writeOk_ && earlierOk;
    return writeOk_;
}

void RunReport::Write(const char* outcome) {
    written_ = true;
    // The body as the screen shows it: the character's active Player, if it still has one.
    Player* body = world_.FindObjectOfType<Player>();
    const double tall = body ? body->TallHundredths() / 100.0 : 0.0;
    const double weight = body ? body->WeightHundredths() / 100.0 : 0.0;
    Profile* profile = Profile::Instance();
    report_ = {{"level", level_}, {"outcome", outcome}};
    // What ended a lost run, as the body knows it (a result screen opened by anything else has none).
    if (std::string_view(outcome) == "lose" && body && !body->DeathCause().empty())
        report_["cause"] = body->DeathCause();
    report_.update(Json{
        {"frames", CurrentFrame()},
        {"gems", Gem::Earned.Get()},
        {"tall", tall},
        {"weight", weight},
        // Power from the exact hundredths, so the file shows 0.65 rather than its float neighbour.
        {"power", (tall + weight) * 0.5},
        {"stars", ResultScene::Stars(std::string_view(outcome) == "win", body)},
        {"coins", profile ? profile->Coins() : 0},
        {"next_level", profile ? profile->Level() : level_},
        {"events", events_},
    });
    Save();
    if (writeOk_) engine::Log::Info(std::string("run report written to '") + file_.string() + "': " + outcome);
}

void RunReport::Save() {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << report_.dump(2) << '\n';
    out.flush();
    writeOk_ = static_cast<bool>(out);
    if (!writeOk_) engine::Log::Error("the run report '" + file_.string() + "' could not be written");
}

}  // namespace app
