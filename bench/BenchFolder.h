// A fresh temporary folder for the files a benchmark program writes, made on
// first use and removed with everything in it when the program ends. A
// program that cannot make one stops at once rather than write elsewhere.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

class TBenchFolder {
 public:
  explicit TBenchFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("no temporary folder");
      std::exit(1);
    }
    FPath = pattern;
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  ~TBenchFolder() { std::filesystem::remove_all(FPath); }

  std::string operator/(const char* name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};
