#pragma once
// Confetti falling over a screen (the win screen): `count` small coloured strips made once, on the
// first frame, as children of this element, each falling at its own speed, swaying and turning, and
// starting again from the top until `duration` has passed; after that they fall out and stay out.
// Its randomness is its own generator (seed mixed with the run's seed), never the engine's stream,
// so it changes no run; a headless run makes no strips at all, as nothing of it would be seen.
//
//   {"type": "ConfettiRain", "fields": {"count": 70, "duration": 6, "seed": 5}}

#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/time/Random.h"
#include "engine/ui/RectTransform.h"

class ConfettiRain final : public engine::Component {
public:
    /// Strips in all (made once, 0–500).
    int count = 70;
    /// Seconds during which strips that fell out start again from the top.
    float duration = 6;
    /// Canvas pixels a second a strip falls, at the least and at the most.
    float minSpeed = 260;
    float maxSpeed = 520;
    /// A strip's size in canvas pixels.
    engine::Vector2 pieceSize{30, 16};
    /// The strips' colours, taken in turn.
    std::vector<engine::Color> colors = {{1, 0.25f, 0.35f, 1}, {1, 0.85f, 0.2f, 1}, {0.25f, 0.6f, 1, 1}, {0.35f, 0.95f, 0.5f, 1}};
    int seed = 0;

    /// Makes the strips, spread over the screen and above it, so the first frame already shows some.
    void Start() override;
    void Update() override;

    /// Strips made (0 before the first frame and in a headless run).
    int PieceCount() const { return static_cast<int>(pieces_.size()); }
    /// Strips on the screen now.
    int FallingCount() const;
    /// Seconds since the first frame.
    float Age() const { return age_; }

    static void Reflect(engine::TypeInfo<ConfettiRain>& t);

private:
    struct Piece {
        engine::Handle<engine::RectTransform> rect;
        float x = 0, y = 0, speed = 0, sway = 0, phase = 0, spin = 0;
    };
    /// A fresh strip above the top of a screen of `size`; `anywhere` spreads it over the screen too.
    void Throw(Piece& piece, engine::Vector2 size, bool anywhere);
    void Place(Piece& piece) const;
    float Next(float a, float b) { return engine::Random::BitsToRange(engine::Random::NextBits(random_), a, b); }

    std::vector<Piece> pieces_;
    engine::Random::State random_{};
    float age_ = 0;
};
