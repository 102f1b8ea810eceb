#include "engine/ui/UiGlBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine {

namespace {

// Both programs mix a screen's dim into what they draw under it (see UiDrawList::FindScreenDim):
// rgb × uTint.a + uTint.rgb, as blending the dim over the finished colour gives. A plain colour is
// mixed per vertex, a textured one after its texture.
constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
#if !TEXTURED
uniform vec4 uTint;
#endif
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
#if !TEXTURED
    vColor.rgb = vColor.rgb * uTint.a + uTint.rgb;
#endif
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* TEXTURED_FRAGMENT_SHADER = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUV);
    fragColor = vec4(c.rgb * uTint.a + uTint.rgb, c.a);
}
)";

constexpr const char* PLAIN_FRAGMENT_SHADER = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

/// Pictures up to this many texels keep a table of their white areas (UI sprites are 128 × 128; the
/// larger skin pictures are never stretched over a big area).
constexpr int MAX_WHITE_AREA_TEXELS = 256 * 256;

/// A little over 1, so layout rounding (a 128-pixel picture laid out 127.99 pixels wide) still counts
/// as drawn at its size: trilinear filtering would read the next level down by that share, unseen.
constexpr float LINEAR_UP_TO_TEXELS_PER_PIXEL = 1.001f;

/// How far past 2^n texels to a pixel a picture must be drawn for its texture to leave out its n top
/// levels: what the rasteriser interpolates may round below the exact scale.
constexpr float LEAVE_OUT_MARGIN = 1.01f;

/// How many runs back a quad may join one drawn alike (each asked costs a box test).
constexpr size_t MAX_RUNS_LOOKED_BACK = 16;

/// Quads of fewer screen pixels are drawn whole: their few pixels cost less than the draw calls their
/// pieces add where they keep neighbours from sharing one (measured on the result screen and the shop).
constexpr float MIN_CUT_PIXELS = 128 * 128;

/// The box around a quad's six vertices, in screen pixels (&UiVertex::x, &UiVertex::y) or texture
/// coordinates (&UiVertex::u, &UiVertex::v).
void BoxOf(const UiVertex* quad, float UiVertex::*across, float UiVertex::*up, Vector2& lo, Vector2& hi) {
    lo = hi = {quad[0].*across, quad[0].*up};
    for (int i = 1; i < 6; ++i) {
        lo = {std::min(lo.x, quad[i].*across), std::min(lo.y, quad[i].*up)};
        hi = {std::max(hi.x, quad[i].*across), std::max(hi.y, quad[i].*up)};
    }
}

/// The quad's corners in AddQuad's order (its triangles are 0 1 2 and 0 2 3).
void CornersOf(const UiVertex* quad, Vector2 (&corners)[4], Vector2 (&uv)[4]) {
    static constexpr int AT[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
        corners[i] = {quad[AT[i]].x, quad[AT[i]].y};
        uv[i] = {quad[AT[i]].u, quad[AT[i]].v};
    }
}

GLuint MakeSampler(GLint minFilter) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
}

}  // namespace

UiGlBackend::~UiGlBackend() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (linearSampler_) glDeleteSamplers(1, &linearSampler_);
    if (trilinearSampler_) glDeleteSamplers(1, &trilinearSampler_);
}

bool UiGlBackend::Init(std::string& error) {
    const std::string texturedVertex = std::string("#define TEXTURED 1\n") + VERTEX_SHADER;
    const std::string plainVertex = std::string("#define TEXTURED 0\n") + VERTEX_SHADER;
    if (!textured_.Build("screen UI", texturedVertex.c_str(), TEXTURED_FRAGMENT_SHADER, error)) return false;
    if (!plain_.Build("screen UI (plain colour)", plainVertex.c_str(), PLAIN_FRAGMENT_SHADER, error)) return false;
    texturedScreenSize_ = textured_.Uniform("uScreenSize");
    plainScreenSize_ = plain_.Uniform("uScreenSize");
    texturedTint_ = textured_.Uniform("uTint");
    plainTint_ = plain_.Uniform("uTint");
    sampler_ = textured_.Uniform("uTexture");
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    linearSampler_ = MakeSampler(GL_LINEAR);
    trilinearSampler_ = MakeSampler(GL_LINEAR_MIPMAP_LINEAR);
    return true;
}

