#pragma once
// Declares a render texture by name and size, so content can give a camera's target (Camera's
// targetTexture) its resolution: when the object awakes in a run that renders, the renderer makes (or
// resizes) the texture `name` at width × height pixels. Without it a camera's texture is made at
// Renderer::DEFAULT_RENDER_TEXTURE_SIZE square; runs without a renderer (--headless) ignore it.
//
//   {"type": "RenderTexture", "fields": {"name": "SkinCapture", "width": 512, "height": 640}}

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class RenderTexture final : public Component {
public:
    ~RenderTexture() override;

    /// The name cameras and materials refer to it by; empty declares nothing.
    std::string name;
    /// Size in pixels; values below 1 count as 1.
    int width = 256;
    int height = 256;
    /// The most pixels a side may have: what every GL 3.3 driver makes, and 64 MB of colour already.
    static constexpr int MAX_SIZE = 4096;

    void Awake() override;

    static void Reflect(TypeInfo<RenderTexture>& t) {
        t.Field("name", &RenderTexture::name)
            .Field("width", &RenderTexture::width, -MAX_SIZE, MAX_SIZE)
            .Field("height", &RenderTexture::height, -MAX_SIZE, MAX_SIZE);
    }
};

}  // namespace engine
