#pragma once
// The solid road segment: a few control points become a centre line of samples half a unit apart
// (straight stretches joined by curved corners), a slab mesh along it, and the track elements placed
// below it at their distances. Everything is computed in the segment's local space; answers go out
// through its transform.
//
// Its object always carries a MeshFilter and a MeshRenderer (added at creation when missing). The
// mesh has three sub-meshes: 0 the running surface and the start cap, 1 the side walls, 2 nothing;
// their materials are content.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "track/Element.h"
#include "track/Path.h"
#include "track/RoadPart.h"

namespace RoadCreator {

class SolidRoad : public RoadPart {
public:
    ~SolidRoad() override;

    /// The most the control stretches of one segment may add up to, in units: the centre line has a
    /// sample every SPACING and the mesh a ring of vertices per sample.
    static constexpr float MAX_LENGTH = 5000;

    /// Curve evaluation density handed to every path.
    static constexpr float RESOLUTION = 10.0f;
    /// Sample spacing handed to every path, and the length credited to every sample.
    static constexpr float SPACING = 0.5f;

    /// Share of each control stretch given to the corners, clamped to 0..1 where used.
    float smooth = 0.2f;
    /// Control points in local space, in running order; at least two.
    std::vector<engine::Vector3> points;
    /// Depth of the slab below the running surface.
    float thickness = 5;
    /// Every path this segment built, in order; never cleared, so each rebuild adds its own.
    std::vector<std::unique_ptr<Path>> paths;
    /// Number of samples × SPACING.
    float length = 0;
    /// Centre-line samples, one tangent per sample, one surface-up vector per sample (filled by the mesh build).
    std::vector<engine::Vector3> evenlySpacedPoints;
    std::vector<engine::Vector3> tangents;
    std::vector<engine::Vector3> normals;
    /// Working values of CalculateEvenlySpacedPoints.
    engine::Vector3 leftPoint;
    engine::Vector3 rightPoint;
    bool startPoint = true;
    bool endPoint = false;
    engine::Vector3 currentDirection;
    /// Where the built mesh goes; the MeshFilter on this object, found at creation.
    engine::Handle<engine::MeshFilter> meshFilter;
    /// The elements found below the segment by RefreshElements, in hierarchy order.
    std::vector<engine::Handle<Element>> elements;
    /// Scratch values of the last position or direction lookup; nothing reads them.
    float segmentLength = 0;
    float percentBetweenIndices = 0;
    int indexAtTime = 0;

    /// Adds the MeshFilter and MeshRenderer if the object lacks them and keeps the MeshFilter.
    void Awake() override;

    /// CreateRoad, RefreshElements, Init on every element, then Initialized. Called by the road.
    void Init() override;
    /// Position at fraction t of the sample list, in world space. With fewer than two samples: an
    /// error line and the segment's own position.
    engine::Vector3 GetPointAtTime(float t) override;
    /// Rotation at fraction t, in world space; the index runs one sample ahead of the position's. With
    /// fewer than two samples (or before the mesh build): an error line and the segment's own rotation.
    engine::Quaternion GetDirectionAtTime(float t) override;
    float Length() const override { return length; }
    /// The last control point in world space (the segment's own position when there is none).
    engine::Vector3 EndPoint() const override;
    /// World direction of the last control stretch; (0, 0, 1) with fewer than two control points.
    engine::Vector3 OutDirection() const override;
    bool IsAirLine() const override { return false; }

    /// Samples the centre line from the control points (fewer than two: an error line, nothing changes).
    void CalculateEvenlySpacedPoints();
    /// Samples the centre line and gives the MeshFilter a new mesh built along it.
    void CreateRoad();
    /// The level-design build ("Manual Init"): CreateRoad, Initialized, then RefreshElements, so
    /// groups place their elements themselves.
    void InitEditor();
    /// Places every active element below the segment at its distance (nothing when Length is 0).
    void RefreshElements();
    /// Set once the segment is built; elements asking during the build find it false.
    bool Initialized() const { return initialized_; }

    static void Reflect(engine::TypeInfo<SolidRoad>& t) {
        t.Inherit<RoadPart>()
            .Field("smooth", &SolidRoad::smooth)
            .Field("points", &SolidRoad::points)
            .Field("thickness", &SolidRoad::thickness)
            .Check(&SolidRoad::CheckLength)
            .Method("InitEditor", &SolidRoad::InitEditor);
    }

private:
    /// What is wrong with the control points' length for content (empty when nothing).
    static std::string CheckLength(const SolidRoad& road);
    /// CalculateEvenlySpacedPoints; false (after an error line) when the control points cannot make a
    /// centre line, leaving every list as it was.
    bool SampleCentreLine();
    /// Appends a path's samples and tangents to the centre line and keeps the path.
    void AddPath(std::unique_ptr<Path> path);
    /// Last sample so far + currentDirection × SPACING: where the next piece begins.
    engine::Vector3 NextPieceStart() const;
    std::shared_ptr<engine::Mesh> CreateRoadMesh();
    /// The start of log lines about this segment.
    std::string Describe() const;

    bool initialized_ = false;
};

}  // namespace RoadCreator
