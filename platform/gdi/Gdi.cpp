// The exported calls: each takes the registry's lock, checks its handles and
// answers the Windows failure value for anything it cannot use, an exception
// (a refused allocation) included. Each call makes its object whole before it
// files it in the registry, so a failed call leaves nothing behind.
#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/RasterOp.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/gdi.h"

namespace {

// Runs the body of an exported call; any exception answers the call's
// failure value, since none may cross the C interface. A thread's
// cancellation unwinds on through it.
template <class Result, class Body>
Result Guarded(Result failure, Body body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return failure;
  }
}

// Moves one kind of object of a device context to a new one, keeping the
// selection counts; answers the handle it replaced.
template <class T>
HGDIOBJ Swap(HGDIOBJ& slotHandle, T*& slot, HGDIOBJ handle, T* object) {
  // The old object's count drops before the new one's rises, so selecting the object already in
  // the slot leaves its count unchanged: a pen at 1 goes to 0 and back to 1.
  HGDIOBJ previous = slotHandle;
  if (slot) --slot->selections;
  ++object->selections;
  slotHandle = handle;
  slot = object;
  return previous;
}

// A null slot is skipped, as for a context that never got a stock font.
template <class T>
void Release(T* slot) {
  if (slot) --slot->selections;
}

// A rectangle of w x h pixels at (x, y) in one bitmap and, for a source, at
// (sx, sy) in another, cut down to what lies inside both.
struct TBlitArea {
  // The origin (x, y) is in the destination and (sx, sy) in the source. Width and height are each
  // zero or less when nothing overlaps.
  int64_t x, y, sx, sy, w, h;
};

// Moving a negative start to zero shifts the other start and shrinks the size by the same amount.
// Then the size is cut to fit both limits. For example, at=-3, sourceAt=5, size=10, limit 8 and
// sourceLimit 20 give at=0, sourceAt=8 and size=min(7, 8, 12)=7. The size may end at zero or
// below, which the caller treats as nothing to draw.
void ClipAxis(int64_t& at, int64_t& sourceAt, int64_t& size, int64_t limit, int64_t sourceLimit) {
  if (at < 0) sourceAt -= at, size += at, at = 0;
  if (sourceAt < 0) at -= sourceAt, size += sourceAt, sourceAt = 0;
  size = std::min({size, limit - at, sourceLimit - sourceAt});
}

// Rows are 3 bytes a pixel. The combiner always gets three valid rows: the destination row stands
// in for a missing source and for a missing pattern. The pattern is a single row of the brush
// colour, used for every row.
void BlitRows(TPixels& destination, const TPixels* source, const TBlitArea& area, uint8_t code, COLORREF brush) {
  const TRasterRow combine = RasterRowFor(code);
  const size_t bytes = size_t(area.w) * 3;
  std::vector<uint8_t> pattern;
  if (RasterUsesPattern(code)) {
    pattern.resize(bytes);
    const TPixel colour = PixelOf(brush);
    for (size_t i = 0; i < bytes; i += 3) std::memcpy(&pattern[i], &colour, 3);
  }
  // A source that overlaps the destination is read from a copy.
  std::vector<uint8_t> copy;
  int64_t copyStride = 0;
  // Any blit within one bitmap reads from a copy of the whole source area, whether or not the two
  // rectangles meet. Otherwise a row already written could be read again as source.
  if (source == &destination) {
    copyStride = int64_t(bytes);
    copy.resize(bytes * size_t(area.h));
    for (int64_t row = 0; row < area.h; ++row) {
      std::memcpy(&copy[size_t(row * copyStride)], source->Row(area.sy + row) + 3 * area.sx, bytes);
    }
  }
  for (int64_t row = 0; row < area.h; ++row) {
    uint8_t* target = destination.Row(area.y + row) + 3 * area.x;
    const uint8_t* from = target;
    if (!copy.empty()) {
      from = &copy[size_t(row * copyStride)];
    } else if (source) {
      from = source->Row(area.sy + row) + 3 * area.sx;
    }
    combine(target, from, pattern.empty() ? target : pattern.data(), bytes);
  }
}

// Null both for an unknown context and for a context without a bitmap.
TPixels* PixelsOf(TDcObject* dc) { return dc && dc->bitmap ? &dc->bitmap->pixels : nullptr; }

