// Setting a variable of the test's own process for the length of a scope, each platform in its
// own way (environment_posix.cpp, environment_windows.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Sets `name` to `value` (or removes it, for none) while it lives, then gives it back what it had.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> before_;
};

// No proxy variable of the caller's session while it lives: http_proxy, https_proxy, all_proxy and
// no_proxy, in either case, are removed, then given back.
class ProxyVariablesRemoved {
  public:
    ProxyVariablesRemoved();

  private:
    std::vector<std::unique_ptr<ScopedVariable>> removed_;
};

// The platform's calls.
void setVariable(const std::string& name, const std::optional<std::string>& value);
// Whether HTTP_PROXY and http_proxy are two variables (not on Windows, where a name has no case).
bool variableNamesHaveCase();

}  // namespace test_support
