#include "player/BodyAnchor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Maths.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

using engine::Vector3;

void BodyAnchor::LateUpdate() {
    const ProceduralBody* shape = body.Get();
    if (!shape) return;
    const engine::Transform* bodyTransform = shape->GetTransform();
    const engine::SkinnedMeshRenderer* renderer = shape->GetComponent<engine::SkinnedMeshRenderer>();
    const float r = std::max(shape->radius, 0.001f);

    // The body's two ends as its skin places them: the bottom is the body's origin carried by the
    // lower bone (so a bobbing hip moves it), the top is the stretch handle.
    Vector3 bottom = Vector3::Zero();
    if (renderer && renderer->sharedMesh && !renderer->bones.empty() &&
        !renderer->sharedMesh->GetBindPoses().empty()) {
        if (const engine::Transform* lower = renderer->bones[0].Get()) {
            const Vector3 world = lower->GetLocalToWorldMatrix().MultiplyPoint3x4(
                renderer->sharedMesh->GetBindPoses()[0].MultiplyPoint3x4(Vector3::Zero()));
            bottom = bodyTransform->InverseTransformPoint(world);
        }
    }
    Vector3 top{0, 4 * r, 0};
    if (const engine::Transform* upper = shape->top.Get()) top = bodyTransform->InverseTransformPoint(upper->GetPosition());

    // The body is a spheroid between its ends: at fraction h of the way up its radius is
    // r · 2·√(h·(1 − h)), widened by the girth shape (girth × r at weight 100).
    const float h = engine::Maths::Clamp01(height);
    float ring = r * 2 * std::sqrt(h * (1 - h));
    if (renderer && renderer->GetBlendShapeCount() > 0)
        ring *= 1 + shape->girth * renderer->GetBlendShapeWeight(0) / 100.0f;
    Vector3 out{side.x, 0, side.z};
    out = out.Normalized();
    const Vector3 local = bottom + (top - bottom) * h + out * std::max(ring - inset, 0.0f);
    GetTransform()->SetPosition(bodyTransform->TransformPoint(local));
}
