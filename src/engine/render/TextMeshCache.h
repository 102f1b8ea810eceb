#pragma once
// The meshes that draw TextMesh components, one per component, kept from frame to frame: a mesh is laid
// out again only when its component's text, size or anchor changed, so a steady frame allocates
// nothing. The renderer asks for each enabled TextMesh it draws and sweeps the rest once a frame.
// Plain data (no GL), so it works, and is tested, without a window.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextAnchor.h"

namespace engine {

class Material;
class Mesh;
class TextMesh;

class TextMeshCache {
public:
    /// What draws one TextMesh: one quad per visible glyph in its local XY plane facing −z, the
    /// anchor's point at the origin, in one sub-mesh; a blended unlit material of the text's colour; and
    /// the font's atlas, drawn as that material's texture.
    struct Entry {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials;
        std::shared_ptr<const Texture2D> atlas;

        // What the mesh was built from, and the last sweep that found the component drawn.
        std::string text;
        int fontSize = 0;
        TextAnchor anchor = TextAnchor::MiddleCenter;
        uint64_t sweep = 0;
    };

    /// Text is set in the font of that resource name, loaded on first use.
    explicit TextMeshCache(std::string fontName = Font::DEFAULT_NAME);
    ~TextMeshCache();

    /// The entry that draws `text` now, its material's colour set to the text's; nullptr when nothing
    /// shows (no visible glyph, or a font that cannot be loaded).
    const Entry* Prepare(const TextMesh& text);
    /// Forgets the components not prepared since the last sweep (destroyed, disabled or hidden ones).
    void Sweep();
    size_t GetEntryCount() const { return entries_.size(); }

    /// Fills `mesh` with the layout's quads, moved so the anchor's point is at the origin.
    static void BuildMesh(const TextLayout& layout, TextAnchor anchor, Mesh& mesh);

private:
    std::string fontName_;
    std::shared_ptr<const Font> font_;
    std::unordered_map<uint64_t, Entry> entries_;  // by the component's instance id
    TextLayout layout_;  // scratch, reused by every rebuild
    uint64_t sweep_ = 1;
};

}  // namespace engine
