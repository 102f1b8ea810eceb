#pragma once
// Below the character root, makes sure the body below it is the skin the player selected in the shop:
// at creation, a placed skin whose object is named like the selected skin id stays; any other is
// deactivated and an instance of the selected skin's template ("Skins/" + id) takes its place; when
// that template cannot be loaded, the shop's default skin is worn instead, with a warning. A worn
// skin whose state machine lacks a trigger the game sets is an error naming the skin's template. Also
// offers the animation operations the movement hooks call (content binds them to PlayerController's
// startIdleEvent, startRunEvent and startJumpEvent).

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "player/Player.h"

class PlayerLoader : public engine::Component {
public:
    /// The active body; the deactivated placed one when neither the selected skin's template nor the
    /// default skin's could be loaded, nullptr when there was no body at all.
    ::Player* Player() const { return player_.Get(); }

    /// Swaps the placed skin for the selected one when they differ.
    void Awake() override;

    /// Fire "idle", "run" and "jump" on the active body's animation state machine, each only while the
    /// body is alive.
    void Idle();
    void Run();
    void Jump();

    static void Reflect(engine::TypeInfo<PlayerLoader>& t) {
        t.Method("Idle", &PlayerLoader::Idle).Method("Run", &PlayerLoader::Run).Method("Jump", &PlayerLoader::Jump);
    }

private:
    void FireTrigger(const char* trigger);
    /// Logs each trigger the game sets that the worn skin's (`skin`'s) state machine lacks.
    void CheckBody(const std::string& skin) const;

    engine::Handle<::Player> player_;
};
