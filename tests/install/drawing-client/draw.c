/* A client that draws through the types the client header brings (HDC,
 * COLORREF, RGB): the drawing library fills a DIB section, the toolkit writes
 * a letter over it. It prints the colour of the first pixel and whether the
 * letter changed any pixel, and fails when either is not as drawn.
 * draw.cpp compiles the same client as C++. */
#include <stdio.h>
#include <string.h>
#include <velmapi.h>

enum { Width = 32, Rows = 32 };

/* How many pixels of the section are no longer the colour. */
static int Changed(const BYTE* bits, COLORREF colour) {
  const int stride = (3 * Width + 3) & ~3;
  int changed = 0;
  for (int y = 0; y < Rows; ++y) {
    for (int x = 0; x < Width; ++x) {
      const BYTE* pixel = bits + y * stride + 3 * x;
      changed += pixel[0] != GetBValue(colour) || pixel[1] != GetGValue(colour) || pixel[2] != GetRValue(colour);
    }
  }
  return changed;
}

int main(void) {
  const COLORREF ground = RGB(10, 20, 30);
  const COLORREF ink = RGB(200, 0, 0);
  HDC dc = CreateCompatibleDC(NULL);
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = NULL;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!dc || !bitmap) return 1;
  HGDIOBJ stock = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(ground);
  const RECT all = {0, 0, Width, Rows};
  FillRect(dc, &all, brush);

  LOGFONTA face;
  memset(&face, 0, sizeof face);
  face.lfHeight = -24;
  HFONT font = CreateFontIndirectA(&face);
  const POINT at = {4, 28};
  const int drawn = DrawTextPolyline(dc, "W", 1, &at, 1, false, font, ink);

  const BYTE* pixel = (const BYTE*)bits;
  const COLORREF first = RGB(pixel[2], pixel[1], pixel[0]);
  const int inked = Changed(pixel, ground) > 0;
  printf("first pixel 0x%06x, letter %s\n", (unsigned)first, drawn && inked ? "drawn" : "missing");

  SelectObject(dc, stock);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return first == ground && drawn && inked ? 0 : 1;
}
