/*
 * Explores what a character can become by choosing, row after row, which objects to run into. Rows
 * groups the objects by depth, and Choices lists the distinct ordered sets one sideways sweep can
 * touch in a row. SearchWith carries a map of living bodies from row to row, merging ways that
 * reach the same body, and gathers the wins, the losses and the ways to them. Search, Follow and
 * SearchAvoidingGates differ only in the choices they hand it.
 */
#include "app/ChoiceSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "level/Gem.h"
#include "player/Formula.h"

namespace app {

namespace {

using Kind = ChoiceSearch::TrackObject::Kind;

/// The value after a formula, or the value unchanged when the formula is empty or does not evaluate.
int32_t After(int32_t current, const std::string& formula, bool tall) {
    if (formula.empty()) return current;
    const Formula::Result result = tall ? Formula::EvaluateTall(current, formula) : Formula::EvaluateWeight(current, formula);
    return result ? result.value : current;
}

/// The way taken so far, shared between the ways that branch from it.
struct WayStep {
    std::string name;
    // Nodes are const and shared, so branching a way copies one pointer instead of the whole list
    // of names.
    std::shared_ptr<const WayStep> previous;
};

struct Way {
    // The most gems of all ways merged into this body, so possibly from another way than the one
    // in steps.
    int gems = 0;
    /// Body-changing objects taken, and the way that took the fewest.
    int changes = 0;
    /// Choices along that way that would have killed the body where it stood.
    int losingChoices = 0;
    std::shared_ptr<const WayStep> steps;
};

// Bodies equal in tall and weight are one key; that is what merges ways and keeps the search from
// growing with every combination.
struct BodyOrder {
    bool operator()(const ChoiceSearch::Body& a, const ChoiceSearch::Body& b) const {
        return std::pair(a.tall, a.weight) < std::pair(b.tall, b.weight);
    }
};
using Ways = std::map<ChoiceSearch::Body, Way, BodyOrder>;

/// Whether the crossing span [a, b] touches `object`, `reach` being the character's half width.
bool Touches(const ChoiceSearch::TrackObject& object, float a, float b, float reach) {
    const float extent = object.halfWidth + reach;
    // Strict on both sides, so a span that merely meets the edge misses. With x 2, half width 1
    // and reach 0.5 the object covers 0.5 to 3.5: the span [-1, 0.5] does not touch it, [-1, 0.6]
    // does. With a equal to b this tests a single spot.
    return object.x - extent < b && object.x + extent > a;
}

/// Each set in the orders a sweep meets it, leftwards and rightwards: by depth, except that objects
/// within TIE_DEPTH of each other come in the sweep's order.
std::vector<std::vector<size_t>> InSweepOrders(const ChoiceSearch::Row& row,
                                               const std::vector<std::vector<size_t>>& touchedSets) {
    std::set<std::vector<size_t>> orders;
    std::vector<std::vector<size_t>> choices;
    for (const std::vector<size_t>& touched : touchedSets) {
        for (int direction : {1, -1}) {
            std::vector<size_t> order = touched;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t i, size_t j) { return direction * row[i].x < direction * row[j].x; });
            // Only neighbours are compared, because "within TIE_DEPTH" is not transitive and would
            // break std::sort's ordering rules: of depths 0, 0.6 and 1.2 times TIE_DEPTH, the
            // middle one ties with both others, which do not tie with each other. Each swap puts a
            // deeper object behind a shallower one, so the loop ends.
            for (bool swapped = true; swapped;) {
                swapped = false;
                for (size_t k = 0; k + 1 < order.size(); ++k)
                    if (row[order[k]].z > row[order[k + 1]].z + ChoiceSearch::TIE_DEPTH) {
                        std::swap(order[k], order[k + 1]);
                        swapped = true;
                    }
            }
            // Both directions often give the same order, for instance with one object or none; it
            // is kept once.
            if (orders.insert(order).second) choices.push_back(std::move(order));
        }
    }
    return choices;
}

