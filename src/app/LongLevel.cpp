/*
 * Builds a longer copy of a level's JSON by repeating its road segment, and writes a content
 * folder that holds it. RepeatLevel works on its own copy: it checks and measures the segment,
 * replaces the road's children, then extends the scenery and the ground from the same added
 * length. The lookup helpers return pointers into the JSON tree, which hold only until the array
 * they point into is replaced. WriteLongLevelContent copies the folder first and rewrites one
 * level file inside the copy.
 */
#include "app/LongLevel.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace app {

namespace {

using nlohmann::json;

const json* ComponentOf(const json& object, const std::string& type) {
    // operator[] on a const json must not be given a missing key, so the key is tested first.
    if (!object.contains("components")) return nullptr;
    for (const json& component : object["components"])
        if (component.value("type", "") == type) return &component;
    return nullptr;
}

json* ComponentOf(json& object, const std::string& type) {
    // Dropping const is sound here because the caller's object was not const to begin with.
    return const_cast<json*>(ComponentOf(std::as_const(object), type));
}

bool HoldsInstance(const json& object, const std::string& instance) {
    // The object itself counts as well as its descendants, at any depth.
    if (object.value("instance", "") == instance) return true;
    if (object.contains("children"))
        for (const json& child : object["children"])
            if (HoldsInstance(child, instance)) return true;
    return false;
}

/// Whether a formula below `object` multiplies ("*2").
bool Multiplies(const json& object) {
    if (object.is_object()) {
        for (const auto& [key, value] : object.items())
            if (((key == "calculation" || key == "calculationTall" || key == "calculationWeight") && value.is_string() &&
                 value.get<std::string>().find('*') != std::string::npos) ||
                Multiplies(value))
                return true;
    } else if (object.is_array()) {
        for (const json& value : object)
            if (Multiplies(value)) return true;
    }
    return false;
}

json* ChildNamed(json& object, const std::string& name) {
    if (!object.contains("children")) return nullptr;
    for (json& child : object["children"])
        if (child.value("name", "") == name) return &child;
    return nullptr;
}

/// z of an object's transform as a float, whatever number type the JSON holds it in.
float ZOf(const json& object) { return object["transform"]["position"][2].get<float>(); }

void SetZ(json& object, float z) { object["transform"]["position"][2] = z; }

}  // namespace

