#pragma once
// An event a component raises, with listeners bound in content and listeners added from code:
//
//   struct PlayerController : engine::Component {
//       engine::EventHook startRunEvent;
//       static void Reflect(engine::TypeInfo<PlayerController>& t) { t.Field("startRunEvent", &PlayerController::startRunEvent); }
//   };
//   "fields": {"startRunEvent": [{"ref": "Skin", "type": "SkinView", "method": "OnRun"}]}
//
// Invoke calls the content listeners in their order, then the code listeners in the order they were
// added. A content listener whose target has been destroyed is skipped.
//
// Copying a hook (cloning, instantiating a template) copies its content listeners only: code listeners
// belong to the instance whose code added them, usually capturing that instance's state.

#include <functional>
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/content/MethodRef.h"

namespace engine {

class EventHook {
public:
    /// Set in content: methods called by name, in this order.
    std::vector<MethodRef> listeners;

    EventHook() = default;
    EventHook(const EventHook& other) : listeners(other.listeners) {}
    EventHook& operator=(const EventHook& other);
    EventHook(EventHook&&) = default;
    EventHook& operator=(EventHook&&) = default;

    /// Adds a code listener, called after the content listeners.
    void AddListener(std::function<void()> listener);
    /// Removes the code listeners (content listeners stay).
    void RemoveAllListeners() { codeListeners_.clear(); }
    size_t GetCodeListenerCount() const { return codeListeners_.size(); }

    /// Calls every listener present when it starts; listeners added meanwhile run from the next call,
    /// removed ones are not called.
    void Invoke() const;

private:
    std::vector<std::function<void()>> codeListeners_;
};

/// A JSON list of listeners {"ref": path, "type"?: name, "method": name} (or null for none).
template <> struct FieldTraits<EventHook> {
    static bool Read(const JsonValue& json, EventHook& out, ReadContext& context);
    static JsonValue Write(const EventHook& value);
    static void Remap(EventHook& value, const ReferenceMap& map);
};

}  // namespace engine
