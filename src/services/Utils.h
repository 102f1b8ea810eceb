#pragma once
// The maker's small utility class: toasts through the native plug-in on the Android bridge, and a
// few general helpers (a layer for a whole hierarchy, random signs and points, vector slicing).
// Static only; its one state is the cached bridge handles. Main thread only.

#include <span>
#include <string>

#include "engine/state/WorldLocal.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/platform/JavaClass.h"
#include "engine/platform/JavaObject.h"

namespace engine {
class GameObject;
}

namespace zentri {

class Utils {
public:
    Utils() = delete;

    /// The plug-in object was made and given the activity (set by InitPlugin, once).
    static inline engine::WorldLocal<bool> PluginReady{false};
    /// The native plug-in, an object of PLUGIN_CLASS.
    static inline engine::WorldLocal<engine::JavaObject> plugin;
    /// The engine's player class, through which the activity is found.
    static inline engine::WorldLocal<engine::JavaClass> playerClass;
    /// The application's current activity.
    static inline engine::WorldLocal<engine::JavaObject> activity;

    static constexpr const char* PLUGIN_CLASS = "com.qorvin.utilslibrary.Utils";
    static constexpr const char* TOAST_CLASS = "android.widget.Toast";
    /// The runtime's duration code of a short toast.
    static constexpr int TOAST_SHORT = 0;

    /// This build is the phone game's, whatever it runs on.
    static constexpr bool MobilePlatform = true;

    /// Sets the layer of `obj` and of every descendant, depth first, each object before its children;
    /// nothing for a null object.
    static void SetLayerRecursively(engine::GameObject* obj, int newLayer);
    /// −1 or +1, equally likely (one draw of the engine's random generator).
    static int RandomSign();
    /// A point uniformly spread over the triangle of the first three points (two draws). Fewer than
    /// three points is the caller's error: logged, (0, 0) returned, nothing drawn.
    static engine::Vector2 RandomWithinTriangle(std::span<const engine::Vector2> triangle);
    /// The triangle's point (1 − r1)·A + r1·(1 − r2)·B + r1·r2·C that RandomWithinTriangle returns for
    /// r1 = √(first draw) and r2 = second draw; the points must be at least three.
    static engine::Vector2 TrianglePoint(std::span<const engine::Vector2> triangle, float r1, float r2);
    /// (v.x, v.z).
    static engine::Vector2 Vector3XZ(engine::Vector3 v) { return {v.x, v.z}; }

    /// Finds the activity and hands it to a new plug-in object, the first time only. Called by Toast.
    static void InitPlugin();
    /// Shows a short toast. Returns at once: the toast is made and shown on the user-interface thread
    /// later, with the message captured now.
    static void Toast(const std::string& message);
};

}  // namespace zentri
