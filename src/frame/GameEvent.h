#pragma once
// What the event bus (EventManager) carries: the event types, the optional parameter of an event,
// and OnEvent, the bound callback (a receiver component and one of its methods) the bus calls.
//
//   class GemCounter : public engine::Component {
//   public:
//       void OnEnable() override {
//           if (EventManager* bus = EventManager::Instance())
//               bus->AddListener(GameEvent::OnCoinChange, OnEvent::Of(this, &GemCounter::OnCoinChange));
//       }
//       void OnDisable() override {
//           // A callback built anew from the same receiver and method equals the registered one.
//           if (EventManager* bus = EventManager::Instance())
//               bus->RemoveEvent(GameEvent::OnCoinChange, OnEvent::Of(this, &GemCounter::OnCoinChange));
//       }
//       void OnCoinChange(GameEvent type, engine::Component* sender, const EventParam& param);
//   };

#include <charconv>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

/// The bus's event types. Only OnCoinChange is posted (by Profile, on every write of its coins).
enum class GameEvent : int {
    OnCoinChange = 0,
    OnLevelChange = 1,
    OnLevelWarmup = 2,
    OnLevelStart = 3,
    OnLevelEnd = 4,
    /// Parameter: the amount to show.
    OnPreviewCoin = 5,
};

/// An event's parameter; std::monostate is "no parameter" (what OnCoinChange carries).
using EventParam = std::variant<std::monostate, bool, int, float, std::string>;

/// The parameter as display text: an int as a plain decimal, a float in its shortest exact form,
/// a bool as "True"/"False", no parameter as "".
inline std::string EventParamText(const EventParam& param) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool value) const { return value ? "True" : "False"; }
        std::string operator()(int value) const { return std::to_string(value); }
        std::string operator()(float value) const {
            char buffer[32];
            auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const std::string& value) const { return value; }
    };
    return std::visit(Visitor{}, param);
}

/// A bus callback: a receiver component and one of its methods, taking (event type, sender, param).
/// The receiver is held weakly, so a callback whose receiver was destroyed reads as not alive
/// instead of dangling. Copying is cheap and never allocates.
class OnEvent {
public:
    /// Empty: no receiver, no method; never called.
    OnEvent() = default;

    /// Calls `(receiver->*method)(type, sender, param)`; the method may be declared on a base of R.
    template <class R, class M>
    static OnEvent Of(R* receiver, void (M::*method)(GameEvent, engine::Component*, const EventParam&));

    /// Whether it has a method and its receiver still exists.
    bool IsAlive() const { return invoke_ != nullptr && receiver_.Get() != nullptr; }
    /// The receiver, or nullptr once it was destroyed (or for an empty callback).
    engine::Component* Receiver() const { return receiver_.Get(); }
    /// Calls the method on the receiver; does nothing when not alive.
    void operator()(GameEvent type, engine::Component* sender, const EventParam& param) const {
        if (engine::Component* receiver = receiver_.Get(); receiver && invoke_)
            invoke_(*this, *receiver, type, sender, param);
    }

    /// Same receiver and same method, however each callback was built (two empty ones are equal).
    friend bool operator==(const OnEvent& a, const OnEvent& b) {
        if (!(a.receiver_ == b.receiver_)) return false;
        if (a.methodType_ == nullptr || b.methodType_ == nullptr) return a.methodType_ == b.methodType_;
        return *a.methodType_ == *b.methodType_ && a.sameMethod_(a, b);
    }

private:
    template <class M> using MethodOf = void (M::*)(GameEvent, engine::Component*, const EventParam&);
    using Invoke = void (*)(const OnEvent&, engine::Component&, GameEvent, engine::Component*, const EventParam&);
    using SameMethod = bool (*)(const OnEvent&, const OnEvent&);

    // A member-function pointer of any class fits here on the ABIs we build for (two words);
    // Of() checks that at compile time.
    static constexpr size_t kMethodSize = 2 * sizeof(void*);

    template <class M> MethodOf<M> MethodAs() const {
        MethodOf<M> method;
        std::memcpy(&method, method_, sizeof(method));
        return method;
    }

    engine::Handle<engine::Component> receiver_;
    // Type of the stored member pointer: methods of different classes are never compared bytewise.
    const std::type_info* methodType_ = nullptr;
    Invoke invoke_ = nullptr;
    SameMethod sameMethod_ = nullptr;
    alignas(void*) unsigned char method_[kMethodSize] = {};
};

template <class R, class M>
OnEvent OnEvent::Of(R* receiver, void (M::*method)(GameEvent, engine::Component*, const EventParam&)) {
    static_assert(std::is_base_of_v<engine::Component, R>, "the receiver of a bus callback must be a component");
    static_assert(std::is_base_of_v<M, R>, "the method must belong to the receiver's class or one of its bases");
    static_assert(sizeof(MethodOf<M>) <= kMethodSize, "member-function pointer larger than expected");
    OnEvent callback;
    if (receiver == nullptr || method == nullptr) return callback;
    callback.receiver_ = static_cast<engine::Component*>(receiver);
    callback.methodType_ = &typeid(MethodOf<M>);
    std::memcpy(callback.method_, &method, sizeof(method));
    callback.invoke_ = [](const OnEvent& self, engine::Component& target, GameEvent type, engine::Component* sender,
                          const EventParam& param) {
        (static_cast<R&>(target).*self.MethodAs<M>())(type, sender, param);
    };
    callback.sameMethod_ = [](const OnEvent& a, const OnEvent& b) { return a.MethodAs<M>() == b.MethodAs<M>(); };
    return callback;
}
