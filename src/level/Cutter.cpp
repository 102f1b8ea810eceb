#include "level/Cutter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void Cutter::Start() {
    if (fx) fx->GetGameObject()->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Cutter::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Player* body = PlayerContact::FindBody(other);
    if (!body) return;
    if (engine::SkinnedMeshRenderer* piece = fx.Get()) {
        // The piece has the body's girth and wears its current skin.
        if (const engine::SkinnedMeshRenderer* bone = body->GetBone()) {
            piece->SetBlendShapeWeight(0, bone->GetBlendShapeWeight(0));
            piece->materials = bone->materials;
        } else {
            engine::Log::Warning("Cutter: the body has no skinned mesh to copy: " + body->GetName());
        }
        // Under the character, at the cutter's own height, half a unit back along the piece's forward axis.
        const engine::Vector3 head =
            body->head ? body->head->GetTransform()->GetPosition() : body->GetTransform()->GetPosition();
        const engine::Vector3 p = other.ClosestPoint(head);
        engine::Transform* t = piece->GetTransform();
        const engine::Vector3 f = t->Forward();
        t->SetPosition({p.x - 0.5f * f.x, t->GetPosition().y - 0.5f * f.y, p.z - 0.5f * f.z});
        piece->GetGameObject()->SetActive(true);
    }
    engine::Log::Error("cut");
    body->CalculateTall(calculation);
    PlayerContact::Hit(SoundKeys::TEARING);
    if (col) col->SetEnabled(false);
}
