/*
 * Turns text components into quads ready to draw and reuses them while their inputs stay the same.
 * Prepare finds or makes a component's entry, has the font lay the text out and passes the result
 * to BuildMesh, stamping the entry with the current sweep number. Sweep drops entries without that
 * stamp, so it belongs after a frame's Prepare calls.
 */
#include "engine/render/TextMeshCache.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextMesh.h"

namespace engine {

TextMeshCache::TextMeshCache(std::string fontName) : fontName_(std::move(fontName)) {}
TextMeshCache::~TextMeshCache() = default;

const TextMeshCache::Entry* TextMeshCache::Prepare(const TextMesh& text) {
    if (!font_) font_ = Font::Load(fontName_);
    if (!font_->IsLoaded()) return nullptr;

    auto [it, added] = entries_.try_emplace(text.GetInstanceId().Value());
    Entry& entry = it->second;
    // Stamped even if the text turns out to show nothing, so a blank component keeps its entry.
    entry.sweep = sweep_;
    if (added) {
        entry.mesh = std::make_shared<Mesh>();
        entry.mesh->name = "Text";
        auto material = std::make_shared<Material>();
        material->transparent = true;
        material->unlit = true;
        entry.materials.push_back(std::move(material));
        entry.atlas = font_->GetAtlas();
    }
    if (added || entry.text != text.text || entry.fontSize != text.fontSize || entry.anchor != text.anchor) {
        entry.text = text.text;
        entry.fontSize = text.fontSize;
        entry.anchor = text.anchor;
        font_->Layout(entry.text, static_cast<float>(entry.fontSize), layout_);
        BuildMesh(layout_, entry.anchor, *entry.mesh);
    }
    // Colour lives in the material alone, so changing it needs no new layout.
    entry.materials.front()->color = text.color;
    // The map does not move its elements, so this pointer holds until Sweep erases the entry or
    // the cache goes.
    return entry.mesh->GetVertices().empty() ? nullptr : &entry;
}

void TextMeshCache::Sweep() {
    std::erase_if(entries_, [this](const auto& item) { return item.second.sweep != sweep_; });
    // Moving the number on makes every surviving stamp stale until its component is prepared
    // again.
    ++sweep_;
}

void TextMeshCache::BuildMesh(const TextLayout& layout, TextAnchor anchor, Mesh& mesh) {
    const Vector2 origin = layout.AnchorPoint(anchor);
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    vertices.reserve(layout.quads.size() * 4);
    uv.reserve(layout.quads.size() * 4);
    triangles.reserve(layout.quads.size() * 6);
    for (const TextQuad& q : layout.quads) {
        const Vector2 min = q.min - origin, max = q.max - origin;
        // Indices count from the quad's own first corner: the second quad has first = 4 and
        // triangles 4, 5, 6 and 4, 6, 7.
        const int first = static_cast<int>(vertices.size());
        // Bottom-left, top-left, top-right, bottom-right: wound to face −z (see Mesh.h).
        vertices.insert(vertices.end(), {{min.x, min.y, 0}, {min.x, max.y, 0}, {max.x, max.y, 0}, {max.x, min.y, 0}});
        uv.insert(uv.end(), {q.uvMin, {q.uvMin.x, q.uvMax.y}, q.uvMax, {q.uvMax.x, q.uvMin.y}});
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    mesh.Clear();
    mesh.SetVertices(std::move(vertices));
    mesh.SetUV(std::move(uv));
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(std::move(triangles), 0);
    mesh.RecalculateBounds();
}

}  // namespace engine
