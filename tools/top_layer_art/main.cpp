// Writes the top layer's art into the folder given (with a trailing "/")
// through the engine's PNG writer: the circle transition's mask (an opaque
// black square with a transparent disc) and stand-in icons of the rotate
// prompt (a device outline turned to portrait or landscape with an arrow).
// Run by the build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/PictureTool.h"

namespace {

constexpr int kTopLayerArtMaskSize = 256;
constexpr int kTopLayerArtIconSize = 64;

struct TopLayerArtPicture {
    int width, height;
    std::vector<uint8_t> rgba;
    TopLayerArtPicture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
};

// Opaque outside a disc that nearly fills the square, with a soft edge.
TopLayerArtPicture topLayerArtMask() {
    TopLayerArtPicture picture(kTopLayerArtMaskSize, kTopLayerArtMaskSize);
    const float centre = kTopLayerArtMaskSize * 0.5f;
    const float radius = centre - 2.0f;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            const float cover = std::fmin(1.0f, std::fmax(0.0f, d - radius + 0.5f));
            picture.set(x, y, 255, 255, 255, uint8_t(std::lround(cover * 255.0f)));
        }
    }
    return picture;
}

// A white device outline, tall or wide, with a curved arrow mark beside it.
TopLayerArtPicture topLayerArtRotateIcon(bool portrait) {
    TopLayerArtPicture picture(kTopLayerArtIconSize, kTopLayerArtIconSize);
    const int halfW = portrait ? 14 : 24, halfH = portrait ? 24 : 14;
    const int c = kTopLayerArtIconSize / 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int dx = std::abs(x - c), dy = std::abs(y - c);
            const bool inside = dx <= halfW && dy <= halfH;
            const bool rim = inside && (dx > halfW - 3 || dy > halfH - 3);
            const float ring = std::hypot(float(x - c), float(y - c));
            const bool arrow = ring > 27.0f && ring < 30.0f && x > c && y < c;
            if (rim || arrow) picture.set(x, y, 255, 255, 255, 255);
        }
    }
    return picture;
}

bool topLayerArtWrite(const std::string& folder, const char* name, const TopLayerArtPicture& picture) {
    const std::string path = folder + name + ".png";
    return keld::tools::writePicturePng(path, picture.rgba.data(), picture.width, picture.height);
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = keld::tools::pictureToolFolder(argc, argv);
    if (!out) return 2;
    const std::string folder = out;
    bool ok = topLayerArtWrite(folder, "ui_reverse_circle_mask", topLayerArtMask());
    ok = topLayerArtWrite(folder, "icon_rotate_device_to_portrait", topLayerArtRotateIcon(true)) && ok;
    ok = topLayerArtWrite(folder, "icon_rotate_device_to_landscape", topLayerArtRotateIcon(false)) && ok;
    return ok ? 0 : 1;
}
