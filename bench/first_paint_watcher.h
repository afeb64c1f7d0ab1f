// Starts a program on an X server and watches the server until the program's window shows its
// first paint: the time from starting it to then, and its peak resident memory at that moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/child_process.h"

struct _XDisplay;

// A pixel the painted window must show, in window coordinates; colour 0xRRGGBB.
struct ExpectedPixel {
    int x = 0;
    int y = 0;
    std::uint32_t rgb = 0;
};

struct StartupSample {
    double millisecondsToFirstPaint = 0;
    double peakResidentMiB = 0;
};

class FirstPaintWatcher {
  public:
    // Connects to the X server `display` (a 24-bit TrueColor screen); throws std::runtime_error
    // when it cannot.
    explicit FirstPaintWatcher(const std::string& display);
    ~FirstPaintWatcher();
    FirstPaintWatcher(const FirstPaintWatcher&) = delete;
    FirstPaintWatcher& operator=(const FirstPaintWatcher&) = delete;

    // Starts `program` on the server, waits until a mapped width x height window of that process
    // shows every one of `pixels`, reads the process's peak resident memory, then ends it.
    // Throws std::runtime_error when the program ends early or its paint does not come within
    // twenty seconds.
    StartupSample measure(const std::string& program, int width, int height,
                          const std::vector<ExpectedPixel>& pixels);

  private:
    struct Place {
        bool found = false;
        int x = 0;
        int y = 0;
    };
    Place findWindow(long pid, int width, int height);
    bool shows(const Place& window, const std::vector<ExpectedPixel>& pixels);

    _XDisplay* display_ = nullptr;
    unsigned long pidAtom_ = 0;
    Environment environment_;
    std::string runtimeDirectory_;  // made for the programs when none is set, removed after
};
