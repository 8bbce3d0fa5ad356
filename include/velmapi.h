/* velmapi: the client header of the map-data toolkit library.
 *
 * Conventions:
 *
 * 1. Names. Every function below is exported under its name and, unless it
 *    is named only with a leading underscore, again under "_" + its name.
 *    Texts are zero-terminated 8-bit strings in code page 1251; boolean
 *    results are one byte.
 *
 * 2. Handles. Each family's handle (HSPATIALREADER, HCLASSIFY, ...) points to
 *    an incomplete struct of its own, so passing one family's handle to
 *    another family's function does not compile in C++; a C compiler only
 *    warns (incompatible pointer types) unless that warning is an error
 *    (-Werror=incompatible-pointer-types, the default from GCC 14 on). Make
 *    a handle with its Create... (or Open...) function and destroy it with
 *    the matching Free... (or Close...), which ignores a null handle. The
 *    interfaces (IRaster, ITransform, ICoords, ...) are reference-counted: a
 *    factory answers an object whose count is 0; take a reference with
 *    AddRef and drop it with Release, which destroys the object at 0.
 *
 *    In C an interface is an incomplete struct whose object begins with a
 *    pointer to its table of operations, AddRef and Release in its first two
 *    slots. ApiObjectAddRef and ApiObjectRelease, inline functions below (no
 *    exports), call those slots for any interface; a C client releases what
 *    a factory gave it with ApiObjectRelease(object), or takes it over with
 *    ApiObjectAddRef and later releases it once. Both answer the new count.
 *
 * 3. Guarded and thin functions. Guarded functions catch every failure and
 *    answer their failure value, also for a null handle and impossible sizes:
 *    the whole SR, SW, AR, AW and MP families, CreateCoords, CreateCS and
 *    FreeCS, CreateSE, and the raster functions whose comment says so. Thin
 *    functions check nothing but file names (below): a null handle or
 *    pointer is the caller's error (it crashes), and a failure inside passes
 *    out as an exception: the SI and II64 indexes, ExecuteOsCommand, the CS,
 *    AT, FT, GT and RT families apart from CreateCS and FreeCS, the SE family
 *    apart from CreateSE, and the raster functions so marked. A C client must not pass null handles
 *    to thin functions.
 *    File names, guarded and thin alike: every function that opens or
 *    creates a file by a name the caller gives refuses a name that names
 *    nothing (null, empty, or blanks alone: bytes 9 to 13 and 32) with its
 *    failure value, before it opens or creates anything; no such name
 *    becomes the file "*" or a file of blanks. Where a null name has a
 *    meaning of its own (CreateCoords, LoadPalette, DemHistogramm2Palette:
 *    an empty object without a file) it keeps it; an empty or blank name is
 *    refused there too.
 *
 * 4. Failure values. A handle or interface result: null. A boolean: false.
 *    A count or size: 0. A code or a geometry kind: -1; but
 *    GetAttributeDataTypeAR on a text attribute file answers 5 for every
 *    index, also one outside 0..count-1, since such a file keeps every value
 *    as text. A record position from the record appenders: a 64-bit -1. A
 *    height query: 9999.0. Text getters say per family how they copy and
 *    what they answer.
 *
 * 5. Exceptions. Guarded functions let nothing out, and neither do the
 *    operations of IRaster (those of ITransformedRaster's raster included),
 *    ITransform and IPalette: memory running out is a failure like any
 *    other, answered with the failure value. Exactly these let exceptions
 *    pass to the caller, which a C client cannot catch: it calls them only
 *    with arguments and in conditions where they cannot fail, or not at all.
 *    - std::bad_alloc when memory runs out: the SI and II64 families; the
 *      CS family apart from CreateCS and FreeCS; the AT, FT, GT and RT
 *      families; the SE family apart from CreateSE; ExecuteOsCommand;
 *      IsRaster; ReadRasterHeadEx (except while it makes up the head of a
 *      tile list, where it answers 0); WriteRasterBound;
 *      IsRasterPreviewPresent; CreateMap2RasterWindowAffineTransform;
 *      Raster2Dc; the text drawing (Font2Logfont, DrawTextFromPoint,
 *      DrawTextAlongLine, DrawTextPolyline); and the operations of ICoords
 *      (apart from Load and Save, which answer false), of IPgm, and
 *      IDemHistogramm::FromValues and FromRasterView.
 *    - Message texts thrown as const char*: RasterDownScale (the text
 *      "rasterUpScale. Error while execution" for any failure inside it),
 *      Raster2Dc (that text), IRasterView::Prepare and Draw (the texts named
 *      there, that one included); the failures of the CS, AT, FT, GT, RT and
 *      SE families' objects.
 *    - DataException: LoadFileCS and LoadMemoryCS on a malformed text.
 *    - mt::MtException: Raster2Dc and IRasterView::Draw, from the drawing.
 *    - std::out_of_range and the standard containers' length errors: the
 *      operations of ICoords and IPgm named there (a point or sign index out
 *      of range), and those of the thin families above.
 *    The other functions that check nothing (TileCount, RleCompress,
 *    RleDecompress, VisibleRect, VisibleRect2, RasterWindow2Map,
 *    GetRasterOrigin, GetRasterBoundary, GetTransformedRasterValue,
 *    SetTransformedRasterValue, the rasterising functions, LoadAffineTransform,
 *    LoadAffineTransformGeo, LoadOrtoTransform) allocate nothing that can
 *    fail or catch what they call, and throw nothing; RasterizeTriangle and
 *    RasterizeTriangleBounded answer false, writing nothing, when their row
 *    buffer cannot be had.
 *
 * 6. Threads and process-wide state. The library starts no thread. One
 *    handle or object is used by one thread at a time; separate handles are
 *    independent, except that raster files opened by several objects (also in
 *    other processes) share their cells through one shared mapping, with
 *    nothing coordinating concurrent writers. A sparse raster file read on a
 *    full filesystem is outside what a read-only mapping survives. A file
 *    that another program shrinks while the library holds it mapped (an open
 *    raster file, a tile a writable tile group holds) ends the process with
 *    SIGBUS at the next access past its new end, as with any shared mapping.
 *
 *    What another process (or another handle) sees of files being written;
 *    no lock coordinates any of it. A dataset whose writer is still at work
 *    reads as a prefix of the records written out so far, each whole (see
 *    the writers): open a dataset after its writer is freed. Two writers of one
 *    name do not know of each other: each puts its new file in place when it
 *    is made, so the one made last keeps the name and the records of the
 *    other go to a file that no name reaches (where they write in place,
 *    both write the one file); neither is told. Each file of a dataset's
 *    pair (the .spatial and the .attribute, written by separate writers) is
 *    won so on its own, so the two may come from different writers. A reader
 *    opened before a writer or a save renamed its new file over the old one
 *    keeps reading the old one whole, and one that opens the name while a
 *    save renames gets the old file or the new one, whole; a file written
 *    in place (by a writer or a save) is seen half-done by a reader reading
 *    meanwhile. A raster cell is copied without a lock, so a reader may get
 *    a cell that another process is writing half-written, as cells wider
 *    than 8 bytes have been read.
 *
 *    Process-wide state, each part made on first use and never destroyed, so
 *    a client's atexit handlers and static destructors may call the library
 *    until the process ends. In libvelmapi: the recycler of the drawing
 *    functions' cell buffers (it keeps at most 4 freed blocks of 64 KiB or
 *    more, 32 MiB in all; one mutex guards its table), a fixed table of the
 *    library's own raster classes (each entry written once and read without
 *    a lock) and the key of the SI and II64 hash tables (drawn once).
 *    In libvelmgdi: the registry of drawing handles (one mutex, which every
 *    drawing call holds while it runs, guards the table of handles and the
 *    objects behind them), the font system (FreeType and fontconfig) and the
 *    recycler of bitmap pixels (4 blocks, 32 MiB, one mutex). The read paths
 *    (cells, heights) take no process-wide lock.
 *
 *    Forking: a child shares its parent's shared mappings, so what either
 *    writes into a raster file or tile both hold open reaches the other's
 *    view. A child of a multi-threaded client must not call the library
 *    before exec unless no other thread was inside it at the fork: a lock
 *    may be held. */
#ifndef VELMAPI_H
#define VELMAPI_H

#include <stdint.h>

/* The drawing types the raster drawing functions take (HDC, COLORREF, ...). */
#include <velmapi/gdi.h>
#ifndef __cplusplus
#include <stdbool.h>

/* AddRef and Release of any interface from C (convention 2): the first two
 * slots of the table of operations that the object begins with, called with
 * the object as their one argument. The object must not be null. */
typedef int (*ApiObjectOperation)(void* object);
static inline int ApiObjectAddRef(void* object) { return (*(ApiObjectOperation* const*)object)[0](object); }
static inline int ApiObjectRelease(void* object) { return (*(ApiObjectOperation* const*)object)[1](object); }
#endif

#ifdef __cplusplus
#include <cstddef>
#include <string>

/* Base of every reference-counted object of the library. A factory answers
 * an object whose count is 0: take a reference with AddRef, or destroy it
 * with a single Release. There is no destructor slot: only Release destroys. */
class IApiObject {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;

 protected:
  ~IApiObject() = default;
};

