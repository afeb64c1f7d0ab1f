// A shared library that the X11 side opens at its first use rather than with the program (libproxy,
// GIO), and the functions found in it.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

// A library opened by its soname and kept for the process, its functions found by name; throws
// std::runtime_error when the library or a function cannot be found.
class OpenedLibrary {
  public:
    explicit OpenedLibrary(const char* soname)
        : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr)
            throw std::runtime_error("cannot open " + soname_);
    }

    // The function `name`, also one of a library this one depends on.
    template <typename Function>
    Function function(const char* name) const {
        void* address = dlsym(handle_, name);
        if (address == nullptr)
            throw std::runtime_error(soname_ + " lacks " + name);
        return reinterpret_cast<Function>(address);
    }

  private:
    std::string soname_;
    void* handle_;
};
