// For tests under an address-space limit (RLIMIT_AS): the address space the
// process holds, and VELM_ADDRESS_SANITIZER where the address sanitizer is
// built in, which reserves more address space than any such limit leaves.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define VELM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELM_ADDRESS_SANITIZER 1
#endif
#endif

// The address space the process holds now, in bytes.
inline int64_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}
