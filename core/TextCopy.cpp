/*
 * Copies text into a caller's fixed-size buffer: truncated and zero-padded, or whole and
 * null-terminated only when it fits.
 */
#include "core/TextCopy.h"

#include <cstring>

int CopyTextTruncated(std::string_view text, char* buffer, int size) {
  if (!buffer) return 0;
  if (size <= 0) return 1;
  const size_t room = size_t(size);
  const size_t copied = text.size() < room ? text.size() : room;
  std::memcpy(buffer, text.data(), copied);
  // Text filling the whole buffer leaves no terminating null.
  std::memset(buffer + copied, 0, room - copied);
  return 1;
}

bool CopyTextWhole(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() >= size_t(size)) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}
