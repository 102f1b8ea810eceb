#pragma once
// Cuts what its subtree draws, and where the pointer hits it, to its object's rectangle (the box
// around it on the screen): a scroll view's viewport shows only the page in view. Clips inside clips
// cut to the part they share. Needs a RectTransform on the same object.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class RectClip final : public Component {
public:
    ~RectClip() override;

    static void Reflect(TypeInfo<RectClip>&) {}
};

}  // namespace engine
