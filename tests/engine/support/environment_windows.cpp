#include <stdlib.h>

#include "tests/engine/support/environment.h"

namespace test_support {

// _putenv_s sets the C runtime's copy and the process's own (which libcurl reads); an empty
// value removes the variable.
void setVariable(const std::string& name, const std::optional<std::string>& value) {
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

bool variableNamesHaveCase() { return false; }

}  // namespace test_support
