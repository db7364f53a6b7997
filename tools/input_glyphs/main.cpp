// Writes the stand-in binding glyph icons into the folder given (with a
// trailing "/") through the engine's PNG writer: every name the glyph icon
// rule and the mouse rule can give, in both themes, plus the inline enter and
// arrow images and the shadow behind custom pad images. Plain caps with a
// border and a mark, so prompts draw until real art arrives. Run by the build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/PictureTool.h"
#include "engine/input/glyphs/InputIcons.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

class Picture {
public:
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}

    // Covers every pixel whose centre `inside` accepts, with 4x4 samples
    // for soft edges.
    template <typename Inside>
    void paint(Rgba colour, Inside inside) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
                if (hits) blend(pixels[size_t(y) * size_t(width) + size_t(x)], colour, hits / 16.0f);
            }
        }
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        out.reserve(pixels.size() * 4);
        for (const Rgba& p : pixels) out.insert(out.end(), {p.r, p.g, p.b, p.a});
        return out;
    }

    const int width, height;

private:
    static void blend(Rgba& dst, Rgba src, float cover) {
        const float a = src.a / 255.0f * cover;
        const float outA = a + dst.a / 255.0f * (1.0f - a);
        auto mix = [&](uint8_t s, uint8_t d) {
            if (outA <= 0.0f) return uint8_t(0);
            return uint8_t(std::lround((s * a + d * (dst.a / 255.0f) * (1.0f - a)) / outA));
        };
        dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), uint8_t(std::lround(outA * 255.0f))};
    }

    std::vector<Rgba> pixels;
};

// Inside a rectangle with rounded corners.
auto roundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

auto disc(float cx, float cy, float radius) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// A triangle pointing up (rotated by quarter turns: 0 up, 1 right, 2 down, 3 left).
auto arrowHead(float cx, float cy, float size, int quarter) {
    return [=](float x, float y) {
        float u = x - cx, v = y - cy;
        for (int i = 0; i < quarter; ++i) {
            const float t = u;
            u = -v;
            v = t;
        }
        // Up in picture rows is negative v.
        return v <= size * 0.5f && v >= -size * 0.5f && std::fabs(u) <= (v + size * 0.5f) * 0.6f;
    };
}

struct Theme {
    Rgba cap, border, mark;
};

Theme themeOf(bool light) {
    if (light) return {{236, 236, 232, 255}, {70, 70, 76, 255}, {40, 40, 46, 255}};
    return {{44, 46, 52, 255}, {200, 202, 210, 255}, {235, 235, 240, 255}};
}

// A key cap of the given width: border, face, and a lighter top edge.
Picture keyCap(int width, const Theme& t) {
    Picture p(width, 64);
    const float w = float(width);
    p.paint(t.border, roundRect(2, 4, w - 2, 62, 10));
    p.paint(t.cap, roundRect(5, 7, w - 5, 59, 8));
    p.paint({t.mark.r, t.mark.g, t.mark.b, 40}, roundRect(8, 9, w - 8, 16, 4));
    return p;
}

Picture padButton(const std::string& suffix, const Theme& t) {
    Picture p(64, 64);
    p.paint(t.border, disc(32, 32, 30));
    p.paint(t.cap, disc(32, 32, 27));
    const Rgba m = t.mark;
    if (suffix == "_stick") {
        p.paint(m, disc(32, 32, 17));
        p.paint(t.cap, disc(32, 32, 14));
    } else if (suffix == "_stick_click") {
        p.paint(m, disc(32, 32, 17));
        p.paint(t.cap, disc(32, 32, 14));
        p.paint(m, disc(32, 32, 6));
    } else if (suffix == "_pause") {
        p.paint(m, roundRect(22, 20, 29, 44, 1));
        p.paint(m, roundRect(35, 20, 42, 44, 1));
    } else if (suffix == "_up" || suffix == "_right" || suffix == "_down" || suffix == "_left") {
        const int quarter = suffix == "_up" ? 0 : suffix == "_right" ? 1 : suffix == "_down" ? 2 : 3;
        p.paint(m, arrowHead(32, 32, 24, quarter));
    } else if (suffix == "_dpad") {
        p.paint(m, roundRect(26, 12, 38, 52, 2));
        p.paint(m, roundRect(12, 26, 52, 38, 2));
    }
    return p;
}

