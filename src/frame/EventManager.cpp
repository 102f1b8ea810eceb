/*
 * Keeps one shared callback list per event type and walks it by index when an event is posted. A
 * list is made on first registration and shrinks by explicit removal, by a posting that meets a
 * dead receiver, or by the sweep that Awake ties to scene loads and OnDestroy unties.
 */
#include "frame/EventManager.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

void EventManager::Awake() {
    // The bus may be gone before the scene manager's next notification; the handle notices.
    engine::Handle<EventManager> self(this);
    sceneLoadedToken_ = engine::SceneManager::AddSceneLoadedListener([self](engine::Scene&, engine::LoadSceneMode) {
        if (EventManager* bus = self.Get()) bus->RemoveRedundancies();
    });
}

void EventManager::OnDestroy() {
    // Zero means nothing was registered, as when Awake never ran.
    if (sceneLoadedToken_ != 0) engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedToken_);
    sceneLoadedToken_ = 0;
    Singleton<EventManager>::OnDestroy();
}

void EventManager::AddListener(GameEvent eventType, const OnEvent& listener) {
    if (!listener.IsAlive()) {
        engine::Log::Warning("EventManager.AddListener: event type " + std::to_string(static_cast<int>(eventType)) +
                             " was given a callback with no live receiver or no method; pass OnEvent::Of(this, "
                             "&Class::Method)");
        return;
    }
    std::shared_ptr<CallbackList>& list = listeners_[eventType];
    if (!list) list = std::make_shared<CallbackList>();
    list->push_back(listener);
}

void EventManager::PostNotification(GameEvent eventType, engine::Component* sender, const EventParam& param) {
    auto entry = listeners_.find(eventType);
    if (entry == listeners_.end()) return;
    // If a callback removes the entry and then adds a listener, that listener goes into a new list
    // this walk does not see.
    const std::shared_ptr<CallbackList> list = entry->second;
    for (size_t position = 0; position < list->size();) {
        // A copy: the callback may remove itself, which frees its slot in the list.
        const OnEvent callback = (*list)[position];
        if (!callback.IsAlive()) {
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(position));
            continue;
        }
        callback(eventType, sender, param);
        // With A, B, C listed, A removing itself at position 0 moves B to 0; the step to 1 then
        // calls C.
        ++position;
    }
}

void EventManager::RemoveEvent(GameEvent eventType, const OnEvent& onEvent) {
    auto entry = listeners_.find(eventType);
    if (entry == listeners_.end()) return;
    CallbackList& list = *entry->second;
    // Only the first match goes, so a callback added twice needs two removals.
    auto found = std::find(list.begin(), list.end(), onEvent);
    if (found != list.end()) list.erase(found);
}

void EventManager::RemoveEvent(GameEvent eventType) { listeners_.erase(eventType); }

void EventManager::RemoveRedundancies() {
    std::map<GameEvent, std::shared_ptr<CallbackList>> kept;
    for (auto& [type, list] : listeners_) {
        // Backwards, so an erase shifts only callbacks already checked.
        for (size_t position = list->size(); position-- > 0;)
            if (!(*list)[position].IsAlive()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(position));
        // The same list object is kept, so a posting under way still walks the live list.
        if (!list->empty()) kept.emplace(type, list);
    }
    listeners_ = std::move(kept);
}

size_t EventManager::ListenerCount(GameEvent eventType) const {
    auto entry = listeners_.find(eventType);
    return entry == listeners_.end() ? 0 : entry->second->size();
}
