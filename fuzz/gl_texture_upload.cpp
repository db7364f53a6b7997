// Texture set-up and uploads on the recording GL, which reads every byte GL
// would from the caller's memory. Input: the recorded version (bit 0 of byte
// 0: ES 2, else ES 3), format code, kind, levels, layers, width and height
// (one byte each, 1-256), then uploads of five bytes each (level, face,
// layer, a 16-bit byte count) with each image taken from the bytes left,
// copied into memory of exactly its byte count. Never a crash or an
// over-read; GL refuses nothing; a refused upload is not counted.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/gl/textures/GlFormatTables.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "tests/engine/graphics/gl/GlBackEndRun.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

int refusals = 0;

// The back end on the recording GL at a version, started again when the
// version changes.
RecordingGl& backEnd(int version) {
    static RecordingGl* recording = [] {
        auto* made = new RecordingGl();
        made->setLogging(false);
        setLogSink([](const std::string& line) {
            if (line.find("refused") != std::string::npos) ++refusals;
        });
        return made;
    }();
    static int running = 0;
    if (running != version) {
        if (running) test::stopGlBackEnd();
        // Every compressed family, so that compressed uploads reach GL.
        GlDeviceProfile profile = version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20();
        profile.addExtensions({"GL_EXT_texture_compression_bptc", "GL_KHR_texture_compression_astc_ldr",
                               "GL_IMG_texture_compression_pvrtc", "GL_AMD_compressed_ATC_texture",
                               "GL_EXT_texture_compression_s3tc", "GL_OES_compressed_ETC1_RGB8_texture",
                               "GL_OES_compressed_ETC2_RGBA8_texture"});
        recording->setProfile(profile);
        recording->install();
        if (!test::startGlBackEnd(version)) std::abort();
        running = version;
    }
    return *recording;
}

}  // namespace

KELD_FUZZ_TARGET(gl_texture_upload)(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const int version = (data[0] & 1) ? 20 : 30;
    RecordingGl& recording = backEnd(version);
    const uint8_t format = data[1] % kTextureFormatCodes;
    const uint8_t kinds[4] = {KdTexture::kKind2D, KdTexture::kKind2DArray, KdTexture::kKindCube, KdTexture::kKindUnset};
    const uint8_t kind = kinds[data[2] % 4];
    const uint8_t levels = data[3] % 16;
    const uint16_t layers = data[4] % 8;
    const uint16_t width = uint16_t(data[5] + 1);
    const uint16_t height = uint16_t(data[6] + 1);
    std::unique_ptr<KdTexture> made(graphicsFactory()->createTexture());
    auto& texture = static_cast<KdTexture_Gl&>(*made);
    texture.setup(KdTexture::kUsageSampled, kind, format, width, height, levels, layers);
    size_t at = 7;
    while (at + 5 <= size) {
        const int level = data[at] % 20;
        const int face = data[at + 1] % 8;
        const int layer = data[at + 2] % 10;
        uint32_t byteCount = uint32_t(data[at + 3] | data[at + 4] << 8);
        at += 5;
        // Byte count 0 says "uncompressed, a whole level": the caller's
        // memory then holds the level as the caller works it out.
        size_t held = byteCount;
        if (byteCount == 0) {
            const int w = std::max(width >> std::min(level, 15), 1);
            const int h = std::max(height >> std::min(level, 15), 1);
            held = size_t(std::max<int64_t>(textureSourcePixelBytes(format) * int64_t(w) * h, 0));
        }
        std::unique_ptr<uint8_t[]> image(new uint8_t[held ? held : 1]);
        for (size_t i = 0; i < held; ++i) image[i] = at < size ? data[at++] : uint8_t(i);
        const uint8_t before = texture.uploadedImages;
        const int refusedBefore = refusals;
        texture.upload(image.get(), level, face, layer, byteCount);
        if (refusals != refusedBefore && texture.uploadedImages != before) {
            std::fprintf(stderr, "a refused upload was counted\n");
            std::abort();
        }
    }
    made.reset();
    for (const RecordingGl::Error& error : recording.errors()) {
        std::fprintf(stderr, "GL refused %s\n", error.message.c_str());
        std::abort();
    }
    return 0;
}
