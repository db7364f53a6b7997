// Writes the bundle's test pattern through the engine's PNG writer: a
// 512 x 256 picture whose halves, bars and grid show orientation, colour
// order and filtering at a glance. Run by the build; the argument is the
// output path.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/files/PngCodec.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

// Rows top first, as PNG stores them.
std::vector<uint8_t> pattern() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            if (y < kHeight / 2) {
                // Top half: the eight colour bars, with a red marker at the
                // top left corner.
                const uint8_t* bar = bars[x * 8 / kWidth];
                p[0] = bar[0];
                p[1] = bar[1];
                p[2] = bar[2];
                if (x < 32 && y < 32) p[0] = 255, p[1] = 0, p[2] = 0;
            } else {
                // Bottom half: a grey ramp under a one-texel grid every 32.
                const uint8_t grey = uint8_t(x / 2);
                const bool line = x % 32 == 0 || y % 32 == 0;
                p[0] = p[1] = p[2] = line ? uint8_t(255 - grey) : grey;
            }
            p[3] = 255;
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> rgba = pattern();
    if (keld::writePngFile(argv[1], rgba.data(), kWidth, kHeight)) return 0;
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
}