/* Whole-file saves: ICoords::Save, IDemHistogramm::Save, SaveMP, SaveSE,
 * SaveFileCS, WriteRasterBound, WriteTawsesBound, SavePaletteRgb, SavePalette
 * and BuildRasterHistogramm write their file whole. A save puts the new bytes
 * into a new file in the file's folder that only its owner may read or write,
 * gives it the old file's owner and group, its access list and extended
 * attributes, then its permission bits, flushes it to the disk, renames it
 * over the old file and flushes the folder (where the folder cannot be read,
 * its whole file system). The file then has a new inode and grants exactly
 * what the old one granted: an access list the folder's default list would
 * give a new file is removed where the old file had none. File capabilities
 * and the set-user-ID, set-group-ID and sticky bits are not carried over. A
 * file saved for the first time gets what open(2) gives a new file made with
 * 0666: the bits the umask leaves, or what the folder's default access list
 * gives; the umask itself is never changed. Where a rename would change what
 * the user had, the save writes the old file in place instead and keeps its
 * inode and all it carries: when the file has more than one hard link, when
 * its owner, group, bits, access list or an attribute cannot be given to a
 * new file (a process without the right to change another user's file, a
 * file system without that kind of attribute or without room left for it;
 * an access list the new file took from its folder is removed before the
 * attributes are given, so it takes no room), when no file can be made in
 * its folder, or when the rename is refused (a sticky folder). A save that
 * fails before writing leaves the old file as it was: on the rename path
 * always, on the in-place path for a full disk, a file-size limit or a file
 * that cannot be opened for writing, since the new length is checked and
 * reserved before the first byte changes. No save writes past the file-size
 * limit, so none raises SIGXFSZ. An I/O error or a crash in the middle of an
 * in-place write can leave a mixture of old and new bytes. A crash on the
 * rename path leaves the old file or the new one whole, at worst beside a
 * temporary file named ".velm-save-", 16 hex digits of the file's name, "-"
 * and one hex digit (16 hex digits where the 16 names of a file are all
 * taken). The next save or dataset writer of that name by the same user
 * removes such a file: a call holds an advisory lock (flock) of its
 * temporary while it runs, so one whose lock is free was left by a killed
 * call (a file system without such locks keeps them all; another user's
 * stays for that user). A save whose folder and file
 * system cannot be flushed after the rename answers its failure with the new
 * file in place. A symbolic link stays a link: the file at the end of its
 * chain is saved. A chain that ends at a name where nothing stands (a
 * dangling link), in a folder that exists, is followed as well (by the links
 * rule below): the save makes that file, as a first save would, and the link
 * then leads to it; the dataset writers refuse such a link instead.
 *
 * Links and shared folders: every call that writes an existing file (the
 * whole-file saves, the dataset writers, OpenRaster and OpenTawsesRaster for
 * writing and their clones, WriteRasterHead) keeps three rules for sticky
 * folders that others may write (a /tmp), whatever the system's
 * fs.protected_symlinks, fs.protected_regular and fs.protected_hardlinks
 * say, and for root too: they close the classic ways to make a privileged
 * program write a file it never meant to touch. They are stricter than the
 * system's own: the rule for links is protected_symlinks; the rule for
 * files is protected_regular at its strictest (group-writable folders too)
 * and holds for every open for writing, not only one that may create the
 * file; the rule for hard links is the library's own (protected_hardlinks
 * only limits who may make a link). A symbolic link
 * in a sticky world-writable folder is followed only when it belongs to the
 * caller or to the folder's owner; the rule holds for a link at the last
 * component of a name and every link of the chain it starts (a link in a
 * folder above the last component is followed as the system follows it). An
 * existing regular file in a sticky folder that is world- or group-writable
 * is written only when it belongs to the caller or to the folder's owner:
 * another user's file made under the name before the call would otherwise
 * receive the caller's bytes. A file there that has more than one hard link
 * is never written in place, since a link planted there may lead to a file
 * the caller may write but never meant to: the whole-file saves and the
 * dataset writers replace the name by rename (the other names keep the old
 * file) and fail where they cannot; the raster and tile opens and
 * WriteRasterHead, which write in place, fail. A link or a file these rules
 * refuse fails the call as a file that cannot be opened fails it, and the
 * file stays as it was; a FIFO, a device or a folder is refused anywhere.
 * Elsewhere (a folder without the sticky bit, or one that only its owner may
 * write) a file with other hard links is written as each call's paragraph
 * says. The file at the end of the chain is looked at once, through a
 * descriptor of its own taken relative to its folder without following a
 * link, and that very file is opened (through /proc; where /proc is missing,
 * its name is opened again and the call goes on only when that opened the
 * same file); every decision (a regular file, its hard links, owner, bits,
 * access list) is taken from what was opened: another user who swaps a link,
 * a FIFO or another file into the name during the call cannot lead the write
 * to another file. New files are made, and a save's new file renamed, in
 * that same folder. A known limit: trusted.* attributes, which a caller
 * without CAP_SYS_ADMIN cannot see, do not carry over to the new file that
 * such a caller's save (or writer) renames over the old one. */

/* A table of points of a fixed dimension (doubles), made by CreateCoords.
 * GetValue and GetPoint throw std::out_of_range for a point index outside
 * 0..GetCount()-1; the value index is not tested. GetPoint answers the
 * table's own array, valid until the point is removed. Add copies the first
 * GetDimension() values and answers the new index. Load appends the points of
 * a coordinate file (one point a line, blank-separated numbers); a Load that
 * answers false (a file that cannot be read, a line with too few numbers,
 * memory running out) leaves the table as it was. Save writes
 * every value as "%20.10f " and ends each point with CR LF. Save is a
 * whole-file save (above); it answers false and writes nothing for a table
 * that holds a value that is not finite, which would not load back. */
class ICoords : public IApiObject {
 public:
  virtual double GetValue(int point, int coord) = 0;
  virtual double* GetPoint(int point) = 0;
  virtual int Add(const double* values) = 0;
  virtual bool Delete(int point) = 0;
  virtual int GetCount() = 0;
  virtual int GetDimension() = 0;
  virtual void Clear() = 0;
  virtual bool Load(const char* fileName) = 0;
  virtual bool Save(const char* fileName) = 0;

 protected:
  ~ICoords() = default;
};

/* The format error of a sectioned text (a classification file), thrown by
 * value; message says what is wrong and in which section. */
class DataException {
 public:
  explicit DataException(std::string text);
  std::string message;
};

/* ==== Rasters, terrain and drawing: C++ interfaces and records ==== */

/* ---- Rasters: raster files (IRaster, RASTERHEAD, RASTERTILE) ---- */

/* The head of a raster file, 264 bytes at its start, little-endian: the magic
 * "_raster_", the file length as created, the head bytes in use (264 or more;
 * the user area then runs on up to dataOffset), the grid in cells, the tile
 * size in cells, the bytes a cell, and where the tiles are: a table of
 * RASTERTILE records at tableOffset (dataOffset 0), or every tile raw, one
 * after the other in row order from dataOffset (tableOffset 0). The user area
 * is the caller's (WriteRasterHead); the library never reads it. */
#pragma pack(push, 1)
struct RASTERHEAD {
  char magic[8];
  int64_t fileLength;
  int64_t headLength;
  int64_t reserved;
  int64_t width;
  int64_t height;
  int64_t tileWidth;
  int64_t tileHeight;
  int64_t cellSize;
  int64_t tableOffset;
  int64_t dataOffset;
  uint8_t user[176];
};

/* One record of a raster file's tile table: where the tile is stored and in
 * how many bytes. An offset of 0 or less or a size of 0: the tile is absent;
 * a size equal to the tile's bytes: the tile is raw; any other size: the tile
 * is coded (a 16-bit method 1, then runs as RleCompress writes them). */
struct RASTERTILE {
  int64_t offset;
  uint32_t size;
};
#pragma pack(pop)

static_assert(sizeof(RASTERHEAD) == 264, "RASTERHEAD is 264 bytes on disk");
static_assert(offsetof(RASTERHEAD, fileLength) == 8 && offsetof(RASTERHEAD, headLength) == 16 &&
                  offsetof(RASTERHEAD, reserved) == 24 && offsetof(RASTERHEAD, width) == 32 &&
                  offsetof(RASTERHEAD, height) == 40 && offsetof(RASTERHEAD, tileWidth) == 48 &&
                  offsetof(RASTERHEAD, tileHeight) == 56 && offsetof(RASTERHEAD, cellSize) == 64 &&
                  offsetof(RASTERHEAD, tableOffset) == 72 && offsetof(RASTERHEAD, dataOffset) == 80 &&
                  offsetof(RASTERHEAD, user) == 88,
              "RASTERHEAD field offsets");
static_assert(sizeof(RASTERTILE) == 12 && offsetof(RASTERTILE, size) == 8, "RASTERTILE is 12 bytes on disk");

/* A tiled raster: a grid of Width() x Height() cells of CellSize() bytes, cut
 * into tiles of TileWidth() x TileHeight() cells. Positions are (column, row)
 * from the top-left cell; tile positions count tiles the same way. A block
 * travels in the caller's buffer row by row, w x CellSize() bytes a row.
 *
 * GetPixel and SetPixel answer whether the cell was copied. GetPixelBlock and
 * SetPixelBlock answer whether any part of the block met a present tile; cells
 * of the buffer outside the grid or in absent tiles are left alone, cells in
 * the padding of an edge tile are copied like the others. GetTile answers the
 * tile's cells row by row, valid until the next call on the same object, or
 * null. Clone opens another object on the same data, null on failure. Nothing
 * here throws; a read-only object refuses every write.
 *
 * When a write reaches the disk: the cells of a raster file, and those of the
 * tile a writable tile group holds, are written through a shared mapping of
 * the file, so a write that answered true is at once in the file's pages,
 * read by every other opener and reader. The disk gets those pages when the
 * system writes them back (within its write-back interval, at the latest when
 * the file system is synced or unmounted); no raster call flushes them,
 * neither the writes nor Release, and none waits for the disk. Since the
 * blocks are reserved at open, a full disk does not fail the write-back where
 * the file system writes in place (ext4, XFS); a write-back that still fails
 * (a failing disk, a copy-on-write or network file system out of space or
 * quota) is reported by no raster call: the system reports it to the next
 * fsync or fdatasync of the file, in any process. A client that needs its
 * cells on the disk releases the raster (or lets the group go to another
 * tile) and calls fsync on the file itself, which answers such an error. */
class IRaster : public IApiObject {
 public:
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual int TileWidth() = 0;
  virtual int TileHeight() = 0;
  virtual int CellSize() = 0;
  virtual int64_t FileSize() = 0;
  virtual bool GetPixel(int x, int y, void* out) = 0;
  virtual bool SetPixel(int x, int y, const void* in) = 0;
  virtual bool GetPixelBlock(int x, int y, int w, int h, void* dst) = 0;
  virtual bool SetPixelBlock(int x, int y, int w, int h, const void* src) = 0;
  virtual const void* GetTile(int tx, int ty) = 0;
  virtual IRaster* Clone(bool readOnly) = 0;

 protected:
  ~IRaster() = default;
};

/* ---- Rasters: transforms (ITransform) ---- */
/* A two-dimensional point transform, made by the transform factories. Point
 * arrays hold n points as 2n doubles, x before y; out may be in, since every
 * point is computed whole before it is stored. Inverse answers false,
 * writing nothing, when the transform cannot be inverted; otherwise both
 * answer true for n <= 0 and false, writing nothing, for a null array with
 * n > 0 or when a point would not map onto finite values. Compute fits the
 * transform so that each from point maps onto its to point; on failure it
 * keeps the former coefficients and IsValid answers false. A transform never
 * holds a coefficient that is not finite. The Reserved slots answer 0. Clone
 * answers a new transform (count 0), invalid where a coefficient is not
 * finite as a double, or null. */
class ITransform : public IApiObject {
 public:
  virtual bool Forward(double* out, const double* in, int n) = 0;
  virtual bool Inverse(double* out, const double* in, int n) = 0;
  virtual bool Compute(const double* to, const double* from, int n) = 0;
  virtual int Reserved1(int32_t unused) = 0;
  virtual int Reserved2(int32_t unused) = 0;
  virtual bool IsValid() = 0;
  virtual ITransform* Clone() = 0;

 protected:
  ~ITransform() = default;
};

/* ---- Rasters: transformed rasters (ITransformedRaster) ---- */
/* A raster with its transform from cell positions (column, row; a cell's
 * integer position is its centre) to world points, made by
 * OpenTransformedRaster or OpenDem. The IRaster operations are the wrapped
 * raster's. PixelToWorld and WorldToPixel convert n points (2n doubles, out
 * may be in); false without a transform, and WorldToPixel also when the
 * transform cannot be inverted. HasTransform: a valid transform is held.
 * LoadTransform looks for the transform again (a tile list's own, else the
 * corner file: the name with its extension replaced by ".corners", so
 * terrain.raster has terrain.corners, never terrain.raster.corners, and a
 * name without extension gets ".corners" added) and answers whether one was
 * found. */
