#include "engine/files/ImageContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngTestFiles.h"
#include "engine/files/PictureWriter.h"
#include "engine/files/PngCodec.h"
#include "engine/files/ReadStream.h"

namespace keld {
namespace {

void putInt(Bytes& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
}

Bytes container(std::int32_t count, const std::vector<std::pair<std::int32_t, Bytes>>& entries) {
    Bytes out = {'r', 'k', 'm', 'i', 0, 1, 2, 3};
    putInt(out, 77);
    putInt(out, count);
    for (const auto& [size, data] : entries) {
        putInt(out, size);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

TEST(ImageContainerTest, ParsesEntriesInsideTheBuffer) {
    struct Case {
        const char* name;
        Bytes buffer;
        std::vector<Bytes> entries;
    };
    Bytes wrongMagic = container(1, {{2, {7, 8}}});
    wrongMagic[7] = 4;
    const Bytes oneEntry = container(1, {});
    const std::vector<Case> cases = {
        {"two entries", container(2, {{3, {1, 2, 3}}, {1, {9}}}), {{1, 2, 3}, {9}}},
        {"no entries", container(0, {}), {}},
        {"empty entry", container(2, {{0, {}}, {1, {5}}}), {{}, {5}}},
        {"negative size ends the list", container(2, {{1, {4}}, {-5, {1, 2}}}), {{4}}},
        {"size past the end ends the list", container(2, {{1, {4}}, {3, {1, 2}}}), {{4}}},
        {"count above the entries held", container(1000000, {{1, {6}}}), {{6}}},
        {"header cut short", Bytes(oneEntry.begin(), oneEntry.begin() + 14), {}},
        {"one magic byte wrong", wrongMagic, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageContainer parsed;
        parsed.parse(c.buffer.data(), std::int64_t(c.buffer.size()));
        ASSERT_EQ(parsed.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(Bytes(parsed.entries[i].data, parsed.entries[i].data + parsed.entries[i].size), c.entries[i]);
            // In place: the entries point into the caller's buffer.
            EXPECT_GE(parsed.entries[i].data, c.buffer.data());
        }
    }
    EXPECT_TRUE(ImageContainer::hasMagic(container(0, {}).data(), 8));
    EXPECT_FALSE(ImageContainer::hasMagic(container(0, {}).data(), 7));
}

Bytes rgbPicture(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), {std::uint8_t(x), std::uint8_t(y), 200});
    }
    return rgb;
}

TEST(ImageContainerTest, PngPicturePadsAndFlips) {
    const Bytes png = encodePng(rgbPicture(100, 50).data(), 100, 50, false);
    const DecodedImage image = decodePngImage(png.data(), std::int64_t(png.size()));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.imageWidth, 100);
    EXPECT_EQ(image.imageHeight, 50);
    EXPECT_EQ(image.paddedWidth, 128);
    EXPECT_EQ(image.paddedHeight, 64);
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.pixelFormat, kPixelFormatRgb888);
    ASSERT_EQ(image.pixels.size(), 128u * 64 * 3);
    const auto at = [&](int row, int column) { return image.pixels.data() + (row * 128 + column) * 3; };
    // Rows 0 to 13 come below the picture and are zero.
    for (int row = 0; row < 14; ++row) {
        for (int column = 0; column < 128; ++column) ASSERT_EQ(at(row, column)[2], 0) << row;
    }
    // The picture's top row is the last row; its bottom row is row 14.
    EXPECT_EQ(Bytes(at(63, 5), at(63, 5) + 3), (Bytes{5, 0, 200}));
    EXPECT_EQ(Bytes(at(14, 99), at(14, 99) + 3), (Bytes{99, 49, 200}));
    // Columns right of the picture are zero.
    EXPECT_EQ(Bytes(at(63, 100), at(63, 100) + 3), (Bytes{0, 0, 0}));

    const Bytes square = encodePng(rgbPicture(64, 64).data(), 64, 64, false);
    const DecodedImage unpadded = decodePngImage(square.data(), std::int64_t(square.size()));
    EXPECT_EQ(unpadded.paddedWidth, 64);
    EXPECT_EQ(unpadded.paddedHeight, 64);
}

Bytes writePng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type, const Bytes& pixels) {
    Bytes out;
    PngStream stream;
    stream.openWriter(pngMemorySink, &out);
    EXPECT_EQ(stream.write(w, h, depth, type, pixels.data()), kPngOk);
    return out;
}

