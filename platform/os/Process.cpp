#include "platform/os/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string_view>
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

// The owners of the spawn file actions and attributes, so every return path
// destroys them.
struct TSpawnActions {
  posix_spawn_file_actions_t actions;
  TSpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct TSpawnAttributes {
  posix_spawnattr_t attributes;
  TSpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~TSpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// The child starts with no signal blocked and every signal at its default
// action: a caller that ignores SIGPIPE or blocks SIGTERM does not pass that
// on to a program that never asked for it. sigfillset leaves out the two
// signals the C library keeps for its threads (32 and 33), which posix_spawn
// then starts ignored; a set with every bit names them too, and the child
// gets them at their default, as a plain fork and exec gives them.
int ResetSignals(posix_spawnattr_t& attributes) {
  sigset_t none, all;
  sigemptyset(&none);
  std::memset(&all, 0xFF, sizeof all);
  if (int error = posix_spawnattr_setsigmask(&attributes, &none)) return error;
  if (int error = posix_spawnattr_setsigdefault(&attributes, &all)) return error;
  return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// A relative path made absolute from the caller's current folder when the
// child changes folder, so that it names the same file there.
int FromCallersFolder(std::string& path, bool childMoves) {
  if (!childMoves || path.front() == '/') return 0;
  std::error_code error;
  path = std::filesystem::absolute(path, error).string();
  return error.value();
}

// The program a name stands for, found before the child changes folder, as
// the caller would find it: a name with a '/' from the caller's folder; a bare
// name in the folders of the caller's PATH in turn ("/bin:/usr/bin" when it is
// unset), an empty or relative entry meaning the caller's folder. The first
// executable regular file is taken; ENOENT when there is none, EACCES when
// only something that may not be run was found.
int FindProgram(const std::string& name, bool childMoves, std::string& program) {
  program = name;
  if (name.find('/') != std::string::npos) return FromCallersFolder(program, childMoves);
  const char* path = std::getenv("PATH");
  const std::string_view entries = path ? path : "/bin:/usr/bin";
  bool denied = false;
  for (size_t start = 0; start <= entries.size();) {
    const size_t end = std::min(entries.find(':', start), entries.size());
    const std::string_view folder = entries.substr(start, end - start);
    start = end + 1;
    program = (folder.empty() ? std::string(".") : std::string(folder)) + '/' + name;
    if (FromCallersFolder(program, childMoves) != 0) continue;
    struct stat status;
    if (stat(program.c_str(), &status) != 0) {
      denied = denied || errno == EACCES;
      continue;
    }
    if (S_ISREG(status.st_mode) && faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) == 0) return 0;
    denied = true;
  }
  return denied ? EACCES : ENOENT;
}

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

  // The program is the caller's, so it is found before the change of folder:
  // whoever may write into the folder cannot choose what runs.
  std::string program;
  if (int error = FindProgram(arguments.front(), folder != nullptr, program)) return error;

  TSpawnActions spawn;
  if (folder) {
    if (int error = posix_spawn_file_actions_addchdir_np(&spawn.actions, folder)) return error;
  }
  if (int error = posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3)) return error;
  TSpawnAttributes start;
  if (int error = ResetSignals(start.attributes)) return error;

  pid_t child = 0;
  if (int error = posix_spawn(&child, program.c_str(), &spawn.actions, &start.attributes, argv.data(), environ)) {
    return error;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}
