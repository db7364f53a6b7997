// Our reader against libpng over images that libpng writes: every colour type
// and bit depth, each row filter and both interlace methods.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/files/PngCodec.h"

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shape {
    int width, height, colourType, bitDepth, filters, interlace;
};

int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGBA: return 4;
        default: return 1;
    }
}

// Packed rows as libpng expects them; smooth ramps plus noise so that every
// filter has something to predict.
std::vector<Bytes> makeRows(const Shape& s, std::mt19937& random) {
    const int samples = s.width * channelsOf(s.colourType);
    const int maxValue = (1 << s.bitDepth) - 1;
    std::vector<Bytes> rows(s.height);
    for (int y = 0; y < s.height; ++y) {
        std::vector<int> values(samples);
        for (int i = 0; i < samples; ++i) {
            const int smooth = (i * 5 + y * 3) & maxValue;
            values[i] = (random() % 4 == 0) ? int(random() % (maxValue + 1)) : smooth;
        }
        Bytes& row = rows[y];
        if (s.bitDepth < 8) {
            row.assign((samples * s.bitDepth + 7) / 8, 0);
            for (int i = 0; i < samples; ++i) {
                const int bit = i * s.bitDepth;
                row[bit / 8] |= std::uint8_t(values[i] << (8 - s.bitDepth - bit % 8));
            }
        } else {
            for (int v : values) {
                if (s.bitDepth == 16) row.push_back(std::uint8_t(v >> 8));
                row.push_back(std::uint8_t(v));
            }
        }
    }
    return rows;
}

// libpng reports errors by longjmp, so the frames that call setjmp keep no
// objects with destructors.
bool writeWithLibpng(const Shape& s, png_bytepp rows, const png_color* palette, int paletteSize, Bytes* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* sink = static_cast<Bytes*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0) png_set_PLTE(png, info, palette, paletteSize);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    // Small IDAT chunks, so that the image data comes in several chunks.
    png_set_compression_buffer_size(png, 64);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes writeWithLibpng(const Shape& s, const std::vector<Bytes>& rows) {
    std::vector<png_color> palette;
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (std::size_t i = 0; i < (std::size_t(1) << s.bitDepth); ++i) {
            palette.push_back({png_byte(i * 3), png_byte(255 - i), png_byte(i * 7)});
        }
    }
    std::vector<png_bytep> pointers;
    for (const Bytes& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    Bytes out;
    if (!writeWithLibpng(s, pointers.data(), palette.data(), int(palette.size()), &out)) out.clear();
    return out;
}

struct MemorySource {
    const Bytes* bytes;
    std::size_t at;
};

// Decodes with libpng into our output layout: palette to RGB, 16-bit samples
// little-endian. `pixels` is sized once the header is known.
bool readWithLibpng(MemorySource* source, Bytes* pixels, std::vector<png_bytep>* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<MemorySource*>(png_get_io_ptr(p));
        if (s->at + length > s->bytes->size()) png_error(p, "short");
        std::memcpy(data, s->bytes->data() + s->at, length);
        s->at += length;
    });
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t height = png_get_image_height(png, info);
    pixels->resize(rowBytes * height);
    rows->resize(height);
    for (std::size_t y = 0; y < height; ++y) (*rows)[y] = pixels->data() + y * rowBytes;
    png_read_image(png, rows->data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Bytes readWithLibpng(const Bytes& file) {
    MemorySource source{&file, 0};
    Bytes pixels;
    std::vector<png_bytep> rows;
    if (!readWithLibpng(&source, &pixels, &rows)) pixels.clear();
    return pixels;
}

TEST(PngDifferentialTest, MatchesLibpng) {
    struct TypeDepths {
        int colourType;
        std::vector<int> depths;
    };
    const std::vector<TypeDepths> types = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGBA, {8, 16}},
    };
    const std::vector<int> filters = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                      PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {37, 11}};
    std::mt19937 random(1234);
    for (const TypeDepths& t : types) {
        for (int depth : t.depths) {
            for (int filter : filters) {
                for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
                    for (auto [w, h] : sizes) {
                        const Shape shape{w, h, t.colourType, depth, filter, interlace};
                        SCOPED_TRACE("type " + std::to_string(t.colourType) + " depth " + std::to_string(depth) +
                                     " filter " + std::to_string(filter) + " interlace " +
                                     std::to_string(interlace) + " size " + std::to_string(w));
                        const Bytes file = writeWithLibpng(shape, makeRows(shape, random));
                        ASSERT_FALSE(file.empty());
                        const Bytes expected = readWithLibpng(file);
                        ASSERT_FALSE(expected.empty());

                        PngMemorySource source{file.data(), file.size(), 0};
                        PngStream stream;
                        const int open = stream.openReader(pngReadFromMemory, &source);
                        if (depth < 8 || interlace != PNG_INTERLACE_NONE) {
                            EXPECT_EQ(open, kPngUnsupported);
                            continue;
                        }
                        ASSERT_EQ(open, kPngOk);
                        Bytes ours(stream.decodedSize());
                        ASSERT_EQ(stream.decode(ours.data(), ours.size()), kPngOk);
                        EXPECT_EQ(ours, expected);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace keld
