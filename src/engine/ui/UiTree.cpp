/*
 * Flattens the canvases into one list of graphics in drawing order by recursing through each tree.
 * The alpha, raycast and clip state goes down by value, so what one branch changes never reaches
 * its siblings. Nothing is drawn here: callers get pointers with the state needed to draw or
 * hit-test them.
 */
#include "engine/ui/UiTree.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct Walk {
    std::vector<UiTree::Entry>& graphics;
    std::vector<Button*>* buttons;

    void Visit(GameObject& go, UiTree::Entry state) {
        // Returning here skips the whole subtree, so its objects are not laid out either.
        if (!go.IsActiveInHierarchy()) return;
        // Has to come before the clip code below, which reads this object's world rect.
        RectTransform::PlaceObject(go);
        const size_t count = go.GetComponentCount();
        // Groups and clips first: they apply to the object's own graphics too.
        for (size_t i = 0; i < count; ++i) {
            Component* c = go.GetComponentAt(i);
            if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
                if (!group->IsEnabled()) continue;
                // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. Raycast blocking, once off,
                // stays off further down.
                state.alpha *= group->alpha;
                state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            } else if (auto* clip = dynamic_cast<RectClip*>(c)) {
                const RectTransform* rect = go.GetComponent<RectTransform>();
                if (!clip->IsEnabled() || !rect) continue;
                const UiRect box = rect->GetWorldRect();
                // Until clipped is set, clip holds no real bound, so the first box replaces it and
                // later ones intersect it.
                state.clip = state.clipped ? state.clip.Intersect(box) : box;
                state.clipped = true;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            Component* c = go.GetComponentAt(i);
            if (auto* graphic = dynamic_cast<Graphic*>(c)) {
                if (!graphic->IsEnabled()) continue;
                UiTree::Entry entry = state;
                entry.graphic = graphic;
                graphics.push_back(entry);
            } else if (auto* button = dynamic_cast<Button*>(c)) {
                if (buttons && button->IsEnabled()) buttons->push_back(button);
            }
        }
        // By index: layout never changes the hierarchy.
        for (size_t i = 0; i < go.GetChildCount(); ++i) Visit(*go.GetChild(i), state);
    }
};

}  // namespace

void UiTree::Collect(std::vector<Entry>& graphics, std::vector<Button*>* buttons) {
    graphics.clear();
    if (buttons) buttons->clear();
    // Kept between calls: the walk runs twice a frame and allocates nothing once warm.
    static std::vector<Canvas*> canvases;
    // The static list is shared by all calls, so Collect must not be re-entered or run on two
    // threads.
    Canvas::GetDrawOrder(canvases);
    Walk walk{graphics, buttons};
    for (Canvas* canvas : canvases) walk.Visit(*canvas->GetGameObject(), Entry{});
}

}  // namespace engine