class ITransformedRaster : public IRaster {
 public:
  virtual bool PixelToWorld(double* out, const double* in, int n) = 0;
  virtual bool WorldToPixel(double* out, const double* in, int n) = 0;
  virtual bool HasTransform() = 0;
  virtual bool LoadTransform() = 0;

 protected:
  ~ITransformedRaster() = default;
};

/* ---- Rasters: palettes and height histograms (IPalette, IDemHistogramm) ---- */
class IRasterView;

/* Turns rows of raster cells into rows of a 24-bit bitmap. Map writes n
 * pixels of 3 bytes in the order blue, green, red, one a cell of cellSize
 * bytes (16-bit cells little-endian), and answers n; it answers 0 and writes
 * nothing for a cell size the palette cannot convert. An n of 0 or below
 * writes nothing and comes back as it is (-5 answers -5) for a cell size the
 * palette converts. SetColor and GetColor exchange 3 bytes red, green, blue
 * and answer false for an index outside 0..Count()-1 or a null colour. */
class IPalette : public IApiObject {
 public:
  virtual int Map(uint8_t* dst, const void* cells, int cellSize, int n) = 0;
  virtual int Count() = 0;
  virtual bool SetColor(int i, const uint8_t* rgb) = 0;
  virtual bool GetColor(uint8_t* rgb, int i) = 0;

 protected:
  ~IPalette() = default;
};

/* One record of a height histogram and of the histogram file: a 16-bit cell
 * value and how many cells hold it (10 bytes, packed). */
#pragma pack(push, 1)
struct SHORTHISTORECORD {
  int16_t value;
  int64_t count;
};
#pragma pack(pop)

/* How many cells hold each 16-bit value, in records ascending by the value
 * taken as unsigned, and the lowest and highest true height among them (the
 * values below 9998; 9998 counts as height 0; 9999 on a new histogram and
 * after a fill without a true height). The fills answer whether a true height
 * was counted; FromRasterView counts the visible part of the window that the
 * view's last Prepare read with the same w, h, x, y and scale. GetRecords
 * answers null without records; its records stay valid until the next fill
 * or Load. Load keeps the minimum and maximum. Save is a whole-file save
 * (above). */
class IDemHistogramm : public IApiObject {
 public:
  virtual bool FromRasterView(IRasterView* view, int w, int h, int x, int y, int scale) = 0;
  virtual bool FromValues(const uint16_t* values, int n) = 0;
  virtual int16_t GetMin() = 0;
  virtual int16_t GetMax() = 0;
  virtual SHORTHISTORECORD* GetRecords() = 0;
  virtual int GetCount() = 0;
  virtual bool Save(const char* fileName) = 0;
  virtual bool Load(const char* fileName) = 0;

 protected:
  ~IDemHistogramm() = default;
};

/* ---- Rasters: raster view (IRasterView) ---- */

/* A window of a raster pyramid drawn into a device context (OpenRasterView).
 * Prepare reads the window of w x h pixels whose top-left pixel shows cell
 * (x, y) of the base at the window scale into the cell buffer (w x h cells
 * of GetCellSize() bytes, top row first; 9999 or zero bytes where nothing
 * was read) and makes the bitmap against hdc. A reduction by k reads the
 * coarsest level whose ratio divides k, with x, y and k divided by it. False
 * for w or h below 1, an origin at or past the level's right or bottom edge,
 * a window that misses the level, over INT32_MAX bytes of cells or a failed
 * read; the buffer is then empty. Blit converts the prepared cells through
 * the palette (grey, or red, green, blue for 3-byte cells, without one) and
 * copies the visible part with the raster operation, as often as asked;
 * false when nothing is prepared, for cells above 3 bytes without a palette
 * and when BitBlt fails. Draw does both. Prepare and Draw let the texts
 * "RView. Error while entrance control and memory allocation",
 * "RView. Error while raster->GetPixelBlock", "RView. Error while
 * DIBSection resizing" and "rasterUpScale. Error while execution" pass.
 * Width and Height are the base level's size in cells, 0 when its file
 * could not be opened. */
class IRasterView : public IApiObject {
 public:
  virtual bool Draw(HDC hdc, int dcX, int dcY, int w, int h, int x, int y, int scale, IPalette* palette,
                    DWORD rop) = 0;
  virtual bool Prepare(HDC hdc, int w, int h, int x, int y, int scale) = 0;
  virtual uint8_t* GetBuffer() = 0;
  virtual int GetBufferSize() = 0;
  virtual int GetCellSize() = 0;
  virtual bool Blit(HDC hdc, int dcX, int dcY, IPalette* palette, DWORD rop) = 0;
  virtual int Width() = 0;
  virtual int Height() = 0;

 protected:
  ~IRasterView() = default;
};

/* ---- Drawing: bitmap wrapper exception (mt::MtException) ---- */

namespace mt {
/* A drawing call inside the library that failed, thrown by value: code 0
 * and the message "can't create dc" or "can't create bitmap". */
class MtException {
 public:
  MtException(int code, std::string message);
  virtual ~MtException();
  int code;
  std::string message;
};
}  // namespace mt

/* ---- Drawing: sign library (IPgm) ---- */
/* A library of raster signs read whole from a sign file (OpenPgm), each
 * drawn by its index (0..Count()-1) with its hot spot on (x, y) and white
 * transparent. A sign's image and mask are made on its first Draw or
 * Recolor and kept until Unload. Draw, Recolor and Unload answer false for
 * an index outside 0..Count()-1; Draw and Recolor also when the sign's
 * bitmaps cannot be made (an image that is not a 24- or 32-bit BMP, a width
 * or height below 1), Draw when copying to dc fails. Recolor turns the
 * sign's opaque pixels of the old colour into the new one until Unload.
 * GetWidth answers the width from the sign's header and throws
 * std::out_of_range ("invalid vector<T> subscript") for a bad index. */
class IPgm : public IApiObject {
 public:
  virtual bool Draw(HDC dc, int x, int y, int index) = 0;
  virtual bool Recolor(int index, COLORREF oldColour, COLORREF newColour) = 0;
  virtual bool Unload(int index) = 0;
  virtual int GetWidth(int index) = 0;
  virtual int Count() = 0;

 protected:
  ~IPgm() = default;
};
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Core: string index (SI) and 64-bit key index (II64) ---- */
/* Keys are exact byte strings or 64-bit values; an insert keeps the value of
 * a key already present. Find, insert and delete take constant expected time
 * (hash tables keyed per process); no operation shows an order of keys. */
typedef struct StringIndexHandle* HSTRINGINDEX;
typedef struct Int64IndexHandle* HINT64INDEX;


HSTRINGINDEX CreateSI(void);
void FreeSI(HSTRINGINDEX index);
bool InsertSI(HSTRINGINDEX index, const char* key, int value);
bool FindSI(HSTRINGINDEX index, const char* key, int* value);
int CountSI(HSTRINGINDEX index);
void DeleteSI(HSTRINGINDEX index, const char* key);
void ClearSI(HSTRINGINDEX index);

HINT64INDEX CreateII64(void);
void FreeII64(HINT64INDEX index);
bool InsertII64(HINT64INDEX index, uint64_t key, int value);
bool FindII64(HINT64INDEX index, uint64_t key, int* value);
int CountII64(HINT64INDEX index);
void DeleteII64(HINT64INDEX index, uint64_t key);
void ClearII64(HINT64INDEX index);

/* ---- Core: coordinate tables and the operating-system command ---- */
#ifndef __cplusplus
typedef struct ICoords ICoords;
#endif
/* An empty table of the dimension, filled from the coordinate file when
 * fileName is not null. Null when the file cannot be opened, when a line
 * holds fewer numbers than the dimension (and more than none), when the
 * dimension is below 1 or memory runs out. Its count is 0: take a reference
 * with AddRef, or destroy it with one Release. */
ICoords* CreateCoords(const char* fileName, int dimension);

/* Runs the command line (its first word names the program, looked up on the
 * caller's PATH, where an empty or relative entry means the caller's current
 * folder, never currentFolder; or from the caller's current folder when it is
 * a relative path; arguments are split by the Windows rules, no shell is
 * involved) in currentFolder (null: the caller's current folder) and waits
 * until it ends. The process starts with no signal blocked and every signal
 * at its default action, whatever the caller blocks or ignores (the C
 * library's own signals, 32 and 33, included, as after fork and exec). Answers 0
 * when the process ran, whatever its exit code; 1 for a null command line;
 * otherwise the errno value of the failed start. */
uint32_t ExecuteOsCommand(const char* commandLine, const char* currentFolder);

