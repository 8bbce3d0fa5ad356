// Exports of the library core: the string index and the 64-bit key index
// (thin: they forward to the index and let failures pass), the coordinate
// table factory (guarded) and the operating-system command (thin).
#include "core/Coords.h"
#include "core/Index.h"
#include "core/OsCommand.h"
#include "core/Paths.h"
#include "exports/Export.h"
#include "include/velmapi.h"

namespace {
TStringIndex* AsStringIndex(HSTRINGINDEX index) { return FromHandle<TStringIndex>(index); }
TInt64Index* AsInt64Index(HINT64INDEX index) { return FromHandle<TInt64Index>(index); }
}  // namespace

VELM_EXPORT(HSTRINGINDEX, CreateSI, (void)) { return ToHandle<HSTRINGINDEX>(new TStringIndex); }
VELM_EXPORT(void, FreeSI, (HSTRINGINDEX index)) { delete AsStringIndex(index); }
VELM_EXPORT(bool, InsertSI, (HSTRINGINDEX index, const char* key, int value)) {
  return AsStringIndex(index)->Insert(key, value);
}
VELM_EXPORT(bool, FindSI, (HSTRINGINDEX index, const char* key, int* value)) {
  return AsStringIndex(index)->Find(key, value);
}
VELM_EXPORT(int, CountSI, (HSTRINGINDEX index)) { return AsStringIndex(index)->Count(); }
VELM_EXPORT(void, DeleteSI, (HSTRINGINDEX index, const char* key)) { AsStringIndex(index)->Delete(key); }
VELM_EXPORT(void, ClearSI, (HSTRINGINDEX index)) { AsStringIndex(index)->Clear(); }

VELM_EXPORT(HINT64INDEX, CreateII64, (void)) { return ToHandle<HINT64INDEX>(new TInt64Index); }
VELM_EXPORT(void, FreeII64, (HINT64INDEX index)) { delete AsInt64Index(index); }
VELM_EXPORT(bool, InsertII64, (HINT64INDEX index, uint64_t key, int value)) {
  return AsInt64Index(index)->Insert(key, value);
}
VELM_EXPORT(bool, FindII64, (HINT64INDEX index, uint64_t key, int* value)) {
  return AsInt64Index(index)->Find(key, value);
}
VELM_EXPORT(int, CountII64, (HINT64INDEX index)) { return AsInt64Index(index)->Count(); }
VELM_EXPORT(void, DeleteII64, (HINT64INDEX index, uint64_t key)) { AsInt64Index(index)->Delete(key); }
VELM_EXPORT(void, ClearII64, (HINT64INDEX index)) { AsInt64Index(index)->Clear(); }

// A null name asks for an empty table; any other name must name a file.
VELM_EXPORT(ICoords*, CreateCoords, (const char* fileName, int dimension)) {
  VELM_GUARDED(nullptr, if (fileName && IsBlankName(fileName)) return nullptr; return MakeCoords(fileName, dimension);)
}

VELM_EXPORT(uint32_t, ExecuteOsCommand, (const char* commandLine, const char* currentFolder)) {
  return RunOsCommand(commandLine, currentFolder);
}
