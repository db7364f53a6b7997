// Writes the bundle's block-compressed texture: a 64 x 64 DXT5 (S3TC) DDS
// with its full mipmap chain, compressed by libsquish. A bundle with a
// compressed texture the device samples is what deferred lighting asks for;
// the picture (an orange and blue checkerboard with an alpha ramp) shows
// block artefacts and channel order at a glance. Run by the build; the
// argument is the output path.
#include <squish.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 64;

// Rows top first.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
            const bool orange = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = orange ? 240 : 40;
            p[1] = orange ? 140 : 90;
            p[2] = orange ? 30 : 220;
            p[3] = uint8_t(255 - y * 2);
        }
    }
    return rgba;
}

// The next level: each texel the mean of a 2 x 2 square.
std::vector<uint8_t> halve(const std::vector<uint8_t>& rgba, int size) {
    const int half = size / 2;
    std::vector<uint8_t> out(size_t(half) * half * 4);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += rgba[(size_t(y * 2 + dy) * size + size_t(x * 2 + dx)) * 4 + size_t(c)];
                out[(size_t(y) * half + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.dds\n", argv[0]);
        return 2;
    }
    int levels = 0;
    for (int s = kSize; s >= 1; s /= 2) ++levels;
    const int flags = squish::kDxt5 | squish::kColourIterativeClusterFit;
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    // The header: caps, height, width, pixel format, mipmap count and
    // linear size given; the pixel format a FourCC.
    put32(file, 124);
    put32(file, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    put32(file, kSize);
    put32(file, kSize);
    put32(file, uint32_t(squish::GetStorageRequirements(kSize, kSize, flags)));
    put32(file, 0);
    put32(file, uint32_t(levels));
    for (int i = 0; i < 11; ++i) put32(file, 0);
    put32(file, 32);
    put32(file, 0x4);
    file.insert(file.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) put32(file, 0);
    put32(file, 0x1000 | 0x400000 | 0x8);
    for (int i = 0; i < 4; ++i) put32(file, 0);
    std::vector<uint8_t> level = picture();
    for (int size = kSize; size >= 1; size /= 2) {
        std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(size, size, flags)));
        squish::CompressImage(level.data(), size, size, blocks.data(), flags);
        file.insert(file.end(), blocks.begin(), blocks.end());
        if (size > 1) level = halve(level, size);
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