/* ---- Vector datasets: spatial reader (SR) and writer (SW) ---- */
/* A dataset is the files of one map layer that share a base name:
 * <base>.spatial, <base>.attribute, <base>.index as text, or <base>.bspatial,
 * <base>.battribute, <base>.bindex as binary. A name given to CreateSR,
 * CreateSW, CreateAR or CreateAW selects the binary set when its extension is
 * ".bspatial" or ".battribute" in any case, else the text set; the base name
 * is the name without its extension. The CreateEx... functions take the
 * exact file name and the format; its base name is that name without its
 * extension. A spatial reader's index, made by CreateSR or by CreateExSR
 * alike, is <base>.bindex or <base>.index. Where
 * the base name holds a dot (roads.v2) and has no index of its own, the
 * index of the base name without its last dotted part (roads.bindex) is
 * taken only when it describes the data file: every live record of the file
 * has its entry there, at the record's position, and no other entry is there
 * (the reader reads the file through once to tell); otherwise the dataset
 * has no index. A base name that is all one dotted part (.hidden) has no
 * such shorter name. Writers replace an existing regular file
 * that they may read and write: a new file, given its owner, group, access
 * list, attributes and permission bits as a whole-file save gives them
 * (above), and its first bytes, is renamed over it; where one of these
 * cannot be given, no file can be made in its folder or the rename is
 * refused, the old file is cut to nothing and written in place, keeping all
 * it carries (a new name gets 0666 under the umask). A writer that cannot be
 * created (no room, no memory, a failed call) leaves no new file behind, no
 * temporary name either, and the file it was to replace as it was, but for
 * one written in place; a process killed while a writer is created leaves
 * at worst a temporary file beside the name, as a killed save does (above),
 * which the next writer or save of that name removes. A
 * symbolic link that leads to a regular file stays, and the file it leads
 * to is made anew. Anything else under the name (a folder, a device, a FIFO,
 * a socket, a link to one of these, a dangling link, a link planted by
 * another user in a sticky folder, which is followed only as the whole-file
 * saves follow links) is left untouched and the writer is not created
 * (null).
 *
 * A writer answers a position for a record it holds whole in its buffer,
 * with the room for it reserved on the disk: the record reaches the file at
 * the next write-out (every 1 MiB or so) or at the writer's Free... call,
 * whole, never in part. A -1 after answered positions means that the records
 * answered since the last write-out may be missing from the file. A failure
 * (no room, a failed write, no memory) is final: every later record answers
 * -1 and nothing more is written. Free... answers nothing, so a failure of
 * its last write-out cannot be reported: a client that must know reads the
 * file back. Whenever a writer stops (freed, failed, or its process killed)
 * its file holds the records written out until then, the first of those
 * answered, and reads as a dataset of exactly them, on every file system
 * (also where the writer grows the file with zeros ahead of its data, as on
 * NFSv3 and many FUSE file systems): a reader answers a record only when its
 * writer marked it whole, never because its bytes look whole. A binary
 * file's header, written after the records it counts, is that mark: it gives
 * their length, and the readers take no byte past it (a process killed
 * inside a write-out may leave whole records, part of one, or zeros there).
 * Until its first write-out of records is whole a binary file begins with
 * the 8 bytes "_working" and 8 zero bytes, which reads as a dataset without
 * records; a freed writer's header is the format's, its length the file's.
 * A text writer makes the file reach past each write-out before it writes
 * and writes the write-out's first byte last, and every write-out ends at a
 * record's end: a write-out cut short starts with a zero byte and its piece
 * is followed by zeros, and the text readers end at a zero byte as at the
 * end of the file. The library writes no index file.
 *
 * Files that other writers left read as their formats have them. A finished
 * file reads whole. A hand-made .spatial or .attribute file reads to its
 * last line, with or without a line end after it (a zero byte in it ends it
 * there). A .bspatial whose header's length is not the file's is refused,
 * unless the header is one this library's writer leaves when it stops (the
 * "_working" head, or a length that counts less than the file holds and
 * more than the header alone): a writer that writes its header only when it
 * is freed and never was leaves the placeholder {48, 0, ...}, and such a file
 * is refused. A .battribute whose header is the placeholder {16, 0} with
 * records after it comes from a writer that counts its records only when it
 * is freed and never was: its last record is still open, its header counting
 * none of the attributes after it, and the file cannot tell that record
 * from a finished one without attributes. It reads up to and with the first
 * record without attributes (the open one answered without its attributes),
 * and no record after that is read. A .battribute header of any other
 * length than these is not read: its records run to the end of the file.
 *
 * A spatial record: an id, a geometry kind (Localization: 1 point, 2 line,
 * 3 region, 4 text, 5 mixed; Local3D adds 10 when the record has heights),
 * vectors (parts) of vertices, the x,y pairs of all vertices one vector after
 * the other (the metric), and optionally one height (z) a vertex. Positions
 * are byte offsets of records in their file.
 *
 * Numbers in text files (coordinates and heights, double attributes, and the
 * passport's bound) are written with 16 significant digits ("%-.16g" in the
 * classic locale), an infinity as +INF or -INF and a not-a-number as +NAN or
 * -NAN, and the readers take these words back as the values. A number is read
 * as the double nearest to its text, rounded once (as strtod rounds in the
 * classic locale), except that the 16 digits written for the largest double,
 * which lie just beyond it, read as that double. So infinities, not-a-number
 * (with its sign, not its payload), the largest double and the subnormals
 * that 16 digits name (the smallest among them) read back as written; other
 * values read back as the double nearest to their 16 digits (the smallest
 * normal double as the largest subnormal, which 16 digits name more
 * closely), and a value read and written again writes the same text and
 * reads back bit for bit: copies of copies do not drift. Binary files keep
 * every double as it is.
 *
 * Every SR and SW function catches every failure and answers its failure
 * value: a null handle, false, 0, -1 for the geometry kinds, a 64-bit -1 for
 * the record appenders; a null handle or a null pointer the function would
 * write through is a failure. Pointers handed out stay valid until the next
 * function that reads a record on the same handle. */
typedef struct SpatialReaderHandle* HSPATIALREADER;
typedef struct SpatialWriterHandle* HSPATIALWRITER;

/* What _GetIndexRecordSR fills in: the current record's Local3D, then the
 * links and the bound (minX, minY, maxX, maxY) of its index entry. The four
 * bytes of reserved are left as the caller had them. */
typedef struct INDEXRECORD {
  int32_t local3D;
  int32_t leftEdge;
  int32_t rightEdge;
  int32_t startPoint;
  int32_t endPoint;
  int32_t leftFace;
  int32_t rightFace;
  int32_t reserved;
  double bound[4];
} INDEXRECORD;

/* Opens the spatial file and, when one is there and accepted, the index
 * (.bindex, or .index lines of 15 or 9 comma-separated fields); an index that
 * cannot be read to its end (a read error, memory running out) is not
 * accepted, never taken in part. With an index NextSR walks the records in
 * ascending id, passing over entries whose position holds no live record of
 * their id; without one it walks the file in order. Null when the spatial
 * file cannot be opened or is refused.
 * NextSR answers false at the end of the file and also when the next record
 * cannot be read (a read error, memory running out): the walk ends there as
 * at the end, and a later NextSR tries that record again, so no record is
 * passed over or taken in part. A client that must tell the two apart
 * compares the records read with the index or reads the file again. */
HSPATIALREADER CreateSR(const char* fileName);
HSPATIALREADER CreateExSR(const char* fileName, bool binary);
void FreeSR(HSPATIALREADER sr);
void ResetSR(HSPATIALREADER sr);
bool NextSR(HSPATIALREADER sr);
int GetIdSR(HSPATIALREADER sr);
int GetVertexCountSR(HSPATIALREADER sr);
const double* GetMetricSR(HSPATIALREADER sr);
/* Null for a record without heights. */
const double* GetZSR(HSPATIALREADER sr);
int GetLocalSR(HSPATIALREADER sr);
int GetLocal3DSR(HSPATIALREADER sr);
/* The vertex count of each vector, and the index of each vector's first
 * vertex in the metric. */
const int* GetVectorSizeSR(HSPATIALREADER sr);
const int* GetVectorPosSR(HSPATIALREADER sr);
int GetVectorCountSR(HSPATIALREADER sr);
int64_t GetPositionSR(HSPATIALREADER sr);
/* Reads the record at the position; the index entry stays where it was. */
bool SetPositionSR(HSPATIALREADER sr, int64_t position);
int64_t GetSizeSR(HSPATIALREADER sr);
/* minX, minY, maxX, maxY of the current record. */
void GetBoundSR(HSPATIALREADER sr, double* bound);

/* The network and index queries, exported only with the leading underscore.
 * They answer for the index entry last reached by NextSR, _FindPositionSR,
 * _NextNodeSR or _NextEdgeSR, and 0 or false without an index or entry. */
bool _FindPositionSR(HSPATIALREADER sr, int id);
int64_t _GetAttributePositionSR(HSPATIALREADER sr);
/* Without an index the position of the current record. */
int64_t _GetSpatialPositionSR(HSPATIALREADER sr);
bool _GetIndexRecordSR(HSPATIALREADER sr, INDEXRECORD* record);
/* Read on to the next point record (Local3D modulo 10 is 1), or line record
 * (2); false at the end. */
bool _NextNodeSR(HSPATIALREADER sr);
bool _NextEdgeSR(HSPATIALREADER sr);
bool _IsNetworkSR(HSPATIALREADER sr);
int _GetLeftEdgeSR(HSPATIALREADER sr);
int _GetRightEdgeSR(HSPATIALREADER sr);
int _GetLeftFaceSR(HSPATIALREADER sr);
int _GetRightFaceSR(HSPATIALREADER sr);
int _GetStartPointSR(HSPATIALREADER sr);
int _GetEndPointSR(HSPATIALREADER sr);

/* Creates the spatial file, replacing a regular file of that name (see
 * above); null when it cannot be created. */
HSPATIALWRITER CreateSW(const char* fileName);
HSPATIALWRITER CreateExSW(const char* fileName, bool binary);
/* Writes out the records still in the buffer and finishes the file; a
 * failure cannot be reported (see above). */
void FreeSW(HSPATIALWRITER sw);
/* Do nothing. */
void WriteBoundsSW(HSPATIALWRITER sw);
void WriteTicksSW(HSPATIALWRITER sw);
/* Append one record and answer its position: vertexCounts holds the vertex
 * count of each of the vectorCount vectors, xy two doubles a vertex, z one
 * height a vertex. Both refuse negative counts, a null array that the counts
 * need and a record too large for the file's sizes. A text file refuses id 0,
 * a record without vectors and vectors without vertices; a binary file
 * refuses heights with a localization other than 1..9 or 11..19, and without
 * heights one above 20. Without heights a localization above 10 loses its
 * height mark. */
int64_t AddRecordSW(HSPATIALWRITER sw, int id, int localization, const int* vertexCounts, const double* xy,
                    int vectorCount);
int64_t AddRecord3DSW(HSPATIALWRITER sw, int id, int localization, const int* vertexCounts, const double* xy,
                      int vectorCount, const double* z);

/* ---- Vector datasets: attribute reader (AR) and writer (AW) ---- */
/* An attribute record belongs to the spatial record of its id: a user id, a
 * class code and an ordered list of attributes, each a name (attribute id), a
 * DataType (1 int, 2 double, 5 string, 6 blob) and a value. A binary file
 * keeps the DataType; a text file keeps every value as text, reports DataType
 * 5 for every attribute and converts on request (a double as the SR and SW
 * paragraph above says).
 *
 * Every AR and AW function catches every failure and answers its failure
 * value (no result, null, false, 0, 0.0, -1 for GetAttributeDataTypeAR, a
 * 64-bit -1 for AddRecordAW); a null handle or a null text is a failure. The
 * three text getters copy with the truncating copy: the text and zero bytes
 * up to size, or its first size bytes without a terminator when it does not
 * fit; they answer true when they copied (a non-null buffer and a size that
 * fits an int). Attribute indexes run from 0 to GetAttributeCountAR - 1;
 * GetAttributeAR of a text file takes -1 for the class code. */
typedef struct AttributeReaderHandle* HATTRIBUTEREADER;
typedef struct AttributeWriterHandle* HATTRIBUTEWRITER;

/* Null when the attribute file cannot be opened or is refused.
 * NextAR answers false at the end of the file and also when the next record
 * cannot be read (a read error, memory running out), with no current record:
 * the walk ends there as at the end, and a later NextAR reads that record
 * again, so no record is passed over or taken in part. */
HATTRIBUTEREADER CreateAR(const char* fileName);
HATTRIBUTEREADER CreateExAR(const char* fileName, bool binary);
void FreeAR(HATTRIBUTEREADER ar);
void ResetAR(HATTRIBUTEREADER ar);
bool NextAR(HATTRIBUTEREADER ar);
int GetIdAR(HATTRIBUTEREADER ar);
int GetUserIdAR(HATTRIBUTEREADER ar);
bool GetClassCodeAR(HATTRIBUTEREADER ar, char* buffer, unsigned size);
int GetAttributeCountAR(HATTRIBUTEREADER ar);
bool GetAttributeIdAR(HATTRIBUTEREADER ar, int i, char* buffer, unsigned size);
/* The value as text. */
bool GetAttributeAR(HATTRIBUTEREADER ar, int i, char* buffer, unsigned size);
int64_t GetPositionAR(HATTRIBUTEREADER ar);
/* Reads the record at the position, as GetPositionAR, AddRecordAW or
 * _GetAttributePositionSR give it. */
