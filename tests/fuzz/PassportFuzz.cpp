// Loads any bytes as a passport file, then checks that what the passport
// saves loads again as the same passport: the same alias and bound and the
// same attributes with the same values. Their order may change: a load lists
// the keys of COMMON in byte order of "SECTION:KEY", and sections such as
// ":COMMON" or "COMMON:" lend their keys to COMMON, so the keys of such a file
// come in another order than those of the saved file, which has COMMON alone.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "tests/fuzz/FuzzFile.h"
#include "vector/MapPassport.h"

namespace {

struct TContent {
  std::string alias;
  std::array<double, 4> bound;
  std::map<std::string, std::string> attributes;
  // No name came twice.
  bool unique = true;
};

TContent Content(const velm::TMapPassport& passport) {
  TContent content;
  content.alias = passport.GetAlias();
  content.bound = passport.GetBound();
  for (int32_t i = 0; i < passport.GetAttributeCount(); ++i) {
    content.unique &= content.attributes.emplace(passport.GetAttributeIdPos(i), passport.GetAttributePos(i)).second;
  }
  return content;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool Same(const TContent& a, const TContent& b) {
  for (size_t k = 0; k < a.bound.size(); ++k) {
    if (!Same(a.bound[k], b.bound[k])) return false;
  }
  return a.alias == b.alias && a.attributes == b.attributes && a.unique && b.unique;
}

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
  try {
    if (!again.Load(file.Name())) __builtin_trap();
  } catch (...) {
    __builtin_trap();
  }
  if (!Same(Content(again), before)) __builtin_trap();
  return 0;
}