// Selects the registry's stock objects into a new context.
void SelectDefaults(TGdiLock& registry, TDcObject& dc) {
  const HGDIOBJ bitmap = registry->StockBitmap();
  Swap(dc.bitmapHandle, dc.bitmap, bitmap, registry->Find<TBitmapObject>(bitmap));
  const HGDIOBJ pen = registry->Stock(BLACK_PEN);
  Swap(dc.penHandle, dc.pen, pen, registry->Find<TPenObject>(pen));
  const HGDIOBJ brush = registry->Stock(WHITE_BRUSH);
  Swap(dc.brushHandle, dc.brush, brush, registry->Find<TBrushObject>(brush));
  // The stock font may be absent. The context then keeps whatever its font slot held, and every
  // text call on it fails in FontOf.
  if (const HGDIOBJ font = registry->Stock(SYSTEM_FONT)) {
    Swap(dc.fontHandle, dc.font, font, registry->Find<TFontObject>(font));
  }
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    TGdiLock registry;
    // A null hdc is accepted. Otherwise it must be a known context, though nothing is taken from
    // it.
    if (hdc && !registry->Find<TDcObject>(hdc)) return nullptr;
    // The reference is taken before the move. The object keeps its address inside the registry, so
    // the reference stays usable after Add.
    auto made = std::make_unique<TDcObject>();
    TDcObject& dc = *made;
    const HGDIOBJ handle = registry->Add(std::move(made));
    // Selecting only looks objects up, so it cannot fail once the context is filed.
    SelectDefaults(registry, dc);
    return static_cast<HDC>(handle);
  });
}

BOOL DeleteDC(HDC hdc) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    // Dropping the counts lets the objects that were selected here be deleted later, since
    // DeleteObject refuses any object whose count is above zero.
    Release(dc->bitmap);
    Release(dc->pen);
    Release(dc->brush);
    Release(dc->font);
    registry->Remove(hdc);
    return TRUE;
  });
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  return Guarded<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return nullptr;
    // The kinds are tried in order: bitmap, pen, brush, font. A handle of any other kind, a
    // context included, answers null and changes nothing.
    if (auto* bitmap = registry->Find<TBitmapObject>(object)) {
      // A bitmap belongs to one context at a time; stock ones to any.
      if (bitmap != dc->bitmap && bitmap->selections > 0 && !bitmap->stock) return nullptr;
      return Swap(dc->bitmapHandle, dc->bitmap, object, bitmap);
    }
    if (auto* pen = registry->Find<TPenObject>(object)) return Swap(dc->penHandle, dc->pen, object, pen);
    if (auto* brush = registry->Find<TBrushObject>(object)) return Swap(dc->brushHandle, dc->brush, object, brush);
    if (auto* font = registry->Find<TFontObject>(object)) return Swap(dc->fontHandle, dc->font, object, font);
    return nullptr;
  });
}

BOOL DeleteObject(HGDIOBJ object) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TGdiObject* found = registry->Find<TGdiObject>(object);
    // Contexts go only through DeleteDC. A stock object answers success but stays, and a selected
    // object is refused.
    if (!found || dynamic_cast<TDcObject*>(found)) return FALSE;
    if (found->stock) return TRUE;
    if (found->selections > 0) return FALSE;
    registry->Remove(object);
    return TRUE;
  });
}

HGDIOBJ GetStockObject(int32_t index) {
  return Guarded<HGDIOBJ>(nullptr, [&] {
    TGdiLock registry;
    return registry->Stock(index);
  });
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // The pointer is cleared before anything can fail, so every failed call, an exception included,
  // leaves it null.
  if (bits) *bits = nullptr;
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Only uncompressed 24-bit bitmaps with rows stored top first, which means a negative height,
    // are accepted.
    if (header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth < 1 || header.biHeight >= 0) {
      return nullptr;
    }
    // The negation is done in 64 bits so that INT32_MIN does not overflow. A biHeight of -100
    // gives 100 rows.
    const int64_t height = -int64_t(header.biHeight);
    // Keeps the pixel buffer's byte count within INT32_MAX.
    if (BitmapStride(header.biWidth) * height > INT32_MAX) return nullptr;
    TGdiLock registry;
    auto bitmap = std::make_unique<TBitmapObject>(header.biWidth, int32_t(height));
    uint8_t* pixels = bitmap->pixels.Bits();
    const HGDIOBJ handle = registry->Add(std::move(bitmap));
    // The caller gets the pixels only of a bitmap that exists.
    if (bits) *bits = pixels;
    return static_cast<HBITMAP>(handle);
  });
}

