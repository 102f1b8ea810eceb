#pragma once
// The game's own executable run as a child process, the way a player or a script starts it: what it
// printed, how it ended, and whether it had to be killed for taking too long. For faults that only
// show at that level (a start that hangs, an abort, a write through a link in the data folder).

#include <fcntl.h>     // open
#include <poll.h>      // poll
#include <signal.h>    // kill
#include <sys/stat.h>  // lstat
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, execv, pipe

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

/// How one run of the game ended.
struct GameExit {
    /// The exit status; -1 when it ended by a signal or was killed.
    int code = -1;
    /// The signal that ended it (0: it exited).
    int signal = 0;
    /// It was still running at the time limit and was killed.
    bool timedOut = false;
    std::string out;
    std::string err;
};

/// Runs the game binary (FR_GAME_BINARY) with `args`, stdin from /dev/null, for at most `seconds`.
/// `env` adds to (or, with an empty value, removes from) the test's environment.
inline GameExit RunGame(const std::vector<std::string>& args, int seconds = 60,
                        const std::map<std::string, std::string>& env = {}) {
    GameExit result;
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = "cannot make a pipe";
        return result;
    }
    std::vector<const char*> argv{FR_GAME_BINARY};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && !result.timedOut) result.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !result.timedOut) result.signal = WTERMSIG(status);
    return result;
}

/// Every entry under `root` (links not followed) with its kind, size, mode and change time, except
/// what lies under `skip`: two snapshots differ exactly when something there was written.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root,
                                                   const std::filesystem::path& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) continue;
        entries[it->path().string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                       std::to_string(info.st_ctim.tv_sec) + "." +
                                       std::to_string(info.st_ctim.tv_nsec);
    }
    return entries;
}

}  // namespace testsupport
