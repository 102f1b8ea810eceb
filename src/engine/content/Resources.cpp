/*
 * Turns resource names into files below one root folder, and those files into templates, asset
 * records, scenes or raw bytes. A name passes Locate, directly or through PathOf, before its file
 * is opened; a cache hit skips this, since only names that passed were stored. Templates and
 * assets are cached after a successful load alone, so a failed one is tried again on the next
 * call. The root, both caches and the chain of templates being loaded share one state, and nested
 * template loads come back through it to detect cycles.
 */
#include "engine/content/Resources.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateBuilder.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The record's pointer has lost its static type, so the type it was read as is kept beside it for
// LoadAsset to compare.
struct Asset {
    const Type* type;
    std::shared_ptr<void> record;
};

struct State {
    State() {
        // Cached templates hold objects; the object table must outlive this cache at exit, and statics
        // are destroyed in reverse order of construction, so make sure the table is built first.
        (void)Object::LiveCount();
    }
    fs::path root = "content";
    // Both maps are keyed by the name as asked for, without the root, so entries would answer for
    // the wrong folder if they outlived a change of root.
    std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
    std::unordered_map<std::string, Asset> assets;
    /// Templates being loaded, outermost first (a name that appears twice is a cycle).
    std::vector<std::string> loading;
};

State& TheState() {
    static State state;
    return state;
}

/// A name as it may appear in a message: control characters shown as \xNN.
std::string Printable(std::string_view name) {
    std::string out;
    // Unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 passes
    // through; a newline comes out as \x0a.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

/// The whole file in one read into storage of its size: a stream copied through a string buffer (or
/// an iterator, byte by byte) costs several times the read for the sounds and fonts loaded at start-up.
template <class Buffer>
bool ReadWhole(const fs::path& path, Buffer& out) {
    // Opened at the end so that tellg gives the size; reading then needs the seek back to 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A file that shrank meanwhile reads short: keep what was there rather than trailing zeros.
    out.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the eof and fail bits but not bad, so a file that shrank still counts as
    // read.
    return !in.bad();
}

bool ReadFile(const fs::path& path, std::string& text) { return ReadWhole(path, text); }

/// Whether `path` lies inside `folder`, after following links.
bool IsInside(const fs::path& path, const fs::path& folder) {
    // weakly_canonical accepts a path whose tail does not exist, so a missing file passes this
    // test and can be reported as missing instead of rejected.
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // Compared step by step, not as text: "/data/content2" shares a text prefix with
    // "/data/content" but differs at its second step, so it is outside.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // A trailing separator makes an empty last step of `base`.
    return b == base.end() || (std::next(b) == base.end() && b->empty());
}

/// {"type": "<type's name>", "fields": {...}} into `record`; failures are left in `context`.
bool ReadAssetBody(const JsonValue& json, const Type& type, void* record, ReadContext& context) {
    if (!context.CheckKeys(json, {"type", "fields"})) return false;
    auto declared = json.find("type");
    if (declared == json.end() || !declared->is_string() || *declared != type.GetName()) {
        // Entered even when the key is absent, so the error points at /type in both cases.
        auto scope = context.Enter("type");
        std::string expected = "expected \"" + type.GetName() + "\"";
        if (declared != json.end() && declared->is_string())
            expected += ", found \"" + declared->get<std::string>() + "\"";
        return context.Fail(expected);
    }
    auto fields = json.find("fields");
    // Without "fields" the record stays as CreateRecord made it, which is valid.
    if (fields == json.end()) return true;
    auto scope = context.Enter("fields");
    return type.ReadFields(record, *fields, context);
}

}  // namespace

void Resources::SetRoot(fs::path root) {
    ClearCache();
    TheState().root = std::move(root);
}

const fs::path& Resources::GetRoot() { return TheState().root; }

bool Resources::IsSafeName(std::string_view name, std::string* why) {
    auto reject = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Must come first: front() below needs a character to look at.
    if (name.empty()) return reject("the name is empty");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return reject("it holds a control character");
        if (c == '\\') return reject("it holds a backslash (use '/')");
    }
    // Joining an absolute path to the root with operator/ would drop the root altogether.
    if (name.front() == '/') return reject("it is an absolute path");
    if (name.size() >= 2 && name[1] == ':') return reject("it starts with a drive letter");
    size_t start = 0;
    // Checks each step between slashes. For "a/" the second round starts at 2, the name's size,
    // where substr still yields an empty step, so a trailing slash is caught.
    while (true) {
        size_t slash = name.find('/', start);
        std::string_view step = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (step.empty()) return reject("it has an empty step ('//' or a trailing '/')");
        if (step == "..") return reject("it has a '..' step");
        if (step == ".") return reject("it has a '.' step");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// The checks on the text run first, then the one that follows links. When the second refuses,
// `path` already holds the refused location, so callers may use it only after true.
bool Resources::Locate(std::string_view name, std::string_view extension, fs::path& path, std::string& why) {
    if (!IsSafeName(name, &why)) return false;
    const fs::path& root = TheState().root;
    // Appended as text rather than set as the path's extension, so a dot in the name survives:
    // "v1.2" gives "v1.2.json".
    path = root / (std::string(name) + std::string(extension));
    if (!IsInside(path, root)) {
        why = "it resolves outside the content folder";
        return false;
    }
    return true;
}

fs::path Resources::PathOf(std::string_view name, std::string_view extension) {
    fs::path path;
    std::string why;
    if (Locate(name, extension, path, why)) return path;
    Log::Error("Resources: rejected the resource name '" + Printable(name) + "': " + why);
    return {};
}

bool Resources::Exists(std::string_view name, std::string_view extension) {
    fs::path path = PathOf(name, extension);
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool Resources::LoadBytes(std::string_view name, std::string_view extension, std::vector<uint8_t>& bytes,
                          std::string& why) {
    fs::path path;
    if (!Locate(name, extension, path, why)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        why = "there is no file " + path.string();
        return false;
    }
    if (!ReadWhole(path, bytes)) {
        why = path.string() + " cannot be read";
        return false;
    }
    return true;
}

bool Resources::ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) { return ReadWhole(path, bytes); }

// Logs only a rejected name: a missing file is left to the caller, and an invalid one was reported
// while it loaded.
std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view name) {
    LoadResult result;
    std::string detail;
    std::shared_ptr<const Template> loaded = LoadNestedTemplate(name, result, detail);
    if (result == LoadResult::Rejected)
        Log::Error("Resources: rejected the template name '" + Printable(name) + "': " + detail);
    return loaded;
}

