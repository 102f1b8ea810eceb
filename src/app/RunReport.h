#pragma once
// What one run did, for designers and CI: which level, how it ended, the body at the end, the
// profile's gems and next level, and every trigger contact between a track object and the character,
// in the order they happened. It watches from outside: the physics world's contact observer and the
// scene loads, never the game components' own code.
//
// The report is written as JSON when the result screen ("Result") opens (outcome "win" if the
// finish line was crossed, else "lose"), or else by Finish when the run stops first (outcome
// "running"); Finish writes it again with "end", where the run stood when it stopped, so a
// scripted run that goes on through the screens (collect, replay, the shop) shows where it led:
//   {"level": L, "outcome": "win", "frames": n, "gems": g, "tall": t, "weight": w, "power": p,
//    "coins": c, "next_level": l, "events": [{"frame": f, "object": "Gate", "kind": "TallGate",
//    "formula": "+20"}, ...],
//    "end": {"frame": n, "scenes": ["Gameplay", "Main"], "level": l, "coins": c, "skin": "Default",
//            "body": "Default", "skin_progress": p, "objects": o, "transforms_hash": "9f2c…"}}
// Everything but "end" keeps what it said when the result screen opened. "transforms_hash" (see
// engine::TransformsHash) makes two runs that should be the same comparable to the last bit of every
// object's place, not only in what the report lists.
// A lost run whose body died has "cause" after "outcome": "girth", "height" or "fall" (it dropped off
// the road). A Scaler's event has "formula_weight" and "formula_tall" instead of "formula"; Gem, Kicker and
// FinishLine events have no formula. Frame numbers count the run's frames from 1.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Collider;
class World;
}  // namespace engine

namespace app {

class RunReport {
public:
    /// Starts watching `world` (its physics and scene loads) for a run of `level`; the file is `file`.
    RunReport(engine::World& world, int level, std::filesystem::path file);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    /// The character touched a trigger: noted when the trigger's object carries a track object.
    void OnContact(engine::Collider& trigger, engine::Collider& other);
    /// Writes the report with "end" added (and outcome "running" unless the result screen opened). False
    /// when the file could not be written (now or when the result screen opened).
    bool Finish();
    /// Whether the report has been written (the result screen opened).
    bool Written() const { return written_; }
    /// The events noted so far, as they will appear in the report.
    const nlohmann::ordered_json& Events() const { return events_; }

    /// Number of objects engine::TransformsHash covers.
    static size_t ObjectCount(engine::World& world);

private:
    void Write(const char* outcome);
    void Save();

    engine::World& world_;
    int level_;
    std::filesystem::path file_;
    nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
    nlohmann::ordered_json report_;
    int listener_ = 0;
    bool written_ = false;
    bool writeOk_ = true;
};

}  // namespace app
