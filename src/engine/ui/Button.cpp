/*
 * Works out a button's state on demand: nothing is cached, so a change to a switch, a parent's
 * CanvasGroup or the current press shows at the next query. Clicks and the tint both rest on
 * IsInteractable.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiEvents.h"

namespace engine {

EnumNames<ButtonTransition> ReflectEnum(ButtonTransition*) {
    return {{"None", ButtonTransition::None}, {"ColorTint", ButtonTransition::ColorTint}};
}

Button::~Button() = default;

void Button::Awake() {
    // A graphic that is already set is kept.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Button::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Starts at the button's own object and climbs to the root; a single enabled group with
    // interactable off is enough to block it. Disabled groups are ignored.
    for (const GameObject* go = GetGameObject(); go; go = go->GetParent())
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
            if (const auto* group = dynamic_cast<const CanvasGroup*>(go->GetComponentAt(i)))
                if (group->IsEnabled() && !group->interactable) return false;
    return true;
}

bool Button::IsPressed() const {
    const UiEvents* events = UiEvents::Current();
    return events && events->IsPressedOver(*GetGameObject());
}

Color Button::CurrentTint() const {
    if (transition == ButtonTransition::None) return Color::White();
    // Checked before the press, so a blocked button shows disabledColor even while held.
    if (!IsInteractable()) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
