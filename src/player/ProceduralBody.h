#pragma once
// Builds a simple skinned body for the SkinnedMeshRenderer on its object, at creation: a rounded
// spindle from the object's origin up to `top` (the stretch handle), with blend shape 0 "girth"
// swelling it sideways and a two-bone skin (the renderer's bones[0] at the bottom, bones[1] at the
// top, blended by height), so moving the stretch handle stretches the body. Meshes cannot be stored
// in content; this gives the default skin one. Nothing happens when the renderer already has a mesh.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class ProceduralBody : public engine::Component {
public:
    /// Name of blend shape 0.
    static constexpr const char* GIRTH_SHAPE = "girth";

    /// Widest radius of the body at girth 0, in local units.
    float radius = 0.4f;
    /// The point the body reaches up to; without one the body is 4 × radius tall.
    engine::Handle<engine::Transform> top;
    /// Vertices around the body, and steps from bottom to top (at least 3 and 2).
    int sides = 12;
    int rings = 10;
    /// The most sides or rings content may ask for: the mesh has sides × rings vertices.
    static constexpr int MAX_STEPS = 256;
    /// How much wider girth 100 makes the body, as a multiple of radius.
    float girth = 1;

    /// Builds the mesh and hands it to the SkinnedMeshRenderer (with its bind poses).
    void Awake() override;

    static void Reflect(engine::TypeInfo<ProceduralBody>& t) {
        t.Field("radius", &ProceduralBody::radius)
            .Field("top", &ProceduralBody::top)
            .Field("sides", &ProceduralBody::sides, -MAX_STEPS, MAX_STEPS)
            .Field("rings", &ProceduralBody::rings, -MAX_STEPS, MAX_STEPS)
            .Field("girth", &ProceduralBody::girth);
    }
};
