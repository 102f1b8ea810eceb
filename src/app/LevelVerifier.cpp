#include "app/LevelVerifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "engine/ui/UiEvents.h"
#include "frame/SceneID.h"
#include "level/Barrier.h"
#include "level/Bomb.h"
#include "level/Cutter.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "level/Kicker.h"
#include "level/Scaler.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "playerdata/Profile.h"
#include "track/Road.h"
#include "ui/Rate.h"
#include "ui/ResultScene.h"

namespace app {

namespace {

using engine::Log;
using Kind = ChoiceSearch::TrackObject::Kind;

// Every frame advances game time by the same step however long it really takes, so a run doesn't
// depend on the machine's speed: 4000 frames are about 67 seconds of play.
constexpr double FRAME_SECONDS = 1.0 / 60.0;
/// The scene the application starts before the gameplay scene (see RunApplication).
constexpr const char* STARTUP_SCENE = "Startup";

std::string ThemeName(EnvironmentTheme theme) {
    // The null pointer only carries the enum's type to ReflectEnum. A value without a reflected
    // name falls through to its number, so the table still shows something.
    for (const auto& [name, value] : ReflectEnum(static_cast<EnvironmentTheme*>(nullptr)))
        if (value == theme) return std::string(name);
    return std::to_string(static_cast<int>(theme));
}

/// What the command line set up before the first level's world took it over: every level's world
/// starts from the same content, folders, mode and seed, so a level verifies alike in any range.
struct LaunchSetup {
    std::filesystem::path contentRoot = engine::Resources::GetRoot();
    std::filesystem::path dataPath = engine::Application::PersistentDataPath();
    std::filesystem::path statePath = engine::Application::StatePath();
    bool headless = engine::Application::IsHeadless();
    uint32_t seed = engine::Random::GetSeed();

