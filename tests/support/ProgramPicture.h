// A PNG the program wrote (its --screenshot), read back for the tests that
// run it: pixels by column and row, top row first, and boxes of the picture
// in fractions of its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/ImageContainer.h"

namespace keld::testing {

struct Picture {
    DecodedImage image;
    int width() const { return image.imageWidth; }
    int height() const { return image.imageHeight; }
    // Top row first; the decoder keeps the rows bottom first in the padded height.
    const uint8_t* at(int x, int row) const {
        const int stored = image.paddedHeight - 1 - row;
        return image.pixels.data() +
               (size_t(stored) * size_t(image.paddedWidth) + size_t(x)) * size_t(image.bytesPerPixel);
    }
    int brightness(int x, int row) const {
        const uint8_t* p = at(x, row);
        return int(p[0]) + int(p[1]) + int(p[2]);
    }
};

// False when the file is missing, unreadable or not a PNG.
inline bool readPicture(const std::string& path, Picture& out) {
    namespace fs = std::filesystem;
    if (!fs::exists(path)) return false;
    std::vector<uint8_t> bytes(fs::file_size(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read != bytes.size()) return false;
    out.image = decodePngImage(bytes.data(), int64_t(bytes.size()));
    return !out.image.empty();
}

// A box of the picture in fractions of its size.
struct Window {
    float left, top, right, bottom;
};

template <typename Visit>
void forEachPixel(const Picture& picture, const Window& w, Visit visit) {
    for (int y = int(w.top * picture.height()); y < int(w.bottom * picture.height()); ++y) {
        for (int x = int(w.left * picture.width()); x < int(w.right * picture.width()); ++x) visit(x, y);
    }
}

}  // namespace keld::testing
