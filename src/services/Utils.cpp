/*
 * Holds stateless helpers for layers and random values, plus a toast path that crosses the Java
 * bridge. Toast calls InitPlugin first, which fills the cached handles that the toast then uses.
 */
#include "services/Utils.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/time/Random.h"

namespace zentri {

void Utils::SetLayerRecursively(engine::GameObject* obj, int newLayer) {
    if (!obj) return;
    obj->SetLayer(newLayer);
    for (size_t i = 0; i < obj->GetChildCount(); ++i) SetLayerRecursively(obj->GetChild(i), newLayer);
}

// The integer range leaves out its upper bound, so the draw is 0 or 1: 0 * 2 - 1 = -1 and 1 * 2 -
// 1 = +1.
int Utils::RandomSign() { return engine::Random::Range(0, 2) * 2 - 1; }

engine::Vector2 Utils::RandomWithinTriangle(std::span<const engine::Vector2> triangle) {
    if (triangle.size() < 3) {
        engine::Log::Error("Utils.RandomWithinTriangle needs three points, got " + std::to_string(triangle.size()) +
                           "; returning (0, 0)");
        return {0, 0};
    }
    // The square root evens out the spread: area grows with the square of the distance from the
    // first point, so a plain draw would crowd points near it.
    const float r1 = std::sqrt(engine::Random::Value());
    const float r2 = engine::Random::Value();
    return TrianglePoint(triangle, r1, r2);
}

engine::Vector2 Utils::TrianglePoint(std::span<const engine::Vector2> triangle, float r1, float r2) {
    // The three weights add up to 1, which keeps the point inside. With r1 = 0.5 and r2 = 0.5 they
    // are 0.5, 0.25 and 0.25.
    return triangle[0] * (1 - r1) + triangle[1] * (r1 * (1 - r2)) + triangle[2] * (r1 * r2);
}

void Utils::InitPlugin() {
    if (PluginReady) return;
    *playerClass = engine::JavaClass(std::string(engine::JavaBridge::PLAYER_CLASS));
    *activity = engine::JavaValueAs<engine::JavaObject>(
        playerClass->GetStatic(std::string(engine::JavaBridge::CURRENT_ACTIVITY_FIELD)));
    // The plug-in is this game's, so the game names it to the runtime rather than the engine knowing it.
    engine::JavaBridge::AddPluginClass(PLUGIN_CLASS);
    *plugin = engine::JavaObject::New(PLUGIN_CLASS);
    plugin->Call("SetActivity", *activity);
    PluginReady = true;
}

void Utils::Toast(const std::string& message) {
    InitPlugin();
    if (!*activity) return;
    engine::JavaClass toastClass(TOAST_CLASS);
    engine::JavaObject context = activity;
    // The lambda captures by value because it may run after this function has returned.
    activity->Call("runOnUiThread", engine::JavaRunnable([toastClass, context, message] {
                      engine::JavaObject toast = engine::JavaValueAs<engine::JavaObject>(
                          toastClass.CallStatic("makeText", context, message, TOAST_SHORT));
                      toast.Call("show");
                  }));
}

}  // namespace zentri
