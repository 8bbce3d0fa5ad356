// TFileReader: an existing file read whole into memory the reader owns, from
// construction to destruction; a file changed or cut afterwards does not
// touch it. The constructor throws "can't open file" when the file is
// missing, is no regular file, cannot be opened for reading or holds 4 GiB or
// more (sizes are 32-bit), and "can't map file" when the bytes of a file that
// is not empty cannot be read (it was cut while being read, or the system
// reports an error). An empty file has size 0 and a null view.
#pragma once

#include <cstdint>
#include <memory>

class TFileReader {
 public:
  explicit TFileReader(const char* name);
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  virtual ~TFileReader() = default;

  // The first byte of the file's image; null when the file is empty.
  const char* View() const { return FView.get(); }
  uint32_t Size() const { return FSize; }

 private:
  std::unique_ptr<char[]> FView;
  uint32_t FSize = 0;
};
