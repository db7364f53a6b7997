#include "engine/files/TextureImage.h"

namespace keld {

std::vector<std::uint8_t> TextureImage::decodeLevel(std::size_t index) const {
    const TextureLevel& level = levels[index];
    return decodeTextureLevel(storedFormat, level.data, level.size, level.width, level.height);
}

void chooseUploadFormat(TextureImage& image, const PixelFormatSupport& supported) {
    image.softwareDecode =
        hasSoftwareDecoder(image.storedFormat) && !pixelFormatSampleable(image.storedFormat, supported);
    image.pixelFormat = image.softwareDecode ? kPixelFormatRgba8888 : image.storedFormat;
}

TextureImage textureImageOfDds(const DdsImage& dds, const PixelFormatSupport& supported) {
    TextureImage image;
    if (!dds.ok) return image;
    image.ok = true;
    image.storedFormat = dds.pixelFormat;
    image.width = dds.width;
    image.height = dds.height;
    image.surfaceCount = 1;
    for (const DdsLevel& l : dds.levels) image.levels.push_back({l.data, l.size, l.width, l.height});
    chooseUploadFormat(image, supported);
    return image;
}

}  // namespace keld
