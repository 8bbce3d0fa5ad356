// Writing a small text file whole, for the files the library writes through
// stdio: the bytes go out as given (line ends included, CR LF where the format
// wants them), replacing the file.
#pragma once

#include <string_view>

// False when the file cannot be created, or a write or the close fails.
bool SaveText(const char* fileName, std::string_view text);
