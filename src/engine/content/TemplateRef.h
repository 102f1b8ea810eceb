#pragma once
// A field naming an object template by resource name ("Levels/Level03"); the template is loaded on
// first use and kept by the reference (and by the resource cache).

#include <memory>
#include <string>

namespace engine {

class Template;

struct TemplateRef {
    std::string name;

    TemplateRef() = default;
    TemplateRef(std::string name_) : name(std::move(name_)) {}

    /// The template, loaded on the first call for the current name; nullptr when the name is empty or
    /// the template cannot be loaded (an invalid file logs its error once, not at every call).
    std::shared_ptr<const Template> Get() const;
    /// Whether a name is set (not whether it loads).
    explicit operator bool() const { return !name.empty(); }

private:
    mutable std::shared_ptr<const Template> loaded_;
    mutable std::string loadedName_;
    mutable bool attempted_ = false;
};

}  // namespace engine
