#pragma once
// A component that records every lifecycle hook it receives, for order tests.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace test {

using Trace = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    /// Trace and label a new recorder takes, so hooks that run inside AddComponent are recorded too.
    static inline Trace* nextTrace = nullptr;
    static inline std::string nextLabel = "?";

    Trace* trace = nextTrace;
    std::string label = nextLabel;

    void Record(const char* hook) {
        if (trace) trace->push_back(label + "." + hook);
    }
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Record("Quit"); }
    void OnDestroy() override { Record("OnDestroy"); }
};

/// Adds a labelled recorder to `go`.
template <class T = Recorder>
T* AddRecorder(engine::GameObject* go, Trace& trace, std::string label) {
    Recorder::nextTrace = &trace;
    Recorder::nextLabel = std::move(label);
    return go->AddComponent<T>();
}

/// Drops every entry that is not one of the given hooks (keeps order tests about one thing).
inline Trace Only(const Trace& trace, std::initializer_list<std::string> hooks) {
    Trace out;
    for (const auto& entry : trace)
        for (const auto& hook : hooks)
            if (entry.size() > hook.size() && entry.compare(entry.size() - hook.size(), hook.size(), hook) == 0 &&
                entry[entry.size() - hook.size() - 1] == '.')
                out.push_back(entry);
    return out;
}

}  // namespace test
