#include "core/Paths.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/TextUtils.h"

namespace {

// Names written for either system take both separators apart; names the
// system's file calls open take only its own.
constexpr std::string_view kAnySeparator = "/\\";
constexpr std::string_view kSystemSeparator = "/";

bool IsSeparator(char c) { return kAnySeparator.find(c) != std::string_view::npos; }

struct TPathParts {
  std::string_view folder;
  std::string_view name;
  std::string_view extension;
};

TPathParts SplitPath(std::string_view path, std::string_view separators = kAnySeparator) {
  const size_t separator = path.find_last_of(separators);
  const size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view last = path.substr(start);
  if (last == "." || last == "..") return {path, {}, {}};
  const size_t dot = last.rfind('.');
  const size_t nameLength = dot == std::string_view::npos ? last.size() : dot;
  return {path.substr(0, start), last.substr(0, nameLength), last.substr(nameLength)};
}

// The folder without its closing separator. A folder that ends in "." or ".."
// has none to lose; cutting its last character would name another folder.
std::string_view FolderWithoutSeparator(std::string_view folder) {
  if (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  return folder;
}

std::string NameAndExtension(const TPathParts& parts) {
  return std::string(parts.name) + std::string(parts.extension);
}

// The folder of the parts ending in one '/': the current folder for none.
std::string FolderWithSlash(const TPathParts& parts) {
  if (parts.folder.empty()) return GetCurrentFolder() + '/';
  return std::string(FolderWithoutSeparator(parts.folder)) + '/';
}

}  // namespace

std::string GetFileDrive(const char*) { return std::string(); }

std::string GetFileName(const char* path) { return NameAndExtension(SplitPath(path)); }

std::string GetFileExt(const char* path) { return std::string(SplitPath(path).extension); }

std::string GetFilePath(const char* path) {
  return std::string(FolderWithoutSeparator(SplitPath(path).folder));
}

std::string GetFileDir(const char* path) { return FolderWithSlash(SplitPath(path)); }

std::string ReplaceFileExt(const char* path, const char* extension) {
  const TPathParts parts = SplitPath(path);
  std::string result(parts.folder);
  if (!result.empty() && !IsSeparator(result.back())) result += '/';
  result += parts.name;
  if (extension && *extension) {
    if (*extension != '.') result += '.';
    result += extension;
  }
  return result;
}

std::string GetCurrentFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

bool IsBlankName(const char* name) {
  if (!name) return true;
  while (IsBlank(*name)) ++name;
  return *name == '\0';
}

std::string FullFileName(const char* name) {
  std::string trimmed = TrimSpaces(name);
  if (trimmed.empty()) trimmed = "*";
  const TPathParts parts = SplitPath(trimmed);
  std::string prefix(FolderWithoutSeparator(parts.folder));
  // A folder that is one separator alone is the root; no folder at all means
  // the current one.
  if (prefix.empty() && parts.folder.size() != 1) prefix = GetCurrentFolder();
  return prefix + '/' + NameAndExtension(parts);
}

std::string AbsoluteFileName(const char* name) {
  if (*name == '/') return name;
  const std::string folder = GetCurrentFolder();
  // Without a current folder the kernel resolves the name, not the root.
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string NameFolder(const char* name) { return FolderWithSlash(SplitPath(name, kSystemSeparator)); }

std::string NameBase(const char* name) { return std::string(SplitPath(name, kSystemSeparator).name); }
