// The fuzz input as a file, for targets whose reader takes a file name: the
// bytes are written to a fresh temporary file, removed again when the object
// goes. A name of "" means the file could not be made. Bytes() reads the file
// back as it is now, for targets that compare what a writer left in it.
// TFuzzFolder is a fresh temporary folder for targets that make several
// files, removed with all it holds when the object goes.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class TFuzzFile {
 public:
  TFuzzFile(const uint8_t* data, size_t size, const char* suffix) {
    std::string pattern = Folder() + "velm-fuzz-XXXXXX";
    pattern += suffix;
    const int fd = mkstemps(pattern.data(), int(std::string(suffix).size()));
    if (fd < 0) return;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
    FName = pattern;
  }
  TFuzzFile(const TFuzzFile&) = delete;
  TFuzzFile& operator=(const TFuzzFile&) = delete;
  ~TFuzzFile() {
    if (!FName.empty()) unlink(FName.c_str());
  }

  const char* Name() const { return FName.c_str(); }
  bool Made() const { return !FName.empty(); }

  std::string Bytes() const {
    std::string bytes;
    if (FILE* file = std::fopen(FName.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
      std::fclose(file);
    }
    return bytes;
  }

  // The folder temporary files go to, ending in '/': a memory filesystem
  // where there is one, as the targets that save flush every file they write
  // to the disk, which thousands of runs on a disk make slow.
  static std::string Folder() {
    struct stat status;
    return ::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) ? "/dev/shm/" : "/tmp/";
  }

 private:
  std::string FName;
};

class TFuzzFolder {
 public:
  TFuzzFolder() {
    std::string pattern = TFuzzFile::Folder() + "velm-fuzz-XXXXXX";
    if (mkdtemp(pattern.data())) FName = pattern;
  }
  TFuzzFolder(const TFuzzFolder&) = delete;
  TFuzzFolder& operator=(const TFuzzFolder&) = delete;
  ~TFuzzFolder() {
    std::error_code ignored;
    if (!FName.empty()) std::filesystem::remove_all(FName, ignored);
  }

  const std::string& Name() const { return FName; }
  bool Made() const { return !FName.empty(); }

 private:
  std::string FName;
};
