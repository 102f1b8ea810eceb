/*
 * Gives graphics their shared hit test, final colour and textured quad, using the object's
 * RectTransform for hits and its Transform for placing corners.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Graphic::~Graphic() = default;

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vector2 screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

Color Graphic::GetDrawColor(float alpha) const {
    // The group alpha scales only the alpha channel; red, green and blue are not premultiplied.
    Color c = color * tint_;
    c.a *= alpha;
    return c;
}

void Graphic::AddLocalQuad(UiDrawList& list, const UiRect& local, const UiRect& uv, Color drawColor,
                           const UiTexture& texture) const {
    const Matrix4x4& toScreen = GetTransform()->GetLocalToWorldMatrix();
    // Corners run bottom-left, top-left, top-right, bottom-right, and uvs below must keep this
    // order or the picture twists. Each is transformed separately, so a rotated object gives a
    // rotated quad.
    const Vector2 points[4] = {{local.x, local.y}, {local.x, local.YMax()}, {local.XMax(), local.YMax()},
                               {local.XMax(), local.y}};
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = toScreen.MultiplyPoint3x4({points[i].x, points[i].y, 0});
        corners[i] = {p.x, p.y};
    }
    const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.YMax()}, {uv.XMax(), uv.YMax()}, {uv.XMax(), uv.y}};
    list.AddQuad(corners, uvs, drawColor, texture);
}

}  // namespace engine
