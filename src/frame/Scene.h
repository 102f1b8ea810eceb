#pragma once
// Base of the screen controllers (the result screen, the shop screen, ...). It has no state or
// behaviour of its own; it marks a component as the controller of its screen.
//
// Named like engine::Scene, the loaded scene itself: game code names that one with its namespace.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

class Scene : public engine::Component {
public:
    ~Scene() override;

    /// Derived screens start their Reflect with t.Inherit<Scene>().
    static void Reflect(engine::TypeInfo<Scene>&) {}
};
