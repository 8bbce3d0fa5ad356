// What the tests of files share: a fresh temporary folder removed with
// everything in it, a current folder put back whatever way the test leaves,
// whole-file reads and writes, and the text a call throws.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

class TTestFolder {
 public:
  TTestFolder() {
    std::string pattern = ::testing::TempDir() + "velm-files-XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    FPath = pattern;
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;
  ~TTestFolder() { std::filesystem::remove_all(FPath); }

  std::string operator/(std::string_view name) const { return FPath + "/" + std::string(name); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Makes a folder the current one while it lives and puts the old one back.
// Made after the folder it enters, it goes before the folder is removed.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& path) : FBefore(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;
  ~TCurrentFolder() { std::filesystem::current_path(FBefore); }

 private:
  std::filesystem::path FBefore;
};

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline uint64_t FileLength(const std::string& path) { return std::filesystem::file_size(path); }

// The text a call throws as a text exception; "" when it throws nothing.
template <class F>
std::string ThrownText(F&& call) {
  try {
    call();
  } catch (const char* text) {
    return text;
  }
  return "";
}
