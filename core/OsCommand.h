// The operating-system command behind the ExecuteOsCommand export: runs a
// command line as a new process in a folder and waits until it has ended.
#pragma once

#include <cstdint>

// Answers 0 when the process ran to its end (its exit code is not looked at),
// 1 for a null command line, otherwise the error code of the failed start
// (an errno value). folder null: the caller's current folder.
uint32_t RunOsCommand(const char* commandLine, const char* folder);
