#pragma once
// Draws a still group of small meshes (scenery, props that never move on their own) as one mesh: on
// its first frame it copies every mesh drawn below its object into a single mesh of its own, each
// source's material colour baked into the vertex colours, and switches the sources' MeshRenderers
// off. A software rasteriser pays a fixed price per draw call, so forty boxes cost forty times what
// one mesh of forty boxes costs.
//
// Merged are the enabled MeshRenderers on active objects below this one (not this object's own) whose
// every drawn sub-mesh has an opaque, untextured material, over a mesh with normals. The batch keeps
// one sub-mesh for the lit ones and one for the unlit ones, drawn with white materials of that kind.
// Anything else (textured, transparent, no normals, skinned) is left to draw itself. The copies sit in
// this object's local space, so moving the batch moves them all; moving a source afterwards does not.
//
//   {"name": "Block", "components": [{"type": "MeshBatch"}], "children": [ ...Shapes... ]}

#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class MeshBatch final : public Component {
public:
    ~MeshBatch() override;

    /// Build on the first frame, when every source below has its mesh.
    void Start() override;
    /// Merges what is drawn below now into a new mesh in this object's MeshFilter, drawn by its
    /// MeshRenderer (both added when missing), and switches the merged sources off. Sources an earlier
    /// Build merged are merged again, so building twice only adds what has appeared since.
    void Build();

    /// The number of MeshRenderers the last Build merged.
    int GetMergedCount() const { return mergedCount_; }

    static void Reflect(TypeInfo<MeshBatch>&) {}

private:
    /// The sources switched off so far: still to be merged by a later Build.
    std::vector<Handle<MeshRenderer>> merged_;
    int mergedCount_ = 0;
};

}  // namespace engine
