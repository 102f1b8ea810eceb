#include "engine/ui/UiDrawList.h"

namespace engine {

void UiDrawList::Clear() {
    vertices_.clear();
    // Lets go of the pictures the batches held, so a font dropped by its owner is freed.
    batches_.clear();
    clipped_ = false;
    clip_ = {};
}

void UiDrawList::SetClip(bool clipped, const UiRect& clip) {
    clipped_ = clipped;
    clip_ = clipped ? clip : UiRect{};
}

void UiDrawList::AddQuad(const Vector2 (&corners)[4], const Vector2 (&uv)[4], Color color, const UiTexture& texture) {
    if (color.a <= 0) return;
    if (clipped_ && (clip_.width <= 0 || clip_.height <= 0)) return;
    if (batches_.empty() || !(batches_.back().texture == texture) || batches_.back().clipped != clipped_ ||
        batches_.back().clip != clip_) {
        UiBatch batch;
        batch.texture = texture;
        batch.clipped = clipped_;
        batch.clip = clip_;
        batch.firstVertex = vertices_.size();
        batches_.push_back(std::move(batch));
    }
    const Color32 c = color.ToColor32();
    static constexpr int ORDER[6] = {0, 1, 2, 0, 2, 3};
    for (int i : ORDER) vertices_.push_back({corners[i].x, corners[i].y, uv[i].x, uv[i].y, c});
    batches_.back().vertexCount += 6;
}

}  // namespace engine
