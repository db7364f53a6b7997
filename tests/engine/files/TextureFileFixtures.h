#pragma once
// Small PVR and KTX files built in memory for the texture reader tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace keld::test {

using Bytes = std::vector<std::uint8_t>;

inline void putWord(Bytes& file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = std::uint8_t(value >> (8 * i));
}

inline void appendWord(Bytes& file, std::uint32_t value) {
    file.resize(file.size() + 4);
    putWord(file, file.size() - 4, value);
}

// Pixel data bytes that count up, so a level's first byte tells where it starts.
inline void appendData(Bytes& file, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) file.push_back(std::uint8_t(file.size()));
}

struct PvrV3 {
    std::uint32_t width = 4, height = 4;
    // Channel names and bit rates ("rgba", 8 8 8 8), or a compressed-format
    // number when `compressed` is 0 or more.
    const char* channels = "rgba";
    std::uint8_t bits[4] = {8, 8, 8, 8};
    std::int64_t compressed = -1;
    std::uint32_t surfaces = 1, faces = 1, levels = 1, metaSize = 0;
};

inline Bytes pvrV3(const PvrV3& h, std::size_t dataBytes) {
    Bytes file(52);
    putWord(file, 0, 0x03525650);
    if (h.compressed >= 0) {
        putWord(file, 8, std::uint32_t(h.compressed));
    } else {
        std::memcpy(file.data() + 8, h.channels, std::strlen(h.channels));
        std::memcpy(file.data() + 12, h.bits, 4);
    }
    putWord(file, 24, h.height);
    putWord(file, 28, h.width);
    putWord(file, 32, 1);
    putWord(file, 36, h.surfaces);
    putWord(file, 40, h.faces);
    putWord(file, 44, h.levels);
    putWord(file, 48, h.metaSize);
    appendData(file, h.metaSize + dataBytes);
    return file;
}

struct PvrLegacy {
    std::uint32_t headerSize = 52;  // 52 version 2, 44 version 1
    std::uint32_t width = 4, height = 4;
    std::uint32_t mipCount = 0;  // levels - 1
    std::uint32_t flags = 18;    // low byte: pixel type (18 RGBA8888)
    std::uint32_t alphaMask = 0;
    std::uint32_t surfaces = 0;  // version 2 only
};

inline Bytes pvrLegacy(const PvrLegacy& h, std::size_t dataBytes) {
    Bytes file(h.headerSize);
    putWord(file, 0, h.headerSize);
    putWord(file, 4, h.height);
    putWord(file, 8, h.width);
    putWord(file, 12, h.mipCount);
    putWord(file, 16, h.flags);
    putWord(file, 40, h.alphaMask);
    if (h.headerSize == 52) {
        std::memcpy(file.data() + 44, "PVR!", 4);
        putWord(file, 48, h.surfaces);
    }
    appendData(file, dataBytes);
    return file;
}

struct Ktx {
    std::uint32_t glInternalFormat = 0x8058;  // GL_RGBA8
    std::uint32_t width = 4, height = 4, levels = 1;
    std::vector<std::string> pairs;  // key/value pairs, each stored whole
    std::vector<std::uint32_t> imageSizes;  // one per level
    // Overrides bytesOfKeyValueData when not -1.
    std::int64_t keyValueBytes = -1;
};

inline Bytes ktx(const Ktx& h) {
    static const std::uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes file(64);
    std::memcpy(file.data(), kIdentifier, 12);
    putWord(file, 12, 0x04030201);
    putWord(file, 28, h.glInternalFormat);
    putWord(file, 36, h.width);
    putWord(file, 40, h.height);
    putWord(file, 52, 1);
    putWord(file, 56, h.levels);
    Bytes pairs;
    for (const std::string& pair : h.pairs) {
        appendWord(pairs, std::uint32_t(pair.size()));
        pairs.insert(pairs.end(), pair.begin(), pair.end());
        while (pairs.size() % 4) pairs.push_back(0);
    }
    putWord(file, 60, h.keyValueBytes >= 0 ? std::uint32_t(h.keyValueBytes) : std::uint32_t(pairs.size()));
    file.insert(file.end(), pairs.begin(), pairs.end());
    for (std::uint32_t size : h.imageSizes) {
        appendWord(file, size);
        appendData(file, size);
        while (file.size() % 4) file.push_back(0);
    }
    return file;
}

}  // namespace keld::test
