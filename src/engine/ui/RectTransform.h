#pragma once
// The rectangle of a screen UI element. For now only its size; anchoring and placement within the
// parent rectangle join it with the screen UI.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

class RectTransform final : public Component {
public:
    ~RectTransform() override;

    /// Width and height of the rectangle, in canvas pixels.
    Vector2 sizeDelta{100, 100};

    static void Reflect(TypeInfo<RectTransform>& t) { t.Field("sizeDelta", &RectTransform::sizeDelta); }
};

}  // namespace engine
