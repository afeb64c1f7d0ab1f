// Where a redirection leads: its Location as a browser takes it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The absolute URL that `location` (a Location header's value as it came) names, resolved
// against `base` (the http or https URL that gave it, as it went out) and encoded as
// encodeUrlForRequest encodes the first URL. Blanks and control characters around the value and
// tabs and line ends inside it are dropped, as a browser drops them, and so is the fragment,
// which never goes out. Throws FetchError RedirectNotAllowed for a Location with a scheme other
// than http or https (in any case), holding another control character, or that is no URL; then
// nothing is to be sent.
std::string redirectTarget(const std::string& base, std::string_view location);

}  // namespace engine
