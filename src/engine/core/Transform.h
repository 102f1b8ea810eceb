#pragma once
// Position, rotation and scale of a GameObject, relative to its parent; world values are derived
// (and cached until this transform or an ancestor changes).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Transform;

/// Told of a transform's changes, so that a keeper of things placed by transforms (the physics
/// world) visits only what changed instead of every transform it holds.
class TransformListener {
public:
    /// `transform`'s world placement may have changed (told once until the transform is read again:
    /// read it, or GetLocalToWorldMatrix(), to hear of the next change), or its object's layer changed.
    /// Must not change any transform.
    virtual void OnTransformChanged(Transform& transform) = 0;

protected:
    ~TransformListener() = default;
};

class Transform final : public Component {
public:
    Vector3 GetLocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion GetLocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 GetLocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    /// Local rotation as Euler angles in degrees (each in [0, 360)).
    Vector3 GetLocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    /// World position.
    Vector3 GetPosition() const;
    void SetPosition(Vector3 worldPosition);
    /// World rotation.
    Quaternion GetRotation() const;
    void SetRotation(Quaternion worldRotation);
    Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 worldPosition, Quaternion worldRotation);
    /// World scale, approximated as the product of the local scales along the chain.
    Vector3 GetLossyScale() const;

    Vector3 Forward() const { return GetRotation() * Vector3::Forward(); }
    Vector3 Right() const { return GetRotation() * Vector3::Right(); }
    Vector3 Up() const { return GetRotation() * Vector3::Up(); }

    const Matrix4x4& GetLocalToWorldMatrix() const;
    Matrix4x4 GetWorldToLocalMatrix() const { return GetLocalToWorldMatrix().Inverse(); }
    /// Local point → world: position, rotation and scale applied.
    Vector3 TransformPoint(Vector3 localPoint) const { return GetLocalToWorldMatrix().MultiplyPoint3x4(localPoint); }
    /// Local direction → world: rotation only.
    Vector3 TransformDirection(Vector3 localDirection) const { return GetRotation() * localDirection; }
    /// Local vector → world: rotation and scale, no position.
    Vector3 TransformVector(Vector3 localVector) const { return GetLocalToWorldMatrix().MultiplyVector(localVector); }
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 InverseTransformDirection(Vector3 worldDirection) const {
        return Quaternion::Inverse(GetRotation()) * worldDirection;
    }

    /// Moves by `offset`, in world axes or (relativeToSelf) in this transform's axes.
    void Translate(Vector3 offset, bool relativeToSelf = false);
    /// Rotates by Euler degrees, about this transform's axes or (worldAxes) the world's.
    void Rotate(Vector3 eulerDegrees, bool worldAxes = false);
    /// Turns +z towards a world point.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());

    Transform* GetParent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t GetChildCount() const;
    Transform* GetChild(size_t index) const;

    /// Grows whenever this transform's world placement may have changed (its own or an ancestor's);
    /// colliders compare it to know when to sync.
    uint64_t GetWorldVersion() const;

    /// Tells `listener` (null: nobody) of this transform's changes from now on, in place of the one
    /// before; whoever sets it keeps it set only while it lives.
    void SetListener(TransformListener* listener) { listener_ = listener; }
    TransformListener* GetListener() const { return listener_; }

private:
    friend class GameObject;
    friend class World;
    void MarkWorldDirty();
    /// Called by GameObject::SetParent after the local values were set for the new parent.
    void Reparented();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();

    mutable bool worldDirty_ = true;
    mutable Matrix4x4 localToWorld_;
    mutable Quaternion worldRotation_;
    uint64_t localVersion_ = 0;
    /// GetWorldVersion's answer while the transform stays clean.
    mutable uint64_t worldVersion_ = 0;
    mutable bool worldVersionKnown_ = false;
    TransformListener* listener_ = nullptr;
};

}  // namespace engine
