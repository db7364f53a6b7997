#pragma once
// Our own reader of KTX 1 texture files (the Khronos texture container):
// the 64-byte header, the key/value block, which is skipped, then per level
// an int32 imageSize, that many bytes and padding to a multiple of 4. One
// face per file; the identifier and endianness fields are not compared.

#include <cstdint>

#include "engine/files/TextureImage.h"

namespace keld {

// The pixel-format code of a glInternalFormat: GL_RGBA8 9, S3TC DXT1 RGB ..
// DXT5 18..21, BPTC RGBA 22, ASTC 4x4 .. 12x12 23..36, ATC RGB 51, ATC
// explicit alpha 52, ATC interpolated alpha 53, ETC1 54, ETC2 RGBA8 EAC 59;
// 0 for any other value.
std::int16_t ktxPixelFormat(std::uint32_t glInternalFormat);

// Parses a whole KTX file. Refused (ok false, no levels): a glInternalFormat
// outside the table, a width or height (pixelHeight 0 counts as 1) outside
// 1..16384, more levels than the full mip chain (0 counts as 1), a key/value
// pair with a negative size or running past its block, and a level whose
// imageSize is fewer bytes than its format needs or runs past the end.
// Levels are never decoded in software: the loader refuses a compressed
// format the device cannot sample.
TextureImage parseKtx(const std::uint8_t* bytes, std::int64_t size);

}  // namespace keld
