#pragma once
// A blade that slices height off the character and drops the severed piece of body. Armed until a
// contact of the character finds a body: then the piece (girth and skin of the body) appears under
// the character, "cut" is traced at error level, the formula is applied to height, "tearing" plays
// and the trigger is disabled. A tagged contact without a body leaves the cutter armed. The piece then
// flies off to the side the character passed on, tumbling, and lands; sparks fly from the blade.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tween.h"

class Cutter final : public engine::Component {
public:
    /// Height formula.
    std::string calculation;
    /// The severed piece of body, hidden until a cut.
    engine::Handle<engine::SkinnedMeshRenderer> fx;
    /// Sparks from the blade, hidden until a cut.
    engine::Handle<engine::GameObject> sparks;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;
    /// The piece's flight: sideways (away from the cutter's middle) and back along the track, in metres.
    static constexpr float PIECE_SIDE = 2.2f;
    static constexpr float PIECE_BACK = 1.5f;
    /// Its arc's height (metres) and its length (seconds).
    static constexpr float PIECE_HEIGHT = 1.6f;
    static constexpr float PIECE_TIME = 0.6f;
    /// The flight and the tumble that goes with it.
    engine::Tween pieceFlight;
    engine::Tween pieceTumble;

    /// Hides the piece and the sparks; col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Cutter>& t) {
        t.Field("calculation", &Cutter::calculation).Field("fx", &Cutter::fx).Field("sparks", &Cutter::sparks);
    }

private:
    /// Throws the piece from where it was placed; `cutAt` is where the blade met the character.
    void Fling(engine::Transform& piece, engine::Vector3 cutAt);
};
