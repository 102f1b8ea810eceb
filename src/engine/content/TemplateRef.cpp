#include "engine/content/TemplateRef.h"

#include "engine/content/Resources.h"

namespace engine {

std::shared_ptr<const Template> TemplateRef::Get() const {
    if (name.empty()) return nullptr;
    // The name is a public field and may change after a load.
    if (!attempted_ || loadedName_ != name) {
        loaded_ = Resources::LoadTemplate(name);
        loadedName_ = name;
        attempted_ = true;
    }
    return loaded_;
}

}  // namespace engine