    /// Sets it up again for the next world made.
    void Apply() const {
        engine::Resources::SetRoot(contentRoot);
        engine::Application::SetPersistentDataPath(dataPath);
        engine::Application::SetStatePath(statePath);
        engine::Application::SetHeadless(headless);
        engine::Random::InitState(seed);
    }
};

/// "Row02/TallGate1": objects of different rows share names.
std::string NameOf(const engine::GameObject& object) {
    // Only the direct parent is added, not the whole path; an object at the root gives its bare
    // name.
    const engine::GameObject* parent = object.GetParent();
    return parent ? parent->GetName() + "/" + object.GetName() : object.GetName();
}

/// Every track object of the world in the character's parent space (`space`; world space when null).
template <class T>
void Collect(engine::World& world, Kind kind, const engine::Transform* space, std::vector<ChoiceSearch::TrackObject>& out,
             std::string (*formula)(const T&) = nullptr, std::string (*formulaWeight)(const T&) = nullptr) {
    // Turns each active component of type T into a plain record, which the search can use without
    // touching the world. The optional callbacks read the formula texts; kinds without a formula,
    // such as gems, leave them out.
    for (T* component : world.FindObjectsOfType<T>()) {
        if (!component->IsActiveAndEnabled()) continue;
        engine::Transform* transform = component->GetTransform();
        ChoiceSearch::TrackObject object;
        object.kind = kind;
        object.name = NameOf(*component->GetGameObject());
        engine::Vector3 centre = transform->GetPosition();
        // Half-width for an object without a box collider; its transform's position then serves as
        // the centre.
        object.halfWidth = 0.75f;
        if (auto* box = component->template GetComponent<engine::BoxCollider>()) {
            // A disabled box drops the object altogether instead of falling back to the default
            // width.
            if (!box->IsActiveAndEnabled()) continue;
            centre = transform->TransformPoint(box->GetCenter());
            // Half the box's width after scaling: size 3 at scale 0.5 gives 0.75. The absolute
            // value keeps a mirrored object, with negative scale, from getting a negative width.
            object.halfWidth = 0.5f * std::abs(box->GetSize().x * transform->GetLossyScale().x);
        }
        // Verify converts the character's start into this same space, so x and z can be compared
        // directly with it.
        const engine::Vector3 at = space ? space->InverseTransformPoint(centre) : centre;
        object.x = at.x;
        object.z = at.z;
        if (formula) object.formula = formula(*component);
        if (formulaWeight) object.formulaWeight = formulaWeight(*component);
        out.push_back(std::move(object));
    }
}

std::string Fixed(double value, int decimals) {
    char text[32];
    // Output longer than 31 characters is cut to fit the buffer, never written past it.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/// "+0.15", "-0.05": how far a Power lies above or below a mark.
std::string Signed(double value) { return (value >= 0 ? "+" : "") + Fixed(value, 2); }

/// The Power from which a win earns three stars.
constexpr double THREE_STARS_POWER = ResultScene::THREE_STARS_SUM / 200.0;

std::string Padded(std::string text, size_t width) {
    // Longer text is kept whole, so an overlong cell pushes the rest of its line to the right and
    // loses no information.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::vector<std::string> LevelVerifier::Levels(std::string& error) {
    const std::string scene = "Scenes/" + std::string(SceneName(SceneID::Gameplay));
    const std::filesystem::path path = engine::Resources::PathOf(scene);
    std::vector<uint8_t> bytes;
    std::string why;
    if (path.empty() || !engine::Resources::LoadBytes(scene, ".json", bytes, why)) {
        error = "no gameplay scene '" + scene + ".json' in the content folder";
        return {};
    }
    nlohmann::json json;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!engine::Json::Parse(text, json) || !json.contains("objects") || !json["objects"].is_array()) {
        error = "'" + scene + ".json' is not a scene ({\"objects\": [...]})";
        return {};
    }
    // The host may sit on any object of the scene, at any depth.
    std::vector<const nlohmann::json*> pending;
    for (const nlohmann::json& object : json["objects"]) pending.push_back(&object);
    while (!pending.empty()) {
        const nlohmann::json& object = *pending.back();
        pending.pop_back();
        if (!object.is_object()) continue;
        for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
            if (!component.is_object() || component.value("type", "") != "Gameplay") continue;
            const nlohmann::json levels = component.value("fields", nlohmann::json::object()).value("levels", nlohmann::json());
            std::vector<std::string> names;
            if (levels.is_array())
                for (const nlohmann::json& level : levels)
                    if (level.is_string()) names.push_back(level.get<std::string>());
            if (names.empty()) error = "the Gameplay host in '" + scene + ".json' has no levels";
            return names;
        }
        for (const nlohmann::json& child : object.value("children", nlohmann::json::array())) pending.push_back(&child);
    }
    error = "no Gameplay host in '" + scene + ".json'";
    return {};
}

namespace {

/// How a run of `Play` ended: "win", "lose", or "running" when the result screen never opened; the
/// body and the run's gems as the result screen found them.
struct Played {
    std::string outcome = "running";
    ChoiceSearch::Body body{0, 0};
    int gems = 0;
};

/// A player who holds the finger down in the middle of the screen from the first frame and never
/// drags: the character keeps the line it starts on.
class HeldPointer {
public:
    explicit HeldPointer(engine::InputSystem& input) {
        auto source = std::make_unique<engine::ManualInputSource>();
        source->pointerDown = true;
        source->pointerPosition = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
        input.SetSource(std::move(source));
    }
    void Steer(engine::World&) {}
};

/// Loads level `number` headless in a world of its own made from `setup`, on a new player's profile at
/// that level kept in memory (the data folder's own stays as it was), and plays it with a Driver
/// (Driver(InputSystem&), Steer(World&) before every frame) until the result screen opens or `maxFrames`
/// have run. Once the scenes have loaded (LOAD_FRAMES) `loaded(world, errors)` sees the level with what
/// loading logged at error level. `rateAnswered`: the player answered the rate prompt before, so it
/// does not come up.
template <class Driver, class Loaded>
Played Play(const LaunchSetup& setup, int number, uint64_t maxFrames, bool rateAnswered, Loaded loaded) {
    Played played;
    setup.Apply();
    engine::Prefs::SetStore(std::make_unique<engine::MemoryPrefsStore>());
    if (rateAnswered) engine::Prefs::SetInt(Rate::RATE_SHOWED_KEY, 1);
    {
        engine::World world;
        engine::InputSystem& input = world.GetOrAddSubsystem<engine::InputSystem>();
        world.GetOrAddSubsystem<engine::UiEvents>();
        Driver driver(input);
        const int listener = engine::SceneManager::AddSceneLoadedListener([&](engine::Scene& scene, engine::LoadSceneMode) {
            if (played.outcome != "running" || scene.GetName() != SceneName(SceneID::Result)) return;
            played.outcome = FinishLine::Finished ? "win" : "lose";
            played.gems = Gem::Earned;
            if (const Player* body = world.FindObjectOfType<Player>())
                played.body = {body->TallHundredths(), body->WeightHundredths()};
        });

        std::optional<engine::LogCapture> loading(std::in_place);
        if (Profile* profile = Profile::Instance()) profile->Level(number);
        if (engine::Resources::Exists(std::string("Scenes/") + STARTUP_SCENE)) engine::SceneManager::LoadScene(STARTUP_SCENE);
        engine::SceneManager::LoadScene(std::string(SceneName(SceneID::Gameplay)));
        uint64_t frame = 0;
        for (; frame < LevelVerifier::LOAD_FRAMES; ++frame) {
            driver.Steer(world);
            world.Frame(FRAME_SECONDS);
        }
        std::vector<std::string> errors;
        for (const engine::LogEntry& entry : loading->Entries())
            if (entry.level == engine::LogLevel::Error) errors.push_back(entry.message);
        const std::vector<engine::LogEntry> lines = loading->Entries();
        loading.reset();
        // The capture kept them from the log: they belong there all the same.
        for (const engine::LogEntry& entry : lines) Log::Write(entry.level, entry.message);
        loaded(world, std::move(errors));

        for (; frame < maxFrames && played.outcome == "running"; ++frame) {
            driver.Steer(world);
            world.Frame(FRAME_SECONDS);
        }
        engine::SceneManager::RemoveSceneLoadedListener(listener);
    }
    return played;
}

}  // namespace

LevelVerifier::LevelReport LevelVerifier::Verify(int number, const std::string& templateName, uint64_t maxFrames) {
    // Each play is a world of its own, and each world takes over what is set outside it.
    const LaunchSetup setup;
    LevelReport report;
    report.number = number;
    report.templateName = templateName;
    const Played bot = Play<Autoplay>(setup, number, maxFrames, false, [&](engine::World& world, std::vector<std::string> errors) {
        report.loadErrors = std::move(errors);
        if (const Road* road = world.FindObjectOfType<Road>()) {
            report.roadLength = road->Length();
            report.theme = ThemeName(road->theme);
        }
        const PlayerController* controller = world.FindObjectOfType<PlayerController>();
        const engine::Transform* space = controller ? controller->GetTransform()->GetParent() : nullptr;
        float startZ = -INFINITY, finishZ = INFINITY;
        float halfRoad = 0, reach = 0.5f;
        if (controller) {
            startZ = (space ? space->InverseTransformPoint(controller->GetTransform()->GetPosition())
                            : controller->GetTransform()->GetPosition())
                         .z;
            halfRoad = std::max(0.0f, controller->roadWidth - controller->radius);
            if (auto* capsule = controller->GetComponent<engine::CharacterController>())
                reach = capsule->GetRadius() * std::abs(controller->GetTransform()->GetLossyScale().x);
        }
        std::vector<ChoiceSearch::TrackObject> finishes;
        Collect<FinishLine>(world, Kind::Kicker, space, finishes);
        for (const ChoiceSearch::TrackObject& finish : finishes)
            if (finish.z > startZ) finishZ = std::min(finishZ, finish.z);

        std::vector<ChoiceSearch::TrackObject> objects;
        Collect<TallGate>(world, Kind::TallGate, space, objects, [](const TallGate& g) { return g.calculation; });
        Collect<WeightGate>(world, Kind::WeightGate, space, objects, [](const WeightGate& g) { return g.calculation; });
        Collect<Scaler>(world, Kind::Scaler, space, objects, [](const Scaler& s) { return s.calculationTall; },
                        [](const Scaler& s) { return s.calculationWeight; });
        Collect<Barrier>(world, Kind::Barrier, space, objects, [](const Barrier& b) { return b.calculation; });
        Collect<Bomb>(world, Kind::Bomb, space, objects, [](const Bomb& b) { return b.calculation; });
        Collect<Cutter>(world, Kind::Cutter, space, objects, [](const Cutter& c) { return c.calculation; });
        Collect<Gem>(world, Kind::Gem, space, objects);
        Collect<Kicker>(world, Kind::Kicker, space, objects);
        std::erase_if(objects, [&](const ChoiceSearch::TrackObject& o) { return o.z <= startZ || o.z >= finishZ; });
        for (const ChoiceSearch::TrackObject& object : objects) {
            if (object.kind == Kind::TallGate || object.kind == Kind::WeightGate || object.kind == Kind::Scaler)
                ++report.gates;
            else if (object.kind == Kind::Gem)
                ++report.gems;
            else if (object.kind != Kind::Kicker)
                ++report.hazards;
        }
        // The steering range follows the road's centre line, so the lanes are searched across the road:
        // each object's place is taken from the centre line at its depth.
        if (const Road* road = world.FindObjectOfType<Road>())
            for (ChoiceSearch::TrackObject& object : objects) object.x -= road->GetCentreAtDepth(object.z).x;
        // Without a character or a finish line there is no way to the finish.
        if (controller && std::isfinite(finishZ)) {
            const std::vector<ChoiceSearch::Row> rows = ChoiceSearch::Rows(std::move(objects));
            // The character starts on the middle of the road, and holding the finger without a drag keeps
            // its x, which the steering range pushes along where the road bends. (Where it stands now the
            // bot may already have moved it.)
            const Road* road = world.FindObjectOfType<Road>();
            auto centreAt = [&](float z) { return road ? road->GetCentreAtDepth(z).x : 0.0f; };
            const float startX = centreAt(startZ);
            std::vector<float> middle;
            for (const ChoiceSearch::Row& row : rows)
                middle.push_back(std::clamp(startX - centreAt(row.front().z), -halfRoad, halfRoad));
            SearchChoices(report, rows, middle, halfRoad, reach);
        }
    });
    report.botOutcome = bot.outcome;
    report.botGems = bot.gems;
    report.botPower = (bot.body.tall + bot.body.weight) / 200.0;
    // The straight line through the game itself, where patrols and spinners move as they do for a
    // player; the tutorial levels before may let it win.
    if (number >= FIRST_CHOICE_LEVEL) {
        const Played held = Play<HeldPointer>(setup, number, maxFrames, true, [](engine::World&, std::vector<std::string>) {});
        report.heldOutcome = held.outcome;
        report.heldBody = held.body;
    }
    return report;
}

void LevelVerifier::SearchChoices(LevelReport& report, const std::vector<ChoiceSearch::Row>& rows,
                                  const std::vector<float>& middleSpots, float halfRoad, float reach) {
    report.search = ChoiceSearch::Search(rows, halfRoad, reach);
    report.middle = ChoiceSearch::Follow(rows, middleSpots, reach);
    report.avoiding = ChoiceSearch::SearchAvoidingGates(rows, halfRoad, reach);
    report.freeLanes.clear();
    for (const ChoiceSearch::Row& row : rows)
        for (const ChoiceSearch::Lane& lane : ChoiceSearch::FreeLanes(row, halfRoad, reach)) {
            const std::string& name = row.front().name;
            report.freeLanes.push_back({name.substr(0, name.find('/')), row.front().z, lane});
        }
}

int LevelVerifier::Stars(const ChoiceSearch::Result& result) {
    return ResultScene::Stars(result.winnable, result.best.weight, result.best.tall);
}

std::vector<std::string> LevelVerifier::ChoiceProblems(const LevelReport& report) {
    std::vector<std::string> problems;
    if (report.number < FIRST_CHOICE_LEVEL) return problems;
    const std::string which = "level " + std::to_string(report.number) + " ('" + report.templateName + "')";
    for (const FreeLane& free : report.freeLanes)
        problems.push_back(which + ": " + free.row + " at depth " + Fixed(free.depth, 1) +
                           " can be passed without choosing: nothing that changes the body between x " +
                           Fixed(free.lane.from, 2) + " and " + Fixed(free.lane.to, 2) +
                           "; close the lane with a gate, a scaler or a hazard");
    auto threeStars = [&](const ChoiceSearch::Result& route, const std::string& what) {
        if (Stars(route) < 3) return;
        std::string way;
        for (const std::string& step : route.bestWay) way += (way.empty() ? "" : ", ") + step;
        problems.push_back(which + ": " + what + " wins with three stars (Power " + Fixed(route.BestPower(), 2) +
                           ", taking " + (way.empty() ? "nothing" : way) +
                           "); make it lose or finish below Power 0.6");
    };
    threeStars(report.middle, "the straight line held without steering");
    // A played line that never ends checked nothing.
    if (report.heldOutcome == "running")
        problems.push_back(which + ": the straight line held without steering, played through the game, never "
                           "reached the result screen; see what stops the run in the log");
    if (report.heldOutcome == "win" &&
        ResultScene::Stars(true, report.heldBody.weight, report.heldBody.tall) == 3)
        problems.push_back(which + ": the straight line held without steering, played through the game, wins with "
                           "three stars (Power " + Fixed((report.heldBody.tall + report.heldBody.weight) / 200.0, 2) +
                           "); close the middle of a row with something that costs");
    if (report.avoiding) threeStars(*report.avoiding, "the way around every gate");
    return problems;
}

std::string LevelVerifier::Table(const std::vector<LevelReport>& levels) {
    const std::vector<std::pair<std::string, size_t>> columns = {
        {"level", 6}, {"template", 18}, {"theme", 13}, {"road m", 8}, {"gates", 6}, {"hazards", 8}, {"gems", 5},
        {"bot", 14}, {"best power", 11}, {"stars", 6}, {"margin", 7}, {"best gems", 10}, {"losing choices", 16},
        {"no steering", 12}, {"shortest loss", 0}};
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i) text += columns[i].second ? Padded(cells[i], columns[i].second) : cells[i];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text + "\n";
    };
    std::vector<std::string> header;
    for (const auto& [name, width] : columns) header.push_back(name);
    std::string text = line(header);
    for (const LevelReport& level : levels) {
        const ChoiceSearch::Result& search = level.search;
        std::string loss = "none";
        if (search.shortestLoss) {
            loss = std::to_string(*search.shortestLoss) + (*search.shortestLoss == 1 ? " gate" : " gates");
            std::string way;
            for (const std::string& step : search.lossWay) way += (way.empty() ? "" : ", ") + step;
            if (!way.empty()) loss += " (" + way + ")";
        }
        const std::string cut = search.truncated ? "+" : "";
        // The played line where there is one, else the searched one.
        std::string held = level.middle.winnable ? "win " + std::to_string(Stars(level.middle)) + "*" : "lose";
        if (level.heldOutcome == "win")
            held = "win " + std::to_string(ResultScene::Stars(true, level.heldBody.weight, level.heldBody.tall)) + "*";
        else if (!level.heldOutcome.empty())
            held = level.heldOutcome;
        text += line({std::to_string(level.number), level.templateName, level.theme.empty() ? "-" : level.theme,
                      Fixed(level.roadLength, 1), std::to_string(level.gates), std::to_string(level.hazards),
                      std::to_string(level.gems),
                      level.botOutcome == "win" ? "win " + Fixed(level.botPower, 2) : level.botOutcome,
                      search.winnable ? Fixed(search.BestPower(), 2) + cut : "no way", std::to_string(Stars(search)),
                      search.winnable ? Signed(search.BestPower() - THREE_STARS_POWER) : "-",
                      search.winnable ? std::to_string(search.gems) + cut : "-",
                      search.winnable ? std::to_string(search.losingChoices) : "-",
                      held, loss});
    }
    return text;
}

