#pragma once
// A control that calls its onClick listeners when clicked (see PointerClickHandler), while it is
// interactable. Its look follows its state by tinting its target graphic (by default the Graphic on
// its own object): normalColor, pressedColor while a press that began on it is held over it, and
// disabledColor while it is not interactable.
//
//   {"type": "Image", "fields": {"color": "#3FA34D"}},
//   {"type": "Button", "fields": {"onClick": [{"ref": "", "type": "ResultScene", "method": "OnReplayClicked"}]}}

#include "engine/content/EventHook.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerClickHandler.h"

namespace engine {

/// How a button shows its state.
enum class ButtonTransition { None, ColorTint };

EnumNames<ButtonTransition> ReflectEnum(ButtonTransition*);

class Button final : public Component, public PointerClickHandler {
public:
    ~Button() override;

    /// The button's own switch (see IsInteractable for the rest).
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    /// The graphic tinted; when not set, the Graphic on the button's object (found when it awakes).
    Handle<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Called on each click while interactable: content listeners first, then code listeners.
    EventHook onClick;

    void Awake() override;

    /// Its own switch is on, it is enabled on an active object, and every CanvasGroup on its object and
    /// above lets controls respond.
    bool IsInteractable() const;
    /// Whether a press that began on the button is held over it now.
    bool IsPressed() const;
    /// The tint its state gives the target graphic now (white with transition None).
    Color CurrentTint() const;

    void OnPointerClick(const PointerEvent& event) override;

    static void Reflect(TypeInfo<Button>& t) {
        t.Field("interactable", &Button::interactable)
            .Field("transition", &Button::transition)
            .Field("targetGraphic", &Button::targetGraphic)
            .Field("normalColor", &Button::normalColor)
            .Field("pressedColor", &Button::pressedColor)
            .Field("disabledColor", &Button::disabledColor)
            .Field("onClick", &Button::onClick);
    }
};

}  // namespace engine
