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
    }
    return picture;
}

bool UiGlBackend::SamplesOnlyWhite(const UiDrawList& list, size_t firstVertex, const Sampled& texture) {
    if (!texture.whiteAreas) return false;
    const UiVertex* quad = &list.GetVertices()[firstVertex];
    float u0 = quad[0].u, u1 = quad[0].u, v0 = quad[0].v, v1 = quad[0].v;
    for (int i = 1; i < 6; ++i) {
        u0 = std::min(u0, quad[i].u);
        u1 = std::max(u1, quad[i].u);
        v0 = std::min(v0, quad[i].v);
        v1 = std::max(v1, quad[i].v);
    }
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

void UiGlBackend::Draw(const UiDrawList& list, int width, int height) {
    drawCalls_ = 0;
    // Atlases of fonts nobody holds any more go with their pictures.
    for (auto it = memory_.begin(); it != memory_.end();)
        it = it->second.source.expired() ? memory_.erase(it) : std::next(it);
    if (list.GetBatches().empty() || width <= 0 || height <= 0) return;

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
    // Unknown at first, so the first run sets them.
    int blending = -1, textured = -1;
    auto setTint = [&](Color tint) {
        textured_.Use();
        glUniform4f(texturedTint_, tint.r, tint.g, tint.b, tint.a);
        plain_.Use();
        glUniform4f(plainTint_, tint.r, tint.g, tint.b, tint.a);
        textured = -1;
    };
    const std::vector<UiVertex>& vertices = list.GetVertices();
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > bufferBytes_) {
        // Grown with room to spare, then reused: a steady UI does not reallocate it.
        bufferBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());

    // Nothing under the last quad that covers the whole screen can show.
    const size_t start = list.CoversScreen() ? list.GetCoverVertex() : 0;
    bool scissor = false;
    GLuint boundSampler = 0;
    // Vertices [from, to) drawn with that sampler (0: as their plain colour, sampling nothing).
    auto drawRun = [&](size_t from, size_t to, GLuint sampler, bool blend) {
        if (static_cast<int>(blend) != blending) {
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blending = blend;
        }
        if (static_cast<int>(sampler != 0) != textured) {
            (sampler ? textured_ : plain_).Use();
            textured = sampler != 0;
        }
        if (sampler && sampler != boundSampler) {
            glBindSampler(0, sampler);
            boundSampler = sampler;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(to - from));
        ++drawCalls_;
    };
    // The batches' vertices in [rangeStart, rangeEnd).
    auto drawRange = [&](size_t rangeStart, size_t rangeEnd) {
        for (const UiBatch& batch : list.GetBatches()) {
            const size_t end = std::min(batch.firstVertex + batch.vertexCount, rangeEnd);
            if (batch.vertexCount == 0 || end <= rangeStart || batch.firstVertex >= rangeEnd) continue;
            const size_t first = std::max(batch.firstVertex, rangeStart);
            const Sampled texture = TextureFor(batch.texture, list, first, end);
            if (!texture.plain && !texture.id) continue;
            if (batch.clipped) {
                if (!scissor) glEnable(GL_SCISSOR_TEST);
                scissor = true;
                const GLint x0 = static_cast<GLint>(std::floor(batch.clip.x)), y0 = static_cast<GLint>(std::floor(batch.clip.y));
                const GLint x1 = static_cast<GLint>(std::ceil(batch.clip.XMax())), y1 = static_cast<GLint>(std::ceil(batch.clip.YMax()));
                glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else if (scissor) {
                glDisable(GL_SCISSOR_TEST);
                scissor = false;
            }
            // An opaque colour covers what is below whether blended or not.
            const bool plainBlend = !batch.opaque;
            if (texture.plain) {
                drawRun(first, end, 0, plainBlend);
                continue;
            }
            const bool texturedBlend = !(batch.opaque && texture.opaque);
            glBindTexture(GL_TEXTURE_2D, texture.id);
            if (!texture.mipmapped) {
                drawRun(first, end, linearSampler_, texturedBlend);
                continue;
            }
            // Quad by quad: a sliced picture's corners may be drawn smaller than the picture while its
            // middle is stretched, and only the smaller parts need the mipmaps, only the middle is white.
            const float textureWidth = static_cast<float>(texture.width), textureHeight = static_cast<float>(texture.height);
            auto samplerFor = [&](size_t quad) -> GLuint {
                if (list.TexelsPerPixel(quad, 6, textureWidth, textureHeight) > LINEAR_UP_TO_TEXELS_PER_PIXEL)
                    return trilinearSampler_;
                return SamplesOnlyWhite(list, quad, texture) ? 0 : linearSampler_;
            };
            size_t runStart = first;
            GLuint runSampler = samplerFor(first);
            for (size_t quad = first + 6; quad < end; quad += 6) {
                const GLuint sampler = samplerFor(quad);
                if (sampler == runSampler) continue;
                drawRun(runStart, quad, runSampler, runSampler ? texturedBlend : plainBlend);
                runStart = quad;
                runSampler = sampler;
            }
            drawRun(runStart, end, runSampler, runSampler ? texturedBlend : plainBlend);
        }
    };
    const size_t dim = list.GetDimVertex();
    if (dim == UiDrawList::NO_COVER) {
        setTint({0, 0, 0, 1});
        drawRange(start, vertices.size());
    } else {
        // Under the dim, everything is mixed with its colour as it is drawn; the dim itself is left out.
        setTint(GlRenderer::TintOfDim(vertices[dim].color));
        drawRange(start, dim);
        setTint({0, 0, 0, 1});
        drawRange(dim + 6, vertices.size());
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
