#pragma once
// Column-major 4×4 matrix (m[column][row]) acting on column vectors.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    /// Translation × rotation × scale.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 offset) { return TRS(offset, Quaternion::Identity(), Vector3::One()); }
    static Matrix4x4 Rotate(Quaternion rotation) { return TRS(Vector3::Zero(), rotation, Vector3::One()); }
    static Matrix4x4 Scale(Vector3 scale) { return TRS(Vector3::Zero(), Quaternion::Identity(), scale); }
    /// OpenGL-style projection: looks down −z, maps depth to [−1, 1]; fovY in degrees.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    /// Exact element-wise equality.
    bool operator==(const Matrix4x4&) const = default;
    Vector4 GetColumn(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    Vector4 GetRow(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
    void SetColumn(int i, Vector4 c) { m[i][0] = c.x; m[i][1] = c.y; m[i][2] = c.z; m[i][3] = c.w; }
    /// Applies the full matrix to a point (w = 1), with perspective divide (skipped when w is 0).
    Vector3 MultiplyPoint(Vector3 p) const;
    /// Applies the matrix to a point ignoring the projective row (faster; affine matrices only).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    /// Applies the upper 3×3 to a vector (no translation).
    Vector3 MultiplyVector(Vector3 v) const;
    /// General inverse; the identity if the matrix is singular (determinant exactly 0).
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    const float* Data() const { return &m[0][0]; }
};

}  // namespace engine
