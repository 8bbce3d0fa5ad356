// Taking file paths apart and putting them together. A path is seen as a
// folder (everything up to and including the last separator, '/' or '\'), a
// name, and an extension (the last component's text from its last '.', dot
// included). A last component "." or ".." belongs to the folder. Paths are
// POSIX paths: there are no drive letters and no length limit, and separators
// that these functions add are '/'. A path without the asked-for part gives "".
//
// AbsoluteFileName, NameFolder and NameBase take a name as the system's file
// calls do, '/' alone separating folders and a backslash a character of a
// name: the calls that open or create the file a caller names, and find its
// neighbours, use them, so that a backslash never leads into another folder.
#pragma once

#include <string>

// Always "": POSIX paths have no drive.
std::string GetFileDrive(const char* path);
// Name and extension, without the folder.
std::string GetFileName(const char* path);
// The extension with its dot, or "".
std::string GetFileExt(const char* path);
// The folder without its closing separator; "" when the folder is the root
// alone or the path has none.
std::string GetFilePath(const char* path);
// The folder ending in exactly one '/' (its own closing separator replaced);
// the current folder and '/' for a path without a folder.
std::string GetFileDir(const char* path);
// The path with its extension replaced; a null or empty extension removes it,
// and a missing dot before the new extension is supplied.
std::string ReplaceFileExt(const char* path, const char* extension);
// The process's current folder without a closing separator ("/" at the root);
// "" when the system cannot report it.
std::string GetCurrentFolder();
// Whether a file name names nothing: null, empty or blanks alone (bytes 9..13
// and 32). Every function that opens or creates a file by a caller's name
// refuses such a name before it opens or creates anything: FullFileName
// would turn it into a file named "*", AbsoluteFileName into a file of
// blanks.
bool IsBlankName(const char* name);
// The trimmed name ("*" when empty) with a folder: a name without a folder
// gets the current folder and '/' in front; a folder written in the name is
// kept as written, relative or not, only its closing separator becomes '/'.
std::string FullFileName(const char* name);

// The name as given, after the current folder and '/' unless it starts with
// '/'; as given when the current folder cannot be reported. Not trimmed.
std::string AbsoluteFileName(const char* name);
// The folder of the name ending in exactly one '/' ('/' alone separating);
// the current folder and '/' for a name without a folder.
std::string NameFolder(const char* name);
// The name's last component ('/' alone separating) without its extension.
std::string NameBase(const char* name);
