#pragma once
// A world over the shipped content with pointer input from code and the screen UI's events, and helpers that build canvases and
// elements, shared by the screen UI tests. Runs without a window: layout, hits and events need none.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvents.h"
#include "support/TestWorld.h"

namespace uitest {

class UiFixture : public testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    UiFixture() {
        engine::Screen::SetSize(1080, 1920);
        auto source = std::make_unique<engine::ManualInputSource>();
        pointer = source.get();
        input.SetSource(std::move(source));
    }

    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        auto* canvas = engine::GameObject::Create(name)->AddComponent<engine::Canvas>();
        canvas->sortOrder = sortOrder;
        return canvas;
    }

    /// A child of `parent` with a RectTransform: anchors, pivot, position and size as given.
    engine::RectTransform* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                    engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 position,
                                    engine::Vector2 size) {
        auto child = engine::GameObject::CreateDetached(name);
        auto* rect = child->AddComponent<engine::RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->pivot = pivot;
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        parent->AddChild(std::move(child));
        return rect;
    }

    /// A plain-colour Image `size` canvas pixels large with its centre `position` from the parent's centre.
    engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                             engine::Vector2 size, engine::Color color = engine::Color::White()) {
        engine::RectTransform* rect = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        auto* image = rect->GetGameObject()->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }

    /// Runs a frame with the pointer held at `at` (screen pixels) or released.
    void Hold(engine::Vector2 at) {
        pointer->pointerDown = true;
        pointer->pointerPosition = at;
        world.Frame(FRAME);
    }
    void Release() {
        pointer->pointerDown = false;
        world.Frame(FRAME);
    }
    /// Press, hold one more frame, release, all at one point.
    void Tap(engine::Vector2 at) {
        Hold(at);
        Hold(at);
        Release();
    }

    test::TestWorld world;
    engine::InputSystem& input = world.GetOrAddSubsystem<engine::InputSystem>();
    engine::UiEvents& events = world.GetOrAddSubsystem<engine::UiEvents>();
    engine::ManualInputSource* pointer = nullptr;
};

}  // namespace uitest
