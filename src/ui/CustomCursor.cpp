/*
 * Hides a marker once, then moves it to the pointer on every update; without a marker both do
 * nothing.
 */
#include "ui/CustomCursor.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

void CustomCursor::Awake() {
    if (engine::Transform* marker = customCursor.Get()) marker->GetGameObject()->SetActive(false);
}

void CustomCursor::Update() {
    if (engine::Transform* marker = customCursor.Get()) marker->SetPosition(engine::Input::MousePosition());
}
