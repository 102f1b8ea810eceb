// bench_probe: runs a command and measures it from the outside, for the figures no in-process
// benchmark can give: the time from process start to a line the program writes (e.g. the line a run
// logs once its last frame was presented), the whole run's wall time, and the child's peak resident
// memory (its maximum resident set, from wait4).
//
//   bench_probe [--marker TEXT] -- COMMAND [ARGS...]
//
// Prints one line: "marker_ms=M wall_ms=W max_rss_kb=K exit=E" (M is -1 when TEXT never appeared).
// The command's stdout and stderr are read through a pipe and dropped. Times are on the monotonic
// clock, from just before the fork.

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_probe [--marker TEXT] -- COMMAND [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string marker;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strcmp(argv[at], "--marker") == 0 && at + 1 < argc)
            marker = argv[++at];
        else
            return Usage();
    }
    if (at + 1 >= argc) return Usage();
    std::vector<char*> command(argv + at + 1, argv + argc);
    command.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0) {
        std::perror("bench_probe: pipe");
        return 1;
    }
    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_probe: fork");
        return 1;
    }
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        execvp(command[0], command.data());
        std::perror("bench_probe: exec");
        _exit(127);
    }
    close(output[1]);

    // The marker may arrive split over reads: keep the unfinished line.
    double markerMs = -1;
    std::string line;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0) break;
        if (markerMs >= 0 || marker.empty()) continue;
        const double now = NowMs();
        line.append(buffer, static_cast<size_t>(got));
        if (line.find(marker) != std::string::npos) {
            markerMs = now - start;
            continue;
        }
        const size_t lastBreak = line.rfind('\n');
        if (lastBreak != std::string::npos) line.erase(0, lastBreak + 1);
    }
    close(output[0]);

    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("bench_probe: wait4");
        return 1;
    }
    const double wallMs = NowMs() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("marker_ms=%.1f wall_ms=%.1f max_rss_kb=%ld exit=%d\n", markerMs, wallMs, usage.ru_maxrss, code);
    return 0;
}