BOOL BitBlt(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC hdcSrc, int32_t x1, int32_t y1, DWORD rop) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    // The ternary raster code sits in bits 16 to 23, so SRCCOPY (0x00CC0020) gives 0xCC.
    const uint8_t code = uint8_t(rop >> 16);
    TPixels* source = nullptr;
    if (RasterUsesSource(code)) {
      source = PixelsOf(registry->Find<TDcObject>(hdcSrc));
      if (!source) return FALSE;
    }
    TPixels& destination = dc->bitmap->pixels;
    // Without a source only the destination clips.
    TBlitArea area = {x, y, source ? x1 : 0, source ? y1 : 0, cx, cy};
    // With no source, a limit this large never cuts the area, yet it stays far from overflow when
    // offsets are subtracted from it.
    const int64_t sourceWidth = source ? source->Width() : INT64_MAX / 4;
    const int64_t sourceHeight = source ? source->Height() : INT64_MAX / 4;
    ClipAxis(area.x, area.sx, area.w, destination.Width(), sourceWidth);
    ClipAxis(area.y, area.sy, area.h, destination.Height(), sourceHeight);
    if (area.w <= 0 || area.h <= 0) return TRUE;
    // A brush that is not drawn contributes black to any raster code that uses the pattern.
    BlitRows(destination, source, area, code, dc->brush->drawn ? dc->brush->colour : RGB(0, 0, 0));
    return TRUE;
  });
}

HPEN CreatePen(int32_t style, int32_t width, COLORREF colour) {
  return Guarded<HPEN>(nullptr, [&]() -> HPEN {
    // Solid pens draw one pixel wide, as the library's callers use them.
    if ((style != PS_SOLID && style != PS_NULL) || width < 0 || width > 1) return nullptr;
    TGdiLock registry;
    auto pen = std::make_unique<TPenObject>();
    pen->drawn = style == PS_SOLID;
    // The top byte of the colour is dropped, and only red, green and blue are kept.
    pen->colour = colour & 0xFFFFFF;
    return static_cast<HPEN>(registry->Add(std::move(pen)));
  });
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return Guarded<HBRUSH>(nullptr, [&] {
    TGdiLock registry;
    auto brush = std::make_unique<TBrushObject>();
    brush->colour = colour & 0xFFFFFF;
    return static_cast<HBRUSH>(registry->Add(std::move(brush)));
  });
}

BOOL Rectangle(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    TPixels& pixels = dc->bitmap->pixels;
    // Corners are put in order first. Right and bottom are exclusive, so Rectangle(0,0,4,3) with a
    // pen outlines rows 0 and 2 and columns 0 and 3.
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (dc->pen->drawn) {
      const TPixel colour = PixelOf(dc->pen->colour);
      pixels.FillBox(l, t, r, t + 1, colour);
      pixels.FillBox(l, b - 1, r, b, colour);
      pixels.FillBox(l, t, l + 1, b, colour);
      pixels.FillBox(r - 1, t, r, b, colour);
      // The box shrinks so that the brush does not paint over the outline. In the example above
      // the fill covers only columns 1 to 2 of row 1.
      ++l, ++t, --r, --b;
    }
    if (dc->brush->drawn) pixels.FillBox(l, t, r, b, PixelOf(dc->brush->colour));
    return TRUE;
  });
}

// The brush passed in is used, not the context's brush. The rectangle is used as given, without
// putting its corners in order. A brush that is not drawn still answers 1.
int32_t FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
  return Guarded(0, [&] {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    TBrushObject* brush = registry->Find<TBrushObject>(brushHandle);
    if (!dc || !brush || !rect) return 0;
    if (brush->drawn) {
      dc->bitmap->pixels.FillBox(rect->left, rect->top, rect->right, rect->bottom, PixelOf(brush->colour));
    }
    return 1;
  });
}

BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, LPPOINT old) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->position;
    dc->position = {x, y};
    return TRUE;
  });
}

BOOL LineTo(HDC hdc, int32_t x, int32_t y) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    // The position moves to the line's end even when the pen is not drawn.
    if (dc->pen->drawn) DrawLine(dc->bitmap->pixels, dc->position.x, dc->position.y, x, y, PixelOf(dc->pen->colour));
    dc->position = {x, y};
    return TRUE;
  });
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int32_t polygons) {
  return Guarded(FALSE, [&]() -> BOOL {
    // The counts are checked before the lock is taken, so a negative count fails without touching
    // the context.
    if (!points || !counts || polygons < 1) return FALSE;
    for (int32_t i = 0; i < polygons; ++i) {
      if (counts[i] < 0) return FALSE;
    }
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return FALSE;
    TPixels& pixels = dc->bitmap->pixels;
    if (dc->brush->drawn) FillPolyPolygon(pixels, points, counts, polygons, PixelOf(dc->brush->colour));
    // The outline is drawn after the fill, so it lies on top.
    if (dc->pen->drawn) OutlinePolyPolygon(pixels, points, counts, polygons, PixelOf(dc->pen->colour));
    return TRUE;
  });
}