bool SetPositionAR(HATTRIBUTEREADER ar, int64_t position);
int64_t GetSizeAR(HATTRIBUTEREADER ar);
int GetAttributeDataTypeAR(HATTRIBUTEREADER ar, int i);
double GetDoubleAttributeAR(HATTRIBUTEREADER ar, int i);
int GetIntAttributeAR(HATTRIBUTEREADER ar, int i);
/* The byte count of the blob; the bytes are copied only when they fit size. */
int GetBlobAttributeAR(HATTRIBUTEREADER ar, int i, void* buffer, int size);

/* Creates the attribute file, replacing a regular file of that name (see
 * above); null when it cannot be created. */
HATTRIBUTEWRITER CreateAW(const char* fileName);
HATTRIBUTEWRITER CreateExAW(const char* fileName, bool binary);
/* Closes the record still open, writes out the records still in the buffer
 * and finishes the file. A failure (that record's too) cannot be reported: a
 * client that must know reads the file back. */
void FreeAW(HATTRIBUTEWRITER aw);
/* Closes the record still open, starts a new one and answers its position.
 * -1 means that the record still open, or the new one, was not stored (and
 * that the records answered since the last write-out may be missing). */
int64_t AddRecordAW(HATTRIBUTEWRITER aw, int id, int userId, const char* classCode);
/* Append an attribute to the open record: a string, an int, a double or a
 * block of bytes (a text file gets the decimal int, the double as "%-.16g" and
 * the bytes as lower-case hexadecimal). An attribute that cannot be stored (no
 * room, a failed write, no memory for it or its text, a value or record too
 * long for the file's sizes: 2 GiB and more) loses its whole record, which the
 * next AddRecordAW reports with -1. */
void AddAttributeAW(HATTRIBUTEWRITER aw, const char* name, const char* text);
void AddIntAttributeAW(HATTRIBUTEWRITER aw, const char* name, int value);
void AddDoubleAttributeAW(HATTRIBUTEWRITER aw, const char* name, double value);
void AddBlobAttributeAW(HATTRIBUTEWRITER aw, const char* name, const void* bytes, int length);

/* ---- Vector datasets: map passports (MP) and selections (SE) ---- */
/* A map passport: a dataset's file name without extension, an alias, the
 * bound (minX, minY, maxX, maxY, each pair ordered) and named text attributes
 * (names upper-cased and trimmed; ALIAS and BOUND are no attribute names). Its
 * file is <file name>.passport, section [COMMON], keys ALIAS, BOUND and one
 * key per attribute, lines ended by CR LF. BOUND holds its four numbers as
 * the dataset text files do (SR and SW above), and LoadMP reads them back so.
 *
 * Every MP function catches every failure and answers its failure value (no
 * result, 0, null or false); a null handle or a null text is a failure. The
 * text getters copy the whole text and its terminator into buffer only when
 * both fit (the text is shorter than size); otherwise, and after a failure,
 * they answer false, and they set buffer[0] to 0 after a failure when buffer
 * is not null and size is at least 1. */
typedef struct MapPassportHandle* HMAPPASSPORT;

HMAPPASSPORT CreateMP(void);
void FreeMP(HMAPPASSPORT mp);
/* Writes the passport file, the file name followed by ".passport" (".passport"
 * in the current folder for a passport that never got a file name), a
 * whole-file save (above); a file that cannot be written is not reported. */
void SaveMP(HMAPPASSPORT mp);
/* Reads the passport file of the path (its extension replaced by ".passport").
 * The attributes are replaced and the file name becomes the path without
 * extension even when the answer is false, unless SetFileNameMP would refuse
 * the path (the name is then kept); the alias and the bound change only when
 * the file carries them. Takes time linear in the file. */
bool LoadMP(HMAPPASSPORT mp, const char* path);
/* The file name (unless SetFileNameMP would refuse the path: the name is then
 * kept) and the alias from the dataset path, the bound from the union of the
 * dataset's spatial records that are not text records (unchanged when there
 * are none). The data file is the path without extension followed by
 * ".bspatial" when binary, else ".spatial". False, with the bound unchanged,
 * when the data file cannot be opened or any of its records cannot be read
 * (a damaged record, a read error, memory running out). */
bool FindMP(HMAPPASSPORT mp, const char* path, bool binary);
bool GetAliasMP(HMAPPASSPORT mp, char* buffer, int size);
bool GetFileNameMP(HMAPPASSPORT mp, char* buffer, int size);
void GetBoundMP(HMAPPASSPORT mp, double bound[4]);
void SetAliasMP(HMAPPASSPORT mp, const char* alias);
/* Stores the name without its extension. A null or blank name, or one whose
 * name without folder and extension is empty or blank (".", "dir/",
 * ".bspatial"), changes nothing: the passport keeps its file name. */
void SetFileNameMP(HMAPPASSPORT mp, const char* fileName);
/* x1, y1, x2, y2: each pair is ordered as it is stored. */
void SetBoundMP(HMAPPASSPORT mp, const double bound[4]);
int GetAttributeCountMP(HMAPPASSPORT mp);
/* Name or value of attribute i; the empty text outside 0..count-1. */
bool GetAttributeIdPosMP(HMAPPASSPORT mp, int i, char* buffer, int size);
bool GetAttributePosMP(HMAPPASSPORT mp, int i, char* buffer, int size);
/* The value of the named attribute; the empty text when there is none. */
bool GetAttributeMP(HMAPPASSPORT mp, const char* name, char* buffer, int size);
/* False for ALIAS, BOUND and an absent name. */
bool RemoveAttributeMP(HMAPPASSPORT mp, const char* name);
/* Adds the attribute, or replaces its value in place; the value is trimmed.
 * False for ALIAS and BOUND and for a name that is empty, holds '=', CR or LF,
 * or begins with '[' or ';'. */
bool AddAttributeMP(HMAPPASSPORT mp, const char* name, const char* value);

/* A selection: a set of record ids. Its file holds one id a line in decimal,
 * ascending, lines ended by CR LF; the reader takes the first token of each
 * line (tokens separated by '.', ',', ';', tab, CR and LF) as a decimal
 * integer. CreateSE answers null on failure; LoadSE and SaveSE answer false;
 * the other functions do not test their handle. */
typedef struct SelectionHandle* HSELECTION;

HSELECTION CreateSE(void);
void FreeSE(HSELECTION se);
bool FindSE(HSELECTION se, int id);
void EraseSE(HSELECTION se, int id);
void AddSE(HSELECTION se, int id);
void ClearSE(HSELECTION se);
/* Adds the ids of the file; false when it cannot be read (the ids added
 * before stay). */
bool LoadSE(HSELECTION se, const char* fileName);
/* Replaces the file, a whole-file save (above); false when it cannot be
 * made, written, flushed or closed. */
bool SaveSE(HSELECTION se, const char* fileName);

/* ---- Classification: CS, AT, FT, GT, RT ---- */
/* The dictionary (CS) and its elements: attribute types (AT), feature types
 * (FT), groups (GT) and graphic representations (RT). Element handles are
 * borrowed from their dictionary: they stay valid until the element is
 * erased or the dictionary is cleared, loaded or freed; renaming keeps them.
 * Each element is filed under a key: the id it was added or renamed with,
 * upper-cased (never trimmed); Get...CS finds it by any case of that id, and
 * Get...IdCS lists the keys. The element's own id (GetIdAT, GetIdFT, GetIdGT,
 * GetIdRT) is a text of its own and can differ from its key: Add...CS gives
 * it the key; Rename...CS gives a feature or attribute type the new id as
 * passed ("street" stays "street", filed as "STREET") and a group or graphic
 * representation the new id upper-cased; SetIdAT, SetIdFT, SetIdGT and
 * SetIdRT change the own id as passed and do not re-file the element, which
 * is still found under its old key only. SaveFileCS names each section after
 * the own id, so a load after the save files the element under that id
 * (upper-cased and trimmed, as the load files every id).
 * Only CreateCS and FreeCS catch failures; no other function tests its
 * handle. LoadFileCS and LoadMemoryCS throw DataException on a malformed text
 * and leave the dictionary empty then.
 *
 * Text getters copy the whole text into buffer: at most size bytes, zero bytes
 * after a shorter text, no terminator when the text fills the buffer; they
 * answer 1, or 0 for a null buffer (nothing written). Results declared int are
 * whole 0 or 1 where they answer yes or no; results declared bool are one byte. */
typedef struct ClassifyHandle* HCLASSIFY;
typedef struct AttributeHandle* HATTRIBUTE;
typedef struct FeatureHandle* HFEATURE;
typedef struct GroupHandle* HGROUP;
typedef struct GraphHandle* HGRAPH;

HCLASSIFY CreateCS(void);
void FreeCS(HCLASSIFY cs);
void ClearCS(HCLASSIFY cs);
/* A file that cannot be read answers false. A size of 0 or below loads
 * nothing and answers true; null data with a positive size answers false. */
bool LoadFileCS(HCLASSIFY cs, const char* fileName);
bool LoadMemoryCS(HCLASSIFY cs, const char* data, int size);
/* False, and nothing written, when the file would not load back as the
 * dictionary is: two elements of one kind that would get the same section
 * name, an id with ']' or ':', an attribute type with an empty name (a new
 * one has none), an empty allowed value, a feature type's attribute id that
 * is empty or holds a blank, comma or line end, a sub-type with ']'. False
 * when the file cannot be written. A whole-file save (above).
 * What the format keeps differently by design, so that a load after the save
 * gives back: every id upper-cased and trimmed, a feature type's graph id
 * upper-cased; Localization 11 to 14 as 1 to 4 and any other code outside
 * 1 to 4 (5, a new feature type's, included) as 1; a DataType outside 1 to 6
 * as 5; sub-types, units, defaults, limits, symbol files and standard symbols
 * trimmed; a line end inside a text as a blank; scales rounded to six
 * decimals (4e-07 comes back as 0) and read back as the double nearest to
 * that text, so a scale set with six decimals or fewer comes back as set and
 * the next save writes it alike; an attribute type with allowed values and
 * no default with its first allowed value as the default. */
bool SaveFileCS(HCLASSIFY cs, const char* fileName);

int GetFeatureCountCS(HCLASSIFY cs);
int GetFeatureIdCS(HCLASSIFY cs, int i, char* buffer, unsigned size);
HFEATURE GetFeatureCS(HCLASSIFY cs, const char* id);
int RenameFeatureCS(HCLASSIFY cs, const char* oldId, const char* newId);
int EraseFeatureCS(HCLASSIFY cs, const char* id);
int AddFeatureCS(HCLASSIFY cs, const char* id);

int GetAttributeCountCS(HCLASSIFY cs);
int GetAttributeIdCS(HCLASSIFY cs, int i, char* buffer, unsigned size);
HATTRIBUTE GetAttributeCS(HCLASSIFY cs, const char* id);
int RenameAttributeCS(HCLASSIFY cs, const char* oldId, const char* newId);
int EraseAttributeCS(HCLASSIFY cs, const char* id);
bool AddAttributeCS(HCLASSIFY cs, const char* id);

