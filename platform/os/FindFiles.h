// Directory search: the regular files of one folder that belong to a base
// name, that is whose name is the base itself or the base followed by '.'
// and any extension, ASCII case ignored. Names beginning with '.' are hidden
// and never found. Links are followed; folders, FIFOs and devices are
// skipped without being opened, so nothing blocks; a name whose status
// cannot be had (an I/O error) is found, for its open to judge, since
// leaving it out would answer another folder. Nothing here throws.
#pragma once

#include <string>
#include <vector>

namespace os {

// The names (without the folder) found in folder ("" is the current one),
// sorted by their bytes; empty when the folder cannot be read whole.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& base);

}  // namespace os
