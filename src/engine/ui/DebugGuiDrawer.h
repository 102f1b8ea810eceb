#pragma once
// What a component implements to draw into the developer overlay (see DebugGui): once a frame, in the
// render phase after the 3D scene, DebugGui calls DrawDebugGui on every component that implements it
// and is enabled on an active object, in the order they were made. Runs without a window never call it.
//
//   class FrameMeter : public engine::Component, public engine::DebugGuiDrawer {
//       void DrawDebugGui(engine::DebugGui& gui) override { gui.Label({0, 0, 300, 40}, "hello", 32, {1, 1, 1}); }
//   };

#include <vector>

namespace engine {

class DebugGui;

class DebugGuiDrawer {
public:
    /// Draws with gui's Label and Button; valid only during this call.
    virtual void DrawDebugGui(DebugGui& gui) = 0;

protected:
    DebugGuiDrawer();
    virtual ~DebugGuiDrawer();
    DebugGuiDrawer(const DebugGuiDrawer&) = delete;
    DebugGuiDrawer& operator=(const DebugGuiDrawer&) = delete;

private:
    friend class DebugGui;
    /// Every drawer alive, in order of construction; template copies that never run are among them.
    static std::vector<DebugGuiDrawer*>& All();
};

}  // namespace engine
