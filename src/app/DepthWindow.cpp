/*
 * Finds which depths lie in a closed range: Build sorts them once and Query binary-searches that
 * order, so changed depths need a new Build.
 */
#include "app/DepthWindow.h"

#include <algorithm>
#include <cmath>

namespace app {

void DepthWindow::Build(const std::vector<float>& depths) {
    sorted_.clear();
    sorted_.reserve(depths.size());
    // NaN would break the ordering that sort and lower_bound rely on.
    for (size_t i = 0; i < depths.size(); ++i)
        if (!std::isnan(depths[i])) sorted_.emplace_back(depths[i], static_cast<uint32_t>(i));
    std::sort(sorted_.begin(), sorted_.end());
}

void DepthWindow::Query(float from, float to, std::vector<uint32_t>& out) const {
    out.clear();
    // Written as a negation so that a NaN bound also finds nothing.
    if (!(from <= to)) return;
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), from,
                               [](const std::pair<float, uint32_t>& entry, float depth) { return entry.first < depth; });
    for (; at != sorted_.end() && at->first <= to; ++at) out.push_back(at->second);
    // Returns to index order from depth order.
    std::sort(out.begin(), out.end());
}

}  // namespace app
