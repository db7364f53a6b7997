#include "engine/graphics/objects/TextureFormatCodes.h"

#include "engine/files/TexturePixelFormats.h"

namespace keld {

int textureSourcePixelBytes(int code) {
    // 4 is one half float, 10 four bytes, 11 a packed word, 12 two half
    // floats, 13 two words.
    static constexpr int8_t kBytes[14] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 4, 4, 4, 4, 8};
    return code >= 0 && code < 14 ? kBytes[code] : 0;
}

int64_t textureUploadByteCount(int code, int width, int height) {
    if (isCompressedUploadCode(code)) return textureLevelByteCount(int16_t(code), width, height);
    const int bytes = textureSourcePixelBytes(code);
    if (bytes == 0 || width < 1 || height < 1) return -1;
    return int64_t(width) * height * bytes;
}

}  // namespace keld
