#pragma once
// A level made longer by repeating its road: what the benchmarks run to see whether a frame's cost
// follows the work near the character or the whole level. Not content: the game never ships one.
//
// The level's one straight road segment is repeated `times` along the road with its rows of track
// objects, except the finish row, which only the last copy carries, and a row that multiplies the
// body, which only the first does (repeated it would grow the body past any size); the scenery along the road is
// repeated at its own spacing, and the ground below is stretched with the road.

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace app {

/// `level` (a level template's JSON) with its road `times` as long; throws std::invalid_argument
/// naming what is missing when the road is not one straight segment with a finish row.
nlohmann::json RepeatLevel(const nlohmann::json& level, int times);

/// A copy of the content folder `content` in `folder` whose level template `levelName` (e.g.
/// "Levels/Level01") is RepeatLevel'ed `times`; returns the new content folder. Throws what
/// RepeatLevel throws, or std::filesystem::filesystem_error.
std::filesystem::path WriteLongLevelContent(const std::filesystem::path& content, const std::filesystem::path& folder,
                                            const std::string& levelName, int times);

}  // namespace app
