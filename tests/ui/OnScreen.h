#pragma once
// A screen-content fixture on top of any world fixture: the reference 1080×1920 screen, the UI's
// pointer step, and a pointer the test moves in screen pixels.
//
//   class ResultContentTest : public uitest::OnScreen<ResultSceneTest> { ... };
//   Tap(CentreOf(screen->gemButton.Get()));

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/math/Vector2.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvents.h"

namespace uitest {

template <class Base>
class OnScreen : public Base {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        Base::SetUp();
        pointer = static_cast<engine::ManualInputSource*>(
            this->world.template GetOrAddSubsystem<engine::InputSystem>().GetSource());
        this->world.template GetOrAddSubsystem<engine::UiEvents>();
    }

    /// The centre of a component's rectangle on the screen.
    static engine::Vector2 CentreOf(const engine::Component* c) {
        return c->GetGameObject()->template GetComponent<engine::RectTransform>()->GetWorldRect().Center();
    }
    /// Press, hold a frame, release at a screen point: three frames.
    void Tap(engine::Vector2 at) {
        pointer->pointerDown = true;
        pointer->pointerPosition = at;
        this->Frames(2);
        pointer->pointerDown = false;
        this->Frames(1);
    }
    static bool IsLoaded(const std::string& name) {
        for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes())
            if (scene->GetName() == name) return true;
        return false;
    }

    engine::ManualInputSource* pointer = nullptr;
};

}  // namespace uitest
