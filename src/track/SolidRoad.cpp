/*
 * Turns a list of control points into a slab of road: a sampled centre line, a mesh around it, and
 * elements placed along it. SampleCentreLine chains straight and corner paths into samples and
 * tangents, CreateRoadMesh then adds one surface normal per sample, and RefreshElements reads all
 * three through the two lookups, so the steps must run in that order. Samples stay in the
 * segment's local space and become world values only when looked up, so the segment's transform
 * can change after a build. Bad input is logged, and the step that meets it returns early.
 */
#include "track/SolidRoad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "track/CurvePath.h"
#include "track/GroupElement.h"
#include "track/LinearPath.h"

namespace RoadCreator {

using engine::Maths;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Out of line so the vtable lives in one object file.
SolidRoad::~SolidRoad() = default;

std::string SolidRoad::Describe() const { return "SolidRoad '" + GetName() + "'"; }

// Adds up the straight distances between control points, so it needs no sampling and works before
// Init. An empty string means the length is acceptable; fewer than two points add up to 0 and
// pass. Points at (0, 0, 0), (0, 0, 30) and (0, 40, 30) count as 30 + 40 = 70 units.
std::string SolidRoad::CheckLength(const SolidRoad& road) {
    double length = 0;
    for (size_t i = 1; i < road.points.size(); ++i)
        length += static_cast<double>(engine::Vector3::Distance(road.points[i - 1], road.points[i]));
    if (length <= MAX_LENGTH) return {};
    return "the points make a segment " + std::to_string(static_cast<long long>(length)) + " units long, longer than " +
           std::to_string(static_cast<int>(MAX_LENGTH)) + ", the most a segment may be";
}

void SolidRoad::Awake() {
    // The segment's required companions: the mesh it builds needs somewhere to go and something to draw it.
    engine::GameObject* go = GetGameObject();
    if (!go->GetComponent<engine::MeshFilter>()) go->AddComponent<engine::MeshFilter>();
    if (!go->GetComponent<engine::MeshRenderer>()) go->AddComponent<engine::MeshRenderer>();
    // The character stands on the slab itself: the collider takes the mesh from the MeshFilter and
    // rebuilds when the segment builds it on its first frame.
    if (!go->GetComponent<engine::MeshCollider>()) go->AddComponent<engine::MeshCollider>();
    // Kept so that CreateRoad need not search again; it looks the filter up itself when this is
    // still empty.
    meshFilter = go->GetComponent<engine::MeshFilter>();
}

// Groups get Init twice here: once inside RefreshElements, before anything is placed, and again in
// the loop below, because a group is an Element too.
void SolidRoad::Init() {
    CreateRoad();
    RefreshElements();
    // Elements may be destroyed by another element's Init; the handles skip them.
    for (const engine::Handle<Element>& handle : elements)
        if (Element* element = handle.Get()) element->Init();
    // Set even when nothing could be built: RoadMarkings waits for this state, and its Build then
    // warns once and stops asking.
    initialized_ = true;
}

// Builds and places like Init, but sets the flag before placing and leaves out the elements' own
// Init, apart from the groups' one that RefreshElements calls.
void SolidRoad::InitEditor() {
    CreateRoad();
    initialized_ = true;
    RefreshElements();
}

// --- Centre line ---------------------------------------------------------------------------------

void SolidRoad::CalculateEvenlySpacedPoints() { SampleCentreLine(); }

// Returns false before touching the lists when the input is unusable, so an earlier build's
// samples and length survive a refused one.
bool SolidRoad::SampleCentreLine() {
    if (points.size() < 2) {
        engine::Log::Error(Describe() + " has " + std::to_string(points.size()) +
                           " control point(s); a segment needs at least two, so nothing is built");
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (!IsFinite(points[i])) {
            engine::Log::Error(Describe() + ": control point " + std::to_string(i) +
                               " is not a finite position, so nothing is built");
            return false;
        }
    }
    // Clamping cannot be relied on to remove a NaN, since comparisons with it are false; it would
    // spread into every point computed from the share. Infinite values do clamp to 0 or 1.
    if (std::isnan(smooth)) {
        engine::Log::Error(Describe() + ": smooth is not a number, so nothing is built");
        return false;
    }

    // normals is emptied here too, although only CreateRoadMesh refills it: that method appends,
    // and the list must end up with one entry per sample.
    evenlySpacedPoints = {};
    tangents = {};
    normals = {};
    const float share = Maths::Clamp01(smooth);
    // Index of the last stretch. The subtraction is unsigned, so it relies on the check for two
    // points above.
    const size_t last = points.size() - 2;
    // Stretch i joins points i and i + 1, and each one after the first is preceded by its corner.
    // With smooth 0.25 and points at z 0, 10 and 30, the first straight ends at 7.5, the corner
    // heads for 10 + 20 × 0.25 = 15, and the last straight runs on to 30.
    for (size_t i = 0; i <= last; ++i) {
        startPoint = i == 0;
        endPoint = i == last;
        rightPoint = points[i] + (points[i + 1] - points[i]) * share;
        if (i > 0) {
            // The corner: from just past the previous stretch, pulled by the control point itself,
            // to `smooth` of the way into this stretch.
            leftPoint = NextPieceStart();
            auto corner = std::make_unique<CurvePath>();
            corner->Create({leftPoint, points[i], rightPoint}, SPACING, RESOLUTION);
            AddPath(std::move(corner));
        }
        // Asked again after the corner was added, so this start lies just past the corner's last
        // sample, not past the previous straight's.
        const Vector3 start = startPoint ? points[0] : NextPieceStart();
        const Vector3 end = endPoint ? points[i + 1] : points[i + 1] + (points[i] - points[i + 1]) * share;
        auto stretch = std::make_unique<LinearPath>();
        stretch->Create({start, end}, SPACING, RESOLUTION);
        AddPath(std::move(stretch));
    }
    // Counts one spacing per sample, not per gap, so n samples give n × SPACING.
    // Road::SampleCentreLine divides by the same spacing to get n back, so both must change
    // together.
    length = static_cast<float>(evenlySpacedPoints.size()) * SPACING;
    return true;
}

// Takes ownership of the path and copies its samples and tangents. Its frame vectors are not
// copied, because normals holds the slab's own surface normals.
void SolidRoad::AddPath(std::unique_ptr<Path> path) {
    const auto& samples = path->EvenlyPoints();
    const auto& pathTangents = path->Tangents();
    evenlySpacedPoints.insert(evenlySpacedPoints.end(), samples.begin(), samples.end());
    tangents.insert(tangents.end(), pathTangents.begin(), pathTangents.end());
    paths.push_back(std::move(path));
    const size_t n = evenlySpacedPoints.size();
    // Taken from the last two samples of the whole line, so a piece with a single sample still
    // gets a direction from the piece before it.
    if (n >= 2) currentDirection = (evenlySpacedPoints[n - 1] - evenlySpacedPoints[n - 2]).Normalized();
}

Vector3 SolidRoad::NextPieceStart() const {
    // Every piece yields at least its first point, so the list is only empty if a path refused its input.
    const Vector3 lastSample = evenlySpacedPoints.empty() ? points[0] : evenlySpacedPoints.back();
    // One step beyond the last sample, so that joining pieces neither repeats a point nor leaves a
    // zero-length step between them.
    return lastSample + currentDirection * SPACING;
}

// --- Mesh ----------------------------------------------------------------------------------------

void SolidRoad::CreateRoad() {
    if (!SampleCentreLine()) return;
    if (!meshFilter) meshFilter = GetComponent<engine::MeshFilter>();
    // From here on the new samples are already in place, so a return leaves the filter's previous
    // mesh, if any, and an empty normals list; GetDirectionAtTime then reports the missing
    // normals.
    if (evenlySpacedPoints.size() < 2) {
        engine::Log::Error(Describe() + ": its control points make only " + std::to_string(evenlySpacedPoints.size()) +
                           " sample(s), and a mesh needs two; move them apart. No mesh built");
        return;
    }
    engine::MeshFilter* filter = meshFilter.Get();
    if (!filter) {
        engine::Log::Error(Describe() + " has no MeshFilter to hold its mesh; add one. No mesh built");
        return;
    }
    filter->mesh = CreateRoadMesh();
}

// Needs at least two samples, which CreateRoad checks, and an empty normals list. Each sample gets
// a ring of 8 vertices and the start cap 4 more: 3 samples make 28.
std::shared_ptr<engine::Mesh> SolidRoad::CreateRoadMesh() {
    const std::vector<Vector3>& c = evenlySpacedPoints;
    const size_t n = c.size();
    const float width = std::fabs(Width);

    std::vector<Vector3> vertices(8 * n + 4);
    std::vector<Vector3> vertexNormals(8 * n + 4);
    std::vector<Vector2> uv(8 * n + 4);
    normals.reserve(normals.size() + n);
    for (size_t k = 0; k < n; ++k) {
        // The sum of the steps into and out of the sample, so a ring at a bend faces between the
        // two directions; the end samples have one step only. RoadMarkings::Build repeats this
        // formula to line its paint up, so change both together.
        const Vector3 d = (k < n - 1 ? c[k + 1] - c[k] : Vector3::Zero()) + (k > 0 ? c[k] - c[k - 1] : Vector3::Zero());
        const Vector3 f = d.Normalized();
        const Vector3 s = Vector3::Cross(f, Vector3::Up()).Normalized();  // the left side
        const Vector3 b = Vector3::Cross(f, s).Normalized();              // down, for a level f
        const Vector3 u = -b;
        normals.push_back(u);

        // Ring order is top left, top right, bottom left, bottom right, then the same four again.
        // The copies carry sideways normals, which keeps the edge between surface and wall sharply
        // lit instead of blended.
        Vector3* ring = &vertices[8 * k];
        ring[0] = c[k] + s * width;
        ring[1] = c[k] - s * width;
        ring[2] = ring[0] + b * thickness;
        ring[3] = ring[1] + b * thickness;
        ring[4] = ring[0];
        ring[5] = ring[1];
        ring[6] = ring[2];
        ring[7] = ring[3];

        Vector3* ringNormals = &vertexNormals[8 * k];
        ringNormals[0] = u;
        ringNormals[1] = u;
        ringNormals[2] = b;
        ringNormals[3] = b;
        ringNormals[4] = s;
        ringNormals[5] = -s;
        ringNormals[6] = s;
        ringNormals[7] = -s;

        // v runs k ÷ n, so it never reaches 1.
        const float v = static_cast<float>(k) / static_cast<float>(n);
        uv[8 * k + 0] = Vector2(0, v);
        uv[8 * k + 1] = Vector2(1, v);
    }
    // The start cap: copies of the first ring's four corners, lit along the road.
    const Vector3 capNormal = (vertices[8] - vertices[0]).Normalized();
    for (size_t j = 0; j < 4; ++j) {
        vertices[8 * n + j] = vertices[j];
        vertexNormals[8 * n + j] = capNormal;
    }

    const int base = static_cast<int>(8 * n);
    // Six indices for each of the n - 1 top quads, and the last six for the start cap.
    std::vector<int> surface(6 * n);
    // The quads fill 12 × (n - 1) entries; the six left over stay 0 and form triangles without
    // area. With 3 samples that is 24 used out of 30.
    std::vector<int> walls(12 * n - 6, 0);
    for (size_t k = 0; k + 1 < n; ++k) {
        const int r = static_cast<int>(8 * k);
        int* top = &surface[6 * k];
        top[0] = r + 0, top[1] = r + 8, top[2] = r + 1, top[3] = r + 1, top[4] = r + 8, top[5] = r + 9;
        int* side = &walls[12 * k];
        // The left and right walls are wound in mirrored order so that both face away from the
        // road.
        side[0] = r + 4, side[1] = r + 6, side[2] = r + 14, side[3] = r + 12, side[4] = r + 4, side[5] = r + 14;
        side[6] = r + 5, side[7] = r + 15, side[8] = r + 7, side[9] = r + 13, side[10] = r + 15, side[11] = r + 5;
    }
    int* cap = &surface[6 * n - 6];
    cap[0] = base, cap[1] = base + 1, cap[2] = base + 2, cap[3] = base + 1, cap[4] = base + 3, cap[5] = base + 2;

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = GetName();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    mesh->SetNormals(std::move(vertexNormals));
    mesh->SetSubMeshCount(3);
    mesh->SetTriangles(std::move(surface), 0);
    mesh->SetTriangles(std::move(walls), 1);
    // Two triangles without area: the third sub-mesh exists but draws nothing.
    mesh->SetTriangles(std::vector<int>(6, 0), 2);
    mesh->RecalculateBounds();
    return mesh;
}

// --- Lookups -------------------------------------------------------------------------------------

Vector3 SolidRoad::GetPointAtTime(float t) {
    const size_t n = evenlySpacedPoints.size();
    if (n < 2) {
        engine::Log::Error(Describe() + " has " + std::to_string(n) +
                           " sample(s); a position lookup needs two (build it with Init)");
        return GetTransform()->GetPosition();
    }
    // Returns the last sample itself, free of rounding in the division below.
    if (t == 1) return GetTransform()->TransformPoint(evenlySpacedPoints.back());
    // n samples have n - 1 gaps. With 5 samples a gap is 0.25, so t = 0.6 gives index 2 and 0.4 of
    // the way to sample 3. These members are scratch values that GetDirectionAtTime overwrites
    // with its own.
    segmentLength = 1.0f / static_cast<float>(n - 1);
    // Callers clamp t to 0..1; the index is kept inside the list whatever they pass.
    indexAtTime = std::clamp(Maths::FloorToInt(t / segmentLength), 0, static_cast<int>(n) - 2);
    percentBetweenIndices = (t - segmentLength * static_cast<float>(indexAtTime)) / segmentLength;
    const Vector3 a = evenlySpacedPoints[static_cast<size_t>(indexAtTime)];
    const Vector3 b = evenlySpacedPoints[static_cast<size_t>(indexAtTime) + 1];
    return GetTransform()->TransformPoint(a + (b - a) * Maths::Clamp01(percentBetweenIndices));
}

Quaternion SolidRoad::GetDirectionAtTime(float t) {
    // Surface normals come from the mesh build, so a segment only sampled has none yet.
    const size_t m = std::min(tangents.size(), normals.size());
    if (m < 2) {
        engine::Log::Error(Describe() + " has " + std::to_string(tangents.size()) + " tangent(s) and " +
                           std::to_string(normals.size()) +
                           " surface normal(s); a direction lookup needs two of each (build it with Init)");
        return GetTransform()->GetRotation();
    }
    // Divides by the sample count and rounds up, unlike GetPointAtTime, so the direction is read
    // ahead of the position. With 5 samples, t = 0.5 gives index 3 and a share of 2.5 - 2 = 0.5,
    // between samples 3 and 4, while the position is sample 2.
    segmentLength = 1.0f / static_cast<float>(m);
    indexAtTime = std::clamp(Maths::CeilToInt(t / segmentLength), 0, static_cast<int>(m) - 2);
    percentBetweenIndices = (t - segmentLength * static_cast<float>(indexAtTime - 1)) / segmentLength;
    const float q = Maths::Clamp01(percentBetweenIndices);
    const size_t j = static_cast<size_t>(indexAtTime);
    const Vector3 forward = tangents[j] + (tangents[j + 1] - tangents[j]) * q;
    const Vector3 up = normals[j] + (normals[j + 1] - normals[j]) * q;
    const engine::Transform* transform = GetTransform();
    return Quaternion::LookRotation(transform->TransformDirection(forward), transform->TransformDirection(up));
}

// Reads the control points, not the samples, so Road::ValidateLevelPart can line segments up
// before they are built.
Vector3 SolidRoad::EndPoint() const {
    if (points.empty()) {
        engine::Log::Error(Describe() + " has no control points, so no end point; its own position is used");
        return GetTransform()->GetPosition();
    }
    return GetTransform()->TransformPoint(points.back());
}

Vector3 SolidRoad::OutDirection() const {
    if (points.size() <= 1) return Vector3::Forward();
    const engine::Transform* transform = GetTransform();
    const size_t last = points.size() - 1;
    // The direction of the last straight, which a corner never bends because corners sit only at
    // inner control points.
    return (transform->TransformDirection(points[last]) - transform->TransformDirection(points[last - 1])).Normalized();
}

// --- Elements ------------------------------------------------------------------------------------

void SolidRoad::RefreshElements() {
    // Nothing has been sampled, so there is no line to place elements on.
    if (Length() == 0) return;
    // Groups first: before the segment is initialised they only find their groups and segment, which
    // Position needs below.
    for (GroupElement* group : GetComponentsInChildren<GroupElement>()) group->Init();
    const std::vector<Element*> found = GetComponentsInChildren<Element>();
    elements.assign(found.begin(), found.end());
    for (Element* element : found) {
        const float position = element->Position();
        // A negative distance opts out of placement: the element keeps its current transform.
        if (position < 0) continue;
        // Distances past the end are held at the end: 30 on a segment of length 20 gives t = 1.
        const float t = Maths::Clamp01(position / Length());
        element->GetTransform()->SetPositionAndRotation(GetPointAtTime(t), GetDirectionAtTime(t));
    }
}

}  // namespace RoadCreator
