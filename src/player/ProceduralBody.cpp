/*
 * Builds a closed body mesh in code when the renderer has none. Awake settles the dimensions,
 * fills parallel arrays with one entry per vertex, joins neighbouring rings with triangles, and
 * hands the finished mesh to the renderer. The mesh can swell through a blend shape and, given two
 * bones, stretch between them.
 */
#include "player/ProceduralBody.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

using engine::Vector2;
using engine::Vector3;

void ProceduralBody::Awake() {
    engine::SkinnedMeshRenderer* renderer = GetComponent<engine::SkinnedMeshRenderer>();
    if (!renderer) {
        engine::Log::Warning("ProceduralBody on '" + GetName() +
                             "': no SkinnedMeshRenderer on the object to give the body to; add one");
        return;
    }
    // A mesh already assigned is kept.
    if (renderer->sharedMesh) return;

    // The lower limits on r and height keep the normal and weight divisions below away from zero.
    const float r = std::max(radius, 0.001f);
    float height = 4 * r;
    if (const engine::Transform* upper = top.Get())
        height = GetTransform()->InverseTransformPoint(upper->GetPosition()).y;
    height = std::max(height, 0.001f);
    // Three sides and two steps are the least that enclose a volume; two steps give pole, equator,
    // pole.
    const int around = std::max(sides, 3);
    const int steps = std::max(rings, 2);
    const float halfHeight = height * 0.5f;

    // A spheroid (radius r sideways, height / 2 up) in rings from the bottom pole to the top pole, each
    // ring with a duplicated seam vertex so texture coordinates wrap.
    std::vector<Vector3> vertices, normals, girthDeltas;
    std::vector<Vector2> uv;
    std::vector<engine::BoneWeight> weights;
    for (int i = 0; i <= steps; ++i) {
        const float theta = engine::Maths::PI * static_cast<float>(i) / static_cast<float>(steps);
        // Heights run from 0 to the full height, closer together near the poles: height 2 with 4
        // steps gives about 0, 0.29, 1, 1.71 and 2.
        const float y = halfHeight * (1 - std::cos(theta));
        const float ring = r * std::sin(theta);
        for (int j = 0; j <= around; ++j) {
            const float phi = 2 * engine::Maths::PI * static_cast<float>(j) / static_cast<float>(around);
            const Vector3 outward{std::cos(phi), 0, std::sin(phi)};
            const Vector3 p{outward.x * ring, y, outward.z * ring};
            vertices.push_back(p);
            // The gradient of the spheroid's equation, which stays perpendicular to the surface
            // when height and width differ and points straight down or up at the poles.
            normals.push_back(Vector3{p.x / (r * r), (y - halfHeight) / (halfHeight * halfHeight), p.z / (r * r)}
                                  .Normalized());
            uv.push_back({static_cast<float>(j) / static_cast<float>(around),
                          static_cast<float>(i) / static_cast<float>(steps)});
            // Purely sideways and proportional to the ring's radius, so at full effect a ring
            // grows to (1 + girth) times its radius while the poles stay put.
            girthDeltas.push_back(outward * (ring * girth));
            // The share rises from 0 at the bottom to 1 at the top, and the two weights add up to
            // 1; a vertex at mid-height follows both bones equally.
            const float upperShare = y / height;
            engine::BoneWeight weight;
            weight.boneIndex = {0, 1, 0, 0};
            weight.weight = {1 - upperShare, upperShare, 0, 0};
            weights.push_back(weight);
        }
    }
    std::vector<int> triangles;
    const int stride = around + 1;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < around; ++j) {
            // Here a and b lie on one ring, c and d on the next: with 3 sides the stride is 4, so
            // i = 1, j = 2 gives 6, 7, 10 and 11.
            const int a = i * stride + j, b = a + 1, c = a + stride, d = c + 1;
            // (c − a) × (b − a) points outwards.
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = GetName() + " (ProceduralBody)";
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    // The first shape on a new mesh, so it has index 0, the one Player animates.
    mesh->AddBlendShape(GIRTH_SHAPE, std::move(girthDeltas));
    // Skinned only with both bones; otherwise the body still swells but does not stretch.
    if (renderer->bones.size() >= 2) {
        mesh->SetBoneWeights(std::move(weights));
        mesh->SetBindPoses(renderer->CalculateBindPoses());
    }
    mesh->RecalculateBounds();
    renderer->sharedMesh = std::move(mesh);
}
