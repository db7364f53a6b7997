// The screenshot scaler: coverage-weighted averages along each axis, exact
// copies at equal sizes, flat colours kept at every ratio, flipped rows, the
// fourth byte ignored, and the sizes it refuses.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/graphics/renderer/ScreenshotScaler.h"

namespace keld {
namespace {

using Bytes = std::vector<uint8_t>;

// One line of grey pixels (three equal bytes each).
Bytes greys(std::initializer_list<int> values) {
    Bytes line;
    for (const int v : values) line.insert(line.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    return line;
}

Bytes scaled(ScreenshotScaler& scaler, const Bytes& source, int32_t sw, int32_t sh, int32_t pixelSize, int32_t width,
             int32_t height, bool flip = false) {
    Bytes out(size_t(width) * size_t(height) * 3, 0xCD);
    EXPECT_TRUE(scaler.scale(source.data(), sw, sh, pixelSize, out.data(), width, height, flip));
    return out;
}

TEST(ScreenshotScaler, ALineIsAveragedByCoverage) {
    struct Row {
        const char* name;
        Bytes source;
        int32_t width;
        Bytes expected;
    };
    const Row rows[] = {
        {"equal", greys({0, 90, 255}), 3, greys({0, 90, 255})},
        {"halved", greys({10, 20, 200, 101}), 2, greys({15, 150})},
        // Target 0 covers [0, 1.5): (0 + 90 / 2) / 1.5 = 30; target 1
        // (90 / 2 + 255) / 1.5 = 200.
        {"three into two", greys({0, 90, 255}), 2, greys({30, 200})},
        {"into one", greys({1, 2, 4}), 1, greys({2})},  // 7 / 3 truncated
        // Each source pixel repeated, a straddling target blended.
        {"two into three", greys({0, 255}), 3, greys({0, 127, 255})},
        {"doubled", greys({9, 200}), 4, greys({9, 9, 200, 200})},
        {"one into four", greys({77}), 4, greys({77, 77, 77, 77})},
    };
    ScreenshotScaler scaler;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t n = int32_t(row.source.size() / 3);
        // Along a row, then the same line as a column.
        EXPECT_EQ(scaled(scaler, row.source, n, 1, 3, row.width, 1), row.expected);
        EXPECT_EQ(scaled(scaler, row.source, 1, n, 3, 1, row.width), row.expected);
    }
}

TEST(ScreenshotScaler, AFlatColourStaysExactAtEveryRatio) {
    ScreenshotScaler scaler;
    const int32_t sizes[] = {1, 2, 3, 5, 7, 16, 33, 64};
    for (const int value : {1, 127, 254, 255}) {
        for (const int32_t sw : sizes) {
            for (const int32_t w : sizes) {
                const int32_t sh = sizes[(sw + w) % 8];
                const int32_t h = sizes[(sw * 3 + w) % 8];
                const Bytes source(size_t(sw) * size_t(sh) * 4, uint8_t(value));
                const Bytes out = scaled(scaler, source, sw, sh, 4, w, h);
                ASSERT_EQ(out, Bytes(out.size(), uint8_t(value)))
                    << value << ": " << sw << "x" << sh << " to " << w << "x" << h;
            }
        }
    }
}

TEST(ScreenshotScaler, RowsFlipAndTheFourthByteIsIgnored) {
    std::mt19937 random(5);
    constexpr int32_t kW = 6, kH = 4;
    Bytes rgba(kW * kH * 4);
    for (uint8_t& b : rgba) b = uint8_t(random());
    Bytes rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    ScreenshotScaler scaler;
    struct Row {
        const char* name;
        int32_t width, height;
    };
    for (const Row& row : {Row{"equal", kW, kH}, Row{"shrunk", 4, 3}, Row{"enlarged", 9, 7}}) {
        SCOPED_TRACE(row.name);
        const Bytes fromRgb = scaled(scaler, rgb, kW, kH, 3, row.width, row.height);
        EXPECT_EQ(scaled(scaler, rgba, kW, kH, 4, row.width, row.height), fromRgb);
        const Bytes flipped = scaled(scaler, rgb, kW, kH, 3, row.width, row.height, true);
        const size_t rowBytes = size_t(row.width) * 3;
        for (int32_t y = 0; y < row.height; ++y) {
            const auto from = fromRgb.begin() + std::ptrdiff_t(size_t(row.height - 1 - y) * rowBytes);
            EXPECT_EQ(Bytes(flipped.begin() + std::ptrdiff_t(size_t(y) * rowBytes),
                            flipped.begin() + std::ptrdiff_t(size_t(y + 1) * rowBytes)),
                      Bytes(from, from + std::ptrdiff_t(rowBytes)))
                << "row " << y;
        }
    }
    EXPECT_EQ(scaled(scaler, rgb, kW, kH, 3, kW, kH), rgb) << "equal sizes copy";
}

TEST(ScreenshotScaler, SizesOutsideItsRangeAreRefused) {
    ScreenshotScaler scaler;
    Bytes pixels(64 * 3, 1);
    Bytes out(64 * 3, 0xCD);
    struct Row {
        const char* name;
        int32_t sw, sh, pixelSize, w, h;
    };
    const Row rows[] = {{"no source width", 0, 1, 3, 1, 1}, {"negative target", 1, 1, 3, -1, 1},
                        {"two-byte pixels", 1, 1, 2, 1, 1}, {"too long a line", 65536, 1, 3, 1, 1},
                        {"too tall a target", 1, 1, 3, 1, 65536}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(scaler.scale(pixels.data(), row.sw, row.sh, row.pixelSize, out.data(), row.w, row.h, false));
    }
    EXPECT_EQ(out, Bytes(out.size(), 0xCD)) << "nothing written";
    EXPECT_FALSE(scaler.scale(nullptr, 1, 1, 3, out.data(), 1, 1, false));
}

}  // namespace
}  // namespace keld
