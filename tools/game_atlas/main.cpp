// Writes the game's five atlas sheets into the folder given (with a trailing
// "/") through the engine's PNG writer, from the game's own frame table:
// "hiResSheet1.png" to "hiResSheet4.png" and "sheet5.png" at 1x, and the
// first four again as "@4x" pictures four times as dense, which the texture
// load takes for "hiResSheetN.pvr" on a high-density screen. Each frame is a
// tile of its own colour with a darker edge and its name in capitals, so a
// person sees which frame a sprite shows; the rest of a sheet is clear. Run
// by the build.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/AtlasFrameTable.h"
#include "tools/PictureTool.h"

namespace {

using keld::game::AtlasFrameEntry;
using keld::game::AtlasFrameRect;
using keld::game::AtlasFrameTable;
using keld::game::AtlasSheet;

// 5 x 7 capitals, digits, '_' and '-', top row first, bit 4 the left column.
struct AtlasGlyph {
    char letter;
    uint8_t rows[7];
};
constexpr AtlasGlyph kAtlasGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};
constexpr int kGlyphAdvance = 6, kLineAdvance = 8, kTextMargin = 2;

const AtlasGlyph* atlasGlyph(char c) {
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    for (const AtlasGlyph& g : kAtlasGlyphs) {
        if (g.letter == upper) return &g;
    }
    return nullptr;
}

struct Sheet {
    int width, height;
    std::vector<uint8_t> rgba;
    Sheet(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void set(int x, int y, const float c[3]) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
        p[3] = 255;
    }
};

// Golden-ratio steps round the colour wheel: neighbours never look alike.
void tileColour(size_t index, float out[3]) {
    const float hue = float(std::fmod(double(index) * 0.6180339887, 1.0));
    const float h = hue * 6.0f;
    const int sector = int(h) % 6;
    const float f = h - std::floor(h);
    const float v = 0.72f, s = 0.62f;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    std::copy(table[sector], table[sector] + 3, out);
}

// The tile, its edge `scale` pixels wide, and the name wrapped at the
// tile's width and cut at its bottom, each glyph pixel scale x scale.
void drawTile(Sheet& sheet, const AtlasFrameRect& r, std::string_view name, size_t index, int scale) {
    float fill[3], edge[3];
    tileColour(index, fill);
    for (int i = 0; i < 3; ++i) edge[i] = fill[i] * 0.5f;
    const int left = int(r.x), top = int(r.y), w = int(r.width), h = int(r.height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool border = x < scale || y < scale || x >= w - scale || y >= h - scale;
            sheet.set(left + x, top + y, border ? edge : fill);
        }
    }
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const int margin = kTextMargin * scale;
    const int perLine = std::max(1, (w - 2 * margin) / (kGlyphAdvance * scale));
    const std::string text(name);
    for (size_t i = 0; i < text.size(); ++i) {
        const AtlasGlyph* glyph = atlasGlyph(text[i]);
        if (!glyph) continue;
        const int gx = left + margin + int(i % size_t(perLine)) * kGlyphAdvance * scale;
        const int gy = top + margin + int(i / size_t(perLine)) * kLineAdvance * scale;
        if (gy + 7 * scale > top + h - scale) break;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!(glyph->rows[row] >> (4 - col) & 1)) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) sheet.set(gx + col * scale + dx, gy + row * scale + dy, white);
                }
            }
        }
    }
}

// "hiResSheet1.pvr" -> "hiResSheet1" + suffix + ".png".
std::string pictureName(std::string_view file, const char* suffix) {
    std::string base(file);
    base.resize(base.rfind('.'));
    return base + suffix + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = keld::tools::pictureToolFolder(argc, argv);
    if (!folder) return 2;
    const auto sheets = AtlasFrameTable::sheets();
    const auto entries = AtlasFrameTable::entries();
    for (size_t s = 0; s < sheets.size(); ++s) {
        const AtlasSheet& info = sheets[s];
        for (const bool high : {false, true}) {
            if (high && info.highWidth == 0) continue;
            Sheet sheet(high ? info.highWidth : info.width, high ? info.highHeight : info.height);
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].sheet != s) continue;
                drawTile(sheet, high ? entries[i].high : entries[i].low, entries[i].name, i, high ? 4 : 1);
            }
            const std::string path = std::string(folder) + pictureName(info.file, high ? "@4x" : "");
            if (!keld::tools::writePicturePng(path, sheet.rgba.data(), sheet.width, sheet.height)) return 1;
        }
    }
    return 0;
}