UiGlBackend::Picture UiGlBackend::Upload(const Texture2D& source, bool whiteAreas, int leaveOut) {
    Picture picture;
    picture.gpu = std::make_unique<GlTexture>();
    picture.gpu->Upload(source, leaveOut);
    picture.leftOut = leaveOut;
    const int w = picture.width = source.Width();
    const int h = picture.height = source.Height();
    picture.opaque = IsOpaque(source);
    if (whiteAreas && w > 0 && h > 0 && w * h <= MAX_WHITE_AREA_TEXELS) {
        const size_t stride = static_cast<size_t>(w) + 1;
        std::vector<uint32_t>& table = picture.whiteAreas;
        table.assign(stride * (static_cast<size_t>(h) + 1), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color32 c = source.GetPixel(x, y);
                const uint32_t other = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 ? 0 : 1;
                table[(y + 1) * stride + x + 1] =
                    other + table[y * stride + x + 1] + table[(y + 1) * stride + x] - table[y * stride + x];
            }
        picture.cells = UiPictureCells(source);
    }
    return picture;
}

bool UiGlBackend::SamplesOnlyWhite(const UiDrawList& list, size_t firstVertex, const Sampled& texture) {
    if (!texture.whiteAreas) return false;
    Vector2 lo, hi;
    BoxOf(&list.GetVertices()[firstVertex], &UiVertex::u, &UiVertex::v, lo, hi);
    const float u0 = lo.x, u1 = hi.x, v0 = lo.y, v1 = hi.y;
    // Linear filtering at texture coordinate s reads the texels either side of s × size − ½ (clamped
    // at the edges); one more on each side allows for rounding in what the rasteriser interpolates.
    auto span = [](float lo, float hi, int size, int& first, int& last) {
        const float texels = static_cast<float>(size);
        // Clamped before the conversion: coordinates far outside the picture read its edge.
        first = static_cast<int>(std::floor(std::clamp(lo * texels - 0.5f, -2.0f, texels))) - 1;
        last = static_cast<int>(std::floor(std::clamp(hi * texels - 0.5f, -2.0f, texels))) + 2;
        first = std::clamp(first, 0, size - 1);
        last = std::clamp(last, 0, size - 1);
    };
    int x0, x1, y0, y1;
    span(u0, u1, texture.width, x0, x1);
    span(v0, v1, texture.height, y0, y1);
    const std::vector<uint32_t>& table = *texture.whiteAreas;
    const size_t stride = static_cast<size_t>(texture.width) + 1;
    auto at = [&](int x, int y) { return table[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; };
    return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0) == 0;
}

UiGlBackend::Sampled UiGlBackend::SampledOf(const Picture& picture) {
    Sampled sampled;
    if (!picture.gpu) {
        sampled.plain = true;
        return sampled;
    }
    sampled.id = picture.gpu->Id();
    sampled.opaque = picture.opaque;
    sampled.mipmapped = true;
    sampled.width = picture.width;
    sampled.height = picture.height;
    if (!picture.whiteAreas.empty()) sampled.whiteAreas = &picture.whiteAreas;
    if (!picture.cells.Empty()) sampled.cells = &picture.cells;
    return sampled;
}

