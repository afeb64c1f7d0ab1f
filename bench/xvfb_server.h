// An Xvfb X server of the benchmark's own: started on a free display, stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
  public:
    // Starts Xvfb with one 1024 x 768 screen at 24 bits and 96 dots per inch; throws
    // std::runtime_error when it does not come up within a few seconds.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The value for DISPLAY, e.g. ":3".
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};
