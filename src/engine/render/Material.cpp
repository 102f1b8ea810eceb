/*
 * Converts a shared material field to and from JSON, handling null here and leaving every other
 * value to the field-by-field reader and writer of Material.
 */
#include "engine/render/Material.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

bool FieldTraits<std::shared_ptr<Material>>::Read(const JsonValue& json, std::shared_ptr<Material>& out,
                                                  ReadContext& context) {
    if (json.is_null()) {
        out = nullptr;
        return true;
    }
    // Filled aside first, so a failed read leaves out holding what it held before.
    auto material = std::make_shared<Material>();
    if (!FieldTraits<Material>::Read(json, *material, context)) return false;
    out = std::move(material);
    return true;
}

JsonValue FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& value) {
    if (!value) return nullptr;
    return FieldTraits<Material>::Write(*value);
}

}  // namespace engine
