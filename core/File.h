// TFile: the owner of one open stdio stream. Opening throws the text
// "can't open file" when the stream cannot be opened, so a TFile always holds
// a stream. Only regular files are opened, and a file that is written must
// have a write permission bit (the stand-in for a read-only file). Writers
// call Close to learn whether everything reached the file; the destructor
// closes a stream that is still open.
#pragma once

#include <cstdio>

class TFile {
 public:
  // mode as fopen takes it: "r", "w" (the file is created or emptied), "a",
  // each optionally with "b", "t" or "+".
  TFile(const char* name, const char* mode);
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  virtual ~TFile();

  FILE* Stream() const { return FStream; }
  // Closes the stream; false when a write or the close itself failed.
  bool Close();

 private:
  FILE* FStream;
};
