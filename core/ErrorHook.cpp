/*
 * Holds one process-wide hook pointer that reports are forwarded to.
 */
#include "core/ErrorHook.h"

namespace {
IErrorHook* ErrorHook = nullptr;
}

void ReportError(int code, const char* text) {
  // With no hook installed, the report is dropped.
  if (ErrorHook) ErrorHook->Report(code, text);
}

IErrorHook* SetErrorHook(IErrorHook* hook) {
  IErrorHook* previous = ErrorHook;
  ErrorHook = hook;
  return previous;
}
