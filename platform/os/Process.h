// Running a process. A command line is split into arguments by the Windows
// rules (SplitCommandLine), its first word names the program, which is looked
// up on the caller's PATH before the child changes folder, and the program
// runs in the given folder without a shell: no character of the command line
// is interpreted beyond the splitting.
#pragma once

#include <string>
#include <vector>

// The arguments of a command line. The program name (the first word) ends at
// the first blank, or, when it begins with '"', at the next '"'; backslashes
// in it are plain characters. The other words are separated by runs of spaces
// and tabs; '"' starts and ends a quoted stretch in which blanks do not
// separate, and "" inside one stands for a '"'; 2n backslashes before a '"'
// give n backslashes and leave the '"' its quoting role, 2n+1 give n
// backslashes and a literal '"'; backslashes before anything else stay.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// Runs the command line in folder (null: the caller's current folder) and
// waits until the process has ended. The program is the caller's: one named
// by a relative path is found from the caller's current folder, and a bare
// name in the folders of the caller's PATH ("/bin:/usr/bin" when unset), where
// an empty or relative entry means the caller's current folder, never folder.
// Answers 0 when it ran, whatever its exit code, otherwise the errno value of
// the failed start (ENOENT for a missing program or folder, EACCES for a
// program found but not executable, EINVAL for a command line without a
// program). File descriptors other than 0, 1 and 2 are not passed on; the
// child starts with no signal blocked and every signal at its default action.
int RunProcess(const char* commandLine, const char* folder);
