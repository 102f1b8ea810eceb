#pragma once
// How track objects recognise the character in a trigger contact: the other collider carries the
// player tag of the shared game constants (exact, case-sensitive), and the body is the Player on the
// collider's object or its active descendants (the skin model below the character root).

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class Player;

class PlayerContact {
public:
    /// The other collider's tag equals the player tag.
    static bool IsPlayer(const engine::Collider& other);
    /// The body below the character, or nullptr (a tagged object without a skin).
    static Player* FindBody(const engine::Collider& other);
    /// A pickup taken: its trigger stops, its model hides and its effect shows (each only if set).
    static void Consume(const engine::Handle<engine::Collider>& col, const engine::Handle<engine::GameObject>& model,
                        const engine::Handle<engine::GameObject>& fx);
    /// Plays a sound effect through the sound manager, if there is one.
    static void Play(const std::string& key, float volume = 1);
    /// The character ran into a hazard: its sound at full volume, a shake of the camera, and a rumble
    /// of the phone or pad while the vibration setting is on.
    static void Hit(const std::string& key);
};
