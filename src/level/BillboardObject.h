#pragma once
// Keeps its object facing the same way as the main camera, every frame.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

class BillboardObject final : public engine::Component {
public:
    /// Rotation := the main camera's rotation; nothing without a main camera.
    void Update() override;

    static void Reflect(engine::TypeInfo<BillboardObject>&) {}
};
