#pragma once
// The in-process event bus: components register callbacks for an event type; any component posts a
// type with itself as sender and an optional parameter; every callback registered for that type is
// called synchronously, in registration order. Main thread only; no lock.
//
// Changes made by callbacks during a posting take effect at once. The walk goes by position over the
// live list, checking the list's current length before each step:
//   - a callback added to the posted type is appended, so it is called later in the same posting;
//   - removing a callback at or before the current position shifts the rest down by one, so the one
//     right after the current position is skipped in this posting; one removed after it is not called;
//   - removing the type's whole entry does not stop the walk: it goes on over the list it started with;
//   - a posting made from inside a callback runs completely before the outer walk continues.
// An exception thrown by a callback is not caught: it ends the posting.
//
// Receivers are held weakly. A callback whose receiver has been destroyed is skipped and dropped from
// its list when a posting reaches it (it sits at the current position, so the walk goes on with the
// one that moves into its place), and RemoveRedundancies drops it too. Subscribers still remove their
// callbacks when disabled; this only keeps a forgotten removal from calling a freed component.

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "frame/GameEvent.h"
#include "frame/Singleton.h"

class EventManager : public Singleton<EventManager> {
public:
    /// Appends the callback to the type's list, creating the list when the type has no entry; the same
    /// callback may be added more than once. An empty callback is refused with a warning.
    void AddListener(GameEvent eventType, const OnEvent& listener);
    /// Calls every callback of the type's list with (eventType, sender, param); nothing when the type
    /// has no entry. param defaults to "no parameter".
    void PostNotification(GameEvent eventType, engine::Component* sender, const EventParam& param = {});
    /// Removes the first callback equal to onEvent from the type's list, if any. The entry stays even
    /// when its list becomes empty.
    void RemoveEvent(GameEvent eventType, const OnEvent& onEvent);
    /// Removes the type's entry with all its callbacks; nothing if there is none.
    void RemoveEvent(GameEvent eventType);
    /// Drops callbacks whose receiver is gone, then every entry whose list is empty. Runs after each
    /// scene load.
    void RemoveRedundancies();

    /// Whether the type has an entry (possibly with an empty list).
    bool HasEntry(GameEvent eventType) const { return listeners_.contains(eventType); }
    /// Number of callbacks in the type's list, dead ones included until dropped; 0 without an entry.
    size_t ListenerCount(GameEvent eventType) const;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeInfo<EventManager>&) {}

private:
    using CallbackList = std::vector<OnEvent>;

    // Lists are shared so that a posting keeps walking its list after the entry was removed or the
    // table rebuilt around it.
    std::map<GameEvent, std::shared_ptr<CallbackList>> listeners_;
    int sceneLoadedToken_ = 0;
};