int UiGlBackend::LevelsToLeaveOut(const UiDrawList& list, size_t first, size_t end, int width, int height) {
    const std::vector<UiVertex>& vertices = list.GetVertices();
    end = std::min(end, vertices.size());
    // The least scale any pixel of these triangles is drawn at, taken as the largest of the four
    // texel-per-pixel steps: drivers differ in how they combine them, and none gives less. A rotated
    // quad (the UI draws none) leaves nothing out; a triangle of no area reads nothing.
    float least = 0;
    bool any = false;
    for (size_t i = first; i + 2 < end; i += 3) {
        const UiVertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
        const float px1 = b.x - a.x, py1 = b.y - a.y, px2 = c.x - a.x, py2 = c.y - a.y;
        const float det = px1 * py2 - px2 * py1;
        if (std::abs(det) < 1e-12f) continue;
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float tu1 = (b.u - a.u) * w, tv1 = (b.v - a.v) * h, tu2 = (c.u - a.u) * w, tv2 = (c.v - a.v) * h;
        const float dudx = (tu1 * py2 - tu2 * py1) / det, dvdx = (tv1 * py2 - tv2 * py1) / det;
        const float dudy = (tu2 * px1 - tu1 * px2) / det, dvdy = (tv2 * px1 - tv1 * px2) / det;
        const bool axisAligned = std::abs(dvdx) < 1e-6f && std::abs(dudy) < 1e-6f;
        const float scale = axisAligned ? std::max(std::abs(dudx), std::abs(dvdy)) : 0;
        least = any ? std::min(least, scale) : scale;
        any = true;
    }
    if (!any || least <= 0) return 0;
    // Kept a step clear of each level's edge, for the rasteriser's rounding of the coordinates.
    int levels = 0;
    while (least >= 2 * LEAVE_OUT_MARGIN) {
        least /= 2;
        ++levels;
    }
    return levels;
}

UiGlBackend::Sampled UiGlBackend::TextureFor(const UiTexture& texture, const UiDrawList& list, size_t first,
                                             size_t end) {
    switch (texture.kind) {
        case UiTexture::Kind::Solid: break;
        case UiTexture::Kind::RenderTexture: {
            // Its own size and no mipmaps: always sampled linearly, as its texture is set up to be.
            const Renderer* renderer = Renderer::Current();
            Sampled sampled;
            sampled.id = renderer ? renderer->GetRenderTextureId(texture.name) : 0;
            return sampled;
        }
        case UiTexture::Kind::Memory: {
            if (!texture.picture) break;
            MemoryEntry& entry = memory_[texture.picture.get()];
            // A freed picture's address can come back for a new one: the expired handle tells them apart.
            const bool fresh = entry.source.expired();
            if (fresh) entry.source = texture.picture;
            // A font's atlas is also what the 3D text draws with: the renderer's copy serves both.
            Renderer* renderer = Renderer::Current();
            if (const GLuint shared = renderer ? renderer->GetPictureTextureId(texture.picture) : 0) {
                if (fresh || entry.picture.gpu) {
                    entry.picture = {};
                    entry.picture.width = texture.picture->Width();
                    entry.picture.height = texture.picture->Height();
                    entry.picture.opaque = IsOpaque(*texture.picture);
                }
                Sampled sampled;
                sampled.id = shared;
                sampled.opaque = entry.picture.opaque;
                sampled.mipmapped = true;
                sampled.width = entry.picture.width;
                sampled.height = entry.picture.height;
                return sampled;
            }
            if (fresh || !entry.picture.gpu) {
                // A font's atlas: its letters are never stretched white areas.
                entry.picture = Upload(*texture.picture, false);
            }
            return SampledOf(entry.picture);
        }
        case UiTexture::Kind::Picture: {
            auto found = pictures_.find(texture.name);
            // Drawn larger than what its texture kept: loaded again, whole. A picture that grows as it
            // opens (the reward card pops from nothing) would otherwise be read again at each level.
            bool again = false;
            if (found != pictures_.end() && found->second.leftOut > 0 &&
                LevelsToLeaveOut(list, first, end, found->second.width, found->second.height) < found->second.leftOut) {
                pictures_.erase(found);
                found = pictures_.end();
                again = true;
            }
            if (found == pictures_.end()) {
                Picture loaded;
                std::filesystem::path path;
                std::string why;
                if (!Resources::Locate(texture.name, ".png", path, why)) {
                    Log::Warning("UI picture '" + texture.name + "': " + why + "; drawing a plain colour");
                } else if (std::optional<Texture2D> picture = Png::Read(path, &why)) {
                    // Only pictures too large to keep a table of white areas (the skins'), whose table
                    // would count the whole picture's texels; the UI's sprites are a few kilobytes.
                    const bool large = picture->Width() * picture->Height() > MAX_WHITE_AREA_TEXELS;
                    loaded = Upload(*picture, true,
                                    large && !again
                                        ? LevelsToLeaveOut(list, first, end, picture->Width(), picture->Height())
                                        : 0);
                } else {
                    Log::Warning("UI picture '" + texture.name + "' (" + path.string() + "): " + why +
                                 "; drawing a plain colour");
                }
                found = pictures_.insert_or_assign(texture.name, std::move(loaded)).first;
            }
            return SampledOf(found->second);
        }
    }
    Sampled plain;
    plain.plain = true;
    return plain;
}

