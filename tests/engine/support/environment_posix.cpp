#include <stdlib.h>

#include "tests/engine/support/environment.h"

namespace test_support {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

bool variableNamesHaveCase() { return true; }

}  // namespace test_support
