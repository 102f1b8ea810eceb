#pragma once
// Keeps a marker on the pointer: every frame the marker's position becomes the pointer's screen
// position in pixels. The marker is hidden at creation and shows only if the content activates it.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class CustomCursor final : public engine::Component {
public:
    /// The marker.
    engine::Handle<engine::Transform> customCursor;

    /// Hides the marker.
    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeInfo<CustomCursor>& t) { t.Field("customCursor", &CustomCursor::customCursor); }
};
