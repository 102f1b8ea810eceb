#pragma once
// Input as game code reads it, for the current frame: the primary pointer (the left mouse button or
// the first finger) and the keys. Backed by the current world's InputSystem; with no world, or no
// input system in it, nothing is held or pressed and the pointer is at (0, 0).
//
// A press that lands on the screen UI (a button, a panel, a scroll view) is the UI's: the pointer
// functions below see it neither held, pressed nor released, so a tap on a button does not start the
// character. Code that works with the UI itself reads the ...IncludingUi forms.
//
//   if (Input::GetMouseButtonDown(0)) touchOrigin = Input::MousePosition();
//   if (Input::GetKeyDown(Key::Escape)) OpenPause();

#include "engine/input/Key.h"
#include "engine/math/Vector3.h"

namespace engine {

class Input {
public:
    /// Whether the pointer is held. Button 0 is the primary pointer; other buttons are never held
    /// (a touch screen has no right button, so the game does not rely on one).
    static bool GetMouseButton(int button);
    /// Whether the pointer went down in this frame (button 0 only, as above).
    static bool GetMouseButtonDown(int button);
    /// Whether the pointer was released in this frame (button 0 only, as above).
    static bool GetMouseButtonUp(int button);
    /// GetMouseButton and GetMouseButtonUp counting presses the screen UI took as well (a drag on a
    /// scroll view): for code that follows the UI, such as a scroll view's page snapping.
    static bool GetMouseButtonIncludingUi(int button);
    static bool GetMouseButtonUpIncludingUi(int button);
    /// The pointer in pixels from the bottom-left corner of the screen, z 0; where it was released
    /// while it is not held.
    static Vector3 MousePosition();

    /// Whether the key is held in this frame (a scripted key only in the frame it is pressed in).
    static bool GetKey(Key key);
    /// Whether the key was pressed in this frame.
    static bool GetKeyDown(Key key);
};

}  // namespace engine
