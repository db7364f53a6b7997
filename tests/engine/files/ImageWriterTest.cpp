#include "engine/files/PictureWriter.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/files/PngCodec.h"

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t littleEndian(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// A picture whose left half is red and right half blue, alpha half-transparent.
Bytes halves(int width, int height) {
    Bytes rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            rgba.insert(rgba.end(), {std::uint8_t(left ? 250 : 5), 10, std::uint8_t(left ? 5 : 250), 128});
        }
    }
    return rgba;
}

TEST(ImageWriterTest, BmpLayout) {
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes bmp = encodeBmp(rgba.data(), 2, 1);
    ASSERT_EQ(bmp.size(), 62u);
    struct Field {
        std::size_t offset;
        int bytes;
        std::uint32_t value;
    };
    for (const Field& f : std::vector<Field>{{0, 2, 0x4D42}, {2, 4, 62}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40},
                                             {18, 4, 2}, {22, 4, 1}, {26, 2, 1}, {28, 2, 32}, {30, 4, 0}, {34, 4, 8}}) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(littleEndian(bmp, f.offset, f.bytes), f.value);
    }
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));

    EXPECT_EQ(encodeBmp(nullptr, 0, 7).size(), 54u);
    EXPECT_TRUE(encodeBmp(rgba.data(), -1, 1).empty());
    EXPECT_TRUE(encodeBmp(rgba.data(), 0x10000, 0x10000).empty());  // the file size field would overflow
}

TEST(ImageWriterTest, PngPictureReadsRgbaWithItsStride) {
    const int width = 5, height = 3;
    const Bytes rgba = halves(width, height);
    const Bytes png = encodePngPicture(rgba.data(), width, height);
    PngMemorySource source{png.data(), png.size(), 0};
    PngStream stream;
    ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk);
    EXPECT_EQ(stream.colourType, 2);
    Bytes rgb(stream.decodedSize());
    ASSERT_EQ(stream.decode(rgb.data(), rgb.size()), kPngOk);
    for (int i = 0; i < width * height; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bytes(rgb.begin() + i * 3, rgb.begin() + i * 3 + 3), Bytes(rgba.begin() + i * 4, rgba.begin() + i * 4 + 3));
    }
    EXPECT_TRUE(encodePngPicture(rgba.data(), 0, 3).empty());
}

TEST(ImageWriterTest, JpegPictureIsNotSkewed) {
    const int width = 32, height = 16;
    const Bytes rgba = halves(width, height);
    const Bytes jpeg = encodeJpeg(rgba.data(), width, height, kPictureJpegQuality);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    int w = 0, h = 0, channels = 0;
    std::uint8_t* decoded = stbi_load_from_memory(jpeg.data(), int(jpeg.size()), &w, &h, &channels, 3);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(channels, 3);
    // Every row keeps red on the left and blue on the right.
    for (int y = 0; y < height; ++y) {
        SCOPED_TRACE(y);
        const std::uint8_t* left = decoded + (y * width + 4) * 3;
        const std::uint8_t* right = decoded + (y * width + width - 5) * 3;
        EXPECT_GT(left[0], 200);
        EXPECT_LT(left[2], 60);
        EXPECT_LT(right[0], 60);
        EXPECT_GT(right[2], 200);
    }
    stbi_image_free(decoded);
    EXPECT_TRUE(encodeJpeg(rgba.data(), 0, 1, 50).empty());
    // Too large to address in int: refused before any pixel is read.
    EXPECT_TRUE(encodeJpeg(rgba.data(), 65535, 65535, 50).empty());
}

}  // namespace
}  // namespace keld
