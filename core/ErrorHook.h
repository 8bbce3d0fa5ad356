// The library-wide error hook. ReportError hands a numbered problem to the
// installed hook; the library installs none and no export installs one, so
// reports are dropped. SetErrorHook exists for the library's own tests.
#pragma once

class IErrorHook {
 public:
  virtual void Unused() = 0;
  virtual void Report(int code, const char* text) = 0;

 protected:
  ~IErrorHook() = default;
};

enum ReportCode : int {
  ERR_SECTION_NO_BRACKET = 15,
  ERR_LOAD_FAILED = 10000,
  ERR_BAD_LOCAL = 10001,
  ERR_DUPLICATE_FEATURE = 10002,
  ERR_BAD_ATTRIBUTE = 10003,
};

void ReportError(int code, const char* text);
// Installs a hook (null removes it) and answers the one it replaces.
IErrorHook* SetErrorHook(IErrorHook* hook);
