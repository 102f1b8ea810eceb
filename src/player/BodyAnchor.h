#pragma once
// Keeps its object on the surface of a ProceduralBody as the body stretches (its top moves) and swells
// (its girth blend shape changes): at `height` of the way from the body's bottom to its top, pushed
// out along `side` to the skin. Arms hang from anchors like this, so they stay at the shoulders of a
// thin body and of a fat one alike. Only the position is set, after the frame's updates; the object's
// rotation and its children are left to animation.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "player/ProceduralBody.h"

class BodyAnchor : public engine::Component {
public:
    /// The body to sit on (its object also has the SkinnedMeshRenderer); unset: nothing happens.
    engine::Handle<ProceduralBody> body;
    /// 0 at the body's bottom, 1 at its top.
    float height = 0.7f;
    /// The direction, in the body's local axes, from its centre line out to the anchor (y is ignored).
    engine::Vector3 side = engine::Vector3::Right();
    /// How far inside the skin the anchor sits, in the body's local units (so a limb's end is buried).
    float inset = 0;

    /// Moves the object to its place on the body as it is this frame.
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<BodyAnchor>& t) {
        t.Field("body", &BodyAnchor::body)
            .Field("height", &BodyAnchor::height)
            .Field("side", &BodyAnchor::side)
            .Field("inset", &BodyAnchor::inset);
    }
};
