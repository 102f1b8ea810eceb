/*
 * Fills its UI rectangle with a fixed set of coloured strips that fall, sway and spin. Start
 * builds the strips once; Update then lowers them and throws those that have left the bottom back
 * above the top until the duration is over. Throw picks a strip's random values, and Place turns
 * them into position and angle using one clock shared by the whole set.
 */
#include "ui/ConfettiRain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/FieldCode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

void ConfettiRain::Reflect(engine::TypeInfo<ConfettiRain>& t) {
    t.Field("count", &ConfettiRain::count, 0, 500)
        .Field("duration", &ConfettiRain::duration, 0, 3600)
        .Field("minSpeed", &ConfettiRain::minSpeed, 0, 10000)
        .Field("maxSpeed", &ConfettiRain::maxSpeed, 0, 10000)
        .Field("pieceSize", &ConfettiRain::pieceSize)
        .Field("colors", &ConfettiRain::colors)
        .Field("seed", &ConfettiRain::seed);
}

void ConfettiRain::Start() {
    // With no pieces made, Update returns at once; existing pieces are never built twice.
    if (engine::Application::IsHeadless() || !pieces_.empty()) return;
    engine::RectTransform* area = GetComponent<engine::RectTransform>();
    if (!area) return;
    // Depends on both the field and the global seed, so two rains with different seed values start
    // from different states.
    random_ = engine::Random::StateFromSeed(static_cast<uint32_t>(seed) * 0x9E3779B9u ^ engine::Random::GetSeed());
    const engine::Vector2 size = area->GetSize();
    pieces_.resize(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < pieces_.size(); ++i) {
        engine::GameObject* strip = engine::GameObject::Create("Piece" + std::to_string(i));
        strip->SetParent(GetGameObject(), false);
        auto* rect = strip->AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->sizeDelta = pieceSize;
        auto* image = strip->AddComponent<engine::Image>();
        // Keeps falling strips from taking pointer hits meant for the UI behind them.
        image->raycastTarget = false;
        if (!colors.empty()) image->color = colors[i % colors.size()];
        pieces_[i].rect = rect;
        Throw(pieces_[i], size, true);
        Place(pieces_[i]);
    }
}

void ConfettiRain::Throw(Piece& piece, engine::Vector2 size, bool anywhere) {
    piece.x = Next(0, size.x);
    // With height 1000 and strip height 20, the first throw lands between 20 and 1520, a later one
    // between 1020 and 1270, out of sight.
    piece.y = size.y + pieceSize.y + (anywhere ? Next(-size.y, size.y * 0.5f) : Next(0, size.y * 0.25f));
    piece.speed = Next(std::min(minSpeed, maxSpeed), std::max(minSpeed, maxSpeed));
    piece.sway = Next(10, 40);
    piece.phase = Next(0, 6.2831853f);
    piece.spin = Next(-360, 360);
}

void ConfettiRain::Place(Piece& piece) const {
    engine::RectTransform* rect = piece.rect.Get();
    if (!rect) return;
    // Sway is added to a fixed x, so it never accumulates into drift.
    rect->anchoredPosition = {piece.x + piece.sway * std::sin(piece.phase + 3 * age_), piece.y};
    rect->GetTransform()->SetLocalEulerAngles({0, 0, piece.spin * age_ + piece.phase * 57.3f});
}

void ConfettiRain::Update() {
    if (pieces_.empty()) return;
    const float dt = engine::Time::DeltaTime();
    age_ += dt;
    const engine::RectTransform* area = GetComponent<engine::RectTransform>();
    const engine::Vector2 size = area ? area->GetSize() : engine::Vector2{};
    for (Piece& piece : pieces_) {
        if (piece.y < -pieceSize.x) {
            // Strips still in the air at this moment finish their fall; a duration of 0 gives one
            // fall each.
            if (age_ >= duration) continue;  // fallen out for good
            Throw(piece, size, false);
        }
        piece.y -= piece.speed * dt;
        Place(piece);
    }
}

// Strips waiting above the top edge are left out, so the count can be below the pool size even
// mid-rain.
int ConfettiRain::FallingCount() const {
    const engine::RectTransform* area = GetComponent<engine::RectTransform>();
    const float top = area ? area->GetSize().y : 0;
    int n = 0;
    for (const Piece& piece : pieces_)
        if (piece.y >= -pieceSize.x && piece.y <= top + pieceSize.y) ++n;
    return n;
}
