/*
 * Keeps a sorted copy of (depth, index) pairs, so a range lookup is one binary search and a walk
 * over the matches. Build has to run again whenever the depths change.
 */
#include "engine/math/DepthWindow.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DepthWindow::Build(const std::vector<float>& depths) {
    sorted_.clear();
    sorted_.reserve(depths.size());
    for (size_t i = 0; i < depths.size(); ++i)
        if (!std::isnan(depths[i])) sorted_.emplace_back(depths[i], static_cast<uint32_t>(i));
    std::sort(sorted_.begin(), sorted_.end());
}

size_t DepthWindow::LowerBound(float from) const {
    // NaN compares false with everything, which would start the walk at the front: none is found.
    if (std::isnan(from)) return sorted_.size();
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), from,
                               [](const std::pair<float, uint32_t>& entry, float depth) { return entry.first < depth; });
    return static_cast<size_t>(at - sorted_.begin());
}

void DepthWindow::Query(float from, float to, std::vector<uint32_t>& out) const {
    out.clear();
    // Negated so that a NaN bound, like from > to, leaves the result empty.
    if (!(from <= to)) return;
    for (size_t at = LowerBound(from); at < sorted_.size() && sorted_[at].first <= to; ++at)
        out.push_back(sorted_[at].second);
    // Depths {5, 1, 3} over [1, 5] are met as entries 1, 2, 0 and returned as 0, 1, 2.
    std::sort(out.begin(), out.end());
}

}  // namespace engine
