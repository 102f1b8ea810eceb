#pragma once
// What a level's track allows, whatever the player steers: a search over every choice of way through
// the rows of track objects, with the body's own formula evaluator and death rule.
//
// The model:
// - The track objects ahead of the character's start and before the finish line are taken where they
//   stand when the level is placed (objects that move are taken at their starting spot), in the
//   character's parent space, where the character runs along z and steers along x.
// - Objects whose depths lie within ROW_DEPTH of the first one of a group form a row. The character
//   crosses a row over a lateral span [a, b] of [−halfRoad, halfRoad] (a single spot when a = b: it
//   may swipe sideways while it passes, as the bot does between two gates side by side) and touches
//   every object of the row whose trigger box reaches the span, `reach` (the capsule's radius) being
//   the character's half width. The distinct sets touched over all spans are the row's choices (left
//   lane, right lane, the gap between them where there is one, both gates, a gem together with the
//   gate behind it, ...). A set is met in depth order, except that objects within TIE_DEPTH of each
//   other are met in the sweep's order, leftwards or rightwards: both are choices. Between rows the
//   character is taken to reach any spot it wants.
// - The objects of a choice act in depth order, each as the game's own component does: a height or
//   girth gate applies its formula, a scaler girth then height, a bomb its formula to girth then
//   height, a cutter to height, a barrier to the larger value (height on a tie); a gem adds
//   Gem::VALUE to the run's gems; a kicker changes nothing. Formulas are evaluated by Formula, as the
//   body evaluates them; a formula that does not evaluate leaves the value, as in the body.
// - The body is dead, and the run lost, the moment a formula leaves it with girth ≤ 0 or height ≤ 10
//   hundredths (Player::Dead); the finish line is reached alive or not at all.
// The future of a run depends only on the body's two values, so ways that reach the same values after
// a row are merged, keeping the most gems and the fewest body-changing objects taken so far. With
// MAX_STATES distinct bodies after a row the rest (the smallest by Power) are dropped and the result
// says it was cut short.
// Besides every way, two single routes are followed through the same model: a line held at one spot
// per row (the player who never steers), and the best way that touches no gate or scaler.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class ChoiceSearch {
public:
    /// Depth (world units) within which track objects form one row.
    static constexpr float ROW_DEPTH = 2;
    /// Depth difference (world units) below which two objects of a row may be met in either order.
    static constexpr float TIE_DEPTH = 1;
    /// Most distinct bodies kept after a row.
    static constexpr size_t MAX_STATES = 200000;
    /// Narrowest stretch (world units) a free lane needs: gates that meet edge to edge leave none.
    static constexpr float MIN_FREE_LANE = 0.01f;

    struct TrackObject {
        enum class Kind { TallGate, WeightGate, Scaler, Barrier, Bomb, Cutter, Gem, Kicker };
        Kind kind = Kind::Kicker;
        /// How the object is named in a losing way ("Row02/TallGate1").
        std::string name;
        /// Lateral place, depth and half the width of the trigger box, in the character's parent space.
        float x = 0;
        float z = 0;
        float halfWidth = 0;
        /// The object's formula; a scaler's height formula.
        std::string formula;
        /// A scaler's girth formula.
        std::string formulaWeight;
    };
    using Row = std::vector<TrackObject>;
    /// A stretch of the steering range, from < to.
    struct Lane {
        float from = 0;
        float to = 0;
    };

    /// The body's values in hundredths, as the body keeps them.
    struct Body {
        int32_t tall = 20;
        int32_t weight = 20;
        bool operator==(const Body&) const = default;
    };

    struct Result {
        /// Some way reaches the finish alive.
        bool winnable = false;
        /// The body with the best Power at the finish (meaningful when winnable).
        Body best;
        /// The most gems (Gem::VALUE each) on a way that reaches the finish alive.
        int gems = 0;
        /// The fewest body-changing objects after which some way kills the body; empty when none does.
        std::optional<int> shortestLoss;
        /// The objects of that way that change the body, in order.
        std::vector<std::string> lossWay;
        /// The objects that change the body on a way to `best`, in order, and how many of the choices
        /// of the rows it crossed would have killed the body there (how narrow the way is).
        std::vector<std::string> bestWay;
        int losingChoices = 0;
        /// The most distinct bodies after one row, and whether MAX_STATES cut the search.
        size_t states = 0;
        bool truncated = false;

        /// Power of `best`: (height + girth) × 0.5, in world units.
        double BestPower() const { return (best.tall + best.weight) / 200.0; }
    };

    /// Groups objects into rows by depth (see the model above), rows and objects in depth order.
    static std::vector<Row> Rows(std::vector<TrackObject> objects);
    /// The distinct ordered sets of objects (indices into `row`, in the order they act) that a
    /// crossing over a lateral span of [−halfRoad, halfRoad] touches, `reach` being the character's
    /// half width. The empty set is a choice only where some spot touches nothing.
    static std::vector<std::vector<size_t>> Choices(const Row& row, float halfRoad, float reach);
    /// The body dies (Player::Dead): girth ≤ 0 or height ≤ 10 hundredths.
    static bool Dead(const Body& body);
    /// Applies one object's formulas to `body` as its component does; false when a formula leaves it
    /// dead (the rest of that object's formulas are not applied: the run is lost). Gems and kickers
    /// change nothing here.
    static bool Apply(const TrackObject& object, Body& body);
    /// Whether the object changes the body through formulas (not a gem or kicker).
    static bool ChangesBody(const TrackObject& object);
    /// A height or girth gate or a scaler: what the player chooses between.
    static bool IsGate(const TrackObject& object);
    /// The stretches of [−halfRoad, halfRoad], at least MIN_FREE_LANE wide, where a crossing of `row`
    /// touches nothing that changes the body (gems and kickers close no lane); empty for a row without a
    /// gate, whose lanes choose nothing.
    static std::vector<Lane> FreeLanes(const Row& row, float halfRoad, float reach);

    /// Searches every way through `rows` from `start` (a new body: 20 and 20 hundredths).
    static Result Search(const std::vector<Row>& rows, float halfRoad, float reach, Body start,
                         size_t maxStates = MAX_STATES);
    static Result Search(const std::vector<Row>& rows, float halfRoad, float reach) {
        return Search(rows, halfRoad, reach, Body{});
    }
    /// The ways of a character that crosses rows[i] at the single spot spots[i] (objects within TIE_DEPTH
    /// met in either order); a missing spot is 0.
    static Result Follow(const std::vector<Row>& rows, const std::vector<float>& spots, float reach);
    /// Every way that touches no gate or scaler; nullopt when some row cannot be crossed so.
    static std::optional<Result> SearchAvoidingGates(const std::vector<Row>& rows, float halfRoad, float reach);
};

}  // namespace app
