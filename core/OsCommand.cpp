/*
 * Forwards a command line to RunProcess; a null one answers 1.
 */
#include "core/OsCommand.h"

#include "platform/os/Process.h"

uint32_t RunOsCommand(const char* commandLine, const char* folder) {
  if (!commandLine) return 1;
  return uint32_t(RunProcess(commandLine, folder));
}
