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

/* ---- Vector datasets: spatial reader (SR) and writer (SW) ---- */

/* ---- Vector datasets: attribute reader (AR) and writer (AW) ---- */

/* ---- Vector datasets: map passports (MP) and selections (SE) ---- */

/* ---- Classification: CS, AT, FT, GT, RT ---- */

#ifdef __cplusplus
}
#endif

#endif
