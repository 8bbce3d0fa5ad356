// The export frame. VELM_EXPORT defines an extern "C" function that the
// library exports under its name and, through a GCC alias, under the same
// name with a leading underscore; VELM_EXPORT_UNDERSCORE defines one that
// exists only with the underscore. The version script built from
// velmapi.exports decides what leaves the library.
//
//   VELM_EXPORT(int, CountSI, (HSTRINGINDEX index)) { ... }
#pragma once

#define VELM_EXPORT(result, name, params)                                  \
  extern "C" result name params;                                           \
  extern "C" result _##name params __attribute__((alias(#name)));         \
  extern "C" result name params

#define VELM_EXPORT_UNDERSCORE(result, name, params) extern "C" result _##name params

// The body of a guarded export: every failure inside becomes the failure value.
#define VELM_GUARDED(failure, ...) \
  try {                            \
    __VA_ARGS__                    \
  } catch (...) {                  \
    return failure;                \
  }