bool UiGlBackend::Run::SameState(const Run& o) const {
    return texture == o.texture && sampler == o.sampler && blend == o.blend && clipped == o.clipped &&
           dimmed == o.dimmed &&
           (!clipped || (scissor[0] == o.scissor[0] && scissor[1] == o.scissor[1] && scissor[2] == o.scissor[2] &&
                         scissor[3] == o.scissor[3]));
}

void UiGlBackend::Emit(const Vector2 (&corners)[4], const Vector2 (&uv)[4], Color32 color, const Run& state) {
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    // An earlier run drawn alike takes the quad when nothing drawn since lies under it: only overlapping
    // quads depend on their order, so the picture is the same with a draw call less (a row of badges,
    // a screen of tiles, the pieces of neighbouring cut pictures). A pixel's rim allows for rounding.
    size_t into = runs_.size();
    for (size_t back = runs_.size(); back > 0 && runs_.size() - back < MAX_RUNS_LOOKED_BACK;) {
        --back;
        const Run& run = runs_[back];
        if (run.SameState(state)) {
            into = back;
            break;
        }
        if (run.lo.x < hi.x + 1 && run.hi.x > lo.x - 1 && run.lo.y < hi.y + 1 && run.hi.y > lo.y - 1) break;
    }
    if (into == runs_.size()) {
        runs_.push_back(state);
        runs_.back().lo = lo;
        runs_.back().hi = hi;
        if (runVertices_.size() < runs_.size()) runVertices_.emplace_back();
        runVertices_[into].clear();
    }
    Run& run = runs_[into];
    run.lo = {std::min(run.lo.x, lo.x), std::min(run.lo.y, lo.y)};
    run.hi = {std::max(run.hi.x, hi.x), std::max(run.hi.y, hi.y)};
    static constexpr int ORDER[6] = {0, 1, 2, 0, 2, 3};
    for (int i : ORDER) runVertices_[into].push_back({corners[i].x, corners[i].y, uv[i].x, uv[i].y, color});
}

void UiGlBackend::EmitQuad(const UiVertex* quad, const Run& state) {
    Vector2 corners[4], uv[4];
    CornersOf(quad, corners, uv);
    Emit(corners, uv, quad[0].color, state);
}