// The chain leads from the last step back to the first, hence the reversal. A null pointer, a way
// that changed nothing, gives an empty list.
std::vector<std::string> Unwind(const std::shared_ptr<const WayStep>& last) {
    std::vector<std::string> names;
    for (const WayStep* step = last.get(); step; step = step->previous.get()) names.push_back(step->name);
    std::reverse(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<ChoiceSearch::Row> ChoiceSearch::Rows(std::vector<TrackObject> objects) {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const TrackObject& a, const TrackObject& b) { return a.z < b.z; });
    std::vector<Row> rows;
    float rowStart = 0;
    for (TrackObject& object : objects) {
        // Depth is measured from the row's first object, not from the one before, so a chain of
        // close objects cannot stretch a row. Depths of 0, 0.8 and 1.6 times ROW_DEPTH make two
        // rows: the first two objects, then the third.
        if (rows.empty() || object.z > rowStart + ROW_DEPTH) {
            rows.emplace_back();
            rowStart = object.z;
        }
        rows.back().push_back(std::move(object));
    }
    return rows;
}

std::vector<std::vector<size_t>> ChoiceSearch::Choices(const Row& row, float halfRoad, float reach) {
    // What a sweep touches only changes where one of its ends crosses the edge of an object's reach,
    // so spans between one spot inside each stretch between neighbouring edges (and the road's own
    // edges) see every set.
    std::vector<float> edges = {-halfRoad, halfRoad};
    for (const TrackObject& object : row) {
        const float extent = object.halfWidth + reach;
        for (float edge : {object.x - extent, object.x + extent})
            if (edge > -halfRoad && edge < halfRoad) edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end());
    // For a half road of 4 and one object at 0 with half width 1 and reach 1, the edges are -4,
    // -2, 2, 4 and the spots -4, -3, 0, 3, 4. The spans between them yield two sets: nothing, and
    // the object.
    std::vector<float> spots = {-halfRoad, halfRoad};
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        if (edges[i + 1] > edges[i]) spots.push_back(0.5f * (edges[i] + edges[i + 1]));
    std::sort(spots.begin(), spots.end());
    std::set<std::vector<size_t>> seen;
    std::vector<std::vector<size_t>> touchedSets;
    for (size_t a = 0; a < spots.size(); ++a) {
        // Starting at a includes the span of one spot, a character that does not move sideways. An
        // empty row still yields one choice, the empty set.
        for (size_t b = a; b < spots.size(); ++b) {
            std::vector<size_t> touched;
            for (size_t i = 0; i < row.size(); ++i)
                if (Touches(row[i], spots[a], spots[b], reach)) touched.push_back(i);
            if (seen.insert(touched).second) touchedSets.push_back(std::move(touched));
        }
    }
    return InSweepOrders(row, touchedSets);
}

// The limits themselves are deadly: weight 1 with tall 11 lives, tall 10 does not.
bool ChoiceSearch::Dead(const Body& body) { return body.weight <= 0 || body.tall <= 10; }

bool ChoiceSearch::ChangesBody(const TrackObject& object) {
    return object.kind != Kind::Gem && object.kind != Kind::Kicker;
}

bool ChoiceSearch::IsGate(const TrackObject& object) {
    return object.kind == Kind::TallGate || object.kind == Kind::WeightGate || object.kind == Kind::Scaler;
}

