// A font of the drawing layer made from a face name and a height (negative: the
// character height in pixels). Owns its handle; throws EUiError when the
// drawing layer cannot make it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Graphics.h"

namespace ui {

class TFont {
 public:
  TFont(const std::string& name, int32_t height);
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  ~TFont();

  HFONT Handle() const { return FHandle; }

 private:
  HFONT FHandle;
};

}  // namespace ui
