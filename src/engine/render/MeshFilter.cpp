#include "engine/render/MeshFilter.h"

#include <nlohmann/json.hpp>

namespace engine {

bool FieldTraits<std::shared_ptr<Mesh>>::Read(const JsonValue& json, std::shared_ptr<Mesh>& out,
                                              ReadContext& context) {
    if (!json.is_null()) return context.Fail("meshes are built at run time; leave 'mesh' out or give null");
    out = nullptr;
    return true;
}

JsonValue FieldTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>&) { return nullptr; }

// Out of line so the vtable lives in one object file.
MeshFilter::~MeshFilter() = default;

}  // namespace engine
