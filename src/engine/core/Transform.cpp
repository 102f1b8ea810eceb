#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
// One counter for all transforms: a change stamps the transform with a value above every earlier
// stamp, so the largest stamp along a parent chain grows whenever any link of it changes.
uint64_t g_transformStamp = 0;
}  // namespace

void Transform::Reparented() {
    localVersion_ = ++g_transformStamp;
    // Cleared so that MarkWorldDirty does not return early and visits the children as well.
    worldDirty_ = false;
    MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
    // A dirty transform implies dirty descendants (a clean child always has a clean parent chain),
    // so the walk can stop at the first one already dirty.
    if (worldDirty_) return;
    worldDirty_ = true;
    worldVersionKnown_ = false;
    if (listener_) listener_->OnTransformChanged(*this);
    GameObject* go = GetGameObject();
    for (size_t i = 0; i < go->GetChildCount(); ++i) go->GetChild(i)->GetTransform()->MarkWorldDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    localVersion_ = ++g_transformStamp;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    localVersion_ = ++g_transformStamp;
    MarkWorldDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    localVersion_ = ++g_transformStamp;
    MarkWorldDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    localVersion_ = ++g_transformStamp;
    MarkWorldDirty();
}

const Matrix4x4& Transform::GetLocalToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (Transform* parent = GetParent()) {
            // The parent refreshes its own cache first, which keeps the rule that a clean child
            // has clean ancestors. Rotation is multiplied separately rather than extracted from
            // the matrix, which also carries scale.
            localToWorld_ = parent->GetLocalToWorldMatrix() * local;
            worldRotation_ = (parent->GetRotation() * localRotation_).Normalized();
        } else {
            localToWorld_ = local;
            worldRotation_ = localRotation_;
        }
        worldDirty_ = false;
    }
    return localToWorld_;
}

Vector3 Transform::GetPosition() const {
    const Matrix4x4& m = GetLocalToWorldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void Transform::SetPosition(Vector3 worldPosition) {
    Transform* parent = GetParent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(worldPosition) : worldPosition);
}

Quaternion Transform::GetRotation() const {
    // Called for its side effect: it refreshes worldRotation_ when dirty.
    GetLocalToWorldMatrix();
    return worldRotation_;
}

void Transform::SetRotation(Quaternion worldRotation) {
    Transform* parent = GetParent();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? Quaternion::Inverse(parent->GetRotation()) * worldRotation : worldRotation);
}

void Transform::SetPositionAndRotation(Vector3 worldPosition, Quaternion worldRotation) {
    Transform* parent = GetParent();
    if (!parent) {
        SetLocalPositionAndRotation(worldPosition, worldRotation);
        return;
    }
    // Both values go in through one call, which costs one stamp and one dirty walk instead of two.
    SetLocalPositionAndRotation(parent->InverseTransformPoint(worldPosition),
                                Quaternion::Inverse(parent->GetRotation()) * worldRotation);
}

// Multiplies the scales axis by axis and ignores rotation, so the result is not exact under a
// rotated parent with uneven scale.
Vector3 Transform::GetLossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = GetParent(); p; p = p->GetParent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    return GetLocalToWorldMatrix().Inverse().MultiplyPoint3x4(worldPoint);
}

void Transform::Translate(Vector3 offset, bool relativeToSelf) {
    SetPosition(GetPosition() + (relativeToSelf ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vector3 eulerDegrees, bool worldAxes) {
    Quaternion delta = Quaternion::Euler(eulerDegrees);
    // Multiplying delta on the left turns about the world axes, on the right about the object's
    // own.
    if (worldAxes)
        SetRotation(delta * GetRotation());
    else
        SetLocalRotation(localRotation_ * delta);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 forward = worldPoint - GetPosition();
    // A target at this very position gives no direction to face, so the rotation is kept.
    if (forward.Normalized().SqrMagnitude() == 0) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

Transform* Transform::GetParent() const {
    GameObject* parent = GetGameObject()->GetParent();
    return parent ? parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GetGameObject()->SetParent(parent ? parent->GetGameObject() : nullptr, worldPositionStays);
}

size_t Transform::GetChildCount() const { return GetGameObject()->GetChildCount(); }

Transform* Transform::GetChild(size_t index) const { return GetGameObject()->GetChild(index)->GetTransform(); }

uint64_t Transform::GetWorldVersion() const {
    // While this transform is clean no link of its chain has changed (a change marks it dirty), so
    // the walk up the chain is done once per change, not once per question: the physics world and
    // the resting tweens ask it again and again of transforms that stay put.
    if (!worldDirty_ && worldVersionKnown_) return worldVersion_;
    uint64_t v = 0;
    for (const Transform* t = this; t; t = t->GetParent()) v = t->localVersion_ > v ? t->localVersion_ : v;
    if (!worldDirty_) {
        worldVersion_ = v;
        worldVersionKnown_ = true;
    }
    return v;
}

}  // namespace engine
