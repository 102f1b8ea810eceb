#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// Whether a batch of this picture might be drawn without blending, so that opaque and translucent
/// colours are worth keeping apart.
bool MayBeOpaque(UiTexture::Kind kind) { return kind == UiTexture::Kind::Solid || kind == UiTexture::Kind::Picture; }

float Cross(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

/// Whether the quad (corners in order round its edge) is convex and holds the screen's four corner
/// pixel centres strictly inside: then it holds every pixel centre between them, so it is drawn over
/// every pixel. A centre exactly on an edge may be left to a neighbouring triangle, so it does not count.
bool HoldsScreen(const Vector2 (&corners)[4], int width, int height) {
    const Vector2 centres[4] = {{0.5f, 0.5f},
                                {width - 0.5f, 0.5f},
                                {0.5f, height - 0.5f},
                                {width - 0.5f, height - 0.5f}};
    // Either winding: a mirrored quad runs round the other way.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = corners[i], b = corners[(i + 1) % 4], c = corners[(i + 2) % 4];
        const float turn = Cross(a, b, c);
        if (turn == 0) return false;
        if (sign == 0) sign = turn > 0 ? 1.0f : -1.0f;
        if (turn * sign < 0) return false;
        for (const Vector2& p : centres)
            if (Cross(a, b, p) * sign <= 0) return false;
    }
    return true;
}

}  // namespace

bool IsOpaque(const Texture2D& picture) { return picture.IsOpaque(); }

void UiDrawList::Clear() {
    vertices_.clear();
    // Lets go of the pictures the batches held, so a font dropped by its owner is freed.
    batches_.clear();
    clipped_ = false;
    clip_ = {};
    coverVertex_ = NO_COVER;
    dimVertex_ = NO_COVER;
}

void UiDrawList::SetClip(bool clipped, const UiRect& clip) {
    clipped_ = clipped;
    clip_ = clipped ? clip : UiRect{};
}

void UiDrawList::AddQuad(const Vector2 (&corners)[4], const Vector2 (&uv)[4], Color color, const UiTexture& texture) {
    if (color.a <= 0) return;
    if (clipped_ && (clip_.width <= 0 || clip_.height <= 0)) return;
    const Color32 c = color.ToColor32();
    // What the GL side draws is the rounded colour: alpha 255 is exactly opaque there.
    const bool opaque = MayBeOpaque(texture.kind) && c.a == 255;
    if (batches_.empty() || !(batches_.back().texture == texture) || batches_.back().clipped != clipped_ ||
        batches_.back().clip != clip_ || batches_.back().opaque != opaque) {
        UiBatch batch;
        batch.texture = texture;
        batch.clipped = clipped_;
        batch.clip = clip_;
        batch.opaque = opaque;
        batch.firstVertex = vertices_.size();
        batches_.push_back(std::move(batch));
    }
    static constexpr int ORDER[6] = {0, 1, 2, 0, 2, 3};
    for (int i : ORDER) vertices_.push_back({corners[i].x, corners[i].y, uv[i].x, uv[i].y, c});
    batches_.back().vertexCount += 6;
}

bool UiDrawList::ClipHoldsScreen(const UiBatch& batch, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return !batch.clipped || (batch.clip.x <= 0 && batch.clip.y <= 0 && batch.clip.XMax() >= w && batch.clip.YMax() >= h);
}

bool UiDrawList::QuadHoldsScreen(size_t quad, int width, int height) const {
    // The quad's corners in AddQuad's order: its triangles are 0 1 2 and 0 2 3.
    const Vector2 corners[4] = {{vertices_[quad].x, vertices_[quad].y},
                                {vertices_[quad + 1].x, vertices_[quad + 1].y},
                                {vertices_[quad + 2].x, vertices_[quad + 2].y},
                                {vertices_[quad + 5].x, vertices_[quad + 5].y}};
    return HoldsScreen(corners, width, height);
}

bool UiDrawList::FindScreenCover(int width, int height, const OpaqueTest& isOpaque) {
    coverVertex_ = NO_COVER;
    if (width <= 0 || height <= 0) return false;
    for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
        if (!batch->opaque || !ClipHoldsScreen(*batch, width, height)) continue;
        // Asked at most once per batch, and only once a quad of it covers the screen.
        bool pictureAsked = false;
        for (size_t quad = batch->firstVertex + batch->vertexCount; quad > batch->firstVertex;) {
            quad -= 6;
            if (!QuadHoldsScreen(quad, width, height)) continue;
            if (batch->texture.kind != UiTexture::Kind::Solid && !pictureAsked) {
                pictureAsked = true;
                if (!isOpaque || !isOpaque(batch->texture)) break;
            }
            coverVertex_ = quad;
            return true;
        }
    }
    return false;
}

bool UiDrawList::FindScreenDim(int width, int height, Color32& dim) {
    dimVertex_ = NO_COVER;
    if (width <= 0 || height <= 0 || coverVertex_ != NO_COVER) return false;
    for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
        if (batch->texture.kind != UiTexture::Kind::Solid || batch->opaque || !ClipHoldsScreen(*batch, width, height))
            continue;
        for (size_t quad = batch->firstVertex + batch->vertexCount; quad > batch->firstVertex;) {
            quad -= 6;
            if (!QuadHoldsScreen(quad, width, height)) continue;
            // AddQuad gives all six corners the one colour.
            dim = vertices_[quad].color;
            dimVertex_ = quad;
            return true;
        }
    }
    return false;
}

float UiDrawList::TexelsPerPixel(size_t firstVertex, size_t vertexCount, float textureWidth, float textureHeight) const {
    float most = 0;
    const size_t end = std::min(vertices_.size(), firstVertex + vertexCount);
    for (size_t i = firstVertex; i + 2 < end; i += 3) {
        const UiVertex &a = vertices_[i], &b = vertices_[i + 1], &c = vertices_[i + 2];
        // The texture's change per screen pixel: the triangle's texel edges times the inverse of its
        // screen edges.
        const float px1 = b.x - a.x, py1 = b.y - a.y, px2 = c.x - a.x, py2 = c.y - a.y;
        const float det = px1 * py2 - px2 * py1;
        if (std::abs(det) < 1e-12f) continue;  // no area: nothing is drawn
        const float tu1 = (b.u - a.u) * textureWidth, tv1 = (b.v - a.v) * textureHeight;
        const float tu2 = (c.u - a.u) * textureWidth, tv2 = (c.v - a.v) * textureHeight;
        const float dudx = (tu1 * py2 - tu2 * py1) / det, dvdx = (tv1 * py2 - tv2 * py1) / det;
        const float dudy = (tu2 * px1 - tu1 * px2) / det, dvdy = (tv2 * px1 - tv1 * px2) / det;
        most = std::max({most, std::sqrt(dudx * dudx + dvdx * dvdx), std::sqrt(dudy * dudy + dvdy * dvdy)});
    }
    return most;
}

}  // namespace engine
