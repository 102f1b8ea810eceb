#pragma once
// The rectangle of a screen UI element, placed inside its parent's rectangle (the canvas's, for the
// canvas's children). Like a scene-graph transform it is relative to the parent:
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent's rectangle (0,0 its
//                         bottom-left, 1,1 its top-right). Equal anchors pin the element to a point;
//                         apart, the element stretches with the parent along that axis.
//   sizeDelta             the element's size minus the anchor box's size (with equal anchors: its size).
//   pivot                 the point of the element, as a fraction of its own size, that anchoredPosition
//                         places and that rotation and scale turn around.
//   anchoredPosition      where the pivot sits, from the anchor box's point at the pivot's fractions.
//
// All in canvas pixels (see Canvas for how they map to the screen). Content places elements with these
// fields; layout turns them into the object's Transform (local x and y: the pivot's place in the
// parent's space, the parent's pivot at the origin) whenever the UI is drawn or hit-tested and when
// code asks (ForceUpdate, GetWorldRect, Canvas::ForceUpdateCanvases). Because the Transform carries the
// result, world positions of UI objects are screen pixels, and tweens and code that move, scale or
// turn a UI object's Transform work as on any object: a move of the Transform since the last layout
// is taken into anchoredPosition (so it stays), scale and rotation draw as they are. A move made
// before the element was first active is replaced by its layout: place new elements with
// anchoredPosition, or move them once they are active.
//
// An object without a RectTransform inside a canvas keeps its Transform as it is and gives its
// children a zero-size rectangle at its origin.
//
//   {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
//                                        "anchoredPosition": [0, -40], "sizeDelta": [-80, 120]}}

#include <array>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas;
class GameObject;

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    ~RectTransform() override;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    /// Canvas pixels from the anchor box's reference point to the pivot.
    Vector2 anchoredPosition;
    /// Canvas pixels added to the anchor box's size.
    Vector2 sizeDelta{100, 100};

    /// Places the element at once, so code that moves it right after it became active is kept.
    void Awake() override;

    /// The element's rectangle in its own space: the pivot at the origin, canvas pixels.
    UiRect GetRect() const;
    Vector2 GetSize() const { return GetRect().Size(); }
    /// Sets sizeDelta along one axis so that the element is `size` canvas pixels wide (or high) in its
    /// current parent, whatever its anchors (a strip's height, keeping its width).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Where the pivot sits in the parent's space (what layout writes into the Transform's x and y).
    Vector2 GetLocalPlacement() const;

    /// The four corners on the screen (pixels from the bottom-left): bottom-left, top-left, top-right,
    /// bottom-right of the rectangle, after every scale and rotation above it. Lays out the chain first.
    std::array<Vector2, 4> GetWorldCorners() const;
    /// The screen-aligned box around GetWorldCorners, in screen pixels.
    UiRect GetWorldRect() const;
    /// The screen point in this element's own space (as GetRect); false when the element is turned edge-on.
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;
    /// Whether the screen point lies on the rectangle (edges as UiRect::Contains).
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    /// Lays out now this element's ancestors, the element and its subtree (inactive objects too), so
    /// Transforms and rectangles read right after a change of fields, parents or screen size.
    void ForceUpdate();

    /// The canvas this element is drawn by (the outermost Canvas above it or on it), or nullptr.
    Canvas* GetCanvas() const;

    /// The rectangle `object` gives its children, in its own space: a root canvas's, a RectTransform's,
    /// or a zero-size one at the origin.
    static UiRect RectOf(const GameObject& object);
    /// Lays out `object`'s RectTransform (or root canvas) alone, its parent being laid out already.
    static void PlaceObject(GameObject& object);
    /// Lays out `object`'s ancestors from the outermost down, then `object`.
    static void PlaceChain(GameObject& object);
    /// Lays out `object` and its subtree, parents first (`object`'s parent laid out already).
    static void PlaceHierarchy(GameObject& object, bool includeInactive);

    static void Reflect(TypeInfo<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }

private:
    /// Brings the Transform and anchoredPosition in line (see the top of this file).
    void Place();
    /// The anchor box's reference point in a parent rectangle.
    Vector2 AnchorReference(const UiRect& parent) const;

    // What the last layout wrote, to tell moves of the Transform by others from its own.
    Vector2 placedAt_;
    ObjectId placedParent_;
    bool placed_ = false;
};

}  // namespace engine