HFONT CreateFontIndirectA(const LOGFONTA* logfont) {
  return Guarded<HFONT>(nullptr, [&]() -> HFONT {
    if (!logfont) return nullptr;
    TGdiLock registry;
    std::shared_ptr<TFont> font = TFont::Make(*logfont);
    if (!font) return nullptr;
    // Each handle gets its own object even when Make answers a font that other handles already
    // share.
    return static_cast<HFONT>(registry->Add(std::make_unique<TFontObject>(std::move(font))));
  });
}

namespace {

// Null when the context is unknown or has no font, which also keeps callers from using a null
// context.
TFont* FontOf(TDcObject* dc) { return dc && dc->font ? dc->font->font.get() : nullptr; }

}  // namespace

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TFont* font = FontOf(registry->Find<TDcObject>(hdc));
    if (!font || !metrics) return FALSE;
    *metrics = font->Metrics();
    return TRUE;
  });
}

int32_t GetTextFaceA(HDC hdc, int32_t size, CHAR* name) {
  return Guarded(0, [&]() -> int32_t {
    TGdiLock registry;
    TFont* font = FontOf(registry->Find<TDcObject>(hdc));
    if (!font) return 0;
    const std::string& family = font->Family();
    // With no buffer, the answer is the length the name needs, terminator included.
    if (!name) return int32_t(family.size()) + 1;
    if (size < 1) return 0;
    // The name is cut to fit with its terminator. An 11-character name and a size of 5 copy 4
    // characters and answer 4.
    const size_t copied = std::min(family.size(), size_t(size) - 1);
    std::memcpy(name, family.data(), copied);
    name[copied] = 0;
    return int32_t(copied);
  });
}

BOOL GetTextExtentPoint32A(HDC hdc, const CHAR* text, int32_t length, LPSIZE size) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TFont* font = FontOf(registry->Find<TDcObject>(hdc));
    // Zero length with a null text is allowed and measures 0.
    if (!font || !size || length < 0 || (!text && length > 0)) return FALSE;
    const int64_t extent = font->Extent(text, length);
    // The extent is a 64-bit sum of advances, so a long text is refused rather than wrapped.
    if (extent > INT32_MAX) return FALSE;
    *size = {int32_t(extent), font->Metrics().tmHeight};
    return TRUE;
  });
}

namespace {

// Fills out[0 .. last-first] with one value a code; FALSE for a bad context,
// a null array or a code past 255.
template <class T, class Get>
BOOL ForEachCode(HDC hdc, UINT first, UINT last, T* out, Get get) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TFont* font = FontOf(registry->Find<TDcObject>(hdc));
    // Since last is at most 255 and first is at most last, every code fits in a byte. With
    // first=32 and last=126, out[0..94] is filled.
    if (!font || !out || first > last || last > 255) return FALSE;
    for (UINT code = first; code <= last; ++code) out[code - first] = get(font->Glyph(uint8_t(code)));
    return TRUE;
  });
}

}  // namespace

BOOL GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC widths) {
  return ForEachCode(hdc, first, last, widths, [](const TGlyph& glyph) { return glyph.abc; });
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int32_t* widths) {
  return ForEachCode(hdc, first, last, widths, [](const TGlyph& glyph) { return glyph.advance; });
}

BOOL TextOutA(HDC hdc, int32_t x, int32_t y, const CHAR* text, int32_t length) {
  return Guarded(FALSE, [&]() -> BOOL {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    TFont* font = FontOf(dc);
    // A null dc already makes the font null, so dc is known to be valid past this check.
    if (!font || length < 0 || (!text && length > 0)) return FALSE;
    // The placement takes the alignment, colours and mode that the Set calls below leave in the
    // context.
    const TTextPlacement placement = {x, y, dc->textAlign, PixelOf(dc->textColour), dc->backMode == OPAQUE,
                                      PixelOf(dc->backColour)};
    font->Draw(dc->bitmap->pixels, text, length, placement);
    return TRUE;
  });
}

int32_t SetBkMode(HDC hdc, int32_t mode) {
  return Guarded(0, [&] {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    // The previous mode is answered, and 0 means failure.
    return std::exchange(dc->backMode, mode);
  });
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  return Guarded(CLR_INVALID, [&] {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return CLR_INVALID;
    // The previous colour is answered. The new one is stored without its top byte.
    return std::exchange(dc->textColour, colour & 0xFFFFFF);
  });
}

UINT SetTextAlign(HDC hdc, UINT align) {
  return Guarded(GDI_ERROR, [&] {
    TGdiLock registry;
    TDcObject* dc = registry->Find<TDcObject>(hdc);
    if (!dc) return GDI_ERROR;
    // Any flags are stored unchecked, and the previous ones are answered.
    return std::exchange(dc->textAlign, align);
  });
}

int32_t GdiObjectCount() {
  return Guarded(-1, [] {
    TGdiLock registry;
    // Any exception answers -1.
    return registry->CountMade();
  });
}
