// Ternary raster operations. The operation's code (bits 16-23 of the raster
// operation) holds, at bit P << 2 | S << 1 | D, the result for pattern bit P,
// source bit S and destination bit D; every bit of every byte is combined
// independently.
#pragma once

#include <cstddef>
#include <cstdint>

// Combines n bytes: destination[i] = code(pattern[i], source[i], destination[i]).
using TRasterRow = void (*)(uint8_t* destination, const uint8_t* source, const uint8_t* pattern, size_t n);

TRasterRow RasterRowFor(uint8_t code);
// Whether the result depends on the source (or the pattern) at all.
bool RasterUsesSource(uint8_t code);
bool RasterUsesPattern(uint8_t code);