int GetGroupCountCS(HCLASSIFY cs);
int GetGroupIdCS(HCLASSIFY cs, int i, char* buffer, unsigned size);
HGROUP GetGroupCS(HCLASSIFY cs, const char* id);
bool RenameGroupCS(HCLASSIFY cs, const char* oldId, const char* newId);
bool EraseGroupCS(HCLASSIFY cs, const char* id);
bool AddGroupCS(HCLASSIFY cs, const char* id);

int GetGraphCountCS(HCLASSIFY cs);
int GetGraphIdCS(HCLASSIFY cs, int i, char* buffer, unsigned size);
HGRAPH GetGraphCS(HCLASSIFY cs, const char* id);
int RenameGraphCS(HCLASSIFY cs, const char* oldId, const char* newId);
int EraseGraphCS(HCLASSIFY cs, const char* id);
bool AddGraphCS(HCLASSIFY cs, const char* id);

int GetIdAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetIdAT(HATTRIBUTE at, const char* text);
int GetNameAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetNameAT(HATTRIBUTE at, const char* text);
int GetName2AT(HATTRIBUTE at, char* buffer, unsigned size);
void SetName2AT(HATTRIBUTE at, const char* text);
int GetAnnoAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetAnnoAT(HATTRIBUTE at, const char* text);
/* DataType: 1 int, 2 double, 3 char, 4 varchar, 5 string, 6 blob. */
int GetDataTypeAT(HATTRIBUTE at);
void SetDataTypeAT(HATTRIBUTE at, int dataType);
int GetDataSubTypeAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetDataSubTypeAT(HATTRIBUTE at, const char* text);
int GetDefaultAT(HATTRIBUTE at, char* buffer, unsigned size);
/* The text as passed; the empty text becomes "0". */
void SetDefaultAT(HATTRIBUTE at, const char* text);
void ClearDefaultAT(HATTRIBUTE at);
int GetValueCountAT(HATTRIBUTE at);
int GetValueAT(HATTRIBUTE at, int i, char* buffer, unsigned size);
void SetValueAT(HATTRIBUTE at, int i, const char* text);
int GetValueAnnoAT(HATTRIBUTE at, int i, char* buffer, unsigned size);
void SetValueAnnoAT(HATTRIBUTE at, int i, const char* text);
/* An empty value is ignored; a value present already is added again. */
void AddValueAT(HATTRIBUTE at, const char* value, const char* anno);
void EraseValueAT(HATTRIBUTE at, int i);
/* Removes every allowed value equal to the text ignoring case. */
void EraseValueAT2(HATTRIBUTE at, const char* value);
void ClearValuesAT(HATTRIBUTE at);
int HasValuesAT(HATTRIBUTE at);
/* Setting "" removes that limit; a range with one limit is open on the other
 * side. While a limit is set the allowed values are not consulted. */
int GetMaxAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetMaxAT(HATTRIBUTE at, const char* text);
int GetMinAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetMinAT(HATTRIBUTE at, const char* text);
void ClearMinMaxAT(HATTRIBUTE at);
bool HasLimitsAT(HATTRIBUTE at);
int GetUnitAT(HATTRIBUTE at, char* buffer, unsigned size);
void SetUnitAT(HATTRIBUTE at, const char* text);
/* True for a valid value; otherwise GetReasonAT tells "value not in range",
 * "value not in allowed values list" or "wrong datatype". */
bool CheckIntAT(HATTRIBUTE at, int value);
/* A value that is not finite (an infinity, not-a-number) is refused whatever
 * the limits and allowed values; GetReasonAT then tells "value not finite". */
bool CheckDoubleAT(HATTRIBUTE at, double value);
bool CheckStringAT(HATTRIBUTE at, const char* text);
int GetReasonAT(HATTRIBUTE at, char* buffer, unsigned size);
/* The position of the first allowed value equal to the text; -1 when none. */
int FindValueIndexAT(HATTRIBUTE at, const char* text);

int GetIdFT(HFEATURE ft, char* buffer, unsigned size);
void SetIdFT(HFEATURE ft, const char* text);
int GetNameFT(HFEATURE ft, char* buffer, unsigned size);
void SetNameFT(HFEATURE ft, const char* text);
int GetName2FT(HFEATURE ft, char* buffer, unsigned size);
void SetName2FT(HFEATURE ft, const char* text);
int GetAnnoFT(HFEATURE ft, char* buffer, unsigned size);
void SetAnnoFT(HFEATURE ft, const char* text);
int GetGraphIdFT(HFEATURE ft, char* buffer, unsigned size);
void SetGraphIdFT(HFEATURE ft, const char* text);
/* Localization: 1 PNT, 2 LIN, 3 RGN, 4 TXT, 5 MIX; 5 for a new feature type. */
int GetLocalFT(HFEATURE ft);
void SetLocalFT(HFEATURE ft, int local);
int GetAttributeCountFT(HFEATURE ft);
int GetAttributeIdFT(HFEATURE ft, int i, char* buffer, unsigned size);
/* Attribute ids are kept upper-cased, each once; mustBe is not kept. */
bool AddAttributeFT(HFEATURE ft, const char* attributeId, bool mustBe);
bool ReplaceAttributeFT(HFEATURE ft, int i, const char* attributeId, bool mustBe);
bool IsAttributeMustBeFT(HFEATURE ft, const char* attributeId);
void EraseAttributeFT(HFEATURE ft, const char* attributeId);

int GetIdGT(HGROUP gt, char* buffer, unsigned size);
void SetIdGT(HGROUP gt, const char* text);
int GetAnnoGT(HGROUP gt, char* buffer, unsigned size);
void SetAnnoGT(HGROUP gt, const char* text);

int GetIdRT(HGRAPH rt, char* buffer, unsigned size);
void SetIdRT(HGRAPH rt, const char* text);
int GetAnnoRT(HGRAPH rt, char* buffer, unsigned size);
void SetAnnoRT(HGRAPH rt, const char* text);
int GetStdSymbolRT(HGRAPH rt, char* buffer, unsigned size);
void SetStdSymbolRT(HGRAPH rt, const char* text);
int GetFileSymbolRT(HGRAPH rt, char* buffer, unsigned size);
void SetFileSymbolRT(HGRAPH rt, const char* text);
int GetPriorityRT(HGRAPH rt);
void SetPriorityRT(HGRAPH rt, int priority);
double GetMinScaleRT(HGRAPH rt);
void SetMinScaleRT(HGRAPH rt, double scale);
double GetMaxScaleRT(HGRAPH rt);
void SetMaxScaleRT(HGRAPH rt, double scale);

/* ---- Rasters: raster file functions ---- */
/* Raster files (RASTERHEAD): none of these throws; every one answers 0 or
 * false for a null pointer, a negative length or a size below one cell.
 *
 * Raster names: the raster calls (these, OpenRaster, IsRaster,
 * ReadRasterHeadEx, OpenTawsesRaster, OpenTransformedRaster, OpenDem,
 * OpenRasterView, IsRasterPreviewPresent) take a file name as given on this
 * system, as the dataset calls do: only '/' separates folders, a backslash
 * is a character of the name, and blanks around it are kept. So the C
 * literal "d/a\\b.raster" names the file a\b.raster in the folder d, which
 * CreateRaster makes there and every call above opens; a raster view's
 * pyramid is the files of that folder and base name, a raster's corner file
 * lies beside it, and a tile list's folder is the one its own name gives.
 * Only the tile files a list names take '\' as a separator (below).
 *
 * CreateRaster makes a new file (never over an existing one) in the
 * sequential layout: data offset the larger of 264 and dataOffset, length
 * dataOffset + tiles x tileWidth x tileHeight x cellSize, tiles reading as
 * zeros. It takes that whole length on disk at once and fails without that
 * room. It refuses any grid a raster object would refuse. The file is made
 * without a name (or under a temporary one, as a save's) and takes its name
 * only once whole, never over a file that stands there: a failure (a full
 * disk, a file-size limit) or a kill leaves nothing at the name, so a call
 * made again succeeds; a temporary a killed call left beside it is removed
 * by the next CreateRaster, writer or save of that name.
 * ReadRasterHead reads size (264 or more) bytes of the file's start into buf
 * and answers the head's headLength; 0 for a missing file, one shorter than
 * size, or one without "_raster_".
 * WriteRasterHead sets headLength to size and copies bytes 88 to size - 1 of
 * buf into the head; answers size, or 0 when the head would reach the tiles
 * (past dataOffset, a non-zero tableOffset or the file's length), would pass
 * the file-size limit or finds no room on the disk (a sparse file's head):
 * these are checked, and the head's blocks reserved, before the first byte
 * changes, so the file is then as it was. Only an I/O error in the middle of
 * the write can leave a mixture of old and new user bytes.
 * TileCount answers the tiles of tileSize cells that n cells need.
 * RleCompress codes srcLen bytes of cells into runs (a 16-bit count, then the
 * cell) in dst, which has room for srcLen bytes; answers their length, or 0
 * when that would not be shorter. RleDecompress decodes the runs in order
 * into dst and answers true when one of them ends exactly at dstLen bytes;
 * the source bytes after it are ignored, so runs that make 128 bytes answer
 * true for a dstLen of 120 where a run ends there. It answers false, keeping
 * the runs decoded before in dst, when a run would carry the output past
 * dstLen or the source ends (or cuts a run) before dstLen bytes came out. It
 * never writes past dstLen nor reads past srcLen. */
bool CreateRaster(const char* fileName, int width, int height, int tileWidth, int tileHeight, int cellSize,
                  int dataOffset);
int ReadRasterHead(const char* fileName, void* buf, int size);
int WriteRasterHead(const char* fileName, const void* buf, int size);
int TileCount(int tileSize, int n);
int RleCompress(void* dst, const void* src, int srcLen, int cellSize);
bool RleDecompress(void* dst, int dstLen, const void* src, int srcLen, int cellSize);

/* ---- Rasters: transforms and corner files ---- */
#ifndef __cplusplus
typedef struct ITransform ITransform;
#endif
/* Transform factories. Each answers a new transform with count 0 (take it
 * over with AddRef, destroy it with one Release) or null.
 * CreateAffineTransform fits X = c0 x + c1 y + c2, Y = d0 x + d1 y + d2 to n
 * point pairs by least squares, computed about the centre of the points so
 * that pairs far from the origin fit as well as near it; null for a null
 * array, fewer than three pairs, a value that is not finite, from points on
 * one line (within the rounding of their coordinates; each axis is taken at
 * its own scale, so the corner cells of a raster of 100,000,000 x 2 cells
 * fit), or a coefficient that would not be finite as a double.
 * The table and file factories read the first ten rows (at least three) of a
 * table of dimension 4 or more: values 2 and 3 are the from point (cell
 * column and row), values 0 and 1 the to point (world x and y; the Geo
 * variant reads world y, world x). Every failure answers null.
 * CreateOrtoTransform and LoadOrtoTransform (similarity model) answer null. */
