#pragma once
// The bridge to the Android runtime, desktop edition: a small registry of stand-in classes that
// answer by name the way the game's Android build is answered, so the game's calls run unchanged.
//
//   PLAYER_CLASS ("org.formularunner.GameActivity")
//       static field CURRENT_ACTIVITY_FIELD ("currentActivity"): the one activity object (same handle
//       on every read), whose instance method "runOnUiThread"(runnable) queues the runnable for the
//       user-interface thread.
//   a native plug-in of the game, named by the game (AddPluginClass): constructor without arguments;
//       "SetActivity"(activity) keeps the activity in its instance field "activity".
//   "android.widget.Toast"   static fields "LENGTH_SHORT" 0 and "LENGTH_LONG" 1; class method
//       "makeText"(activity, text, duration) returns a toast (fields "text", "duration") whose "show"
//       hands the text to DesktopToast (every desktop toast shows for DesktopToast::SHOW_SECONDS).
//
// Anything else (class, constructor, field, method, or arguments of the wrong kinds) gives an empty
// handle or value and one warning per name, so a typo shows once in the log instead of every frame.
//
// The "user-interface thread" is the main thread at the end of a frame: runnables are queued and run
// by the JavaUiThread world module in phase 10, after rendering, never inside the call that posted
// them (the Android runtime runs them later, asynchronously, too). Keeping them on the main thread
// means what they touch (the log, DesktopToast, the world) needs no locks. Everything here is main
// thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JavaObject.h"

namespace engine {

class JavaBridge {
public:
    /// The class through which the current activity is found.
    static constexpr std::string_view PLAYER_CLASS = "org.formularunner.GameActivity";
    /// PLAYER_CLASS's static field holding the current activity.
    static constexpr std::string_view CURRENT_ACTIVITY_FIELD = "currentActivity";

    /// Adds the stand-in of a native plug-in the game ships under that class name (see above). The
    /// runtime keeps it for the rest of the process, Reset included; adding a name again changes nothing.
    static void AddPluginClass(std::string_view className);
    /// Whether the runtime has a class of that name (no warning either way).
    static bool HasClass(std::string_view className);

    /// Queues work for the user-interface thread. It runs in the end-of-frame phase of the current world
    /// (this frame's, when posted before that phase, else the next's); with no world it is dropped with
    /// a warning. The first post in a world installs JavaUiThread there at the next frame's start (never
    /// mid-frame, where the world may be walking its modules), so that first one runs a frame later.
    static void RunOnUiThread(JavaRunnable runnable);
    /// Runs everything queued so far, in order; what those runnables post waits for the next run.
    /// Returns how many ran. Called by JavaUiThread.
    static size_t RunUiThreadQueue();
    /// Runnables posted and not yet run.
    static size_t PendingUiRunnables();

    /// Objects built so far of that class by JavaObject::New (tests: "the plug-in was made once").
    static int ConstructedCount(std::string_view className);

    /// Forgets the activity object, the queue, the counts and which warnings were given (tests).
    static void Reset();

private:
    friend class JavaObject;
    friend class JavaClass;
    static JavaObject Construct(const std::string& className, std::vector<JavaValue>& args);
    static JavaValue CallMethod(const JavaObject& object, const std::string& method, std::vector<JavaValue>& args);
    static JavaValue GetField(const JavaObject& object, const std::string& field);
    static JavaValue GetStaticField(const std::string& className, const std::string& field);
    static JavaValue CallStaticMethod(const std::string& className, const std::string& method,
                                      std::vector<JavaValue>& args);
    /// Logs `message` unless a warning with this key was already given since the last Reset.
    static void WarnOnce(const std::string& key, std::string_view message);
};

}  // namespace engine