bool UiGlBackend::StraightQuad(const UiVertex* quad, Vector2 (&corners)[4], Vector2& uvMin, Vector2& uvMax) {
    Vector2 uv[4];
    CornersOf(quad, corners, uv);
    // What maps its picture straight onto a parallelogram (every Graphic's quad; a layout turned or
    // scaled keeps it one): its parts then draw each pixel as the whole quad would.
    if (uv[0].x != uv[1].x || uv[2].x != uv[3].x || uv[0].y != uv[3].y || uv[1].y != uv[2].y) return false;
    if (uv[0].x == uv[2].x || uv[0].y == uv[2].y) return false;
    const Vector2 a = corners[0] + corners[2], b = corners[1] + corners[3];
    const float reach = std::abs(corners[2].x - corners[0].x) + std::abs(corners[2].y - corners[0].y) + 1;
    if (std::abs(a.x - b.x) > reach * 1e-5f || std::abs(a.y - b.y) > reach * 1e-5f) return false;
    uvMin = {std::min(uv[0].x, uv[2].x), std::min(uv[0].y, uv[2].y)};
    uvMax = {std::max(uv[0].x, uv[2].x), std::max(uv[0].y, uv[2].y)};
    // A picture given the other way round runs its corners the other way: from its lowest coordinates.
    if (uv[0].x > uv[2].x) {
        std::swap(corners[0], corners[3]);
        std::swap(corners[1], corners[2]);
    }
    if (uv[0].y > uv[2].y) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[3], corners[2]);
    }
    return true;
}

void UiGlBackend::EmitDrawnPart(const UiVertex* quad, const UiRect& drawn, int width, int height, const Run& state) {
    Vector2 corners[4], uvMin, uvMax;
    if (!StraightQuad(quad, corners, uvMin, uvMax) || width <= 0 || height <= 0) {
        EmitQuad(quad, state);
        return;
    }
    // Two texels more on each side: linear filtering reads the neighbour of the last drawn texel.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float u0 = std::max(uvMin.x, (drawn.x - 2) / w), u1 = std::min(uvMax.x, (drawn.XMax() + 2) / w);
    const float v0 = std::max(uvMin.y, (drawn.y - 2) / h), v1 = std::min(uvMax.y, (drawn.YMax() + 2) / h);
    if (drawn.width <= 0 || drawn.height <= 0 || u1 <= u0 || v1 <= v0) return;
    auto share = [](float at, float from, float to) { return std::clamp((at - from) / (to - from), 0.0f, 1.0f); };
    const float s0 = u0 == uvMin.x ? 0 : share(u0, uvMin.x, uvMax.x), s1 = u1 == uvMax.x ? 1 : share(u1, uvMin.x, uvMax.x);
    const float t0 = v0 == uvMin.y ? 0 : share(v0, uvMin.y, uvMax.y), t1 = v1 == uvMax.y ? 1 : share(v1, uvMin.y, uvMax.y);
    const Vector2 part[4] = {UiPictureCells::PointAt(corners, s0, t0), UiPictureCells::PointAt(corners, s0, t1),
                             UiPictureCells::PointAt(corners, s1, t1), UiPictureCells::PointAt(corners, s1, t0)};
    const Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    Emit(part, uv, quad[0].color, state);
}

bool UiGlBackend::EmitCut(const UiVertex* quad, const Sampled& texture, int margin, const Run& mixed, const Run& plain,
                          const Run& opaque) {
    Vector2 corners[4], uvMin, uvMax;
    if (!StraightQuad(quad, corners, uvMin, uvMax)) return false;
    if (!texture.cells->Cut(corners, uvMin, uvMax, margin, quad[0].color.a == 255, pieces_)) return false;
    const Run* states[3] = {&plain, &opaque, &mixed};
    // Opaque parts of a translucent colour blend as the rest do: one state for both.
    const bool opaqueBlends = opaque.SameState(mixed);
    auto stateOf = [&](UiPictureCells::Kind kind) -> const Run& {
        if (kind == UiPictureCells::Kind::White) return plain;
        return kind == UiPictureCells::Kind::Opaque && !opaqueBlends ? opaque : mixed;
    };
    // The pieces do not overlap, so any order draws the same: the pieces drawn as the last run was come
    // first and join it, which saves a draw call per quad of a batch.
    const Run* firstState = nullptr;
    if (!runs_.empty())
        for (const Run* state : states)
            if (state->SameState(runs_.back())) firstState = state;
    auto emitOf = [&](const Run* state) {
        for (const UiPictureCells::Piece& piece : pieces_)
            if (&stateOf(piece.kind) == state) Emit(piece.corners, piece.uv, quad[0].color, *state);
    };
    if (firstState) emitOf(firstState);
    for (const Run* state : states)
        if (state != firstState) emitOf(state);
    return true;
}

