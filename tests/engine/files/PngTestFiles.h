#pragma once
// Hand-built PNG files for the tests: chunks with their CRCs, an IHDR and a
// whole file from filtered rows.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"

namespace keld {

using Bytes = std::vector<std::uint8_t>;

inline void putWord(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline void addChunk(Bytes& out, const char* type, const Bytes& data) {
    putWord(out, std::uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putWord(out, crc32(typed.data(), typed.size()));
}

inline Bytes ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type, std::uint8_t interlace = 0) {
    Bytes d;
    putWord(d, w);
    putWord(d, h);
    d.insert(d.end(), {depth, type, 0, 0, interlace});
    return d;
}

inline const Bytes kPngFileSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// A PNG from a header, filtered rows (filter byte included) and optional
// palette; the compressed rows are split over `idatCount` chunks.
inline Bytes makePng(const Bytes& header, const Bytes& rows, const Bytes& palette = {}, int idatCount = 1,
              const Bytes* afterImage = nullptr) {
    Bytes out = kPngFileSignature;
    addChunk(out, "IHDR", header);
    if (!palette.empty()) addChunk(out, "PLTE", palette);
    const Bytes packed = zlibCompress(rows.data(), rows.size());
    const std::size_t piece = (packed.size() + idatCount - 1) / idatCount;
    for (std::size_t at = 0; at < packed.size(); at += piece) {
        addChunk(out, "IDAT", Bytes(packed.begin() + at, packed.begin() + std::min(packed.size(), at + piece)));
    }
    if (afterImage) out.insert(out.end(), afterImage->begin(), afterImage->end());
    addChunk(out, "IEND", {});
    return out;
}

}  // namespace keld
