// The https trust of this process alone, for a benchmark whose servers have certificates of their
// own: the system's store (/etc/ssl/certs, where Debian's libcurl reads it) is replaced, for this
// process only, by a folder of the benchmark's, bound over it in a mount namespace of the
// process's own (as root, or through a user namespace otherwise).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bench {

// Makes the process's store the empty folder it returns; certificates written there as
// ca-certificates.crt are then all the process trusts. Call it before any thread starts. Nothing
// when the system allows no namespace, with the reason in `why`.
std::optional<std::filesystem::path> trustOwnStoreOnly(std::string& why);

}  // namespace bench
