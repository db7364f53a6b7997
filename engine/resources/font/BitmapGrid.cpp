#include "engine/resources/font/BitmapGrid.h"

namespace keld {

int32_t bitmapGridCell(uint32_t code) {
    if (code >= 'A' && code <= 'Z') return int32_t(code - 'A');
    if (code >= 'a' && code <= 'z') return 26 + int32_t(code - 'a');
    if (code >= '0' && code <= '9') return 52 + int32_t(code - '0');
    switch (code) {
        case '.': return 62;
        case '!': return 63;
        case '?': return 64;
        case ',': return 65;
        case '\'': return 66;
        case '-': return 67;
        case '+': return 68;
        case '%': return 69;
        case '(': return 70;
        case ')': return 71;
        default: return -1;
    }
}

float bitmapOwnWidthFactor(uint32_t code) {
    switch (code) {
        case 'I': return 0.45f;
        case 'M': return 0.75f;
        case 'W': return 0.75f;
        case 'f': return 0.35f;
        case 'i': return 0.3f;
        case 'j': return 0.35f;
        case 'l': return 0.35f;
        case '1': return 0.45f;
        case '.': return 0.2f;
        default: return -1.0f;
    }
}

}  // namespace keld
