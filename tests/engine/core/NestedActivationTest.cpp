#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using engine::GameObject;

namespace {

/// Records its object's name on OnDisable, and deactivates `other` from inside the hook.
struct DisableLog : engine::Component {
    std::vector<std::string>* log = nullptr;
    engine::Handle<GameObject> other;
    void OnDisable() override {
        log->push_back(GetName());
        if (GameObject* go = other.Get()) go->SetActive(false);
    }
};

// An activation change collects its objects in a list that a change made inside a hook must not
// disturb: the nested change runs its hooks at once, then the outer one goes on with its own objects.
TEST(NestedActivationTest, ADeactivationInsideOnDisableKeepsTheOuterList) {
    std::vector<std::string> log;  // outlives the world: its teardown still runs the hooks that write here
    engine::World world;
    auto make = [&](const std::string& name, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->SetParent(parent, false);
        go->AddComponent<DisableLog>()->log = &log;
        return go;
    };
    GameObject* outer = make("Outer", nullptr);
    GameObject* first = make("First", outer);
    make("Second", outer);
    make("Third", outer);
    GameObject* other = make("Other", nullptr);
    make("OtherChild", other);
    first->GetComponent<DisableLog>()->other = other;
    world.Frame(1.0 / 60);

    outer->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"Outer", "First", "Other", "OtherChild", "Second", "Third"}));
    EXPECT_FALSE(other->GetChild(0)->IsActiveInHierarchy());

    // The kept list serves the next change as before.
    log.clear();
    outer->SetActive(true);
    other->SetActive(true);
    other->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"Other", "OtherChild"}));
}

}  // namespace
