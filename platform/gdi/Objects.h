// The objects behind the handles, and the one registry that hands the handles
// out. A handle is the object's number, counted up from the registry's start
// and never reused, so a stale handle finds nothing. Every exported call
// holds the registry's lock for its whole run (TGdiLock), which serialises
// drawing from several threads. The registry is made on first use and never
// destroyed: a client's exit handlers and static destructors may still make,
// draw and delete objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/Pixels.h"
#include "platform/gdi/gdi.h"

class TFont;

struct TGdiObject {
  virtual ~TGdiObject() = default;
  bool stock = false;
  // Device contexts holding the object; a selected object cannot be deleted.
  int32_t selections = 0;
};

struct TBitmapObject : TGdiObject {
  TBitmapObject(int32_t width, int32_t height) : pixels(width, height) {}
  TPixels pixels;
};

// A pen or brush: a colour, or nothing at all (PS_NULL, NULL_BRUSH).
struct TPenObject : TGdiObject {
  bool drawn = true;
  COLORREF colour = 0;
};

struct TBrushObject : TGdiObject {
  bool drawn = true;
  COLORREF colour = 0;
};

// A font handle; the font may be shared with other handles made from the
// same description.
struct TFontObject : TGdiObject {
  explicit TFontObject(std::shared_ptr<TFont> made);
  ~TFontObject() override;
  std::shared_ptr<TFont> font;
};

// A device context and what is selected into it; the pointers stay valid
// because selected objects cannot be deleted and stock objects never are.
struct TDcObject : TGdiObject {
  HGDIOBJ bitmapHandle = nullptr;
  TBitmapObject* bitmap = nullptr;
  HGDIOBJ penHandle = nullptr;
  TPenObject* pen = nullptr;
  HGDIOBJ brushHandle = nullptr;
  TBrushObject* brush = nullptr;
  HGDIOBJ fontHandle = nullptr;
  TFontObject* font = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF backColour = RGB(255, 255, 255);
  int32_t backMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT position = {0, 0};
};

class TGdiRegistry {
 public:
  // The process's registry, made with its stock objects on first use.
  static TGdiRegistry& Get();
  ~TGdiRegistry() = delete;

  std::mutex& Mutex() { return FMutex; }

  // Files an object and answers its new handle; when that throws, the
  // object is destroyed unfiled.
  HGDIOBJ Add(std::unique_ptr<TGdiObject> object);
  // The object of that handle when it is of kind T, else null.
  template <class T>
  T* Find(const void* handle) {
    auto found = FObjects.find(uintptr_t(handle));
    return found == FObjects.end() ? nullptr : dynamic_cast<T*>(found->second.get());
  }
  // Removes an object that Find answered.
  void Remove(const void* handle) { FObjects.erase(uintptr_t(handle)); }
  HGDIOBJ Stock(int32_t index) const;
  HGDIOBJ StockBitmap() const { return FStockBitmap; }
  int32_t CountMade() const { return int32_t(FObjects.size() - FStockCount); }

 private:
  TGdiRegistry();
  HGDIOBJ AddStock(std::unique_ptr<TGdiObject> object);

  std::mutex FMutex;
  std::map<uintptr_t, std::unique_ptr<TGdiObject>> FObjects;
  uintptr_t FNext = 0x100;
  size_t FStockCount = 0;
  std::map<int32_t, HGDIOBJ> FStock;
  HGDIOBJ FStockBitmap = nullptr;
};

// Holds the registry's lock for one exported call.
class TGdiLock {
 public:
  TGdiLock() : FRegistry(TGdiRegistry::Get()), FLock(FRegistry.Mutex()) {}
  TGdiRegistry* operator->() { return &FRegistry; }

 private:
  TGdiRegistry& FRegistry;
  std::lock_guard<std::mutex> FLock;
};
