#include "engine/platform/JavaBridge.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/World.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/JavaInstance.h"
#include "engine/platform/JavaUiThread.h"

namespace engine {

namespace {

using Args = std::vector<JavaValue>;
using Instance = detail::JavaInstance;

/// A stand-in class. Constructors and methods answer false when the arguments are not of the kinds
/// they take; the bridge then warns and returns an empty handle or value.
struct DesktopClass {
    /// Null: the class cannot be built from outside (the activity is made by the runtime).
    std::function<bool(Instance&, Args&)> construct;
    // Functions rather than stored values, so that a field can make its value when it is read, as
    // the current activity does.
    std::map<std::string, std::function<JavaValue()>, std::less<>> staticFields;
    std::map<std::string, std::function<bool(Args&, JavaValue&)>, std::less<>> staticMethods;
    std::map<std::string, std::function<bool(Instance&, Args&, JavaValue&)>, std::less<>> methods;
};

// True when the arguments match the listed types in number and order. The size test must come
// first, because the fold below indexes args once per type, from left to right, stopping at the
// first mismatch. No conversion is tried: for makeText, a string in the third place is refused
// even if it spells a number.
template <class... T>
bool ArgsAre(const Args& args) {
    if (args.size() != sizeof...(T)) return false;
    size_t i = 0;
    return (std::holds_alternative<T>(args[i++]) && ...);
}

JavaObject MakeInstance(std::string_view className) {
    auto instance = std::make_shared<Instance>();
    instance->className = className;
    return JavaObject(std::move(instance));
}

// Everything the bridge remembers for one world, kept in a single struct so that Reset can replace
// it whole.
struct BridgeState {
    std::set<std::string, std::less<>> warned;
    std::vector<JavaRunnable> uiQueue;
    // Successful Construct calls by class name; a class that was never built has no entry.
    std::map<std::string, int, std::less<>> constructed;
    JavaObject activity;
    /// Serial of the world in which installing JavaUiThread was last queued (0: none).
    uint64_t installQueuedFor = 0;
};

BridgeState& State() {
    static WorldLocal<BridgeState> state;
    return *state;
}

// Builds the built-in classes. The references to entries stay good while further classes are
// added, because a std::map does not move its elements.
std::map<std::string, DesktopClass, std::less<>> MakeClasses() {
    std::map<std::string, DesktopClass, std::less<>> classes;

    DesktopClass& player = classes[std::string(JavaBridge::PLAYER_CLASS)];
    player.staticFields[std::string(JavaBridge::CURRENT_ACTIVITY_FIELD)] = [] {
        JavaObject& activity = State().activity;
        // Made on the first read and kept in the world's state, so later reads in that world hand
        // out the same activity.
        if (!activity) activity = MakeInstance(JavaBridge::PLAYER_CLASS);
        return JavaValue(activity);
    };
    player.methods["runOnUiThread"] = [](Instance&, Args& args, JavaValue&) {
        // An empty runnable is refused here, because RunUiThreadQueue calls each queued one
        // without testing it.
        if (!ArgsAre<JavaRunnable>(args) || !std::get<JavaRunnable>(args[0])) return false;
        JavaBridge::RunOnUiThread(std::move(std::get<JavaRunnable>(args[0])));
        return true;
    };

    DesktopClass& toast = classes["android.widget.Toast"];
    toast.staticFields["LENGTH_SHORT"] = [] { return JavaValue(0); };
    toast.staticFields["LENGTH_LONG"] = [] { return JavaValue(1); };
    toast.staticMethods["makeText"] = [](Args& args, JavaValue& result) {
        if (!ArgsAre<JavaObject, std::string, int>(args) || !std::get<JavaObject>(args[0])) return false;
        // Made by the class's own factory, not a constructor call from outside: not counted.
        auto made = std::make_shared<Instance>();
        made->className = "android.widget.Toast";
        // The arguments are moved out only after the check above has passed, so a refused call
        // leaves the caller's list as it was.
        made->fields["text"] = std::move(args[1]);
        made->fields["duration"] = std::move(args[2]);
        result = JavaObject(std::move(made));
        return true;
    };
    toast.methods["show"] = [](Instance& self, Args& args, JavaValue&) {
        if (!args.empty()) return false;
        // Every desktop toast shows for the same time, so the duration code is kept but not used.
        DesktopToast::Show(JavaValueAs<std::string>(self.fields["text"]));
        return true;
    };
    return classes;
}

// Built on first use and shared by all worlds, so classes added by AddPluginClass outlive both a
// world and a Reset.
std::map<std::string, DesktopClass, std::less<>>& Classes() {
    static std::map<std::string, DesktopClass, std::less<>> classes = MakeClasses();
    return classes;
}

// The pointer stays good when other classes are added later, since map entries keep their place.
const DesktopClass* FindClass(std::string_view name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : &it->second;
}

/// The entry of `key` in a member table of a class that may be missing, or nullptr.
template <class Map>
const typename Map::mapped_type* FindMember(const DesktopClass* cls, Map DesktopClass::*table, std::string_view key) {
    // Accepting a null class lets callers pass FindClass's result straight in; an unknown class
    // and an unknown member then end in the same warning.
    if (!cls) return nullptr;
    auto it = (cls->*table).find(key);
    return it == (cls->*table).end() ? nullptr : &it->second;
}

}  // namespace

// Registers a class that is built without arguments and has one method, SetActivity, which stores
// the handle as the field "activity" for GetField to read. A name already in the table, built-in
// ones included, keeps its present definition, so repeated calls are harmless.
void JavaBridge::AddPluginClass(std::string_view className) {
    if (FindClass(className)) return;
    DesktopClass& plugin = Classes()[std::string(className)];
    plugin.construct = [](Instance&, Args& args) { return args.empty(); };
    plugin.methods["SetActivity"] = [](Instance& self, Args& args, JavaValue&) {
        if (!ArgsAre<JavaObject>(args)) return false;
        self.fields["activity"] = std::move(args[0]);
        return true;
    };
}

bool JavaBridge::HasClass(std::string_view className) { return FindClass(className) != nullptr; }

// insert reports true only for a key not seen before, so a call repeated every frame logs one
// line. The key prefixes keep different problems apart: "class:X" does not silence "new:X". The
// keys are world state, so a new world or a Reset warns afresh.
void JavaBridge::WarnOnce(const std::string& key, std::string_view message) {
    if (State().warned.insert(key).second) Log::Warning(message);
}

JavaObject JavaBridge::Construct(const std::string& className, std::vector<JavaValue>& args) {
    const DesktopClass* cls = FindClass(className);
    if (!cls) {
        WarnOnce("class:" + className, "JavaBridge: no class '" + className + "' in the desktop runtime; the handle is empty");
        return {};
    }
    // The instance exists before the constructor runs because the constructor fills it in; when
    // the arguments are refused it is dropped and the count below stays unchanged.
    JavaObject object = MakeInstance(className);
    if (!cls->construct || !cls->construct(*object.instance_, args)) {
        WarnOnce("new:" + className, "JavaBridge: class '" + className + "' has no constructor taking " +
                                         std::to_string(args.size()) + " argument(s) of these kinds; the object is empty");
        return {};
    }
    ++State().constructed[className];
    return object;
}

JavaValue JavaBridge::CallMethod(const JavaObject& object, const std::string& method, std::vector<JavaValue>& args) {
    // Tested before the class name is read, which is why this warning's key holds only the method
    // name.
    if (!object) {
        WarnOnce("null:" + method, "JavaBridge: '" + method + "' called on an empty object handle; nothing happens");
        return {};
    }
    const std::string& className = object.GetClassName();
    const auto* call = FindMember(FindClass(className), &DesktopClass::methods, method);
    if (!call) {
        WarnOnce("method:" + className + "." + method,
                 "JavaBridge: class '" + className + "' has no method '" + method + "'; the call does nothing");
        return {};
    }
    // Stays empty when the method sets no result, as with runOnUiThread and show, so success
    // without a value also returns an empty value.
    JavaValue result;
    if (!(*call)(*object.instance_, args, result)) {
        WarnOnce("args:" + className + "." + method, "JavaBridge: '" + className + "." + method +
                                                         "' does not take these arguments; the call does nothing");
        return {};
    }
    return result;
}

// Reads what methods have stored on this one object, not a class declaration: "activity" on a
// plugin object gives a warning until SetActivity has been called.
JavaValue JavaBridge::GetField(const JavaObject& object, const std::string& field) {
    if (!object) {
        WarnOnce("nullfield:" + field, "JavaBridge: field '" + field + "' read from an empty object handle");
        return {};
    }
    auto it = object.instance_->fields.find(field);
    if (it == object.instance_->fields.end()) {
        const std::string& className = object.GetClassName();
        WarnOnce("field:" + className + "." + field,
                 "JavaBridge: object of class '" + className + "' has no field '" + field + "' set");
        return {};
    }
    return it->second;
}

JavaValue JavaBridge::GetStaticField(const std::string& className, const std::string& field) {
    const auto* read = FindMember(FindClass(className), &DesktopClass::staticFields, field);
    if (!read) {
        WarnOnce("static:" + className + "." + field,
                 "JavaBridge: class '" + className + "' has no static field '" + field + "'; the value is empty");
        return {};
    }
    return (*read)();
}

JavaValue JavaBridge::CallStaticMethod(const std::string& className, const std::string& method,
                                       std::vector<JavaValue>& args) {
    const auto* call = FindMember(FindClass(className), &DesktopClass::staticMethods, method);
    if (!call) {
        WarnOnce("classmethod:" + className + "." + method,
                 "JavaBridge: class '" + className + "' has no class method '" + method + "'; the call does nothing");
        return {};
    }
    JavaValue result;
    if (!(*call)(args, result)) {
        WarnOnce("args:" + className + "." + method, "JavaBridge: '" + className + "." + method +
                                                         "' does not take these arguments; the call does nothing");
        return {};
    }
    return result;
}

// Queues the runnable instead of running it, even when called from the main loop. The first one in
// a world also arranges for JavaUiThread to be installed.
void JavaBridge::RunOnUiThread(JavaRunnable runnable) {
    World* world = World::Current();
    if (!world) {
        WarnOnce("noworld", "JavaBridge: runOnUiThread without a running world; the runnable is dropped");
        return;
    }
    BridgeState& state = State();
    state.uiQueue.push_back(std::move(runnable));
    // Adding a module while the world walks its module list would invalidate that walk, so the
    // install waits for the next frame's scene phase, which runs outside every such walk.
    if (!world->FindSubsystem<JavaUiThread>() && state.installQueuedFor != world->GetSerial()) {
        state.installQueuedFor = world->GetSerial();
        world->QueueSceneOperation([world] { world->GetOrAddSubsystem<JavaUiThread>(); });
    }
}

// Swapping the queue out first lets a runnable queue another without disturbing this loop; the new
// one waits for the next call. With three queued, one of which adds a fourth, this returns 3 and
// leaves 1 pending.
size_t JavaBridge::RunUiThreadQueue() {
    std::vector<JavaRunnable> batch;
    batch.swap(State().uiQueue);
    for (JavaRunnable& runnable : batch) runnable();
    return batch.size();
}

size_t JavaBridge::PendingUiRunnables() { return State().uiQueue.size(); }

int JavaBridge::ConstructedCount(std::string_view className) {
    // Looked up with find, so asking about a class does not add an entry for it.
    auto it = State().constructed.find(className);
    return it == State().constructed.end() ? 0 : it->second;
}

// Pending runnables are dropped without being run, and the activity is made anew at its next read.
// The class table is left alone.
void JavaBridge::Reset() { State() = BridgeState{}; }

}  // namespace engine
