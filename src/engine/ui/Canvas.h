#pragma once
// The root of a screen UI tree: everything below its object is laid out in its rectangle and drawn
// over the 3D frame by UiRenderer, hit by the pointer through UiEvents.
//
// Its rectangle is the whole screen in canvas pixels. Content is made for referenceResolution (a
// 1080 × 1920 portrait phone); on another screen the canvas scales by
//   s = 2 ^ lerp(log2(screenWidth / refWidth), log2(screenHeight / refHeight), matchWidthOrHeight),
// so with the default 0.5 a 540 × 960 window draws at s = 0.5 and a 1080 × 1920 one at 1, and a screen
// of another shape scales between fitting its width (0) and its height (1). The canvas is then
// screenWidth / s × screenHeight / s canvas pixels, its pivot in the middle.
//
// The canvas places its object's Transform at the screen's centre with scale s, so the world
// positions of every UI object below it are screen pixels (from the bottom-left, y up, as the
// pointer counts). Keep canvases as root objects (or under unmoved, unscaled ones).
//
// Canvases draw in sortOrder, lowest first (the topmost last), ties in the order they became enabled.
// A Canvas below another Canvas is no canvas of its own: it is laid out and drawn as part of the outer one.

#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas final : public Component {
public:
    ~Canvas() override;

    /// Drawing order among canvases: higher draws over lower and takes the pointer first.
    int sortOrder = 0;
    /// The screen size the content is made for, in pixels.
    Vector2 referenceResolution{1080, 1920};
    /// 0 scales by the width alone, 1 by the height alone, between blends (see above).
    float matchWidthOrHeight = 0.5f;

    void OnEnable() override;
    void OnDisable() override;

    /// Screen pixels per canvas pixel for the current screen (1 for a screen of no size).
    float GetScaleFactor() const;
    /// The canvas's size in canvas pixels.
    Vector2 GetSize() const;
    /// The rectangle its children are laid out in, in its own space (centred on the origin).
    UiRect GetLocalRect() const;
    /// Whether no object above this one has a Canvas (only such canvases draw).
    bool IsRootCanvas() const;

    /// Root canvases enabled now, in drawing order (lowest sortOrder first), into `out`.
    static void GetDrawOrder(std::vector<Canvas*>& out);
    /// Lays out every enabled root canvas's tree now (inactive objects too).
    static void ForceUpdateCanvases();

    static void Reflect(TypeInfo<Canvas>& t) {
        t.Field("sortOrder", &Canvas::sortOrder)
            .Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    }

private:
    friend class RectTransform;
    /// Puts the object's Transform at the screen's centre with the scale factor.
    void PlaceRoot();

    static std::vector<Canvas*>& Enabled();
};

}  // namespace engine