TEST(ImageContainerTest, PngPixelKinds) {
    struct Case {
        const char* name;
        Bytes file;
        int bytesPerPixel;
        Bytes firstPixel;  // the picture's top-left pixel, at the start of the last row
    };
    const std::vector<Case> cases = {
        {"grey becomes RGB", writePng(1, 1, 8, 0, {77}), 3, {77, 77, 77}},
        {"RGBA keeps alpha", writePng(1, 1, 8, 6, {1, 2, 3, 4}), 4, {1, 2, 3, 4}},
        {"palette is RGB", makePng(ihdr(2, 1, 8, 3), {0, 1, 0}, {255, 0, 0, 0, 0, 255}), 3, {0, 0, 255}},
        {"grey with alpha does not decode", writePng(1, 1, 8, 4, {1, 2}), 0, {}},
        {"16-bit does not decode", writePng(1, 1, 16, 2, {1, 2, 3, 4, 5, 6}), 0, {}},
        {"16-bit grey with alpha does not decode", writePng(1, 1, 16, 4, {1, 2, 3, 4}), 0, {}},
        {"broken file", Bytes(kPngFileSignature), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage image = decodePngImage(c.file.data(), std::int64_t(c.file.size()));
        if (c.bytesPerPixel == 0) {
            EXPECT_TRUE(image.empty());
            EXPECT_EQ(image.imageWidth, 0);
            continue;
        }
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(image.pixelFormat, c.bytesPerPixel == 4 ? kPixelFormatRgba8888 : kPixelFormatRgb888);
        const std::size_t last = std::size_t(image.paddedHeight - 1) * image.paddedWidth * image.bytesPerPixel;
        EXPECT_EQ(Bytes(image.pixels.begin() + last, image.pixels.begin() + last + c.firstPixel.size()), c.firstPixel);
    }
    EXPECT_TRUE(decodePngImage(nullptr, 0).empty());
}

TEST(ImageContainerTest, JpegPicture) {
    Bytes rgba;
    for (int i = 0; i < 8 * 8; ++i) rgba.insert(rgba.end(), {30, 140, 220, 255});
    const Bytes jpeg = encodeJpeg(rgba.data(), 8, 8, 90);
    ASSERT_TRUE(isJpegData(jpeg.data(), std::int64_t(jpeg.size())));
    const DecodedImage image = decodeJpegImage(jpeg.data(), std::int64_t(jpeg.size()));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.pixelFormat, kPixelFormatRgb888);
    EXPECT_EQ(image.paddedWidth, 32);
    const std::uint8_t* top = image.pixels.data() + std::size_t(31) * 32 * 3;
    EXPECT_NEAR(top[0], 30, 4);
    EXPECT_NEAR(top[1], 140, 4);
    EXPECT_NEAR(top[2], 220, 4);

    // Four channels from stb_image keep their alpha.
    const Bytes png = writePng(1, 1, 8, 6, {1, 2, 3, 40});
    const DecodedImage withAlpha = decodeJpegImage(png.data(), std::int64_t(png.size()));
    ASSERT_EQ(withAlpha.bytesPerPixel, 4);
    EXPECT_EQ(withAlpha.pixels[std::size_t(31) * 32 * 4 + 3], 40);

    const Bytes garbage = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    EXPECT_TRUE(decodeJpegImage(garbage.data(), std::int64_t(garbage.size())).empty());
    EXPECT_TRUE(decodeJpegImage(jpeg.data(), 0).empty());
}

TEST(ImageContainerTest, FileKinds) {
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_TRUE(isJpegData(jpeg.data(), 4));
    EXPECT_FALSE(isJpegData(jpeg.data(), 3));
    EXPECT_FALSE(isJpegData(Bytes{0xFF, 0xD8, 0, 0xD9}.data(), 4));
    EXPECT_TRUE(isPngData(kPngFileSignature.data(), 8));
    EXPECT_FALSE(isPngData(kPngFileSignature.data(), 7));
}

TEST(ImageContainerTest, PngReadsFromAStream) {
    const Bytes bytes = {1, 2, 3, 4, 5};
    ReadStream stream(bytes.data(), 5);
    Bytes out(4, 0);
    EXPECT_EQ(pngReadFromStream(out.data(), 1, 2, &stream), 2);
    EXPECT_EQ(pngReadFromStream(nullptr, 1, 1, &stream), 1);  // skips
    EXPECT_EQ(pngReadFromStream(out.data() + 2, 1, 4, &stream), 2);
    EXPECT_EQ(out, (Bytes{1, 2, 4, 5}));
    EXPECT_EQ(pngReadFromStream(out.data(), 1, 1, &stream), 0);
    EXPECT_FALSE(stream.failed);
}

TEST(ImageContainerTest, RawPixelByteCounts) {
    struct Case {
        std::int32_t format, width, height;
        std::int64_t bytes;
    };
    const std::vector<Case> cases = {
        {1, 3, 3, 9},   {7, 3, 3, 18},   {8, 3, 3, 27},        {9, 2, 2, 16},
        {9, -1, -1, -1},  // a (-1, -1) download
        {9, 0, 5, -1},  {5, 2, 2, -1},   {9, 65536, 65536, -1}, {9, 46341, 46341, -1},
        {1, 46340, 46340, 2147395600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(rawPixelByteCount(c.format, c.width, c.height), c.bytes);
    }
}

}  // namespace
}  // namespace keld
