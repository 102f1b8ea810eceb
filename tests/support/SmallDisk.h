#pragma once
// Real file systems for the tests that need a full disk or a read-only folder: a tmpfs of a given
// size, or a read-only bind of a folder onto itself, mounted for the life of the object. Mounting
// needs root with the right to mount (CI runs as root, and root ignores mode bits, so a read-only
// mount is the only read-only folder there); where it is refused, Error() says why and the test skips.

#include <sys/mount.h>    // mount, umount2
#include <sys/statvfs.h>  // statvfs

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class Mount {
public:
    /// A tmpfs of `kilobytes` at `folder` (made if missing).
    static Mount Tmpfs(const std::filesystem::path& folder, unsigned kilobytes) {
        Mount m(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
            m.mounted_ = true;
        else
            m.Fail("mount a tmpfs");
        return m;
    }
    /// `folder` itself, bound onto itself read-only: even root cannot write there.
    static Mount ReadOnly(const std::filesystem::path& folder) {
        Mount m(folder);
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m.Fail("bind a folder");
            return m;
        }
        m.mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m.Fail("make a bind read-only");  // a writable bind must not pass for a read-only one
        return m;
    }

    Mount(Mount&& other) noexcept
        : folder_(std::move(other.folder_)), mounted_(other.mounted_), error_(std::move(other.error_)) {
        other.mounted_ = false;
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() { Unmount(); }

    void Unmount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    bool Ok() const { return error_.empty(); }
    /// Why the mount could not be made; empty when it was.
    const std::string& Error() const { return error_; }

private:
    explicit Mount(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
    }
    void Fail(const char* what) {
        error_ = std::string("cannot ") + what + " here (" + std::strerror(errno) +
                 "): needs root with the right to mount, as on CI";
        Unmount();
    }

    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

/// Free bytes for a user on the disk holding `path`.
inline unsigned long long FreeBytes(const std::filesystem::path& path) {
    struct statvfs disk {};
    if (::statvfs(path.c_str(), &disk) != 0) return 0;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
}

/// Writes `file` until the disk holding it has at most `leaveBytes` free.
inline void FillDiskLeaving(const std::filesystem::path& file, unsigned long long leaveBytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::string block(4096, '\0');
    while (FreeBytes(file.parent_path()) > leaveBytes && out.write(block.data(), block.size())) out.flush();
}

}  // namespace testsupport
