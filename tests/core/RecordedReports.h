// An error hook for tests: while it lives it is the installed hook and keeps
// every report in order; it puts the previous hook back when it goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/ErrorHook.h"

// Each report as its code and text.
using TReports = std::vector<std::pair<int, std::string>>;

class TRecordedReports : public IErrorHook {
 public:
  TRecordedReports() : FPrevious(SetErrorHook(this)) {}
  TRecordedReports(const TRecordedReports&) = delete;
  TRecordedReports& operator=(const TRecordedReports&) = delete;
  ~TRecordedReports() { SetErrorHook(FPrevious); }
  void Unused() override {}
  void Report(int code, const char* text) override { reports.emplace_back(code, text); }

  TReports reports;

 private:
  IErrorHook* FPrevious;
};
