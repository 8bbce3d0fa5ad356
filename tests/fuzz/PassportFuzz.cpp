// Loads any bytes as a passport file, then checks that what the passport
// saves loads again as the same passport.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzFile.h"
#include "vector/MapPassport.h"

namespace {

struct TContent {
  std::string alias;
  std::array<double, 4> bound;
  std::vector<std::string> names, values;
};

TContent Content(const velm::TMapPassport& passport) {
  TContent content{passport.GetAlias(), passport.GetBound(), {}, {}};
  for (int32_t i = 0; i < passport.GetAttributeCount(); ++i) {
    content.names.push_back(passport.GetAttributeIdPos(i));
    content.values.push_back(passport.GetAttributePos(i));
  }
  return content;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".passport");
  if (!file.Made()) return 0;
  velm::TMapPassport passport;
  try {
    passport.Load(file.Name());
  } catch (...) {
  }
  const TContent before = Content(passport);
  try {
    passport.Save();
  } catch (...) {
    return 0;
  }
  velm::TMapPassport again;
  if (!again.Load(file.Name())) __builtin_trap();
  const TContent after = Content(again);
  if (after.alias != before.alias || after.names != before.names || after.values != before.values) __builtin_trap();
  for (int k = 0; k < 4; ++k) {
    if (!Same(after.bound[size_t(k)], before.bound[size_t(k)])) __builtin_trap();
  }
  return 0;
}
