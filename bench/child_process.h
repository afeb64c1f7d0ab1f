// Starting, watching and ending the child processes the start-up benchmark measures.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

using Environment = std::vector<std::string>;

// This process's environment, one "NAME=value" per entry.
Environment currentEnvironment();

// `environment` with NAME set to `value` (or removed when `value` is null).
Environment withVariable(Environment environment, const std::string& name, const char* value);

// Starts `program` with `arguments` (argument 0 first) and `environment`; looks it up on PATH
// when `searchPath`; sends its standard output and error to /dev/null when `quiet`. Throws
// std::runtime_error when it cannot be started.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const Environment& environment, bool searchPath, bool quiet);

// True while the child `pid` has not ended; reaps it once it has.
bool isRunning(pid_t pid);

// Ends the child `pid`: SIGTERM, and SIGKILL if it is still there after two seconds; reaps it.
void endProcess(pid_t pid);

// The process's peak resident set size (VmHWM) in KiB, or -1 when it cannot be read.
long peakResidentKiB(pid_t pid);