int LevelVerifier::Run(uint64_t maxFrames, int first, int last) {
    std::string error;
    const std::vector<std::string> templates = Levels(error);
    if (templates.empty()) {
        std::fprintf(stderr, "formula-runner: --verify-levels: %s\n", error.c_str());
        return 1;
    }
    const int count = static_cast<int>(templates.size());
    const int end = last == 0 ? count : last;
    if (first < 1 || first > end || end > count) {
        // A range past the end would otherwise pass with nothing checked.
        const std::string asked = std::to_string(first) + "-" + (last == 0 ? "" : std::to_string(last));
        std::fprintf(stderr, "formula-runner: --verify-levels: --levels %s: the gameplay host lists levels 1-%d\n",
                     asked.c_str(), count);
        return 1;
    }
    const LaunchSetup setup;
    std::vector<LevelReport> levels;
    for (size_t i = static_cast<size_t>(first - 1); i < static_cast<size_t>(end); ++i) {
        setup.Apply();
        Log::Info("verifying level " + std::to_string(i + 1) + " ('" + templates[i] + "')");
        levels.push_back(Verify(static_cast<int>(i + 1), templates[i], maxFrames));
    }
    std::string text = Table(levels);
    int failures = 0;
    for (const LevelReport& level : levels) {
        const std::string which = "level " + std::to_string(level.number) + " ('" + level.templateName + "')";
        for (const std::string& line : level.loadErrors) {
            text += which + " logged while loading: " + line + "\n";
        }
        if (!level.loadErrors.empty() || level.roadLength <= 0) {
            if (level.loadErrors.empty()) text += which + " has no road\n";
            ++failures;
        }
        for (const std::string& problem : ChoiceProblems(level)) {
            text += problem + "\n";
            ++failures;
        }
        if (!level.Winnable()) {
            text += which + " cannot be won: the bot's run ended '" + level.botOutcome +
                    "' and no way through the gates reaches the finish alive\n";
            ++failures;
        }
    }
    text += failures ? std::to_string(failures) + " problem(s) in " + std::to_string(levels.size()) + " levels\n"
                     : "all " + std::to_string(levels.size()) + " levels load cleanly and can be won, and from level " +
                           std::to_string(FIRST_CHOICE_LEVEL) + " on every row of gates makes the player choose\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return failures ? 1 : 0;
}

}  // namespace app
