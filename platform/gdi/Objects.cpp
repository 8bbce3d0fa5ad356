/*
 * Fills the process's one registry with its stock brushes, pens, font and a 1 by 1 bitmap, and
 * files each object under a handle from a counter that only counts up. Stock objects are flagged
 * and counted apart, so CountMade answers only objects made later.
 */
#include "platform/gdi/Objects.h"

#include "platform/gdi/Font.h"

TFontObject::TFontObject(std::shared_ptr<TFont> made) : font(std::move(made)) {}
TFontObject::~TFontObject() = default;

namespace {

template <class T>
std::unique_ptr<TGdiObject> Solid(bool drawn, COLORREF colour) {
  auto object = std::make_unique<T>();
  object->drawn = drawn;
  object->colour = colour;
  return object;
}

}  // namespace

TGdiRegistry& TGdiRegistry::Get() {
  // Made with new and never freed, since the destructor is deleted; a function-local static is set
  // up once even when threads race to it.
  static TGdiRegistry* registry = new TGdiRegistry;
  return *registry;
}

TGdiRegistry::TGdiRegistry() {
  FStock[WHITE_BRUSH] = AddStock(Solid<TBrushObject>(true, RGB(255, 255, 255)));
  FStock[LTGRAY_BRUSH] = AddStock(Solid<TBrushObject>(true, RGB(192, 192, 192)));
  FStock[GRAY_BRUSH] = AddStock(Solid<TBrushObject>(true, RGB(128, 128, 128)));
  FStock[DKGRAY_BRUSH] = AddStock(Solid<TBrushObject>(true, RGB(64, 64, 64)));
  FStock[BLACK_BRUSH] = AddStock(Solid<TBrushObject>(true, RGB(0, 0, 0)));
  FStock[NULL_BRUSH] = AddStock(Solid<TBrushObject>(false, 0));
  FStock[WHITE_PEN] = AddStock(Solid<TPenObject>(true, RGB(255, 255, 255)));
  FStock[BLACK_PEN] = AddStock(Solid<TPenObject>(true, RGB(0, 0, 0)));
  FStock[NULL_PEN] = AddStock(Solid<TPenObject>(false, 0));
  // An all-zero description; when MakeAlone answers null, neither font index is filed and Stock
  // answers null for both.
  LOGFONTA standard = {};
  std::shared_ptr<TFont> font = TFont::MakeAlone(standard);
  if (font) {
    HGDIOBJ handle = AddStock(std::make_unique<TFontObject>(std::move(font)));
    FStock[SYSTEM_FONT] = handle;
    FStock[DEFAULT_GUI_FONT] = handle;
  }
  FStockBitmap = AddStock(std::make_unique<TBitmapObject>(1, 1));
}

HGDIOBJ TGdiRegistry::Add(std::unique_ptr<TGdiObject> object) {
  // The number is spent before filing, so no handle is reused even when filing throws.
  const uintptr_t number = FNext++;
  FObjects.emplace(number, std::move(object));
  return reinterpret_cast<HGDIOBJ>(number);
}

HGDIOBJ TGdiRegistry::AddStock(std::unique_ptr<TGdiObject> object) {
  object->stock = true;
  ++FStockCount;
  return Add(std::move(object));
}

HGDIOBJ TGdiRegistry::Stock(int32_t index) const {
  auto found = FStock.find(index);
  return found == FStock.end() ? nullptr : found->second;
}
