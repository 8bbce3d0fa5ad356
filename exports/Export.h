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

// A handle of the client header points to an incomplete struct of its own
// family, so that a client cannot pass one family's handle to another's
// functions; the library's object stands behind it. Each family converts in
// one place through these two.
template <class Object, class Handle>
Object* FromHandle(Handle handle) {
  return reinterpret_cast<Object*>(handle);
}
template <class Handle, class Object>
Handle ToHandle(Object* object) {
  return reinterpret_cast<Handle>(object);
}

// The body of a guarded export: every failure inside becomes the failure value.
#define VELM_GUARDED(failure, ...) \
  try {                            \
    __VA_ARGS__                    \
  } catch (...) {                  \
    return failure;                \
  }
