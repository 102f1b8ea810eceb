/*
 * Turns a rumble request into a call on one backend, chosen at the first rumble or set beforehand.
 * Haptics::Rumble filters, counts and clamps, so backends can rely on their ranges. The SDL
 * backend looks for devices again at each rumble and tries a game controller before a plain haptic
 * device.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__

class BrowserHaptics final : public HapticsBackend {
public:
    bool Rumble(float, int milliseconds) override {
        // A phone's vibrator has one strength; a browser without the API (desktop, iOS) ignores it.
        return EM_ASM_INT({
            if (!navigator.vibrate) return 0;
            return navigator.vibrate($0) ? 1 : 0;
        }, milliseconds) != 0;
    }
};

#else

class SdlHaptics final : public HapticsBackend {
public:
    ~SdlHaptics() override {
        if (controller_) SDL_GameControllerClose(controller_);
        if (haptic_) SDL_HapticClose(haptic_);
        // The subsystems go last, since the devices closed above belong to them.
        if (initialised_) SDL_QuitSubSystem(SUBSYSTEMS);
    }

    bool Rumble(float strength, int milliseconds) override {
        if (!Open()) return false;
        // Full strength 1.0 gives 65535, the largest Uint16, and 0.5 gives 32768; a strength above
        // 1 would not fit, so this relies on the caller's clamp.
        const auto motor = static_cast<Uint16>(std::lround(strength * 0xFFFF));
        if (controller_ && SDL_GameControllerRumble(controller_, motor, motor, static_cast<Uint32>(milliseconds)) == 0)
            return true;
        // Reached without a controller or when it refuses the rumble; a haptic device opened
        // earlier then gets its turn.
        return haptic_ && SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(milliseconds)) == 0;
    }

private:
    static constexpr Uint32 SUBSYSTEMS = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

    /// A pad plugged in after the last rumble is found at the next one; one that was pulled out is let go.
    bool Open() {
        if (!initialised_) {
            if (SDL_InitSubSystem(SUBSYSTEMS) != 0) return false;
            initialised_ = true;
        }
        // A detached pad is released before the scan below, which looks for a pad only while
        // controller_ is null.
        if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
        }
        SDL_GameControllerUpdate();
        for (int i = 0; !controller_ && i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
        if (!controller_ && !haptic_ && SDL_NumHaptics() > 0) {
            haptic_ = SDL_HapticOpen(0);
            // A device that cannot do simple rumble is closed again, so a non-null haptic_ is
            // ready to play.
            if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
                SDL_HapticClose(haptic_);
                haptic_ = nullptr;
            }
        }
        return controller_ || haptic_;
    }

    bool initialised_ = false;
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
};

#endif

}  // namespace

std::unique_ptr<HapticsBackend> MakePlatformHapticsBackend() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<BrowserHaptics>();
#else
    return std::make_unique<SdlHaptics>();
#endif
}

void Haptics::Rumble(float strength, int milliseconds) {
    // Written so a NaN strength fails the test and rumbles nothing.
    if (!(strength > 0)) return;
    ++rumbleCount_;
    // The flag, not a null backend_, records the choice: a headless run or SetBackend(nullptr)
    // stays silent instead of getting a platform backend at the next rumble.
    if (!backendChosen_) {
        backendChosen_ = true;
        if (!Application::IsHeadless()) backend_ = MakePlatformHapticsBackend();
    }
    // For example, strength 1.7 for 5000 ms becomes 1.0 for 2000 ms, and 0 ms becomes 1 ms.
    if (backend_) backend_->Rumble(std::min(strength, 1.0f), std::clamp(milliseconds, 1, MAX_MILLISECONDS));
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    backend_ = std::move(backend);
    backendChosen_ = true;
}

}  // namespace engine
