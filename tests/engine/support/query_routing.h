// Which row of the query table a request is for, as the stand-in engines tell it.
#pragma once

#include <string_view>

#include "engine/query/query.h"

namespace test_support {

// The number of the row whose prefix is the longest one that starts `target` (path and query as
// sent), or 0. The longest, since row 4's "/web?query=" also starts every target of row 9. The
// domain text is what follows the prefix.
int rowOfTarget(std::string_view target);

}  // namespace test_support
