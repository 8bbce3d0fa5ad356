/*
 * Checks that a report made before any hook is installed goes nowhere, one made while a hook is
 * installed reaches it with its code and text, and one made after the hook is removed no longer
 * reaches it.
 */
#include "core/ErrorHook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps only the code and text of the last report it received.
class TRecordingHook : public IErrorHook {
 public:
  void Unused() override {}
  void Report(int code, const char* text) override {
    lastCode = code;
    lastText = text;
  }
  int lastCode = 0;
  std::string lastText;
};

TEST(ErrorHook, ReportsAreDroppedWithoutAHookAndReachAnInstalledOne) {
  ReportError(ERR_SECTION_NO_BRACKET, "[abc");
  TRecordingHook hook;
  IErrorHook* previous = SetErrorHook(&hook);
  EXPECT_EQ(previous, nullptr);
  ReportError(ERR_LOAD_FAILED, "memory");
  EXPECT_EQ(hook.lastCode, 10000);
  EXPECT_EQ(hook.lastText, "memory");
  EXPECT_EQ(SetErrorHook(nullptr), &hook);
  ReportError(ERR_BAD_LOCAL, "feature.x");
  // Still the code of the load report, so the report made after removal never reached the hook.
  EXPECT_EQ(hook.lastCode, 10000);
}

}  // namespace
