#pragma once
// formula-runner --verify-levels: every level of the gameplay host (the Gameplay component's "levels"
// in Scenes/Gameplay.json), each loaded headless in a world of its own, one after another, with a
// fresh in-memory profile at that level (so the screens a new player sees, the rate prompt
// included, are there). For each level it notes what loading logged at error level, reads the road
// (length, theme, the track objects), lets the autoplay bot play it to the result screen, and
// searches every way through the track (ChoiceSearch). A level is winnable when the bot wins it or
// the search finds a way that reaches the finish alive. From FIRST_CHOICE_LEVEL on a level must also
// make the player choose: every row of gates is closed from edge to edge, and neither the line a
// player who never steers holds (searched, and played through the game a second time) nor the best
// way around every gate wins three stars.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ChoiceSearch.h"

namespace app {

class LevelVerifier {
public:
    /// Frames a bot run may take at most (a minute of game time and a bit: every level ends well
    /// before).
    static constexpr uint64_t DEFAULT_MAX_FRAMES = 4000;
    /// Frames after the start during which log errors count as load errors: the scenes load on later
    /// frames (start-up, gameplay with the level, then the main screen) and the road builds on its first.
    static constexpr uint64_t LOAD_FRAMES = 5;
    /// The first level whose choices must matter; the ones before it teach steering.
    static constexpr int FIRST_CHOICE_LEVEL = 3;

    /// A row of gates that can be crossed without touching anything that changes the body.
    struct FreeLane {
        /// The row's name ("Row04") and depth along the road.
        std::string row;
        float depth = 0;
        ChoiceSearch::Lane lane;
    };

    struct LevelReport {
        /// Level number (1-based) and its template name ("Levels/Level01").
        int number = 0;
        std::string templateName;
        std::string theme;
        /// The road's length (world units); 0 when there is no road.
        float roadLength = 0;
        /// Gates and scalers; barriers, bombs and cutters; gems on the track.
        int gates = 0;
        int hazards = 0;
        int gems = 0;
        /// Error lines logged while the level loaded.
        std::vector<std::string> loadErrors;
        /// The bot's run: "win", "lose", or "running" when the result screen never opened.
        std::string botOutcome = "running";
        double botPower = 0;
        int botGems = 0;
        ChoiceSearch::Result search;
        /// Rows of gates with a free lane.
        std::vector<FreeLane> freeLanes;
        /// The ways of a character that holds its starting line and never steers.
        ChoiceSearch::Result middle;
        /// The ways that take no gate or scaler; nullopt when some row of gates closes the road.
        std::optional<ChoiceSearch::Result> avoiding;
        /// The straight line played through the game from FIRST_CHOICE_LEVEL on (the finger held in the
        /// middle of the screen, never dragged): its outcome ("win", "lose", "running"; empty when not
        /// played) and the body at the result screen.
        std::string heldOutcome;
        ChoiceSearch::Body heldBody{0, 0};

        bool Loaded() const { return loadErrors.empty() && roadLength > 0; }
        bool Winnable() const { return botOutcome == "win" || search.winnable; }
    };

    /// The level templates of the gameplay host in play order; empty, with `error` set, when the
    /// gameplay scene or its host cannot be read.
    static std::vector<std::string> Levels(std::string& error);
    /// Loads and plays level `number` (whose template the host picks as `templateName`) as described
    /// above, in a world of its own; needs the content root and the game's types registered.
    static LevelReport Verify(int number, const std::string& templateName, uint64_t maxFrames = DEFAULT_MAX_FRAMES);
    /// Fills `report`'s search, freeLanes, middle and avoiding from the level's rows; middleSpots[i] is
    /// where a character that never steers crosses rows[i].
    static void SearchChoices(LevelReport& report, const std::vector<ChoiceSearch::Row>& rows,
                              const std::vector<float>& middleSpots, float halfRoad, float reach);
    /// Stars (0 to 3, as the result screen gives them) of the best body of `result`; 0 when no way wins.
    static int Stars(const ChoiceSearch::Result& result);
    /// One line per fault that lets a player of level FIRST_CHOICE_LEVEL or later through without
    /// choosing (a free lane in a row of gates; the line held without steering, searched or played, or
    /// the best way around every gate, winning three stars), naming the level, the row or route and
    /// its objects; empty for the levels before.
    static std::vector<std::string> ChoiceProblems(const LevelReport& report);
    /// The table, one header line and one line per level.
    static std::string Table(const std::vector<LevelReport>& levels);
    /// Verifies levels `first` to `last` (1-based, inclusive; last 0: through the last level), prints
    /// the table (and what failed) to stdout; 0 when every one loaded cleanly and is winnable, else 1
    /// (also when the range names a level the host does not list).
    static int Run(uint64_t maxFrames = DEFAULT_MAX_FRAMES, int first = 1, int last = 0);
};

}  // namespace app