json RepeatLevel(const json& level, int times) {
    if (times < 1) throw std::invalid_argument("RepeatLevel: times must be at least 1, not " + std::to_string(times));
    json out = level;
    json* road = ChildNamed(out, "Road");
    if (!road) throw std::invalid_argument("RepeatLevel: the level has no child 'Road'");
    json* segment = nullptr;
    for (json& child : (*road)["children"])
        if (ComponentOf(child, "SolidRoad")) {
            if (segment) throw std::invalid_argument("RepeatLevel: the road has more than one segment");
            segment = &child;
        }
    if (!segment) throw std::invalid_argument("RepeatLevel: the road has no SolidRoad segment");
    const json& points = (*ComponentOf(*segment, "SolidRoad"))["fields"]["points"];
    if (points.size() != 2) throw std::invalid_argument("RepeatLevel: the segment is not one straight piece");
    const float length = points[1][2].get<float>() - points[0][2].get<float>();
    // Written as a negated test so that a NaN length is rejected too.
    if (!(length > 0)) throw std::invalid_argument("RepeatLevel: the segment does not run along +z");
    // The first copy is already there: a segment 100 long taken 3 times adds 200.
    const float added = length * static_cast<float>(times - 1);

    // The segment once per length (a segment is capped well below a long road), its rows with it; the
    // finish row only on the last. A row that multiplies the body is kept to the first copy: taken
    // fifty times it would grow the body 2^50-fold, far past any size the game is made for, where the
    // character stalls.
    json finishRow;
    // `pieces` is what the first copy carries, `repeated` what the later ones do; the finish row
    // goes into neither.
    json pieces = json::array();
    json repeated = json::array();
    for (const json& child : (*segment)["children"]) {
        if (ComponentOf(child, "GroupElement") && HoldsInstance(child, "Props/Finish")) {
            finishRow = child;
            continue;
        }
        pieces.push_back(child);
        if (!Multiplies(child)) repeated.push_back(child);
    }
    if (finishRow.is_null()) throw std::invalid_argument("RepeatLevel: the segment has no row holding 'Props/Finish'");
    const std::string name = segment->value("name", "Segment");
    json segments = json::array();
    for (int k = 0; k < times; ++k) {
        // With times 3, a segment "Segment" at z 0 and 100 long gives "Segment" at 0, "Segment_2"
        // at 100 and "Segment_3" at 200.
        json copy = *segment;
        if (k > 0) copy["name"] = name + "_" + std::to_string(k + 1);
        // The road moves each segment to where the one before ends; placed there already all the same.
        if (copy.contains("transform") && copy["transform"].contains("position"))
            SetZ(copy, ZOf(*segment) + length * static_cast<float>(k));
        copy["children"] = k == 0 ? pieces : repeated;
        if (k == times - 1) copy["children"].push_back(finishRow);
        segments.push_back(std::move(copy));
    }
    json others = json::array();
    // The segment is recognised by its address, so this must run before the road's children are
    // replaced; after that `segment` no longer points to anything.
    for (json& child : (*road)["children"])
        if (&child != segment) others.push_back(std::move(child));
    (*road)["children"] = std::move(segments);
    for (json& child : others) (*road)["children"].push_back(std::move(child));

    // The scenery: the road's other children at a fixed spacing, continued to the stretched end.
    json& roadChildren = (*road)["children"];
    json scenery = json::array();
    json kept = json::array();
    for (json& child : roadChildren) {
        if (!ComponentOf(child, "SolidRoad") && child.contains("instance") && child.contains("transform"))
            scenery.push_back(child);
        else kept.push_back(child);
    }
    // The spacing comes from the first two pieces, so a road with fewer keeps its scenery as it
    // is.
    if (scenery.size() >= 2) {
        const float spacing = ZOf(scenery[1]) - ZOf(scenery[0]);
        // Fixed before the loop, because scenery.back() moves on with every piece added. Pieces at
        // 0, 10 and 20 with 40 added give a last of 60, so new ones land at 30, 40, 50 and 60.
        const float last = ZOf(scenery.back()) + added;
        // A copy, not a reference: push_back may move the array's elements.
        const json pattern = scenery.back();
        const std::string base = pattern.value("name", "Scenery");
        // Cuts trailing digits, "Tree12" to "Tree"; a name of digits alone leaves an empty stem,
        // as npos + 1 wraps to 0.
        const std::string stem = base.substr(0, base.find_last_not_of("0123456789") + 1);
        // Without a positive spacing the end would never be reached, hence the test. The small
        // tolerance keeps a piece that float rounding puts just past the end.
        for (size_t i = scenery.size(); spacing > 0 && ZOf(scenery.back()) + spacing <= last + 1e-3f; ++i) {
            json copy = pattern;
            copy["name"] = stem + std::to_string(i);
            SetZ(copy, ZOf(scenery.back()) + spacing);
            scenery.push_back(std::move(copy));
        }
    }
    for (json& child : scenery) kept.push_back(std::move(child));
    roadChildren = std::move(kept);

    // The ground is one box under the whole road.
    if (json* ground = ChildNamed(out, "Ground")) {
        if (json* box = ComponentOf(*ground, "BoxCollider")) {
            json& size = (*box)["fields"]["size"];
            size[2] = size[2].get<float>() + added;
            // A box centred on its object grows both ways, so half the added length moves it
            // forward and its near edge stays put: size 100 at z 50 with 200 added becomes size
            // 300 at z 150, still starting at 0.
            SetZ(*ground, ZOf(*ground) + added / 2);
        }
    }
    return out;
}

std::filesystem::path WriteLongLevelContent(const std::filesystem::path& content, const std::filesystem::path& folder,
                                            const std::string& levelName, int times) {
    namespace fs = std::filesystem;
    const fs::path target = folder / "content";
    // The copy below does not overwrite existing files, so an earlier result has to go first.
    // `content` must not be this same folder, since it would be erased before being read.
    fs::remove_all(target);
    fs::create_directories(folder);
    fs::copy(content, target, fs::copy_options::recursive);
    const fs::path file = target / (levelName + ".json");
    std::ifstream in(file);
    if (!in) throw std::invalid_argument("WriteLongLevelContent: cannot read '" + file.string() + "'");
    const json level = json::parse(in);
    // The level is fully parsed by now, which matters because opening the same file for writing
    // empties it.
    in.close();
    std::ofstream(file) << RepeatLevel(level, times).dump(1);
    return target;
}

}  // namespace app
