// The failure of the desktop layer: no display, an unsuitable display, a
// window that cannot be made. Its text says what is missing.
#pragma once

#include <stdexcept>

namespace ui {

class EUiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ui
