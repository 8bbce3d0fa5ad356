// Helpers of the classification tests: a temporary folder removed at the end
// and an error hook that records every report while it is installed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/ErrorHook.h"

class TTempFolder {
 public:
  TTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder. On failure FPath stays
    // empty and the destructor removes nothing.
    std::string pattern = ::testing::TempDir() + "classifyXXXXXX";
    if (mkdtemp(pattern.data())) FPath = pattern;
  }
  ~TTempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  std::string File(const char* name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

inline std::string ReadWhole(const std::string& path) {
  // Binary mode keeps CR LF bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWhole(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

class TRecordedReports : public IErrorHook {
 public:
  // The recorder installs itself and keeps the previous hook, which the destructor puts back.
  // Nested recorders must therefore end in reverse order.
  TRecordedReports() : FPrevious(SetErrorHook(this)) {}
  ~TRecordedReports() { SetErrorHook(FPrevious); }
  void Unused() override {}
  // Each report's code and a copy of its text are kept in arrival order.
  void Report(int code, const char* text) override { reports.emplace_back(code, text); }

  std::vector<std::pair<int, std::string>> reports;

 private:
  IErrorHook* FPrevious;
};
