/* velmapi: the client header of the map-data toolkit library.
 *
 * Every function below is exported under its name and, unless it is named
 * only with a leading underscore, again under "_" + its name. Handles are
 * opaque: make them with Create..., destroy them with Free... (a null handle
 * is ignored). Boolean results are one byte. Texts are zero-terminated 8-bit
 * strings in code page 1251. */
#ifndef VELMAPI_H
#define VELMAPI_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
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

/* A table of points of a fixed dimension (doubles), made by CreateCoords.
 * GetValue and GetPoint throw std::out_of_range for a point index outside
 * 0..GetCount()-1; the value index is not tested. GetPoint answers the
 * table's own array, valid until the point is removed. Add copies the first
 * GetDimension() values and answers the new index. Load appends the points of
 * a coordinate file (one point a line, blank-separated numbers); Save writes
 * every value as "%20.10f " and ends each point with CR LF. */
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
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Core: string index (SI) and 64-bit key index (II64) ---- */
typedef void* HSTRINGINDEX;
typedef void* HINT64INDEX;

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

/* Runs the command line (its first word names the program, looked up on
 * PATH; arguments are split by the Windows rules, no shell is involved) in
 * currentFolder (null: the caller's current folder) and waits until it ends.
 * Answers 0 when the process ran, whatever its exit code; 1 for a null
 * command line; otherwise the errno value of the failed start. */
uint32_t ExecuteOsCommand(const char* commandLine, const char* currentFolder);

/* ---- Vector datasets: spatial reader (SR) and writer (SW) ---- */

/* ---- Vector datasets: attribute reader (AR) and writer (AW) ---- */

/* ---- Vector datasets: map passports (MP) and selections (SE) ---- */

/* ---- Classification: CS, AT, FT, GT, RT ---- */

#ifdef __cplusplus
}
#endif

#endif
