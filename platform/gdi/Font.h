// Fonts: a face that fontconfig finds for a LOGFONTA, opened with FreeType at
// the requested height and turned by the escapement, with the Windows text
// metrics rounded to whole pixels and a cache of every glyph it has drawn.
//
// The face is fontconfig's match only when one of the match's family names
// equals lfFaceName (case ignored); otherwise DejaVu Sans. lfHeight < 0 asks
// for an em of -lfHeight pixels, > 0 for a cell (ascent + descent) of
// lfHeight pixels, 0 for an em of 12 pixels. Text bytes are code page 1251.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Pixels.h"
#include "platform/gdi/gdi.h"

// The FreeType library and the fontconfig configuration, made on first use
// and never destroyed, so that fonts can be made and drawn until the process
// ends (from a client's exit handlers and static destructors too).
class TFontSystem {
 public:
  static TFontSystem& Get();
  ~TFontSystem() = delete;
  FT_Library Library() const { return FLibrary; }
  FcConfig* Config() const { return FConfig; }

 private:
  TFontSystem();
  FT_Library FLibrary = nullptr;
  FcConfig* FConfig = nullptr;
};

// One character of a font: its level metrics in whole pixels and, once it
// has been drawn, its coverage image, rendered turned by the font's
// escapement. A character the face cannot load has no width and no image.
struct TGlyph {
  FT_UInt index = 0;
  int32_t advance = 0;
  ABC abc = {};
  bool imaged = false;
  int32_t left = 0, top = 0;  // image's top-left pixel from the pen position, y up
  int32_t width = 0, rows = 0;
  std::vector<uint8_t> coverage;
};

// Where and how a text goes: the reference point, the alignment flags, the
// text colour and, for OPAQUE, the background that fills the cell first.
struct TTextPlacement {
  int32_t x, y;
  UINT align;
  TPixel colour;
  bool opaque;
  TPixel background;
};

// Closes a FreeType face.
struct TFaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TFacePtr = std::unique_ptr<FT_FaceRec_, TFaceDone>;

// A font owns its face from the moment the face is opened; a font that fails
// to be made, by an exception too, closes it.
class TFont {
 public:
  // Null when the height is out of range or no face can be had; throws
  // std::bad_alloc when memory runs out.
  static std::unique_ptr<TFont> Make(const LOGFONTA& logfont);

  const TEXTMETRICA& Metrics() const { return FMetrics; }
  const std::string& Family() const { return FFamily; }
  // The character's metrics.
  const TGlyph& Glyph(uint8_t code) { return Cached(code); }
  // The character with its image; an exception leaves the character as it
  // was, without an image.
  const TGlyph& Image(uint8_t code);
  // The sum of the advances of the text's characters.
  int64_t Extent(const char* text, int32_t length);
  // Makes the images of the text's characters before it paints, so that a
  // failure leaves the pixels as they were.
  void Draw(TPixels& pixels, const char* text, int32_t length, const TTextPlacement& placement);

 private:
  TFont(TFacePtr face, std::string family, const LOGFONTA& logfont, double em);
  // The character's cache entry, its metrics loaded on first use.
  TGlyph& Cached(uint8_t code);
  void MeasureFace(const LOGFONTA& logfont, double em);
  // Paints, in the text's own frame (u along the baseline from origin, v
  // down from it), the pixels whose centres lie in [u0, u1) x [v0, v1).
  void FillTurned(TPixels& pixels, double originX, double originY, double u0, double u1, double v0, double v1,
                  TPixel colour) const;

  TFacePtr FFace;
  std::string FFamily;
  double FCos, FSin;
  bool FTurned;
  FT_Matrix FTurn;
  bool FUnderline, FStrikeOut;
  int32_t FUnderlineTop, FStrikeOutTop, FLineThickness;  // v of each line's top, from the baseline
  TEXTMETRICA FMetrics = {};
  std::array<std::unique_ptr<TGlyph>, 256> FGlyphs;
};
