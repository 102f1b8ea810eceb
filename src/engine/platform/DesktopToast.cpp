#include "engine/platform/DesktopToast.h"

#include <deque>

#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

struct ToastQueue {
    std::deque<std::string> messages;  // a deque keeps the front's address while others are queued
    bool started = false;               // the front message's time is running
    double since = 0;
};

ToastQueue& Queue() {
    static WorldLocal<ToastQueue> queue;
    return *queue;
}

}  // namespace

void DesktopToast::Show(std::string message) {
    Log::Info("toast: " + message);
    Queue().messages.push_back(std::move(message));
}

const std::string* DesktopToast::Visible(double unscaledNow) {
    ToastQueue& q = Queue();
    while (!q.messages.empty()) {
        // A clock that went back (a new world starts its time at 0) restarts the message rather than
        // holding it on screen until the clock catches up.
        if (!q.started || unscaledNow < q.since) {
            q.started = true;
            q.since = unscaledNow;
        }
        if (unscaledNow - q.since < SHOW_SECONDS) return &q.messages.front();
        q.messages.pop_front();
        q.started = false;
    }
    return nullptr;
}

size_t DesktopToast::Count() { return Queue().messages.size(); }

void DesktopToast::Clear() { Queue() = ToastQueue{}; }

}  // namespace engine
