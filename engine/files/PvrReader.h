#pragma once
// A reader of PowerVR texture files: the version 3 header (52 bytes, "PVR"
// and 3, then meta data) and the legacy version 2 (52-byte) and version 1
// (44-byte) headers. Formats: PVRTC 2 and 4 bpp, ETC1, and the uncompressed
// A8, L8, LA88, RGB565, RGBA4444, RGB888 and RGBA8888. Anything else
// (PVRTC-II, RGBA5551, RGB555, twiddled legacy data other than PVRTC) is
// refused.
//
// The levels of a file are laid out one after the other from the start of
// the pixel data; they describe the first surface, which every surface of
// the file is read from.

#include <cstdint>

#include "engine/files/TextureImage.h"

namespace keld {

// Parses a whole PVR file. The header, the meta data and every level must
// lie inside the bytes; sides are 1 to 16384, levels at most the full mip
// chain, surfaces 1 to 6 (a legacy count of 0 means 6 for a cube map, else
// 1). PVRTC and ETC1 levels that `supported` says the device cannot sample
// are marked for software decoding (PVRTC then needs power-of-two sides).
// Anything else gives ok false and no levels.
TextureImage parsePvr(const std::uint8_t* bytes, std::int64_t size, const PixelFormatSupport& supported);

}  // namespace keld