std::shared_ptr<const Template> Resources::LoadNestedTemplate(std::string_view name, LoadResult& result,
                                                              std::string& detail) {
    State& state = TheState();
    std::string key(name);
    // Looked up before the cycle and depth checks, which concern only loads still under way; a
    // cached template has finished its own.
    if (auto it = state.templates.find(key); it != state.templates.end()) {
        result = LoadResult::Loaded;
        return it->second;
    }
    fs::path path;
    if (!Locate(name, ".json", path, detail)) {
        result = LoadResult::Rejected;
        return nullptr;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        result = LoadResult::Missing;
        return nullptr;
    }
    // If A holds B and B holds A, `loading` is [A, B] when A is asked for again, and `detail`
    // reads "A -> B -> A". With 32 loads under way, a further uncached one is refused as too deep.
    const bool cyclic = std::find(state.loading.begin(), state.loading.end(), key) != state.loading.end();
    if (cyclic || state.loading.size() >= MAX_TEMPLATE_NESTING) {
        detail.clear();
        for (const std::string& step : state.loading) detail += step + " -> ";
        detail += key;
        result = cyclic ? LoadResult::Cyclic : LoadResult::TooDeep;
        return nullptr;
    }
    // Set ahead so that both failure returns below carry it.
    result = LoadResult::Invalid;
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error(path.string() + ": cannot be read");
        return nullptr;
    }
    // The name must be on the chain while Parse runs, because templates nested in this one are
    // loaded during that call.
    state.loading.push_back(key);
    std::shared_ptr<const Template> loaded = Template::Parse(key, text, path.string());
    state.loading.pop_back();
    if (!loaded) return nullptr;
    result = LoadResult::Loaded;
    state.templates.emplace(key, loaded);
    return loaded;
}

std::shared_ptr<void> Resources::LoadAsset(std::string_view name, const Type& type) {
    State& state = TheState();
    std::string key(name);
    if (auto it = state.assets.find(key); it != state.assets.end()) {
        // Types are compared by address. This match is what makes the typed LoadAsset's
        // static_pointer_cast valid.
        if (it->second.type == &type) return it->second.record;
        Log::Error("Resources: asset '" + key + "' is a " + it->second.type->GetName() + ", not a " + type.GetName());
        return nullptr;
    }
    fs::path path = PathOf(name);
    std::error_code ec;
    // An empty path was already logged by PathOf; a missing file returns nullptr silently.
    if (path.empty() || !fs::is_regular_file(path, ec)) return nullptr;
    const std::string file = path.string();
    std::string text, error;
    JsonValue json;
    if (!ReadFile(path, text)) {
        Log::Error(file + ": cannot be read");
        return nullptr;
    }
    if (!Json::ParseObject(text, json, &error)) {
        Log::Error(file + ": " + error);
        return nullptr;
    }
    // Strict, so a misspelt key is an error; resolvePath stays unset, so an asset cannot hold
    // references to objects.
    ReadContext context(true);
    std::shared_ptr<void> record = type.CreateRecord();
    if (!ReadAssetBody(json, type, record.get(), context)) {
        Log::Error(file + ": " + context.Error());
        return nullptr;
    }
    // Later loads return this same record, so a change made through one pointer is seen by all its
    // holders.
    state.assets.emplace(key, Asset{&type, record});
    return record;
}

bool Resources::InstantiateScene(std::string_view sceneName, World& world, Scene& scene) {
    // Joined before the name is checked, so an empty scene name becomes "Scenes/" and is refused
    // for its empty last step.
    std::string name = "Scenes/" + std::string(sceneName);
    fs::path path = PathOf(name);
    if (path.empty()) return false;
    const std::string file = path.string();
    std::error_code ec;
    std::string text, error;
    JsonValue json;
    // Unlike templates and assets, a missing scene is logged here.
    if (!fs::is_regular_file(path, ec) || !ReadFile(path, text)) {
        Log::Error(file + ": scene '" + Printable(sceneName) + "' not found");
        return false;
    }
    if (!Json::ParseObject(text, json, &error)) {
        Log::Error(file + ": " + error);
        return false;
    }
    std::vector<std::unique_ptr<GameObject>> roots;
    // All roots are built before the first is attached, so a scene that fails to build leaves the
    // world untouched.
    if (!TemplateBuilder(file).BuildScene(json, roots)) return false;
    for (auto& root : roots) world.Attach(std::move(root), nullptr, &scene);
    return true;
}

// Drops only the caches' own shares: templates and records that callers still hold stay alive,
// while the next load reads the file anew. `loading` is left alone, as each load under way removes
// its own entry.
void Resources::ClearCache() {
    State& state = TheState();
    state.templates.clear();
    state.assets.clear();
}

}  // namespace engine
