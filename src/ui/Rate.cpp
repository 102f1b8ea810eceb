/*
 * Decides once, in Start, whether the prompt shows, then keeps the tapped star in `result` until
 * OnRateClick acts on it. Confirming with no star tapped leaves `result` at its starting value.
 */
#include "ui/Rate.h"

#include "engine/platform/Application.h"
#include "engine/platform/ApplicationSettings.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/Profile.h"
#include "services/Utils.h"

void Rate::Start() {
    // A missing key reads as -1, which passes the `answered < 1` test below just as a stored 0
    // does.
    const int answered = engine::Prefs::GetInt(RATE_SHOWED_KEY, -1);
    Profile* profile = Profile::Instance();
    // Without a profile (the application is shutting down) there is no level to be at.
    const bool show = profile && profile->Level() == RATE_LEVEL && answered < 1;
    if (engine::GameObject* prompt = content.Get()) prompt->SetActive(show);
}

void Rate::OnStarClick(int index) {
    result = index;
    engine::Transform* stars = starGroup.Get();
    if (!stars) return;
    for (size_t i = 0; i < stars->GetChildCount(); ++i) {
        engine::Transform* star = stars->GetChild(i);
        if (star->GetChildCount() == 0) continue;
        star->GetChild(0)->GetGameObject()->SetActive(static_cast<int>(i) <= index);
    }
}

void Rate::OnRateClick() {
    GetGameObject()->SetActive(false);
    engine::Prefs::SetInt(RATE_SHOWED_KEY, 1);
    // `result` is 0-based: the third star gives 2 and a toast, the fourth gives 3 and the store.
    if (result < STORE_STARS_FROM) {
        zentri::Utils::Toast(THANKS_MESSAGE);
    } else {
        engine::Application::OpenUrl(engine::ApplicationSettings::Data().StoreListingAddress());
    }
}

void Rate::Close() {
    if (engine::GameObject* prompt = content.Get()) prompt->SetActive(false);
}