ITransform* CreateAffineTransform(const double* to, const double* from, int n);
ITransform* CreateAffineTransformFromCooords(ICoords* points);
ITransform* LoadAffineTransform(const char* fileName);
ITransform* LoadAffineTransformGeo(const char* fileName);
ITransform* CreateOrtoTransform(const double* to, const double* from, int n);
ITransform* LoadOrtoTransform(const char* fileName);

/* Writes the corner file named fileName, the name taken as given (for the
 * raster terrain.raster, terrain.corners; given the raster's own name, it
 * replaces the raster), of a raster of width x height cells covering bound
 * (minimum x, minimum y, maximum x, maximum y), replacing the file: four rows
 * "world x, world y, column, row" for the centres of the corner cells, top
 * left, top right, bottom right, bottom left. False, writing nothing, for a
 * null name or bound, a width or height below 1 or a bound value that is not
 * finite; false when the file cannot be written. A whole-file save (above).
 * LoadAffineTransform fits the file of every raster of 2 x 2 cells or more;
 * the corner cells of a raster one cell wide or high lie on one line. */
bool WriteRasterBound(const char* fileName, int width, int height, const double* bound);

/* ---- Rasters: transformed rasters, height models, georeference ---- */
#ifndef __cplusplus
typedef struct ITransformedRaster ITransformedRaster;
#endif
/* Heights are 2-byte cells read as signed 16-bit values. */
#define HEIGHT_NODATA 9999       /* no height; the answer when none can be read */
#define HEIGHT_ZERO_MARK 9998    /* a marked cell counting as height 0 */
#define HEIGHT_SPECIAL_MIN 10000 /* 10000..32767: special values, no heights */

/* A transformed raster on a raster file or tile list (count 0), also when no
 * transform can be loaded; geo: the corner file holds world y before world x.
 * Guarded: null when the name opens no raster. The raster opens as
 * OpenRaster opens it with a view of 10 MiB: a raster file costs its size in
 * address space, or a window of 10 MiB under a limit that leaves no room for
 * it. A writable open takes disk space, and fails for want of it, as
 * OpenRaster does. */
ITransformedRaster* OpenTransformedRaster(const char* fileName, bool readOnly, bool geo);

/* Height models (guarded). OpenDem opens the name read-only as
 * OpenTransformedRaster does, taking no disk space, and answers it only with
 * a valid transform and 2-byte cells, else null. DemHeight interpolates
 * bilinearly between the 2 x 2 cells around the world point: 9998 counts as
 * 0, a cell above 9998 gives way to its neighbour (of two such cells the
 * second one's value is answered). WrappedDemHeight wraps columns round the
 * raster's width. Both answer 9999.0 for a null model, a model whose cells
 * are not 2 bytes, a point off every present tile or that cannot be
 * converted. CloseDem releases the model; null is ignored.
 *
 * At the right and bottom edges the block reaches past the last cell. Where
 * an edge tile holds padding there (cells of a new file are 0), the padding
 * takes part like any cell: halfway past the centre of a bottom-right cell
 * of 1525 whose neighbours are padding, DemHeight answers a quarter of it,
 * 381.25. Where no tile reaches, the cells off the grid give way: the same
 * point answers 1525. */
ITransformedRaster* OpenDem(const char* fileName);
double DemHeight(ITransformedRaster* dem, double x, double y);
double WrappedDemHeight(ITransformedRaster* dem, double x, double y);
void CloseDem(ITransformedRaster* dem);

/* The cell nearest to a world point (thin): GetPixel or SetPixel of the cell
 * at floor(pixel + 0.5); false for a null raster or buffer, a raster without
 * transform or a point off the raster. */
bool GetTransformedRasterValue(void* out, ITransformedRaster* r, double x, double y);
bool SetTransformedRasterValue(ITransformedRaster* r, double x, double y, const void* in);

/* Georeference from the corner cells (0, 0), (w-1, 0), (w-1, h-1), (0, h-1).
 * GetTransformationVectors (guarded) fills each non-null array with the four
 * world or cell points (8 doubles). GetRasterTransform (guarded) answers a new
 * affine transform from cells to world points fitted to the corners (count
 * 0). GetRasterOrigin (thin) answers the world point of cell (0, 0);
 * GetRasterBoundary (thin) the bound (minimum x, minimum y, maximum x,
 * maximum y) of the corner cells' centres. All fail (false or null) without a
 * transform or for a null raster or output. */
bool GetTransformationVectors(double* world, double* pixel, ITransformedRaster* r);
ITransform* GetRasterTransform(ITransformedRaster* r);
bool GetRasterOrigin(double* out, ITransformedRaster* r);
bool GetRasterBoundary(double* out, ITransformedRaster* r);

/* ---- Terrain: elevation tiles, tile lists, opening rasters by name ---- */
#ifndef __cplusplus
typedef struct IRaster IRaster;
#endif
/* A tile list names one elevation tile (.taws) a line, "id, x1, y1, x2, y2,
 * tile file[, name]": two opposite corners in degrees and the tile's file
 * without extension. '\' separates like '/'; a file starting with '/' is
 * absolute, any other (one starting with '\' too) lies in the list's folder.
 * The group is one raster of 2-byte cells, north up,
 * each tile giving its first dimension - 1 rows and columns to one cell of a
 * one-degree grid; one tile is cached. A read-only group reads its tiles
 * without ever writing them, so read-only tiles and folders read as they
 * are. A writable group keeps the cached tile's file open and mapped for
 * writing (a shared mapping), its disk space reserved, from the load until
 * another tile is read or the raster is released, and reads and writes the
 * cells there: a change that SetPixel or SetPixelBlock answered true for is
 * in the file at once and read at once by every other writable group holding
 * the tile (a clone, another open of the list), even when the file was made
 * read-only, its folder removed or the disk filled meanwhile; it reaches the
 * disk as IRaster says. A group letting the tile go stores its height range
 * from the file's cells holding an open-file-description lock of the file,
 * so the last one, in whatever process, covers the changes of all (a file
 * system that takes no such lock leaves the order to chance). A tile that
 * cannot be read (an I/O error on its open, status or read, or, in a
 * writable group, on its reservation, or a mapping that fails as under a
 * limit on the address space) is not taken for an absent or a read-only
 * one: GetPixel, SetPixel, GetPixelBlock and SetPixelBlock
 * answer false when they need it, GetTile null (a block write may have
 * reached the tiles before it), and the cached tile stays. A tile that
 * cannot be opened for writing (a read-only file, a sparse file the disk
 * cannot hold) is read only: SetPixel answers false on it and SetPixelBlock
 * skips it. A tile of another dimension than the first, or one that is no
 * sound tile, delivers and takes nothing, and is refused before anything of
 * it changes (no byte, no block reserved, no height range stored). A block
 * of cells costs at most the listed tiles it meets: an empty block is
 * answered at once.
 *
 * OpenTawsesRaster: the group as a raster (count 0), null when the list
 * cannot be read, holds no records or its first tile cannot be opened. A
 * writable group takes a tile file's whole size on disk at once when it
 * loads the tile (not at the open); a tile without that room is read only
 * (above). It deletes a tile file that is empty (0 bytes) when it comes to
 * load it, unless the name is a symbolic link; an empty first tile makes the
 * open answer null and stays.
 * WriteTawsesBound: writes the group's corner file, the list's name with the
 * extension ".corners", a whole-file save (above); false on any failure.
 * LoadTawsTransform: the group's transform from cells (column, row) to world
 * points, cell (c, r) lying at (minX + (c + 1/2)d, maxY - (r + 1/2)d) with d
 * the x extent over the width; null on any failure. */
IRaster* OpenTawsesRaster(const char* listName, bool readOnly);
bool WriteTawsesBound(const char* listName);
ITransform* LoadTawsTransform(const char* listName);

/* OpenRaster (guarded): the name as a raster file, else as a tile list
 * (viewMB is the raster file's view size in MiB); count 0, null when it is
 * neither. An object on a raster file maps the whole file, taking address
 * space of the file's size (memory only for the pages that cells are read
 * from), each object again. Where a limit on the address space (RLIMIT_AS,
 * ulimit -v) leaves no room for that, it maps a window of viewMB MiB instead
 * (at most 300; at least one tile and 64 KiB) and moves it to the tiles
 * asked for: every call answers as with the whole file, slower where the
 * window moves, and the object costs its window whatever the file's size;
 * null only where not even the window fits. A writable open of a raster file
 * takes the file's whole size on disk at once (a sparse file's holes are
 * filled) and fails without that room; a tile list opens as OpenTawsesRaster
 * does. Only a file that was read and does not start with "_raster_" is
 * tried as a tile list: a raster file that cannot be opened (a writable open
 * of a read-only file, a damaged head) and a file whose start cannot be read
 * (an I/O error) answer null.
 * IsRaster: whether the name is a raster file proper (a tile list is not).
 * ReadRasterHeadEx: reads size bytes of a raster file's head into buf and
 * answers its headLength; for a tile list it writes a head in the same
 * layout describing the group (sequential layout, 2-byte cells, headLength
 * 264) into bytes 0 to 136 and answers 264. 0 for size below 264, for a name
 * that cannot be opened or read and for one that is neither. */
IRaster* OpenRaster(const char* fileName, int viewMB, bool readOnly);
bool IsRaster(const char* fileName);
int ReadRasterHeadEx(const char* fileName, void* buf, int size);

/* ---- Rasters: palettes and height histograms ---- */
#ifndef __cplusplus
typedef struct IPalette IPalette;
typedef struct IDemHistogramm IDemHistogramm;
#endif
/* Every function here catches every failure and answers null or false.
 * Objects come with the count 0: take a reference with AddRef, or destroy
 * them with one Release. Colours are 3 bytes red, green, blue. A palette file
 * is "palette_", its length 24 + 3n (64-bit), n (64-bit, 0..65536) and n
 * colours; a histogram file is "_hstgrmm", its length 20 + 10k (64-bit), the
 * 32-bit value 2 and k SHORTHISTORECORDs. A height palette has one entry for
 * each 16-bit cell value taken as unsigned. */

/* A palette read from a palette file, or a height palette with the grey ramp
 * of a histogram file; a null name gives a palette without entries. */
IPalette* LoadPalette(const char* fileName);
IPalette* DemHistogramm2Palette(const char* fileName);
/* A height palette with the grey ramp of the n cell values. The values are
 * 2-byte cells as a raster holds them: each counts in the entry of its 16
 * bits taken as unsigned, the index every height palette maps a cell by, so
 * a tile's cells go in as they are and a negative height as its two's
 * complement (-5 as 65531). The heights -1000 to 9997 among them span the
 * ramp (linear up to 256 distinct heights, equalised beyond): the lowest and
 * all below it black, those above the highest up to 9997 white (but -1,
 * which stays black unless the ramp covers it). Whatever the values, 0 is
 * green (0, 128, 0), 9998 blue (0, 0, 128), and 9999 and 10000 to 32767 red
 * (255, 0, 0). A count of 0 or below counts no value (heights is not read
 * and may be null) and answers the palette of no heights: every height below
 * 9998 black but 0 green, 9998 blue, 9999 and up red; null heights with a
 * positive count answer null. */
