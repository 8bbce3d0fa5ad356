// The checksum that names the mapping of a file shared by several processes.
// It runs the table of the reflected CRC-32 (polynomial 0xEDB88320) through
// the system's own loop, so its values differ from the standard CRC-32; the
// names it gives must stay byte-exact, since every process has to find them.
#pragma once

#include <cstdint>
#include <string>

// Register from 0xFFFFFFFF, length + 4 steps: each shifts the register left by
// 8, ORs in the next byte widened with its sign (0 for the four steps after
// the data), and XORs the table entry of the register's old top byte. No final
// inversion.
uint32_t NameChecksum(const void* data, int32_t length);

// "crcName[%08x]" filled with NameChecksum of the ASCII lower-cased name.
std::string CrcNameText(const char* name);
