#pragma once
// Sits beside a button on a UI element and, after each click that reaches it, makes the element's
// graphic (an image or a label on the same object) ignore pointer hits for `antiTime` seconds of
// scaled frame time, so the button cannot be pressed twice in quick succession. A click that gets
// through restarts the wait.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerClickHandler.h"

class AntiDoubleClick final : public engine::Component, public engine::PointerClickHandler {
public:
    /// Seconds during which the element ignores pointer hits after a click.
    float antiTime = 1;
    /// Seconds of blocking left.
    float timeSinceAnti = 0;

    /// Finds the graphic on its own object.
    void Awake() override;
    /// Starts the blocking (nothing without a graphic).
    void OnPointerClick(const engine::PointerEvent& event) override;
    /// Counts the blocking down and lets hits through again when it runs out.
    void Update() override;

    engine::Graphic* GetGraphic() const { return graphic_.Get(); }

    static void Reflect(engine::TypeInfo<AntiDoubleClick>& t) {
        t.Field("antiTime", &AntiDoubleClick::antiTime).Field("timeSinceAnti", &AntiDoubleClick::timeSinceAnti);
    }

private:
    engine::Handle<engine::Graphic> graphic_;
};