std::vector<ChoiceSearch::Lane> ChoiceSearch::FreeLanes(const Row& row, float halfRoad, float reach) {
    // Lanes matter only where there is a gate to avoid, but in such a row every body-changing
    // object closes its stretch, not just the gates.
    if (std::none_of(row.begin(), row.end(), IsGate)) return {};
    std::vector<Lane> closed;
    for (const TrackObject& object : row)
        if (ChangesBody(object))
            closed.push_back({object.x - object.halfWidth - reach, object.x + object.halfWidth + reach});
    std::sort(closed.begin(), closed.end(), [](const Lane& a, const Lane& b) { return a.from < b.from; });
    std::vector<Lane> free;
    float open = -halfRoad;
    for (const Lane& lane : closed) {
        if (std::min(lane.from, halfRoad) - open >= MIN_FREE_LANE) free.push_back({open, std::min(lane.from, halfRoad)});
        // The maximum matters when a wide object covers a later, narrower one: after [-3, 1] and
        // [-2, 0] the road opens at 1, not at 0.
        open = std::max(open, lane.to);
    }
    if (halfRoad - open >= MIN_FREE_LANE) free.push_back({open, halfRoad});
    return free;
}

// Changes the body in place and returns false once it is dead. A body killed by the first of two
// formulas keeps its other value, since && skips the second.
bool ChoiceSearch::Apply(const TrackObject& object, Body& body) {
    auto tall = [&](const std::string& formula) {
        body.tall = After(body.tall, formula, true);
        return !Dead(body);
    };
    auto weight = [&](const std::string& formula) {
        body.weight = After(body.weight, formula, false);
        return !Dead(body);
    };
    switch (object.kind) {
        case Kind::TallGate:
        case Kind::Cutter:
            return tall(object.formula);
        case Kind::WeightGate:
            return weight(object.formula);
        case Kind::Scaler:
            return weight(object.formulaWeight) && tall(object.formula);
        case Kind::Bomb:
            return weight(object.formula) && tall(object.formula);
        case Kind::Barrier:
            // The larger measure takes the hit; on a tie it is tall.
            return body.weight > body.tall ? weight(object.formula) : tall(object.formula);
        case Kind::Gem:
        case Kind::Kicker:
            break;
    }
    return true;
}

namespace {

/// Every way through `rows` that takes, at row i, one of choicesOf(i) (see ChoiceSearch::Search).
template <class ChoicesOf>
ChoiceSearch::Result SearchWith(const std::vector<ChoiceSearch::Row>& rows, ChoiceSearch::Body start, size_t maxStates,
                                ChoicesOf choicesOf) {
    using Body = ChoiceSearch::Body;
    using TrackObject = ChoiceSearch::TrackObject;
    using Result = ChoiceSearch::Result;
    auto Dead = ChoiceSearch::Dead;
    auto Apply = ChoiceSearch::Apply;
    auto ChangesBody = ChoiceSearch::ChangesBody;
    Result result;
    Ways ways;
    ways[start] = Way{};
    if (Dead(start)) {
        // A dead start is a loss after zero objects. With no ways left the rows add nothing, and
        // the result stays unwinnable.
        result.shortestLoss = 0;
        ways.clear();
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const ChoiceSearch::Row& row = rows[r];
        Ways next;
        const std::vector<std::vector<size_t>> choices = choicesOf(r);
        // Survivors wait here because the number of deadly choices from this body is known only
        // after all have been tried. If one of three kills, both survivors get one more losing
        // choice.
        std::vector<std::pair<Body, Way>> survivors;
        for (const auto& [body, way] : ways) {
            survivors.clear();
            int deadly = 0;
            for (const std::vector<size_t>& choice : choices) {
                Body after = body;
                Way taken = way;
                bool alive = true;
                for (size_t index : choice) {
                    const TrackObject& object = row[index];
                    if (object.kind == Kind::Gem) taken.gems += Gem::VALUE;
                    if (!ChangesBody(object)) continue;
                    ++taken.changes;
                    // Recorded before the object is applied, so a losing way's list ends with the
                    // object that killed.
                    taken.steps = std::make_shared<const WayStep>(WayStep{object.name, taken.steps});
                    if (!Apply(object, after)) {
                        alive = false;
                        break;
                    }
                }
                if (alive) {
                    survivors.emplace_back(after, std::move(taken));
                    continue;
                }
                ++deadly;
                if (!result.shortestLoss || taken.changes < *result.shortestLoss) {
                    result.shortestLoss = taken.changes;
                    result.lossWay = Unwind(taken.steps);
                }
            }
            for (auto& [after, taken] : survivors) {
                taken.losingChoices += deadly;
                // When the body is already there, gems take the maximum, while changes, steps and
                // losingChoices move together so that they describe one and the same way.
                auto [it, inserted] = next.try_emplace(after, taken);
                if (inserted) continue;
                it->second.gems = std::max(it->second.gems, taken.gems);
                if (taken.changes < it->second.changes) {
                    it->second.changes = taken.changes;
                    it->second.steps = taken.steps;
                    it->second.losingChoices = taken.losingChoices;
                }
            }
        }
        // Taken before the cut below, so it can exceed maxStates.
        result.states = std::max(result.states, next.size());
        if (next.size() > maxStates) {
            result.truncated = true;
            std::vector<std::pair<Body, Way>> kept(next.begin(), next.end());
            // Keeps the maxStates bodies with the largest tall plus weight. From here on the
            // search is not exhaustive: a way through a dropped body is lost, which is what
            // truncated tells the caller.
            std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(maxStates), kept.end(),
                             [](const auto& a, const auto& b) {
                                 return a.first.tall + a.first.weight > b.first.tall + b.first.weight;
                             });
            kept.resize(maxStates);
            next = Ways(kept.begin(), kept.end());
        }
        ways = std::move(next);
    }
    for (const auto& [body, way] : ways) {
        // The first survivor is taken whatever its size, as winnable is still false. Later ones
        // need a strictly larger sum, so on a tie the body with the smaller tall stays, being
        // earlier in the map.
        if (!result.winnable || body.tall + body.weight > result.best.tall + result.best.weight) {
            result.best = body;
            result.bestWay = Unwind(way.steps);
            result.losingChoices = way.losingChoices;
        }
        // The most gems over all surviving bodies, not necessarily those of bestWay.
        result.gems = std::max(result.gems, way.gems);
        result.winnable = true;
    }
    return result;
}

}  // namespace