void UiGlBackend::Plan(const UiDrawList& list, size_t from, size_t to, bool dimmed, int width, int height) {
    const std::vector<UiVertex>& vertices = list.GetVertices();
    const float screenWidth = static_cast<float>(width), screenHeight = static_cast<float>(height);
    for (const UiBatch& batch : list.GetBatches()) {
        const size_t end = std::min(batch.firstVertex + batch.vertexCount, to);
        if (batch.vertexCount == 0 || end <= from || batch.firstVertex >= to) continue;
        const Sampled texture = TextureFor(batch.texture, list, std::max(batch.firstVertex, from), end);
        if (!texture.plain && !texture.id) continue;
        Run state;
        state.dimmed = dimmed;
        // What shows: the screen, cut to the batch's clip.
        float left = 0, bottom = 0, right = screenWidth, top = screenHeight;
        if (batch.clipped) {
            state.clipped = true;
            const GLint x0 = static_cast<GLint>(std::floor(batch.clip.x)), y0 = static_cast<GLint>(std::floor(batch.clip.y));
            const GLint x1 = static_cast<GLint>(std::ceil(batch.clip.XMax())), y1 = static_cast<GLint>(std::ceil(batch.clip.YMax()));
            state.scissor[0] = x0;
            state.scissor[1] = y0;
            state.scissor[2] = std::max(0, x1 - x0);
            state.scissor[3] = std::max(0, y1 - y0);
            left = std::max(left, batch.clip.x);
            bottom = std::max(bottom, batch.clip.y);
            right = std::min(right, batch.clip.XMax());
            top = std::min(top, batch.clip.YMax());
        }
        // An opaque colour covers what is below whether blended or not.
        Run plain = state;
        plain.blend = !batch.opaque;
        Run textured = state;
        textured.texture = texture.id;
        textured.blend = !(batch.opaque && texture.opaque);
        const float textureWidth = static_cast<float>(texture.width), textureHeight = static_cast<float>(texture.height);
        for (size_t quad = std::max(batch.firstVertex, from); quad + 6 <= end; quad += 6) {
            const UiVertex* q = &vertices[quad];
            Vector2 lo, hi;
            BoxOf(q, &UiVertex::x, &UiVertex::y, lo, hi);
            // Off the screen or outside its clip (a scrolled-away page): nothing of it shows.
            if (hi.x <= left || lo.x >= right || hi.y <= bottom || lo.y >= top) continue;
            if (texture.plain) {
                EmitQuad(q, plain);
                continue;
            }
            if (!texture.mipmapped) {
                Run linear = textured;
                linear.sampler = linearSampler_;
                // A render texture's camera may have drawn on part of it only, the rest cleared to nothing.
                UiRect drawn;
                int targetWidth = 0, targetHeight = 0;
                const Renderer* renderer = Renderer::Current();
                if (cutsPictures_ && batch.texture.kind == UiTexture::Kind::RenderTexture && renderer &&
                    renderer->GetRenderTextureDrawnArea(batch.texture.name, drawn, targetWidth, targetHeight))
                    EmitDrawnPart(q, drawn, targetWidth, targetHeight, linear);
                else
                    EmitQuad(q, linear);
                continue;
            }
            // Quad by quad: a sliced picture's corners may be drawn smaller than the picture while its
            // middle is stretched, and only the smaller parts need the mipmaps, only the middle is white.
            const float texelsPerPixel = list.TexelsPerPixel(quad, 6, textureWidth, textureHeight);
            const bool trilinear = texelsPerPixel > LINEAR_UP_TO_TEXELS_PER_PIXEL;
            if (!trilinear && SamplesOnlyWhite(list, quad, texture)) {
                EmitQuad(q, plain);
                continue;
            }
            Run sampled = textured;
            sampled.sampler = trilinear ? trilinearSampler_ : linearSampler_;
            const float area = std::abs((q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y));
            if (cutsPictures_ && texture.cells && area >= MIN_CUT_PIXELS) {
                Run opaque = sampled;
                opaque.blend = !batch.opaque;
                if (EmitCut(q, texture, UiPictureCells::MarginTexels(trilinear, texelsPerPixel), sampled, plain, opaque))
                    continue;
            }
            EmitQuad(q, sampled);
        }
    }
}

