/*
 * Builds a font description of normal weight in the given height and character set and creates the
 * font, throwing EUiError on failure.
 */
#include "ui/Font.h"

#include <algorithm>

#include "ui/UiError.h"

namespace ui {

TFont::TFont(const std::string& name, int32_t height) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = 204;  // Cyrillic: texts are code page 1251
  // The copy is cut to leave the last byte zero from the initialization above.
  name.copy(font.lfFaceName, std::min(name.size(), sizeof font.lfFaceName - 1));
  FHandle = CreateFontIndirectA(&font);
  if (!FHandle) throw EUiError("cannot make the font \"" + name + "\"");
}

TFont::~TFont() { DeleteObject(FHandle); }

}  // namespace ui
