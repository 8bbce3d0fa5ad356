/*
 * Checks the drawing library's object bookkeeping: a new memory context's default selections and
 * text settings, how stale, deleted, stock and wrong-kind handles are treated, that a freed handle
 * is not handed out again, that a selected bitmap stays with its context, and which DIB section
 * headers are accepted. Most tests sample GdiObjectCount before and after, so each must release
 * every object it makes.
 */
#include <gtest/gtest.h>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

// A negative height asks for top-down rows, so Header(3, -2) is 3 pixels wide and 2 rows tall.
BITMAPINFO Header(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = BI_RGB) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  info.bmiHeader.biCompression = compression;
  return info;
}

TEST(GdiObjects, NewContextHoldsTheDefaults) {
  const int32_t start = GdiObjectCount();
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GdiObjectCount(), start + 1);
  // SelectObject and each setter answer the previous value, so every call here both changes a
  // default and reports it.
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), UINT(TA_LEFT | TA_TOP));
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFaceA(dc, sizeof face, face), 11);
  EXPECT_STREQ(face, "DejaVu Sans");
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(GdiObjectCount(), start);
}

TEST(GdiObjects, StaleAndWrongHandlesFail) {
  const int32_t start = GdiObjectCount();
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(brush, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The pen can't be deleted until the old pen is selected back.
  EXPECT_FALSE(DeleteObject(pen)) << "a selected pen stays";
  SelectObject(dc, oldPen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "deleted twice";
  // A deleted handle stays stale, so selecting it answers null.
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(brush))) << "a brush is no context";
  EXPECT_FALSE(DeleteObject(dc)) << "a context is deleted with DeleteDC";
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(brush)), nullptr);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // After DeleteDC the context handle is stale, so drawing fails and the setters answer 0,
  // CLR_INVALID and GDI_ERROR.
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_FALSE(MoveToEx(dc, 0, 0, nullptr));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(SetTextAlign(dc, 0), GDI_ERROR);
  EXPECT_FALSE(DeleteObject(nullptr));
  // Deleting a stock object succeeds without freeing it, as the unchanged count shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects are left alone";
  EXPECT_EQ(GdiObjectCount(), start);
}

TEST(GdiObjects, HandlesAreNeverReused) {
  HBRUSH first = CreateSolidBrush(0);
  DeleteObject(first);
  HBRUSH second = CreateSolidBrush(0);
  // The stale first handle must not reach the second brush.
  EXPECT_NE(first, second);
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

TEST(GdiObjects, BitmapBelongsToOneContext) {
  const int32_t start = GdiObjectCount();
  {
    TTestDc owner(2, 2);
    HDC other = CreateCompatibleDC(owner.Dc());
    ASSERT_NE(other, nullptr);
    // While owner's context holds the bitmap, it can be neither selected elsewhere nor deleted.
    EXPECT_EQ(SelectObject(other, owner.Bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(owner.Bitmap()));
    DeleteDC(other);
  }
  EXPECT_EQ(GdiObjectCount(), start);
}

// Only top-down 24-bit BI_RGB headers of positive width are made; bottom-up rows, zero sizes,
// other depths or compressions, and sizes whose byte count overflows are refused.
TEST(GdiObjects, DibSectionOnlyTopDown24BitRgb) {
  const struct {
    BITMAPINFO info;
    bool made;
  } cases[] = {
      {Header(3, -2), true},
      {Header(1, -1), true},
      {Header(3, 2), false},
      {Header(0, -2), false},
      {Header(-3, -2), false},
      {Header(3, 0), false},
      {Header(3, -2, 32), false},
      {Header(3, -2, 24, 1), false},
      {Header(0x7FFFFFFF, -2), false},
      {Header(1 << 20, -(1 << 20)), false},
      {Header(715827882, -1), false},  // one row of 2^31 bytes
  };
  const int32_t start = GdiObjectCount();
  for (const auto& c : cases) {
    // bits starts non-null, so a refusal has to set it to null.
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP bitmap = CreateDIBSection(nullptr, &c.info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(bitmap != nullptr, c.made) << c.info.bmiHeader.biWidth << " x " << c.info.bmiHeader.biHeight;
    EXPECT_EQ(bits != nullptr, c.made);
    if (bitmap) {
      // The pixels start zeroed, padding included.
      const uint8_t* bytes = static_cast<const uint8_t*>(bits);
      // Width 3 gives 9 bytes a row padded to a stride of 12, times 2 rows: 24 bytes checked.
      const int32_t size = int32_t(BitmapStride(c.info.bmiHeader.biWidth)) * -c.info.bmiHeader.biHeight;
      for (int32_t i = 0; i < size; ++i) EXPECT_EQ(bytes[i], 0);
    }
    DeleteObject(bitmap);
  }
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GdiObjectCount(), start);
}

}  // namespace
