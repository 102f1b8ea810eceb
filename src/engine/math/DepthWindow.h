#pragma once
// Entries ordered by depth once, so a look at the stretch of road around the character visits only
// what lies there instead of the whole level. The bot builds it when it lists the track objects and
// asks it every frame for those within its view; the size label walks it from the character forward
// to the nearest gate.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class DepthWindow {
public:
    /// Orders the entries 0 .. depths.size()-1 by `depths[i]` (NaN depths are never returned).
    void Build(const std::vector<float>& depths);
    /// Replaces `out` with the entries whose depth lies in [from, to], in ascending entry order (the
    /// order of the list the depths came from), so a caller visits them as a full scan would.
    void Query(float from, float to, std::vector<uint32_t>& out) const;
    size_t Size() const { return sorted_.size(); }

    /// The first position, in depth order, whose depth is `from` or more (Size() if none): a walk
    /// forward from there meets the entries by rising depth, ties by rising entry.
    size_t LowerBound(float from) const;
    /// The depth and the entry at a position below Size().
    float DepthAt(size_t position) const { return sorted_[position].first; }
    uint32_t EntryAt(size_t position) const { return sorted_[position].second; }

private:
    /// (depth, entry), by depth then entry.
    std::vector<std::pair<float, uint32_t>> sorted_;
};

}  // namespace engine
