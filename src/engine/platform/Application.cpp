#include "engine/platform/Application.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
/// The browser opens the address in a new tab (or refuses, as a pop-up blocker may); there is no
/// program to start.
bool Spawn(const std::string& /*program*/, const std::string& address, int& error) {
    error = 0;
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
    return true;
}
#else
/// Starts `program address` in its own process group (a Ctrl-C in the game's terminal does not reach
/// the browser it opens) with default signal handling; false with `error` set when it did not start.
bool Spawn(const std::string& program, const std::string& address, int& error) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // posix_spawn takes char* const[] but does not write through it.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    error = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) return false;
    // The opener usually hands the address to a running browser and exits at once, but nothing
    // bounds how long it takes, so the wait for it happens off the main thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
#endif

}  // namespace

bool Application::IsOpenableUrl(std::string_view address) {
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://", "market://"})
        if (StartsWithNoCase(address, scheme)) rest = address.substr(scheme.size());
    if (rest.empty()) return false;
    for (char c : rest) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool Application::OpenUrl(const std::string& address) {
    if (!IsOpenableUrl(address)) {
        Log::Warning("OpenUrl: '" + address +
                     "' is not an http://, https:// or market:// address without spaces; nothing is opened");
        return false;
    }
    if (*openUrlHook_) {
        (*openUrlHook_)(address);
        return true;
    }
    if (headless_) {
        Log::Info("OpenUrl: headless run, not opening " + address);
        return true;
    }
    int error = 0;
    if (!Spawn(*urlOpener_, address, error)) {
        Log::Warning("OpenUrl: could not start '" + *urlOpener_ + "' (" + std::strerror(error) + "); " + address +
                     " is not opened");
        return false;
    }
    Log::Info("OpenUrl: " + address);
    return true;
}

void Application::Reset() {
    targetFrameRate_ = -1;
    quitRequested_.store(false, std::memory_order_relaxed);
    persistentDataPath_->clear();
    statePath_->clear();
    headless_ = false;
    *openUrlHook_ = nullptr;
    urlOpener_ = DEFAULT_URL_OPENER;
}

}  // namespace engine
