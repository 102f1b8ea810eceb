#pragma once
// Draws the mesh of its object's MeshFilter: sub-mesh i with materials[i]. A sub-mesh without a
// material (or with null) is not drawn. The component's own enabled switch turns drawing off.

#include <memory>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer final : public Component {
public:
    ~MeshRenderer() override;

    /// One per sub-mesh, in sub-mesh order.
    std::vector<std::shared_ptr<Material>> materials;

    static void Reflect(TypeInfo<MeshRenderer>& t) { t.Field("materials", &MeshRenderer::materials); }
};

}  // namespace engine
