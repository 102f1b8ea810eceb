#include "engine/content/EventHook.h"

#include "engine/content/FieldCode.h"

namespace engine {

EventHook& EventHook::operator=(const EventHook& other) {
    if (this != &other) listeners = other.listeners;
    return *this;
}

void EventHook::AddListener(std::function<void()> listener) {
    if (listener) codeListeners_.push_back(std::move(listener));
}

void EventHook::Invoke() const {
    // Listeners may add or remove listeners: iterate by index over the ones present now, and call a
    // copy, so a listener list that grows under a running listener does not move it.
    const size_t contentCount = listeners.size();
    const size_t codeCount = codeListeners_.size();
    for (size_t i = 0; i < contentCount && i < listeners.size(); ++i) {
        MethodRef listener = listeners[i];
        listener.Invoke();
    }
    for (size_t i = 0; i < codeCount && i < codeListeners_.size(); ++i) {
        std::function<void()> listener = codeListeners_[i];
        listener();
    }
}

bool FieldTraits<EventHook>::Read(const JsonValue& json, EventHook& out, ReadContext& context) {
    if (json.is_null()) {
        out.listeners.clear();
        return true;
    }
    if (!json.is_array()) return context.Fail("expected a list of listeners [{\"ref\": path, \"method\": name}, ...]");
    return FieldTraits<std::vector<MethodRef>>::Read(json, out.listeners, context);
}

JsonValue FieldTraits<EventHook>::Write(const EventHook& value) {
    return FieldTraits<std::vector<MethodRef>>::Write(value.listeners);
}

void FieldTraits<EventHook>::Remap(EventHook& value, const ReferenceMap& map) {
    FieldTraits<std::vector<MethodRef>>::Remap(value.listeners, map);
}

}  // namespace engine
