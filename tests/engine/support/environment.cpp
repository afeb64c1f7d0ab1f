#include "tests/engine/support/environment.h"

#include <cstdlib>
#include <utility>

namespace test_support {

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) {
        before_ = before;
    }
    setVariable(name_, value);
}

ScopedVariable::~ScopedVariable() {
    setVariable(name_, before_);
}

}  // namespace test_support
