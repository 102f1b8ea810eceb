/*
 * Works out how a screen UI tree maps to the current screen, and in what order the trees are
 * drawn. Enabling and disabling a canvas keeps a shared list up to date; GetDrawOrder filters that
 * list to outermost canvases and sorts it, and ForceUpdateCanvases lays out the result. Size,
 * local rectangle and root placement all derive from GetScaleFactor, so they agree as long as the
 * screen and the settings stay the same.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/state/WorldLocal.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Canvas::~Canvas() = default;

std::vector<Canvas*>& Canvas::Enabled() {
    static WorldLocal<std::vector<Canvas*>> enabled;
    return *enabled;
}

void Canvas::OnEnable() { Enabled().push_back(this); }

void Canvas::OnDisable() {
    auto& enabled = Enabled();
    // Erasing keeps the remaining canvases in enabling order, which GetDrawOrder relies on for
    // ties.
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
}

float Canvas::GetScaleFactor() const {
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    // Keeps the logarithms below finite and the result above zero, since GetSize divides by it.
    if (width <= 0 || height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float log2Width = std::log2(width / referenceResolution.x);
    const float log2Height = std::log2(height / referenceResolution.y);
    // Blending logarithms averages ratios evenly: at match 0.5, ratios 1 and 0.5 give 2^-0.5,
    // about 0.71, not 0.75.
    return std::exp2(log2Width + (log2Height - log2Width) * match);
}

Vector2 Canvas::GetSize() const {
    const float scale = GetScaleFactor();
    return {static_cast<float>(Screen::Width()) / scale, static_cast<float>(Screen::Height()) / scale};
}

UiRect Canvas::GetLocalRect() const {
    const Vector2 size = GetSize();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself.
    for (const GameObject* go = GetGameObject()->GetParent(); go; go = go->GetParent())
        if (go->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::PlaceRoot() {
    Transform* transform = GetTransform();
    const float scale = GetScaleFactor();
    const Vector3 centre{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f, 0};
    // Written only when they differ, so a steady frame does not mark every UI transform as moved.
    if (!transform->GetParent()) {
        if (transform->GetLocalPosition() != centre) transform->SetLocalPosition(centre);
        if (transform->GetLocalRotation() != Quaternion::Identity()) transform->SetLocalRotation(Quaternion::Identity());
        if (transform->GetLocalScale() != Vector3{scale, scale, 1}) transform->SetLocalScale({scale, scale, 1});
        return;
    }
    if (transform->GetPosition() != centre) transform->SetPosition(centre);
    if (transform->GetRotation() != Quaternion::Identity()) transform->SetRotation(Quaternion::Identity());
    const Vector3 above = transform->GetParent()->GetLossyScale();
    // Cancels the parent's scale: for scale 0.5 under a parent scaled by 2, local becomes 0.25. A
    // zero axis cannot be cancelled, so it takes the plain scale.
    const Vector3 local{above.x != 0 ? scale / above.x : scale, above.y != 0 ? scale / above.y : scale, 1};
    if (transform->GetLocalScale() != local) transform->SetLocalScale(local);
}

void Canvas::GetDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* canvas : Enabled())
        if (canvas->IsRootCanvas()) out.push_back(canvas);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
}

void Canvas::ForceUpdateCanvases() {
    std::vector<Canvas*> canvases;
    GetDrawOrder(canvases);
    for (Canvas* canvas : canvases) RectTransform::PlaceHierarchy(*canvas->GetGameObject(), true);
}

}  // namespace engine
