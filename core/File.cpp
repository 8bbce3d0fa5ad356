#include "core/File.h"

#include "platform/os/FileHandle.h"

namespace {

// The file under the stream, opened through the OS layer so that folders,
// devices, FIFOs and write-protected files are refused.
os::FileHandle OpenForMode(const char* name, const char* mode) {
  if (!mode || !*mode) return os::FileHandle();
  if (mode[0] != 'w' && mode[0] != 'a') return os::FileHandle::OpenRead(name);
  os::FileHandle file = os::FileHandle::OpenOrCreate(name);
  if (file && mode[0] == 'w' && !file.SetEnd(0)) return os::FileHandle();
  return file;
}

}  // namespace

TFile::TFile(const char* name, const char* mode) : FStream(nullptr) {
  os::FileHandle file = OpenForMode(name, mode);
  if (file) {
    FStream = fdopen(file.Descriptor(), mode);
    if (FStream) file.Release();
  }
  if (!FStream) throw "can't open file";
}

TFile::~TFile() {
  if (FStream) std::fclose(FStream);
}

bool TFile::Close() {
  if (!FStream) return false;
  const bool written = std::ferror(FStream) == 0;
  const bool closed = std::fclose(FStream) == 0;
  FStream = nullptr;
  return written && closed;
}
