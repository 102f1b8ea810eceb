#pragma once
// Content by resource name. A name is a path below the content folder without extension, "/"
// separated ("Skins/Default" → <root>/Skins/Default.json). Names can come from user-editable saves
// (a skin id), so each is checked before use and rejected, with an error naming it, when it is empty,
// absolute, holds a backslash, a control character, an empty, "." or ".." step, or resolves (through
// links) outside the content folder. A rejected name is never opened.
//
// A missing file is not an error here (callers decide); a malformed one is, with one error line
// naming the file and the place in it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/TypeRegistry.h"

namespace engine {

class Scene;
class Template;
class World;

class Resources {
public:
    /// The current world's content folder (the application passes --content DIR); clears its caches.
    /// Default: "content".
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& GetRoot();

    /// Whether a name passes the checks above that need no file system; `why` says what is wrong.
    static bool IsSafeName(std::string_view name, std::string* why = nullptr);
    /// <root>/<name><extension>, or an empty path (after an error line naming the name) when rejected.
    static std::filesystem::path PathOf(std::string_view name, std::string_view extension = ".json");
    /// The file of a name without logging: false, with `why` set, when the name is rejected.
    static bool Locate(std::string_view name, std::string_view extension, std::filesystem::path& path,
                       std::string& why);
    /// Whether the resource's file exists (a rejected name logs and answers false).
    static bool Exists(std::string_view name, std::string_view extension = ".json");
    /// The whole file of a resource (a font, a picture), read now and not cached. False, with `why` set
    /// and nothing logged, when the name is rejected or the file is missing or unreadable.
    static bool LoadBytes(std::string_view name, std::string_view extension, std::vector<uint8_t>& bytes,
                          std::string& why);

    /// The object template of that name, loaded once and cached; nullptr when missing or invalid.
    static std::shared_ptr<const Template> LoadTemplate(std::string_view name);
    /// A data asset {"type": "T", "fields": {...}} of registered record type T, loaded once and cached;
    /// nullptr when missing (no error) or invalid (one error line).
    template <class T> static std::shared_ptr<T> LoadAsset(std::string_view name);

    /// Builds every root of <root>/Scenes/<sceneName>.json ({"objects": [...]}) detached, sets their
    /// fields and references (paths start with a root's name), then attaches the roots to `scene` in
    /// file order, each attach running the hooks of that root's subtree. False, creating nothing, after
    /// an error line naming the file when it is missing or invalid. `world` must be the current world
    /// (the hooks run in it).
    static bool InstantiateScene(std::string_view sceneName, World& world, Scene& scene);

    /// Longest chain of templates inside templates: each load of a nested one recurses, so the chain
    /// needs a bound before the stack gives one (the object-depth bound comes only after the load).
    static constexpr size_t MAX_TEMPLATE_NESTING = 32;

    /// Forgets every cached template and asset (tests; content reloads).
    static void ClearCache();

private:
    friend class TemplateBuilder;
    /// How a template load inside another went (the caller reports it with its own file and path).
    enum class LoadResult { Loaded, Missing, Rejected, Cyclic, TooDeep, Invalid };
    /// LoadTemplate for a template that names another as an instance: logs nothing itself except what
    /// the nested file's own load finds (LoadResult::Invalid); `detail` explains Rejected, Cyclic and
    /// TooDeep.
    static std::shared_ptr<const Template> LoadNestedTemplate(std::string_view name, LoadResult& result,
                                                              std::string& detail);
    static std::shared_ptr<void> LoadAsset(std::string_view name, const Type& type);
};

template <class T>
std::shared_ptr<T> Resources::LoadAsset(std::string_view name) {
    static_assert(!std::is_base_of_v<Component, T>, "a data asset is a record type, not a component");
    return std::static_pointer_cast<T>(LoadAsset(name, TypeRegistry::Get<T>()));
}

}  // namespace engine