// A mouse body with the named part marked.
Picture mouse(const std::string& name) {
    const Rgba body{225, 225, 230, 255}, edge{60, 62, 70, 255}, mark{230, 120, 30, 255};
    Picture p(48, 64);
    p.paint(edge, roundRect(6, 4, 42, 62, 17));
    p.paint(body, roundRect(9, 7, 39, 59, 14));
    p.paint(edge, roundRect(23, 7, 25, 30, 0));
    p.paint(edge, roundRect(9, 29, 39, 31, 0));
    const bool left = name.find("left") != std::string::npos;
    const bool right = name.find("right") != std::string::npos;
    const bool wheel = name.find("wheel") != std::string::npos;
    if (left) p.paint(mark, roundRect(11, 9, 22, 28, 6));
    if (right) p.paint(mark, roundRect(26, 9, 37, 28, 6));
    if (wheel) p.paint(mark, roundRect(21, 11, 27, 25, 3));
    if (name.find("wheel_up") != std::string::npos) p.paint(edge, arrowHead(24, 44, 10, 0));
    if (name.find("wheel_down") != std::string::npos) p.paint(edge, arrowHead(24, 44, 10, 2));
    if (name.find("extra") != std::string::npos) p.paint(mark, roundRect(6, 34, 11, 48, 2));
    if (name.find("drag") != std::string::npos || name.find("move") != std::string::npos) {
        for (int q = 0; q < 4; ++q) {
            const float dx = q == 1 ? 9.0f : q == 3 ? -9.0f : 0.0f, dy = q == 0 ? -9.0f : q == 2 ? 9.0f : 0.0f;
            p.paint(edge, arrowHead(24 + dx, 46 + dy, 6, q));
        }
    }
    return p;
}

bool write(const std::string& folder, const std::string& name, const Picture& picture) {
    const std::vector<uint8_t> rgba = picture.bytes();
    const std::string path = folder + name + ".png";
    return keld::tools::writePicturePng(path, rgba.data(), picture.width, picture.height);
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = keld::tools::pictureToolFolder(argc, argv);
    if (!out) return 2;
    const std::string folder = out;
    keld::InputIcons& icons = keld::InputIcons::settings();
    bool ok = true;
    for (const bool light : {false, true}) {
        icons.light = light;
        const Theme theme = themeOf(light);
        const std::string themeName = light ? "light" : "dark";
        ok = write(folder, "key_" + themeName, keyCap(64, theme)) && ok;
        ok = write(folder, "key_med_" + themeName, keyCap(96, theme)) && ok;
        ok = write(folder, "key_long_" + themeName, keyCap(160, theme)) && ok;
        // Every pad code the icon rule knows, the pause icon included.
        std::set<std::string> buttons;
        for (int code = 0; code <= 19; ++code) buttons.insert(keld::InputIcons::iconName(29, code));
        for (const std::string& name : buttons) {
            if (name.rfind("button_", 0) != 0) continue;
            ok = write(folder, name, padButton(name.substr(7 + themeName.size()), theme)) && ok;
        }
    }
    for (const char* name : {"key_mouse_left", "key_mouse_right", "key_mouse_wheel_click", "key_mouse_extra_click",
                             "key_mouse_move", "key_mouse_drag_left", "key_mouse_drag_right", "key_mouse_wheel_up",
                             "key_mouse_wheel_down", "key_mouse_wheel"})
        ok = write(folder, name, mouse(name)) && ok;

    const Rgba white{255, 255, 255, 255};
    Picture enter(64, 64);
    enter.paint(white, roundRect(40, 12, 48, 40, 2));
    enter.paint(white, roundRect(22, 34, 48, 40, 2));
    enter.paint(white, arrowHead(17, 37, 18, 3));
    ok = write(folder, "key_icon_enter", enter) && ok;
    Picture arrow(64, 64);
    arrow.paint(white, arrowHead(32, 22, 26, 0));
    arrow.paint(white, roundRect(28, 30, 36, 54, 2));
    ok = write(folder, "key_icon_arrow", arrow) && ok;
    Picture shadow(64, 64);
    for (int ring = 0; ring < 6; ++ring) shadow.paint({0, 0, 0, 40}, disc(32, 33, 30.0f - ring * 3.0f));
    ok = write(folder, "shadow", shadow) && ok;
    return ok ? 0 : 1;
}
