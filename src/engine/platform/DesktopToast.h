#pragma once
// Short messages shown over the game for a moment, the desktop's form of the Android toast (the
// bridge's "android.widget.Toast" ends here). The screen UI asks every frame which one is showing
// and draws it.
//
// Messages queue: each shows for SHOW_SECONDS from the first frame that asks for it, then the next
// one starts, as toasts do on the phone; none replaces another, so a thank-you is never cut short
// by whatever follows it. Main thread only.

#include <string>

namespace engine {

class DesktopToast {
public:
    /// How long each message shows, in seconds of unscaled time.
    static constexpr double SHOW_SECONDS = 2.0;

    /// Queues a message (logged at information level as "toast: <message>").
    static void Show(std::string message);
    /// The message showing at `unscaledNow` (seconds, as Time::UnscaledTime()), or nullptr when none.
    /// The first call that sees a message starts its time. The pointer stays valid until the next
    /// Show, Visible or Clear.
    static const std::string* Visible(double unscaledNow);
    /// Messages queued or showing.
    static size_t Count();
    /// Drops every message (tests; a new run).
    static void Clear();
};

}  // namespace engine
