/*
 * Works out where UI elements sit. Sizes come from fields alone: GetRect asks the parent through
 * RectOf, and so on up to a root canvas. Positions are written into the Transform by Place, which
 * PlaceChain runs on an object and its ancestors and PlaceHierarchy on a subtree. Place remembers
 * its last position and parent, so it can tell moves by other code from its own. Corner and screen
 * point queries run PlaceChain first, so even these const methods can change Transforms and
 * anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

/// The object's Canvas if it is a root canvas, else nullptr.
Canvas* RootCanvasOn(const GameObject& object) {
    // A nested canvas gives nullptr too, so it is laid out like an ordinary element.
    Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas() ? canvas : nullptr;
}

}  // namespace

// Out of line so the vtable lives in one object file.
RectTransform::~RectTransform() = default;

// From here on placed_ is set, and Place takes a changed Transform as a move instead of
// overwriting it.
void RectTransform::Awake() { PlaceChain(*GetGameObject()); }

UiRect RectTransform::RectOf(const GameObject& object) {
    // The canvas comes first: a RectTransform on the same object does not decide a root canvas's
    // size.
    if (Canvas* canvas = RootCanvasOn(object)) return canvas->GetLocalRect();
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) return rect->GetRect();
    return {};
}

UiRect RectTransform::GetRect() const {
    const GameObject* go = GetGameObject();
    if (Canvas* canvas = RootCanvasOn(*go)) return canvas->GetLocalRect();
    const GameObject* parent = go->GetParent();
    const UiRect box = parent ? RectOf(*parent) : UiRect{};
    // In a parent 1000 wide, anchors 0 and 1 with sizeDelta -80 give a width of 920, and pivot 0.5
    // puts the left edge at -460. The size is not clamped, so a large negative sizeDelta makes it
    // negative.
    const Vector2 size{box.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                       box.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const GameObject* parent = GetGameObject()->GetParent();
    const UiRect box = parent ? RectOf(*parent) : UiRect{};
    // Solves GetRect's size formula for sizeDelta: in a box 1000 wide with anchors 0.25 and 0.75,
    // size 300 gives 300 - 500 = -200. With anchors apart, the size changes again when the
    // parent's does.
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - box.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - box.height * (anchorMax.y - anchorMin.y);
}

Vector2 RectTransform::AnchorReference(const UiRect& box) const {
    // With equal anchors the pivot drops out. With anchors 0 and 1 and pivot 0.5, the point is the
    // middle of the box.
    const Vector2 at{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
                     anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {box.x + box.width * at.x, box.y + box.height * at.y};
}

Vector2 RectTransform::GetLocalPlacement() const {
    const GameObject* parent = GetGameObject()->GetParent();
    return AnchorReference(parent ? RectOf(*parent) : UiRect{}) + anchoredPosition;
}

void RectTransform::Place() {
    GameObject* go = GetGameObject();
    if (Canvas* canvas = RootCanvasOn(*go)) {
        canvas->PlaceRoot();
        return;
    }
    Transform* transform = go->GetTransform();
    const GameObject* parent = go->GetParent();
    const ObjectId parentId = parent ? parent->GetInstanceId() : ObjectId{};
    const UiRect box = parent ? RectOf(*parent) : UiRect{};
    const Vector3 local = transform->GetLocalPosition();
    // The first layout ignores the Transform's x and y. Later, a Transform at x 25 that was placed
    // at 10 adds 15 to anchoredPosition.
    if (placed_) {
        const Vector2 now{local.x, local.y};
        if (parentId != placedParent_)
            // A new parent: the Transform is where SetParent left it; its anchors now measure from there.
            anchoredPosition = now - AnchorReference(box);
        else if (now != placedAt_)
            anchoredPosition += now - placedAt_;
    }
    // The parent's current box is used, so an element follows its parent's resizing even when its
    // own fields stay the same.
    const Vector2 at = AnchorReference(box) + anchoredPosition;
    if (local.x != at.x || local.y != at.y) transform->SetLocalPosition({at.x, at.y, local.z});
    // Must hold exactly what was written, or the next layout would count this one as a move by
    // other code.
    placedAt_ = at;
    placedParent_ = parentId;
    placed_ = true;
}

void RectTransform::PlaceObject(GameObject& object) {
    // Place handles a root canvas itself, so the second branch serves canvases without a
    // RectTransform. Objects with neither keep their Transform.
    if (RectTransform* rect = object.GetComponent<RectTransform>())
        rect->Place();
    else if (Canvas* canvas = RootCanvasOn(object))
        canvas->PlaceRoot();
}

void RectTransform::PlaceChain(GameObject& object) {
    // Ancestors without a rectangle break nothing: they are simply skipped. Few levels deep, so the
    // chain is walked without a list.
    int depth = 0;
    // The depth includes the object itself: with two ancestors, the loop below climbs 2, 1, then 0
    // steps.
    for (GameObject* go = &object; go; go = go->GetParent()) ++depth;
    for (int level = depth - 1; level >= 0; --level) {
        GameObject* go = &object;
        for (int up = 0; up < level; ++up) go = go->GetParent();
        PlaceObject(*go);
    }
}

void RectTransform::PlaceHierarchy(GameObject& object, bool includeInactive) {
    object.ForEachInHierarchy([](GameObject& go) { PlaceObject(go); }, includeInactive);
}

void RectTransform::ForceUpdate() {
    PlaceChain(*GetGameObject());
    PlaceHierarchy(*GetGameObject(), true);
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    PlaceChain(*GetGameObject());
    const UiRect rect = GetRect();
    const Transform* transform = GetTransform();
    const Vector2 local[4] = {{rect.x, rect.y}, {rect.x, rect.YMax()}, {rect.XMax(), rect.YMax()}, {rect.XMax(), rect.y}};
    std::array<Vector2, 4> out;
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = transform->TransformPoint({local[i].x, local[i].y, 0});
        out[static_cast<size_t>(i)] = {p.x, p.y};
    }
    return out;
}

UiRect RectTransform::GetWorldRect() const {
    const std::array<Vector2, 4> corners = GetWorldCorners();
    Vector2 min = corners[0], max = corners[0];
    // A rotation or negative scale can put any corner leftmost or lowest, so all four are
    // compared.
    for (const Vector2& c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
    return UiRect::MinMax(min, max);
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
    PlaceChain(*GetGameObject());
    // The screen is the plane z = 0 of the canvas's world: find where the line through the point
    // along z meets the element's plane (its own z = 0), which also copes with a tilted element.
    const Matrix4x4 toLocal = GetTransform()->GetWorldToLocalMatrix();
    const Vector3 a = toLocal.MultiplyPoint3x4({screenPoint.x, screenPoint.y, 0});
    const Vector3 b = toLocal.MultiplyPoint3x4({screenPoint.x, screenPoint.y, 1});
    const float dz = b.z - a.z;
    // The line runs parallel to the element's plane, so it meets it only if it already lies in it.
    if (std::abs(dz) < 1e-12f) {
        if (std::abs(a.z) > 1e-6f) return false;
        local = {a.x, a.y};
        return true;
    }
    // With a.z = 2 and b.z = -2, t is 0.5. It may fall outside 0 to 1, since the whole line
    // counts.
    const float t = -a.z / dz;
    local = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    return ScreenPointToLocal(screenPoint, local) && GetRect().Contains(local);
}

Canvas* RectTransform::GetCanvas() const {
    Canvas* found = nullptr;
    // Each canvas found replaces the one before, which leaves the outermost.
    for (const GameObject* go = GetGameObject(); go; go = go->GetParent())
        if (Canvas* canvas = go->GetComponent<Canvas>()) found = canvas;
    return found;
}

}  // namespace engine
