#pragma once
// Makes the camera on its object render a depth texture, from its first frame.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

class EnableDepth : public engine::Component {
public:
    ~EnableDepth() override;

    /// The camera on the same object, found on the first frame.
    engine::Handle<engine::Camera> cam;

    /// Finds the camera and switches its depth texture on; a warning when the object has none.
    void Start() override;

    static void Reflect(engine::TypeInfo<EnableDepth>&) {}
};
