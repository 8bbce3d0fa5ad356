#include "platform/os/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace {

bool IsArgumentBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipArgumentBlanks(const char* p) {
  while (IsArgumentBlank(*p)) ++p;
  return p;
}

// The program name: no escapes, a leading '"' quotes up to the next '"'.
const char* ReadProgramName(const char* p, std::string& name) {
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) name += *p;
    return *p ? p + 1 : p;
  }
  for (; *p && !IsArgumentBlank(*p); ++p) name += *p;
  return p;
}

// One further argument, from a non-blank character to the blank that ends it.
const char* ReadArgument(const char* p, std::string& argument) {
  bool quoted = false;
  while (*p && (quoted || !IsArgumentBlank(*p))) {
    size_t backslashes = 0;
    while (*p == '\\') ++backslashes, ++p;
    if (*p == '"') {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
      } else if (quoted && p[1] == '"') {
        argument += '"';
        ++p;
      } else {
        quoted = !quoted;
      }
      ++p;
    } else {
      argument.append(backslashes, '\\');
      if (*p && (quoted || !IsArgumentBlank(*p))) argument += *p++;
    }
  }
  return p;
}

// The owner of the spawn file actions, so every return path destroys them.
struct TSpawnActions {
  posix_spawn_file_actions_t actions;
  TSpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> arguments;
  const char* p = SkipArgumentBlanks(commandLine);
  if (!*p) return arguments;
  p = ReadProgramName(p, arguments.emplace_back());
  for (p = SkipArgumentBlanks(p); *p; p = SkipArgumentBlanks(p)) p = ReadArgument(p, arguments.emplace_back());
  return arguments;
}

int RunProcess(const char* commandLine, const char* folder) {
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.empty() || arguments.front().empty()) return EINVAL;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  TSpawnActions spawn;
  if (folder) {
    if (int error = posix_spawn_file_actions_addchdir_np(&spawn.actions, folder)) return error;
  }
  if (int error = posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3)) return error;

  // The child changes folder before it looks for its program, but a program
  // named by a relative path is the caller's: its path is made absolute here.
  std::string program = arguments.front();
  if (folder && program.front() != '/' && program.find('/') != std::string::npos) {
    std::error_code error;
    program = std::filesystem::absolute(program, error).string();
    if (error) return error.value();
  }

  pid_t child = 0;
  if (int error = posix_spawnp(&child, program.c_str(), &spawn.actions, nullptr, argv.data(), environ)) return error;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}
