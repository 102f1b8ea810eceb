#pragma once
// Group settings for a UI subtree: an alpha multiplied into everything drawn below this object, and
// switches for whether its controls respond and whether it catches pointer rays.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    ~CanvasGroup() override;

    /// Opacity applied to the whole subtree, 0 (invisible) to 1.
    float alpha = 1;
    /// Whether controls in the subtree accept input.
    bool interactable = true;
    /// Whether the subtree takes part in pointer hit tests (false lets the pointer pass through).
    bool blocksRaycasts = true;

    static void Reflect(TypeInfo<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

}  // namespace engine
