#pragma once
// What a component implements to hear clicks on its object: a press that began on the object's
// graphic (or a graphic below it that has no handler of its own nearer) and was released over the same
// object without turning into a drag. Every enabled handler on that object hears it, in component
// order. Button is one; AntiDoubleClick-style helpers sit beside a button and hear the same clicks.
//
//   class Chime : public engine::Component, public engine::PointerClickHandler {
//   public:
//       void OnPointerClick(const engine::PointerEvent&) override { Play("click"); }
//   };

#include "engine/ui/PointerEvent.h"

namespace engine {

class PointerClickHandler {
public:
    /// Called in the input phase of the frame the pointer was released in.
    virtual void OnPointerClick(const PointerEvent& event) = 0;

protected:
    PointerClickHandler() = default;
    virtual ~PointerClickHandler() = default;
};

}  // namespace engine
