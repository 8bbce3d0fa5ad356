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
/* The dictionary (CS) and its elements: attribute types (AT), feature types
 * (FT), groups (GT) and graphic representations (RT). Element handles are
 * borrowed from their dictionary: they stay valid until the element is
 * erased or the dictionary is cleared, loaded or freed; renaming keeps them.
 * Ids are filed upper-cased (never trimmed) and found whatever their case.
 * Only CreateCS and FreeCS catch failures; no other function tests its
 * handle. LoadFileCS and LoadMemoryCS throw DataException on a malformed text
 * and leave the dictionary empty then.
 *
 * Text getters copy the whole text into buffer: at most size bytes, zero bytes
 * after a shorter text, no terminator when the text fills the buffer; they
 * answer 1, or 0 for a null buffer (nothing written). Results declared int are
 * whole 0 or 1 where they answer yes or no; results declared bool are one byte. */
typedef void* HCLASSIFY;
typedef void* HATTRIBUTE;
typedef void* HFEATURE;
typedef void* HGROUP;
typedef void* HGRAPH;

HCLASSIFY CreateCS(void);
void FreeCS(HCLASSIFY cs);
void ClearCS(HCLASSIFY cs);
/* A file that cannot be read answers false. A size of 0 or below loads
 * nothing and answers true; null data with a positive size answers false. */
bool LoadFileCS(HCLASSIFY cs, const char* fileName);
bool LoadMemoryCS(HCLASSIFY cs, const char* data, int size);
/* False, and nothing written, when two elements of one kind would get the
 * same section name; false when the file cannot be written. */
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


#ifdef __cplusplus
}
#endif

#endif
