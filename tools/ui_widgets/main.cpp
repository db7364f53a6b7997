// Writes the art of the widgets layout document into the folder given (with
// a trailing "/") through the engine's PNG writer: a nine-slice panel (gold
// corners and light edges 7 texels wide, a dark face), a button of two frames side
// by side (normal, pressed) and a tick. Run by the build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/PictureTool.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    // Rows from the top.
    void fill(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) set(x, y, c);
        }
    }
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    int width, height;
    std::vector<uint8_t> pixels;
};

// The panel's slices are 8 texels: the gold corners and light edges fill 7
// of them and the face the eighth, so that each slice meets its stretched
// neighbour where the texels on both sides match and linear filtering
// bleeds nothing across; a nine-slice drawing at any size shows the corners
// at texel size.
constexpr int kPanelSide = 32;
constexpr int kBand = 7;
constexpr Rgba kCornerColour{230, 180, 40, 255};
constexpr Rgba kEdgeColour{200, 200, 210, 255};
constexpr Rgba kFaceColour{50, 60, 80, 255};

Picture panel() {
    Picture p(kPanelSide, kPanelSide);
    const auto inBand = [](int v) { return v < kBand || v >= kPanelSide - kBand; };
    for (int y = 0; y < kPanelSide; ++y) {
        for (int x = 0; x < kPanelSide; ++x) {
            const int bands = int(inBand(x)) + int(inBand(y));
            p.set(x, y, bands == 2 ? kCornerColour : bands == 1 ? kEdgeColour : kFaceColour);
        }
    }
    return p;
}

// Two 64 x 32 frames: raised (normal) and sunk (pressed).
Picture button() {
    Picture p(128, 32);
    for (int frame = 0; frame < 2; ++frame) {
        const int x0 = frame * 64;
        const Rgba rim = frame == 0 ? Rgba{240, 240, 245, 255} : Rgba{90, 90, 100, 255};
        const Rgba face = frame == 0 ? Rgba{70, 120, 190, 255} : Rgba{40, 80, 140, 255};
        p.fill(x0, 0, x0 + 64, 32, rim);
        p.fill(x0 + 3, 3, x0 + 61, 29, face);
    }
    return p;
}

// A tick on a clear ground.
Picture tick() {
    Picture p(24, 24);
    const Rgba ink{60, 200, 90, 255};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Two strokes: down from (4, 12) to (10, 18), up to (20, 5).
            const auto near = [&](float ax, float ay, float bx, float by) {
                const float dx = bx - ax, dy = by - ay;
                float t = ((x + 0.5f - ax) * dx + (y + 0.5f - ay) * dy) / (dx * dx + dy * dy);
                t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
                const float ex = ax + t * dx - (x + 0.5f), ey = ay + t * dy - (y + 0.5f);
                return std::sqrt(ex * ex + ey * ey) <= 2.0f;
            };
            if (near(4, 12, 10, 18) || near(10, 18, 20, 5)) p.set(x, y, ink);
        }
    }
    return p;
}

bool write(const std::string& folder, const char* name, const Picture& picture) {
    const std::string path = folder + name;
    return keld::tools::writePicturePng(path, picture.pixels.data(), picture.width, picture.height);
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = keld::tools::pictureToolFolder(argc, argv);
    if (!out) return 2;
    const std::string folder = out;
    bool ok = write(folder, "widgets_panel.png", panel());
    ok = write(folder, "widgets_button.png", button()) && ok;
    ok = write(folder, "widgets_tick.png", tick()) && ok;
    return ok ? 0 : 1;
}
