// Runs a command with the system's resolver pointed at 127.0.0.1, where the command itself serves
// DNS: in a network namespace of its own (its own loopback, where port 53 is free to take) and a
// mount namespace of its own, in which a resolv.conf naming 127.0.0.1 is laid over
// /etc/resolv.conf. Nothing outside the namespaces changes. Exits 77 (a skip) with the reason when
// the namespaces cannot be made.
//   private_resolver <command> [arguments...]
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kSkipped = 77;

[[noreturn]] void skip(const std::string& what) {
    // The one line by which CTest tells a skip from a failure.
    std::printf("Cannot set up: %s (%s)\n", what.c_str(), std::strerror(errno));
    std::fflush(stdout);
    std::exit(kSkipped);
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    return static_cast<bool>(file << text << std::flush);
}

// Outside a privileged session: a user namespace in which this user is root.
void becomeRootOfANewUserNamespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER) != 0) {
        skip("no user namespace can be made");
    }
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        skip("the user namespace's ids cannot be mapped");
    }
}

void bringLoopbackUp() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (probe < 0 || ioctl(probe, SIOCGIFFLAGS, &request) != 0) {
        skip("the namespace's loopback cannot be read");
    }
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    if (ioctl(probe, SIOCSIFFLAGS, &request) != 0) {
        skip("the namespace's loopback cannot be brought up");
    }
    close(probe);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <command> [arguments...]\n", argv[0]);
        return 2;
    }
    if (geteuid() != 0) {
        becomeRootOfANewUserNamespace();
    }
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
        skip("no mount and network namespace can be made");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        skip("the mounts cannot be made private");
    }
    bringLoopbackUp();
    char path[] = "/tmp/private-resolv-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) {
        skip("no resolv.conf of the test's own can be written");
    }
    close(file);
    // One attempt of 4 s: a resolver that waits out its own time before the fetch's limit is up.
    if (!writeFile(path, "nameserver 127.0.0.1\noptions timeout:4 attempts:1\n") ||
        mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        unlink(path);
        skip("the resolv.conf of the test's own cannot be laid over /etc/resolv.conf");
    }
    unlink(path);  // the mount keeps it for as long as the namespace lives
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "private_resolver: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