ChoiceSearch::Result ChoiceSearch::Search(const std::vector<Row>& rows, float halfRoad, float reach, Body start,
                                          size_t maxStates) {
    return SearchWith(rows, start, maxStates, [&](size_t r) { return Choices(rows[r], halfRoad, reach); });
}

ChoiceSearch::Result ChoiceSearch::Follow(const std::vector<Row>& rows, const std::vector<float>& spots, float reach) {
    return SearchWith(rows, Body{}, MAX_STATES, [&](size_t r) {
        // A row without a spot of its own is crossed at 0, the middle of the road.
        const float spot = r < spots.size() ? spots[r] : 0.0f;
        std::vector<size_t> touched;
        for (size_t i = 0; i < rows[r].size(); ++i)
            if (Touches(rows[r][i], spot, spot, reach)) touched.push_back(i);
        // Even one spot can give two choices, when objects touched there are too close in depth
        // for their order to be settled; both are searched.
        return InSweepOrders(rows[r], {touched});
    });
}

std::optional<ChoiceSearch::Result> ChoiceSearch::SearchAvoidingGates(const std::vector<Row>& rows, float halfRoad,
                                                                      float reach) {
    std::vector<std::vector<std::vector<size_t>>> allowed;
    for (const Row& row : rows) {
        std::vector<std::vector<size_t>> choices = Choices(row, halfRoad, reach);
        std::erase_if(choices, [&](const std::vector<size_t>& choice) {
            return std::any_of(choice.begin(), choice.end(), [&](size_t i) { return IsGate(row[i]); });
        });
        // Every choice of this row includes a gate. No result at all thus means the gates cannot
        // be avoided, whereas an unwinnable result means they can, but the body does not survive.
        if (choices.empty()) return std::nullopt;
        allowed.push_back(std::move(choices));
    }
    return SearchWith(rows, Body{}, MAX_STATES, [&](size_t r) { return allowed[r]; });
}

}  // namespace app
