#pragma once
// The fixed grid of bitmap font sheets: which cell holds a character, and
// the nine characters with an advance factor of their own.
#include <cstdint>

namespace keld {

// Cells in row-major order: "A"-"Z" 0-25, "a"-"z" 26-51, "0"-"9" 52-61, then
// . ! ? , ' - + % ( ) as 62-71. -1 for every other code.
int32_t bitmapGridCell(uint32_t code);

// "I" 0.45, "M" and "W" 0.75, "f", "j" and "l" 0.35, "i" 0.3, "1" 0.45, "."
// 0.2; -1 (the font's default) for the rest.
float bitmapOwnWidthFactor(uint32_t code);

}  // namespace keld
