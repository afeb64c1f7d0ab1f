#include "bench/private_trust.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace bench {

namespace {

bool writeFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

}  // namespace

std::optional<std::filesystem::path> trustOwnStoreOnly(std::string& why) {
    const uid_t user = getuid();
    const gid_t group = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
        // Without the privilege, a user namespace gives it over the process's own mounts.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (!writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
            why = "the user namespace's maps could not be written";
            return std::nullopt;
        }
    }
    std::string folder = (std::filesystem::temp_directory_path() / "bench-trust.XXXXXX").string();
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mkdtemp(folder.data()) == nullptr ||
        mount(folder.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
        why = std::string("the store could not be replaced: ") + std::strerror(errno);
        return std::nullopt;
    }
    return std::filesystem::path(folder);
}

}  // namespace bench
