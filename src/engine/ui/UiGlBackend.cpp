#include "engine/ui/UiGlBackend.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); }
)";

/// Pictures are stretched to rectangles, never tiled: their edges must not pick up the far side.
void ClampEdges(const GlTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

UiGlBackend::~UiGlBackend() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
}

bool UiGlBackend::Init(std::string& error) {
    if (!program_.Build("screen UI", VERTEX_SHADER, FRAGMENT_SHADER, error)) return false;
    screenSize_ = program_.Uniform("uScreenSize");
    sampler_ = program_.Uniform("uTexture");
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
    white_.Upload(Texture2D(1, 1, Color32{255, 255, 255, 255}));
    ClampEdges(white_);
    return true;
}

GLuint UiGlBackend::TextureFor(const UiTexture& texture) {
    switch (texture.kind) {
        case UiTexture::Kind::Solid: return white_.Id();
        case UiTexture::Kind::RenderTexture: {
            const Renderer* renderer = Renderer::Current();
            return renderer ? renderer->GetRenderTextureId(texture.name) : 0;
        }
        case UiTexture::Kind::Memory: {
            if (!texture.picture) return white_.Id();
            MemoryEntry& entry = memory_[texture.picture.get()];
            // A freed picture's address can come back for a new one: the expired handle tells them apart.
            if (!entry.gpu || entry.source.expired()) {
                entry.source = texture.picture;
                entry.gpu = std::make_unique<GlTexture>();
                entry.gpu->Upload(*texture.picture);
                ClampEdges(*entry.gpu);
            }
            return entry.gpu->Id();
        }
        case UiTexture::Kind::Picture: {
            auto found = pictures_.find(texture.name);
            if (found == pictures_.end()) {
                std::unique_ptr<GlTexture> gpu;
                std::filesystem::path path;
                std::string why;
                if (!Resources::Locate(texture.name, ".png", path, why)) {
                    Log::Warning("UI picture '" + texture.name + "': " + why + "; drawing a plain colour");
                } else if (std::optional<Texture2D> picture = Png::Read(path, &why)) {
                    gpu = std::make_unique<GlTexture>();
                    gpu->Upload(*picture);
                    ClampEdges(*gpu);
                } else {
                    Log::Warning("UI picture '" + texture.name + "' (" + path.string() + "): " + why +
                                 "; drawing a plain colour");
                }
                found = pictures_.emplace(texture.name, std::move(gpu)).first;
            }
            return found->second ? found->second->Id() : white_.Id();
        }
    }
    return white_.Id();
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
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(screenSize_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(sampler_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const std::vector<UiVertex>& vertices = list.GetVertices();
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > bufferBytes_) {
        // Grown with room to spare, then reused: a steady UI does not reallocate it.
        bufferBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());

    bool scissor = false;
    for (const UiBatch& batch : list.GetBatches()) {
        const GLuint texture = TextureFor(batch.texture);
        if (!texture || batch.vertexCount == 0) continue;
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
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
        ++drawCalls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
