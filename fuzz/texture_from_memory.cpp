// Fills a texture from arbitrary bytes on the recording back end. The first
// five bytes are the raw pixel format and the width and height (16 bits
// each, little-endian); the rest is the buffer: an rkmi container, a PNG or
// JPEG file or raw pixels. The load never fails, and what the texture holds
// is exactly what its storage needs.
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/app/Device.h"
#include "engine/files/ImageContainer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "engine/resources/texture/TextureData.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Large picture headers are legal; keep each run small.
constexpr uint64_t kMaxPicturePixels = 4u << 20;

keld::TextureData& texture() {
    static keld::TextureData* made = [] {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        return new keld::TextureData("fuzz");
    }();
    return *made;
}

bool textureSmallEnough(const uint8_t* bytes, int64_t length) {
    if (keld::ImageContainer::hasMagic(bytes, length)) {
        keld::ImageContainer container;
        container.parse(bytes, length);
        if (container.entries.empty()) return true;
        bytes = container.entries[0].data;
        length = container.entries[0].size;
    }
    int w = 0, h = 0, c = 0;
    if (length > 0x7fffffff || !stbi_info_from_memory(bytes, int(length), &w, &h, &c)) return true;
    return uint64_t(w) * uint64_t(h) <= kMaxPicturePixels;
}

}  // namespace

KELD_FUZZ_TARGET(texture_from_memory)(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int32_t format = data[0];
    const int32_t width = data[1] | (data[2] << 8);
    const int32_t height = data[3] | (data[4] << 8);
    // The loader writes alpha bytes into the caller's buffer: give it a copy.
    std::vector<uint8_t> buffer(data + 5, data + size);
    if (!textureSmallEnough(buffer.data(), int64_t(buffer.size()))) return 0;

    keld::TextureData& t = texture();
    t.unload();
    keld::recordingLog().clear();
    t.loadFromMemory(buffer.empty() ? nullptr : buffer.data(), int64_t(buffer.size()), format, width, height);
    const auto& recorded = *static_cast<keld::KdTexture_Rec*>(t.texture());
    const size_t bytes = size_t(recorded.width) * recorded.height * keld::recordedBytesPerPixel(recorded.format);
    if (!t.loaded || !t.isReady() || bytes == 0 || recorded.image(0).size() != bytes) std::abort();
    if (t.uvWidth != recorded.width || t.uvHeight != recorded.height || t.imageWidth > t.uvWidth) std::abort();
    return 0;
}
