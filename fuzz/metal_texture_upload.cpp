// Random texture set-ups and uploads through the Metal back end on the fake:
// codes, kinds, sizes, levels, faces, layers and byte counts. No read past
// the data (the fake reads exactly what Metal would), and every refusal is
// logged and not counted.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/TextureFormatCodes.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct MetalUploadReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | (at < size ? data[at++] : 0u);
        return v;
    }
};

keld::MtlRef<keld::RecordingMetal>& device() {
    static auto* fake = [] {
        keld::setLogSink([](const std::string&) {});
        auto* made = new keld::MtlRef<keld::RecordingMetal>(keld::RecordingMetal::make());
        (*made)->logging = false;
        keld::setPlatformMetalDevice(*made);
        keld::setGraphicsApi(keld::kGraphicsApiMetal, 10);
        keld::initGraphics(1, 9, 61);
        return made;
    }();
    return *fake;
}

}  // namespace

KELD_FUZZ_TARGET(metal_texture_upload)(const uint8_t* data, size_t size) {
    device();
    MetalUploadReader in{data, size};
    auto* texture = static_cast<keld::KdTexture_Mtl*>(keld::graphicsFactory()->createTexture());
    std::unique_ptr<keld::KdTexture> owner(texture);
    const uint8_t code = uint8_t(in.take(1) % 70);
    const uint8_t kind = uint8_t(in.take(1) % 4);  // 3: unset
    const uint16_t width = uint16_t(in.take(2) % 300);
    const uint16_t height = uint16_t(in.take(2) % 300);
    const uint8_t levels = uint8_t(in.take(1) % 12);
    const uint16_t layers = uint16_t(in.take(1) % 6);
    const uint32_t usage = in.take(1) % 4;
    texture->setup(usage, kind == 3 ? keld::KdTexture::kKindUnset : kind, code, width, height, levels, layers);
    for (int upload = 0; upload < 4 && in.at < in.size; ++upload) {
        const int level = int(in.take(1) % 14) - 1;
        const int face = int(in.take(1) % 8) - 1;
        const int layer = int(in.take(1) % 8) - 1;
        const uint32_t claimed = in.take(3);
        // The image holds exactly the bytes the caller says; a count of 0
        // means the level's size, which the caller then holds.
        const int w = std::max(texture->width >> std::max(level, 0), 1);
        const int h = std::max(texture->height >> std::max(level, 0), 1);
        const int64_t levelBytes = keld::textureUploadByteCount(texture->format, w, h);
        size_t bytes = claimed;
        if (claimed == 0) bytes = levelBytes > 0 ? size_t(levelBytes) : 0;
        bytes = std::min<size_t>(bytes, 1 << 20);
        std::vector<uint8_t> image(bytes);
        for (size_t i = 0; i < bytes; ++i) image[i] = uint8_t(i * 31 + upload);
        // Claims the bytes it has: over-long claims are clipped with the
        // buffer, so a count never promises what is not there.
        const uint32_t count = claimed == 0 ? 0 : uint32_t(bytes);
        const int before = texture->uploadedImages;
        texture->upload(bytes ? image.data() : nullptr, level, face, layer, count);
        if (texture->uploadedImages < before) __builtin_trap();
    }
    return 0;
}
