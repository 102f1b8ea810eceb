#include "track/RoadMarkings.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "track/SolidRoad.h"

namespace RoadCreator {

using engine::Vector3;

namespace {

constexpr int EDGES = 0;
constexpr int CENTRE = 1;

/// One strip along the centre line, between the offsets `left` and `right` along each sample's left
/// side (left > right); `painted(k)` says whether the piece from sample k to k + 1 is drawn.
template <class Painted>
void AddStrip(std::vector<Vector3>& vertices, std::vector<Vector3>& normals, std::vector<int>& triangles,
              const std::vector<Vector3>& centre, const std::vector<Vector3>& sides, const std::vector<Vector3>& ups,
              float left, float right, float lift, Painted painted) {
    const int first = static_cast<int>(vertices.size());
    for (size_t k = 0; k < centre.size(); ++k) {
        const Vector3 raised = centre[k] + ups[k] * lift;
        vertices.push_back(raised + sides[k] * left);
        vertices.push_back(raised + sides[k] * right);
        normals.push_back(ups[k]);
        normals.push_back(ups[k]);
    }
    // Wound like the running surface below, so the paint faces up.
    for (size_t k = 0; k + 1 < centre.size(); ++k) {
        if (!painted(k)) continue;
        const int a = first + static_cast<int>(2 * k);
        triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
}

}  // namespace

// Out of line so the vtable lives in one object file.
RoadMarkings::~RoadMarkings() = default;

void RoadMarkings::Awake() {
    if (!GetComponent<engine::MeshFilter>()) GetGameObject()->AddComponent<engine::MeshFilter>();
}

void RoadMarkings::LateUpdate() {
    if (built_) return;
    const SolidRoad* segment = GetComponentInParent<SolidRoad>();
    if (segment && segment->Initialized()) Build();
}

void RoadMarkings::Build() {
    const SolidRoad* segment = GetComponentInParent<SolidRoad>();
    if (!segment || segment->evenlySpacedPoints.size() < 2 ||
        segment->normals.size() != segment->evenlySpacedPoints.size()) {
        engine::Log::Warning("RoadMarkings '" + GetName() + "' finds no built road segment above it; nothing painted");
        built_ = true;  // asking again every frame would not change that
        return;
    }
    const std::vector<Vector3>& centre = segment->evenlySpacedPoints;
    const size_t n = centre.size();
    // The same left side as the segment's mesh takes at each sample, so the paint lines up with its edges.
    std::vector<Vector3> sides(n);
    for (size_t k = 0; k < n; ++k) {
        const Vector3 d = (k + 1 < n ? centre[k + 1] - centre[k] : Vector3::Zero()) +
                          (k > 0 ? centre[k] - centre[k - 1] : Vector3::Zero());
        sides[k] = Vector3::Cross(d.Normalized(), Vector3::Up()).Normalized();
    }

    const float width = std::fabs(segment->Width);
    const float outer = width - edgeInset;
    const float inner = outer - edgeWidth;
    const float period = dashLength + dashGap;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<int> triangles[2];
    auto always = [](size_t) { return true; };
    AddStrip(vertices, normals, triangles[EDGES], centre, sides, segment->normals, outer, inner, lift, always);
    AddStrip(vertices, normals, triangles[EDGES], centre, sides, segment->normals, -inner, -outer, lift, always);
    if (centreWidth > 0) {
        auto dashed = [&](size_t k) {
            if (dashGap <= 0 || period <= 0) return true;
            const float along = static_cast<float>(k) * SolidRoad::SPACING;
            return std::fmod(along, period) < dashLength;
        };
        AddStrip(vertices, normals, triangles[CENTRE], centre, sides, segment->normals, centreWidth / 2,
                 -centreWidth / 2, lift, dashed);
    }

    // The samples are in the segment's space; the strips go into this object's.
    const engine::Matrix4x4 toHere =
        GetTransform()->GetWorldToLocalMatrix() * segment->GetTransform()->GetLocalToWorldMatrix();
    for (Vector3& v : vertices) v = toHere.MultiplyPoint3x4(v);
    const engine::Matrix4x4 normalsToHere = toHere.Inverse().Transpose();
    for (Vector3& v : normals) v = normalsToHere.MultiplyVector(v).Normalized();

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "RoadMarkings " + segment->GetName();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(std::move(triangles[EDGES]), EDGES);
    mesh->SetTriangles(std::move(triangles[CENTRE]), CENTRE);
    mesh->RecalculateBounds();
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = GetGameObject()->AddComponent<engine::MeshFilter>();
    filter->mesh = std::move(mesh);
    built_ = true;
}

}  // namespace RoadCreator