IPalette* DemValues2Palette(const uint16_t* heights, int n);
/* n entries (0..65536) from rgb, or black when rgb is null. */
IPalette* BuildPaletteRgb(const uint8_t* rgb, int n);
/* Write a palette file; the file is left untouched when the entries cannot
 * be had (n outside 0..65536, a null rgb with n above 0). Both are
 * whole-file saves (above). */
bool SavePaletteRgb(const char* fileName, const uint8_t* rgb, int n);
bool SavePalette(const char* fileName, IPalette* palette);
/* Writes the histogram file of every cell of every present tile of a raster
 * of 16-bit cells (the padding of edge tiles included); false for another
 * cell size. A whole-file save (above). */
bool BuildRasterHistogramm(const char* fileName, IRaster* raster);
IDemHistogramm* CreateDemHistogramm(void);
/* A height palette over minimum..maximum: grey ramp weighted by the
 * histogram's counts (every height once without one); a null colour takes
 * its default: below black, above white, 9998 blue, 0 green, 9999 red,
 * 10000 and up violet. */
IPalette* DemHisto2LimitedPalette(IDemHistogramm* histogram, int16_t minimum, const uint8_t* belowColor,
                                  int16_t maximum, const uint8_t* aboveColor, const uint8_t* zeroMarkColor,
                                  const uint8_t* zeroColor, const uint8_t* noDataColor, const uint8_t* specialColor);
/* A height palette whose range minimum..maximum is black, for the client to
 * colour with SetColor; below black, above white. The histogram, the zero
 * colour and the three trailing words are not used. */
IPalette* DemHisto2CustomPalette(IDemHistogramm* histogram, int16_t minimum, int16_t maximum,
                                 const uint8_t* zeroMarkColor, const uint8_t* zeroColor, const uint8_t* noDataColor,
                                 const uint8_t* specialColor, int32_t unused1, int32_t unused2, int32_t unused3);

/* ---- Rasters: raster window operations and raster views ---- */
#ifndef __cplusplus
typedef struct IRasterView IRasterView;
#endif
/* A window is w x h pixels whose top-left pixel shows raster cell (x, y) at
 * an int scale: -2 and below reduce by k = -scale (one pixel for k x k
 * cells, showing those whose column and row are multiples of k: pixel column
 * px shows column (x / k + px) k, "/" truncating toward zero); -1, 0 and 1
 * show one cell a pixel; 2 and above enlarge, each cell scale x scale pixels.
 * A cell buffer holds the window's w x h cells row by row, top row first.
 * Null pointers answer false or null; none of these takes a reference.
 *
 * VisibleRect2: the part of the window (left, top, width, height in pixels)
 * that shows the raster; false, outputs untouched, when none does or a size
 * is negative; a width or height of 0 when the raster only touches an edge.
 * VisibleRect: the same with the raster's size.
 * RasterDownScale (thin, throws "rasterUpScale. Error while execution" for
 * any failure inside): fills the buffer with every k-th cell (k = |scale|)
 * of the raster's tiles; pixels of absent tiles keep what dst held; false
 * for w, h or scale 0, tile or cell sizes below 1 and a window over
 * INT32_MAX bytes of cells.
 * RasterUpScale (guarded: any failure, memory included, answers false; the
 * library's rasters throw nothing): fills the buffer by
 * repeating each cell of the block it shows k x k times, absent tiles
 * giving 9999 (2-byte cells) or zero bytes; pixels outside the raster keep
 * what dst held; false for scale 0, w or h below 1, a window over
 * INT32_MAX bytes of cells or a block the raster does not meet.
 * Raster2Dc (thin: mt::MtException and the texts above pass): draws the
 * window with its top-left pixel at (dcX, dcY) through the palette, or grey
 * (1-byte cells, the low byte of 2-byte cells) or red, green, blue (3-byte
 * cells) without one; only the visible rectangle reaches the device. False
 * for a cell size above 3 without a palette, w or h below 1, an origin at
 * or past the raster's right or bottom edge, a window over INT32_MAX bytes
 * of cells, a failed read or a failed BitBlt.
 * RasterWindow2Map: the world point of the cell drawn at window pixel
 * (wx, wy), through the transform from cells to world points; reducing, the
 * cell (x / k + wx) k as above, not x + k wx; false for scale 0.
 * CreateMap2RasterWindowAffineTransform: a new transform (count 0) from
 * world points to window pixels, taking each cell the window draws onto
 * the pixel that shows it (enlarging, the middle pixel of its block); null
 * when it cannot be fitted.
 *
 * OpenRasterView (guarded): the raster pyramid of the path, the files of its
 * folder whose name is its base name, alone or followed by '.' and any
 * extension (ASCII case ignored; hidden names never), raster files or tile
 * lists: the widest is the base, and a narrower one of the same cell size
 * whose width and height quotients against the base are one ratio of 2 or
 * more is a reduced level. Count 0; null when no file is a raster, when the
 * base cannot be opened, and when a file of that base name cannot be read
 * (an I/O error on it, its list or its list's first tile): it might be the
 * base. A level that cannot be opened is never drawn from (Prepare answers
 * false where it would be chosen). Every level opens read-only as OpenRaster
 * opens it with a view of 10 MiB, costing address space as said there.
 * IsRasterPreviewPresent: whether two or more raster files proper (tile
 * lists not counted) share the path's folder and base name. */
bool VisibleRect2(int rasterW, int rasterH, int x, int y, int scale, int winW, int winH, int* vx, int* vy, int* vw,
                  int* vh);
bool VisibleRect(IRaster* raster, int x, int y, int scale, int winW, int winH, int* vx, int* vy, int* vw, int* vh);
bool RasterDownScale(void* dst, int w, int h, IRaster* raster, int x, int y, int scale);
bool RasterUpScale(void* dst, int w, int h, IRaster* raster, int x, int y, int scale);
bool Raster2Dc(HDC hdc, int dcX, int dcY, int w, int h, IRaster* raster, int x, int y, int scale, IPalette* palette,
               DWORD rop);
bool RasterWindow2Map(double* out, int wx, int wy, int x, int y, int scale, ITransform* transform);
ITransform* CreateMap2RasterWindowAffineTransform(ITransform* pixelToWorld, int x, int y, int scale);
IRasterView* OpenRasterView(const char* path);
bool IsRasterPreviewPresent(const char* path);

/* ---- Rasters: rasterising ---- */
/* Triangles and lines in world coordinates burnt into a transformed raster
 * of 2-byte cells (thin). The triangle functions fill the plane through the
 * three vertex values (tri: x0, y0, x1, y1, x2, y2; values: one a vertex),
 * each cell value rounded half up; the unnamed words are not read.
 * RasterizeTriangleBounded samples cell centres at half-integer pixel
 * positions and works only inside the bound (two world points, any order);
 * RasterizeTriangle is the same without a bound. RasterizeTriangleBoundedMod
 * samples cells at integer pixel positions and fills the whole triangle once
 * the bound meets it. RasterizeLineBounded writes about two samples a cell
 * from p0 to p1 inside the bound (minimum x, minimum y, maximum x, maximum y;
 * null for none), the value running from z0 to z1 truncated toward zero:
 * mode 0 overwrites, 1 only raises, 2 only lowers; in modes other than 0 a
 * cell of 9998 counts as 0 and one of 9999 or more is always overwritten. A
 * value is stored as the low 16 bits of its integer. All answer false,
 * writing nothing, for a null raster, triangle, values or end point, a
 * raster without transform or with another cell size, values or positions
 * that are not finite, a bound that misses the triangle and a line of more
 * than 2^53 steps; RasterizeTriangle and RasterizeTriangleBounded also when
 * memory for a scan line's values runs out. */
bool RasterizeTriangle(ITransformedRaster* raster, int32_t, int32_t, int32_t, int32_t, int32_t, const double* tri,
                       const double* values, int32_t);
bool RasterizeTriangleBounded(ITransformedRaster* raster, int32_t, int32_t, int32_t, int32_t, int32_t,
                              const double* bound, const double* tri, const double* values, int32_t);
bool RasterizeTriangleBoundedMod(ITransformedRaster* raster, int32_t, int32_t, int32_t, int32_t, int32_t,
                                 const double* bound, const double* tri, const double* values, int32_t);
bool RasterizeLineBounded(ITransformedRaster* raster, const double* bound, const double* p0, const double* p1,
                          double z0, double z1, int mode);

/* ---- Drawing: sign library and text along lines ---- */
#ifndef __cplusplus
typedef struct IPgm IPgm;
#endif
/* OpenPgm (guarded): the sign library of a sign file (count 0), or null when
 * the file cannot be opened or read whole, is shorter than 16 bytes, holds
 * no sign, a record that runs past its end, a block below 40 bytes, or a
 * first name that does not begin with 'Z'. */
IPgm* OpenPgm(const char* fileName);

/* Text along lines (thin). Angles are degrees counter-clockwise on the
 * screen, written into a LOGFONTA as lfEscapement = lfOrientation = angle x
 * 10 truncated.
 * Font2Logfont fills out from the font's metrics and face (unrotated,
 * lfHeight the cell height tmHeight, OUT_TT_ONLY_PRECIS, CLEARTYPE_QUALITY)
 * and keeps the context's font; it answers the font, null for a null out.
 * DrawTextFromPoint turns lf by the angle (the caller's record keeps it),
 * draws the text at p with a font made from lf and deletes that font again:
 * 1 when the text was drawn and the font deleted, else 0; 0 for a null lf or
 * p, and 0, drawing nothing, when no font can be made from lf (see
 * CreateFontIndirectA in <velmapi/gdi.h>) or the text cannot be drawn.
 * DrawTextAlongLine does the same from p1 towards p2, unrotated when both lie
 * on one row.
 * DrawTextPolyline draws the text in the colour over a transparent background,
 * each piece's left bottom on its point: unrotated at one point; along the
 * line for two points without fit; otherwise in runs along chords of the
 * polyline, or, with fit and a polyline longer than the text of two or more
 * characters, character by character spread to its end; each piece's font is
 * made from the em height of the given font. It restores the background
 * mode, text colour and alignment and answers 1 when every piece was drawn;
 * 0, leaving dc untouched, for n or len below 1 or a null text or pts; 0 when
 * the font cannot be selected or a piece's font cannot be made (pieces drawn
 * before it stay). */
HFONT Font2Logfont(HDC dc, LOGFONTA* out, HFONT font);
int DrawTextFromPoint(HDC dc, LOGFONTA* lf, const char* text, int len, const POINT* p, double angle);
int DrawTextAlongLine(HDC dc, LOGFONTA* lf, const char* text, int len, const POINT* p1, const POINT* p2);
int DrawTextPolyline(HDC dc, const char* text, int len, const POINT* pts, int n, bool fit, HFONT font,
                     COLORREF colour);

#ifdef __cplusplus
}
#endif

#endif
