#pragma once
// Writing a whole buffer to a file descriptor, shared by everything the game writes through one (the
// log, analytics, the preferences store). It lives beside the log because the log, the lowest layer,
// needs it too.

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace engine {

/// Writes all of `text` to `fd`, retrying interrupted writes; false when the file took less (errno then
/// tells why, or is left as it was when the disk took nothing without an error).
inline bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace engine
