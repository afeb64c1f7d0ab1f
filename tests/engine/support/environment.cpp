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

ProxyVariablesRemoved::ProxyVariablesRemoved() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        removed_.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
    }
}

}  // namespace test_support
