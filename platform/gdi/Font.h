// Fonts: a face that fontconfig lists for a LOGFONTA, opened with FreeType at
// the requested height and turned by the escapement, with the Windows text
// metrics rounded to whole pixels and a cache of the glyphs it has drawn.
//
// The face is the best match in lfFaceName's family when one of a face's
// family names equals it (case ignored); otherwise DejaVu Sans. lfHeight < 0
// asks for an em of -lfHeight pixels, > 0 for a cell (ascent + descent) of
// lfHeight pixels, 0 for an em of 12 pixels. Text bytes are code page 1251.
//
// Making fonts costs a face load, while a map label makes a font for every
// call; so the recent faces and fonts are
// kept by what they were made from, and a font made again from the same
// description is the same font. The memory of every font is bounded: it
// keeps glyph images up to a byte budget, and a glyph beyond it is rendered
// at each call for the part that meets the bitmap only, so a text call needs
// memory in proportion to the bitmap, not to the font's size: a byte for
// each pixel of the bitmap that a glyph's box meets, and a copy of the
// glyph's outline. A part holds the coverage that the whole image holds
// there, whatever its shape.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Pixels.h"
#include "platform/gdi/gdi.h"

// Where a face lies: its file and its index in the file, and the family
// name it answered to.
struct TFaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

// Where a text's baseline starts: at a fraction of a pixel (offsetX,
// offsetY) from the whole pixel (x, y) it is drawn at.
struct TTextStart {
  int64_t x, y;
  double offsetX, offsetY;
};

// A scalable face that fontconfig lists: its family names and style.
struct TListedFace {
  std::vector<std::string> families;
  int weight, slant, width;
  TFaceFile file;
};

// The FreeType library and the scalable faces of the fontconfig
// configuration, made on first use and never destroyed, so that fonts can
// be made and drawn until the process ends (from a client's exit handlers
// and static destructors too). The faces are listed once, when the system is
// made, and fontconfig is not called again: its matching crashes when an
// allocation inside it fails, while finding a face in the list answers
// std::bad_alloc. A system that cannot be made throws std::bad_alloc, and
// the next call tries again.
class TFontSystem {
 public:
  static TFontSystem& Get();
  ~TFontSystem() = delete;
  FT_Library Library() const { return FLibrary; }
  // The face of the family (case ignored) in the weight and slant that
  // fontconfig matches best (slant first, then weight, then the normal
  // width); false when no listed face has that family name.
  bool FindFace(const std::string& wanted, bool bold, bool italic, TFaceFile& face) const;

 private:
  TFontSystem();
  FT_Library FLibrary = nullptr;
  std::vector<TListedFace> FFaces;
  // (family in lower case, index in FFaces), sorted.
  std::vector<std::pair<std::string, size_t>> FFamilies;
};

// A glyph's coverage image, one byte a pixel, rows top first: its top-left
// pixel from the pen position (y up) and its size.
struct TGlyphImage {
  int32_t left = 0, top = 0;
  int32_t width = 0, rows = 0;
  std::vector<uint8_t> coverage;
};

// One character of a font: its level metrics in whole pixels and, once it
// has been drawn, where its image lies, rendered turned by the font's
// escapement; the image itself when the font keeps it (kept). A character
// the face cannot load has no width and no image.
struct TGlyph {
  FT_UInt index = 0;
  int32_t advance = 0;
  ABC abc = {};
  bool imaged = false;
  bool kept = false;
  TGlyphImage image;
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

// A FreeType face set to one em, shared by the fonts of that face and height
// and closed with the last of them (also when a font fails to be made, by an
// exception too).
using TSharedFace = std::shared_ptr<FT_FaceRec_>;

// Callers hold the drawing lock: fonts, their faces and the caches of both
// are shared by every handle made from one description.
class TFont {
 public:
  // The font of the description, shared with the other fonts made from it
  // while the cache keeps it. Null when the height is out of range or no
  // face can be had; throws std::bad_alloc when memory runs out.
  static std::shared_ptr<TFont> Make(const LOGFONTA& logfont);
  // The same made afresh, sharing nothing and kept by no cache: for the
  // stock font, made once, whose failure must leave no face open.
  static std::shared_ptr<TFont> MakeAlone(const LOGFONTA& logfont);

  const TEXTMETRICA& Metrics() const { return FMetrics; }
  const std::string& Family() const { return FFamily; }
  // The character's metrics.
  const TGlyph& Glyph(uint8_t code) { return Cached(code); }
  // The character with where its image lies, and the image itself when the
  // font keeps it; an exception leaves the character as it was, without an
  // image.
  const TGlyph& Image(uint8_t code);
  // The sum of the advances of the text's characters.
  int64_t Extent(const char* text, int32_t length);
  // Makes the images of the text's characters before it paints, so that a
  // failure leaves the pixels as they were. The same text drawn at another
  // reference point paints the same pixels moved by the difference; a
  // glyph's full coverage paints the text colour.
  void Draw(TPixels& pixels, const char* text, int32_t length, const TTextPlacement& placement);

 private:
  static std::shared_ptr<TFont> MakeFont(const LOGFONTA& logfont, bool shared);
  TFont(TSharedFace face, std::string family, const LOGFONTA& logfont, double em);
  // The character's cache entry, its metrics loaded on first use.
  TGlyph& Cached(uint8_t code);
  void MeasureFace(const LOGFONTA& logfont, double em);
  // Loads the character's outline turned by the escapement; false when it
  // cannot be loaded or has no outline.
  bool LoadTurned(const TGlyph& glyph);
  // The part of the glyph's image that lands in the pixels with the pen at
  // (x, y), holding the coverage that the whole image holds there; empty
  // when none does or it cannot be rendered.
  TGlyphImage Part(const TGlyph& glyph, int64_t x, int64_t y, const TPixels& pixels);
  // Paints, in the text's own frame (u along the baseline from its start,
  // v down from it), the pixels whose centres lie in [u0, u1) x [v0, v1),
  // found from their offsets to start's whole pixel.
  void FillTurned(TPixels& pixels, const TTextStart& start, double u0, double u1, double v0, double v1,
                  TPixel colour) const;

  TSharedFace FFace;
  std::string FFamily;
  double FCos, FSin;
  bool FTurned;
  FT_Matrix FTurn;
  bool FUnderline, FStrikeOut;
  int32_t FUnderlineTop, FStrikeOutTop, FLineThickness;  // v of each line's top, from the baseline
  TEXTMETRICA FMetrics = {};
  std::array<std::unique_ptr<TGlyph>, 256> FGlyphs;
  int64_t FKeptBytes = 0;  // of the images kept
};
