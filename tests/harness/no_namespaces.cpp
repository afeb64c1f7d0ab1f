// Runs a command where the kernel lets no namespace be made, as a container's default seccomp
// profile does: unshare and setns fail with EPERM, as does clone with any CLONE_NEW* flag; clone3,
// whose flags lie in memory a filter cannot read, fails with ENOSYS, so that callers fall back to
// clone. Everything else is allowed.
//   no_namespaces COMMAND [ARGUMENTS...]
// Ends with 3 when the filter cannot be loaded, and runs nothing then.
#include <sched.h>
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr unsigned long kNamespaceFlags[] = {CLONE_NEWNS,  CLONE_NEWUSER, CLONE_NEWPID,
                                             CLONE_NEWNET, CLONE_NEWUTS,  CLONE_NEWIPC,
                                             CLONE_NEWCGROUP};

bool refuseNamespaces(scmp_filter_ctx filter) {
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(setns), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0)
        return false;
    for (const unsigned long flag : kNamespaceFlags) {
        // The rules of one call are alternatives: any one flag set refuses the clone.
        const scmp_arg_cmp flagSet{0, SCMP_CMP_MASKED_EQ, flag, flag};
        if (seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, &flagSet) !=
            0)
            return false;
    }
    return seccomp_load(filter) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    const bool loaded = filter != nullptr && refuseNamespaces(filter);
    seccomp_release(filter);
    if (!loaded) {
        std::fprintf(stderr, "no_namespaces: the seccomp filter could not be loaded\n");
        return 3;
    }
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
