/* velmgdi: the drawing interface the library's drawing functions take, under
 * its Windows names, values and record layouts.
 *
 * A device context is a memory bitmap (24 bits a pixel, blue green red,
 * top-down, rows padded to 4 bytes) with a selected pen, brush and font, a
 * text colour, a background mode and a text alignment. A new context holds a
 * 1 x 1 stock bitmap, the black pen, the white brush, DejaVu Sans, black text
 * on a white background, OPAQUE and TA_LEFT | TA_TOP.
 *
 * Handles are opaque numbers from one registry, never reused; every call
 * checks the handles it is given and fails on an unknown one. No call lets
 * an exception out: a call that cannot get its memory answers its failure
 * value (NULL, FALSE, 0, CLR_INVALID or GDI_ERROR), makes no object and
 * draws nothing. The registry is guarded by a mutex, so calls from several
 * threads are serialised. The registry and the font system are made on
 * first use and never destroyed, so exit handlers and static destructors may
 * still draw. Stock objects live for the whole process; DeleteObject accepts
 * them and leaves them alone. */
#ifndef VELMGDI_GDI_H
#define VELMGDI_GDI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef char CHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* 0x00BBGGRR */
typedef DWORD COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

typedef void* HGDIOBJ;
typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;
typedef struct HFONT__* HFONT;
typedef struct HPEN__* HPEN;
typedef struct HBRUSH__* HBRUSH;
typedef void* HANDLE;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;

typedef struct _ABC {
  int32_t abcA;
  UINT abcB;
  int32_t abcC;
} ABC, *LPABC;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA;

#ifdef __cplusplus
static_assert(sizeof(POINT) == 8, "POINT is two 32-bit ints");
static_assert(sizeof(SIZE) == 8, "SIZE is two 32-bit ints");
static_assert(sizeof(RECT) == 16, "RECT is four 32-bit ints");
static_assert(sizeof(ABC) == 12, "ABC is three 32-bit ints");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO layout");
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA layout");
static_assert(__builtin_offsetof(LOGFONTA, lfFaceName) == 28, "LOGFONTA face name offset");
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA layout");
static_assert(__builtin_offsetof(TEXTMETRICA, tmFirstChar) == 44, "TEXTMETRICA byte fields offset");
static_assert(__builtin_offsetof(TEXTMETRICA, tmCharSet) == 52, "TEXTMETRICA charset offset");
#else
_Static_assert(sizeof(POINT) == 8, "POINT is two 32-bit ints");
_Static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
_Static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA layout");
_Static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA layout");
#endif

/* Bitmaps */
#define BI_RGB 0
#define DIB_RGB_COLORS 0

/* Ternary raster operations: bits 16-23 hold the result for each
 * combination (pattern << 2 | source << 1 | destination). */
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

/* Background modes */
#define TRANSPARENT 1
#define OPAQUE 2

/* Text alignment: one horizontal and one vertical value */
#define TA_NOUPDATECP 0
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xFFFFFFFFu

/* Pens */
#define PS_SOLID 0
#define PS_NULL 5

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

/* Fonts */
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define RUSSIAN_CHARSET 204
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0
#define FF_SWISS 0x20
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

/* Device contexts and objects */
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int32_t index);
/* Only 24 bits, BI_RGB, width >= 1, height < 0 (top-down) and at most
 * INT32_MAX bytes of pixels; the pixels start zeroed. hdc, section and offset
 * are ignored. */
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
BOOL BitBlt(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC hdcSrc, int32_t x1, int32_t y1, DWORD rop);

/* Pens, brushes and shapes */
HPEN CreatePen(int32_t style, int32_t width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
BOOL Rectangle(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, LPPOINT old);
BOOL LineTo(HDC hdc, int32_t x, int32_t y);
/* Fills with the brush, in alternate (even-odd) mode over all rings
 * together, every pixel whose centre lies inside, then outlines each ring
 * closed with the pen. Crossings are computed exactly from the integer
 * vertices: a centre on an edge belongs to the pixels right of and below
 * the edge (a left or top edge takes it, a right or bottom edge leaves it),
 * so polygons that share a border, whatever vertices each has along it,
 * paint every pixel along it once. */
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int32_t polygons);

/* Fonts and text; text bytes are code page 1251 */
/* lfHeight < 0 asks for an em of -lfHeight pixels, > 0 for a cell (ascent
 * plus descent) of lfHeight pixels, 0 for an em of 12. A height beyond
 * 16,384 either way (|lfHeight| > 16384) makes no font: NULL. The face is
 * lfFaceName when an installed scalable font has that family name (case
 * ignored), else DejaVu Sans; NULL when neither can be had. The installed
 * fonts are listed from fontconfig once, by the first drawing call of the
 * process (when memory runs out during that listing, fontconfig itself can
 * crash, or hang on its own lock in FcDirCacheRead: limits of fontconfig,
 * not of this library); no later call enters fontconfig. A listing that
 * runs out of memory in a process that may write the system's font cache
 * folder (as root: /var/cache/fontconfig) can also leave there a cache that
 * lists no fonts, which fontconfig then trusts: from then on every
 * process's font and text calls fail, until the cache is rebuilt with
 * fc-cache -f. When memory runs out while FreeType prepares a new font
 * height for its first glyph (in CreateFontIndirectA and the text calls),
 * FreeType 2.13 itself can crash; every other failed allocation answers the
 * call's failure value. */
HFONT CreateFontIndirectA(const LOGFONTA* logfont);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
int32_t GetTextFaceA(HDC hdc, int32_t size, CHAR* name);
BOOL GetTextExtentPoint32A(HDC hdc, const CHAR* text, int32_t length, LPSIZE size);
BOOL GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC widths);
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int32_t* widths);
BOOL TextOutA(HDC hdc, int32_t x, int32_t y, const CHAR* text, int32_t length);
int32_t SetBkMode(HDC hdc, int32_t mode);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
UINT SetTextAlign(HDC hdc, UINT align);

/* The number of live objects (contexts, bitmaps, fonts, pens, brushes) that
 * callers made and have not deleted; stock objects are not counted. -1 when
 * the registry cannot be made. */
int32_t GdiObjectCount(void);

#ifdef __cplusplus
}
#endif

#endif
