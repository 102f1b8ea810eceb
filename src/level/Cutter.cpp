#include "level/Cutter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void Cutter::Start() {
    if (fx) fx->GetGameObject()->SetActive(false);
    if (sparks) sparks->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Cutter::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Player* body = PlayerContact::FindBody(other);
    if (!body) return;
    const engine::Vector3 head =
        body->head ? body->head->GetTransform()->GetPosition() : body->GetTransform()->GetPosition();
    const engine::Vector3 p = other.ClosestPoint(head);
    if (engine::SkinnedMeshRenderer* piece = fx.Get()) {
        // The piece has the body's girth and wears its current skin.
        if (const engine::SkinnedMeshRenderer* bone = body->GetBone()) {
            piece->SetBlendShapeWeight(0, bone->GetBlendShapeWeight(0));
            piece->materials = bone->materials;
        } else {
            engine::Log::Warning("Cutter: the body has no skinned mesh to copy: " + body->GetName());
        }
        // Under the character, at the cutter's own height, half a unit back along the piece's forward axis.
        engine::Transform* t = piece->GetTransform();
        const engine::Vector3 f = t->Forward();
        t->SetPosition({p.x - 0.5f * f.x, t->GetPosition().y - 0.5f * f.y, p.z - 0.5f * f.z});
        piece->GetGameObject()->SetActive(true);
        Fling(*t, p);
    }
    if (sparks) {
        sparks->GetTransform()->SetPosition(p);
        sparks->SetActive(true);
    }
    engine::Log::Error("cut");
    body->CalculateTall(calculation);
    PlayerContact::Hit(SoundKeys::TEARING);
    if (col) col->SetEnabled(false);
}

void Cutter::Fling(engine::Transform& piece, engine::Vector3 cutAt) {
    // Away from the blade's middle on the side the character passed (its right on a dead centre cut),
    // and back, as if the character ran out of it.
    const engine::Transform* self = GetTransform();
    const engine::Vector3 right = self->Right();
    const float side = engine::Vector3::Dot(cutAt - self->GetPosition(), right) < 0 ? -1.0f : 1.0f;
    const engine::Vector3 end = piece.GetPosition() + right * (side * PIECE_SIDE) - self->Forward() * PIECE_BACK;
    pieceFlight.Kill(false);
    pieceTumble.Kill(false);
    pieceFlight = engine::Tweens::Jump(&piece, end, PIECE_HEIGHT, 1, PIECE_TIME).SetEase(engine::Ease::Linear);
    // Half a turn over the track's axis, outwards, so it lands on its other side.
    const engine::Quaternion from = piece.GetRotation();
    const engine::Vector3 axis = self->Forward();
    engine::Handle<engine::Transform> target = &piece;
    pieceTumble = engine::Tweens::Value(0.0f, -180.0f * side, PIECE_TIME,
                                        [target, from, axis](float degrees) {
                                            if (engine::Transform* t = target.Get())
                                                t->SetRotation(engine::Quaternion::AngleAxis(degrees, axis) * from);
                                        })
                      .SetTarget(piece.GetGameObject());
}
