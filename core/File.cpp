#include "core/File.h"

TFile::TFile(const char* name, const char* mode) : FStream(nullptr) {
  if (name) FStream = std::fopen(name, mode);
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
