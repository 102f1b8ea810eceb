#pragma once
// The one-time rate prompt. Its screen shows `content` on its first frame only while the player is at
// level 8 and has not answered before; the player lights a row of stars and confirms. Up to three
// stars thank the player with a toast; four or more open the game's store listing. Either answer is
// stored at once under RATE_SHOWED_KEY, so the prompt does not come back.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class Rate final : public engine::Component {
public:
    /// Preferences key (int): 1 once the prompt was answered; absent or ≤ 0 while it was not.
    static constexpr const char* RATE_SHOWED_KEY = "RATE_SHOWED_KEY";
    /// The level at which the prompt shows.
    static constexpr int RATE_LEVEL = 8;
    /// Stars from this 0-based index on send the player to the store.
    static constexpr int STORE_STARS_FROM = 3;
    static constexpr const char* THANKS_MESSAGE = "Thank for rating!";

    /// Parent of the stars, in order; each star's first child is its lit marker.
    engine::Handle<engine::Transform> starGroup;
    /// The visible prompt.
    engine::Handle<engine::GameObject> content;
    /// 0-based index of the last star tapped (0 when none was).
    int result = 0;

    /// Shows or hides `content` for this appearance of the screen.
    void Start() override;
    /// Remembers the star and lights the markers of stars 0 to `index`, darkening the rest.
    void OnStarClick(int index);
    /// Hides the prompt, stores the answer, then thanks the player or opens the store listing.
    void OnRateClick();
    /// Hides the prompt without an answer: nothing is stored, so it comes back with the screen.
    void Close();

    static void Reflect(engine::TypeInfo<Rate>& t) {
        t.Field("starGroup", &Rate::starGroup)
            .Field("content", &Rate::content)
            .Field("result", &Rate::result)
            .Method("OnStarClick", &Rate::OnStarClick)
            .Method("OnRateClick", &Rate::OnRateClick)
            .Method("Close", &Rate::Close);
    }
};
