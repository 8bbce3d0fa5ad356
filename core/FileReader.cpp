#include "core/FileReader.h"

TFileReader::TFileReader(const char* name) : FFile(os::FileHandle::OpenRead(name)) {
  uint64_t size;
  if (!FFile || !FFile.Size(size) || size > UINT32_MAX) throw "can't open file";
  FSize = static_cast<uint32_t>(size);
  if (FSize == 0) return;
  FView = os::MappedView::Map(FFile, 0, FSize, os::ViewAccess::Read);
  if (!FView) throw "can't map file";
}
