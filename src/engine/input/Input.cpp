/*
 * Answers polled pointer and key questions from the current InputSystem, looked up afresh on each
 * call and never stored. With no current system, buttons and keys read as false and the position
 * as zero. The plain button queries also need an unclaimed pointer; the IncludingUi ones skip that
 * test.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

bool Input::GetMouseButton(int button) {
    const InputSystem* system = InputSystem::Current();
    return button == 0 && system && system->GetState().pointerDown && !system->IsPointerClaimed();
}

bool Input::GetMouseButtonDown(int button) {
    const InputSystem* system = InputSystem::Current();
    return button == 0 && system && system->PointerPressed() && !system->IsPointerClaimed();
}

// A release while the pointer is claimed reads false here, so code that must see it uses
// GetMouseButtonUpIncludingUi.
bool Input::GetMouseButtonUp(int button) {
    const InputSystem* system = InputSystem::Current();
    return button == 0 && system && system->PointerReleased() && !system->IsPointerClaimed();
}

bool Input::GetMouseButtonIncludingUi(int button) {
    const InputSystem* system = InputSystem::Current();
    return button == 0 && system && system->GetState().pointerDown;
}

bool Input::GetMouseButtonUpIncludingUi(int button) {
    const InputSystem* system = InputSystem::Current();
    return button == 0 && system && system->PointerReleased();
}

// z is always 0.
Vector3 Input::MousePosition() {
    const InputSystem* system = InputSystem::Current();
    if (!system) return Vector3();
    Vector2 position = system->GetState().pointerPosition;
    return Vector3(position.x, position.y, 0);
}

// The range check comes first, so Key::Count itself never becomes an index.
bool Input::GetKey(Key key) {
    const InputSystem* system = InputSystem::Current();
    return key < Key::Count && system && system->GetState().keysHeld.test(static_cast<size_t>(key));
}

bool Input::GetKeyDown(Key key) {
    const InputSystem* system = InputSystem::Current();
    return key < Key::Count && system && system->GetState().keysPressed.test(static_cast<size_t>(key));
}

}  // namespace engine