void UiGlBackend::Draw(const UiDrawList& list, int width, int height) {
    drawCalls_ = 0;
    // Atlases of fonts nobody holds any more go with their pictures.
    for (auto it = memory_.begin(); it != memory_.end();)
        it = it->second.source.expired() ? memory_.erase(it) : std::next(it);
    if (list.GetBatches().empty() || width <= 0 || height <= 0) return;

    stream_.clear();
    runs_.clear();
    const std::vector<UiVertex>& vertices = list.GetVertices();
    // Nothing under the last quad that covers the whole screen can show.
    const size_t start = list.CoversScreen() ? list.GetCoverVertex() : 0;
    const size_t dim = list.GetDimVertex();
    if (dim == UiDrawList::NO_COVER) {
        Plan(list, start, vertices.size(), false, width, height);
    } else {
        // Under the dim, everything is mixed with its colour as it is drawn; the dim itself is left out.
        Plan(list, start, dim, true, width, height);
        Plan(list, dim + 6, vertices.size(), false, width, height);
    }
    if (runs_.empty()) return;
    for (size_t i = 0; i < runs_.size(); ++i) {
        runs_[i].first = stream_.size();
        runs_[i].count = runVertices_[i].size();
        stream_.insert(stream_.end(), runVertices_[i].begin(), runVertices_[i].end());
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float screenWidth = static_cast<float>(width), screenHeight = static_cast<float>(height);
    textured_.Use();
    glUniform2f(texturedScreenSize_, screenWidth, screenHeight);
    glUniform1i(sampler_, 0);
    plain_.Use();
    glUniform2f(plainScreenSize_, screenWidth, screenHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const size_t bytes = stream_.size() * sizeof(UiVertex);
    if (bytes > bufferBytes_) {
        // Grown with room to spare, then reused: a steady UI does not reallocate it.
        bufferBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), stream_.data());

    // Unknown at first, so the first run sets them.
    int blending = -1, textured = -1, dimmed = -1;
    bool scissor = false;
    GLuint boundSampler = 0, boundTexture = 0;
    const Color dimTint = dim == UiDrawList::NO_COVER ? Color(0, 0, 0, 1) : GlRenderer::TintOfDim(vertices[dim].color);
    for (const Run& run : runs_) {
        if (static_cast<int>(run.dimmed) != dimmed) {
            const Color tint = run.dimmed ? dimTint : Color(0, 0, 0, 1);
            textured_.Use();
            glUniform4f(texturedTint_, tint.r, tint.g, tint.b, tint.a);
            plain_.Use();
            glUniform4f(plainTint_, tint.r, tint.g, tint.b, tint.a);
            textured = -1;
            dimmed = run.dimmed;
        }
        if (run.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(run.scissor[0], run.scissor[1], run.scissor[2], run.scissor[3]);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        if (static_cast<int>(run.blend) != blending) {
            if (run.blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blending = run.blend;
        }
        const bool sampling = run.sampler != 0;
        if (static_cast<int>(sampling) != textured) {
            (sampling ? textured_ : plain_).Use();
            textured = sampling;
        }
        if (sampling) {
            if (run.texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, run.texture);
                boundTexture = run.texture;
            }
            if (run.sampler != boundSampler) {
                glBindSampler(0, run.sampler);
                boundSampler = run.sampler;
            }
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Textures drawn after the UI (the developer overlay, the next frame's materials) use their own settings.
    if (boundSampler) glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
