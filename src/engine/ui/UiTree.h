#pragma once
// One walk over the screen UI shared by drawing and pointer hits: every enabled root canvas in drawing
// order, each tree depth first (parents before children, siblings in order), active objects only,
// laying each object out on the way. What it lists is in drawing order: the last entry is the topmost.

#include <vector>

#include "engine/math/UiRect.h"

namespace engine {

class Button;
class Graphic;

class UiTree {
public:
    /// One enabled graphic as the walk found it.
    struct Entry {
        Graphic* graphic = nullptr;
        /// The product of the alphas of the enabled CanvasGroups on its object and above.
        float alpha = 1;
        /// False when a CanvasGroup on its object or above lets the pointer through.
        bool blocksRaycasts = true;
        /// Whether a RectClip above cuts it, and to what (screen pixels).
        bool clipped = false;
        UiRect clip;
    };

    /// Lays out and lists the graphics (and, when `buttons` is given, the enabled buttons) into the
    /// lists, which are emptied first. Pointers are valid until objects change.
    static void Collect(std::vector<Entry>& graphics, std::vector<Button*>* buttons);
};

}  // namespace engine
