// The one mask over a password in the words of a failure (libcurl's messages may quote a proxy's
// address with its sign-in).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// `text` with every place that spells `password` masked, each of its bytes standing there as it is
// or percent-encoded (either case of hexadecimal digits): the password as it is, encoded wholly or
// in part. The mask is three of "*", or of the first of "#~^|!" where the password holds the one
// before: no mask spells the password again, alone or with the text around it. A password that
// holds all six leaves nothing of the text. An empty password masks nothing.
std::string withoutPassword(std::string_view text, std::string_view password);

}  // namespace engine
