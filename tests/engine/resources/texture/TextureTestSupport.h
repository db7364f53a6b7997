#pragma once
// Texture resources on the recording back end: a temporary bundle probed with
// per-case driver answers, a recording texture user, picture files built in
// memory, and what reached a texture's recording object.

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/PngCodec.h"
#include "engine/files/ResourceVariants.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/resources/texture/TextureUser.h"
#include "engine/files/FileTestSupport.h"
#include "engine/files/PngTestFiles.h"
#include "engine/files/TextureFileFixtures.h"

namespace keld::testing {

using test::Bytes;

// A texture user that writes what it heard into a journal.
struct RecordingTextureUser : TextureUser {
    explicit RecordingTextureUser(std::string name = "user", std::vector<std::string>* journal = nullptr)
        : name(std::move(name)), journal(journal) {}
    void updateTextureDimensions() override {
        ++updates;
        if (journal) journal->push_back(name + ".update");
    }
    void onTextureReleased() override {
        ++releases;
        if (journal) journal->push_back(name + ".released");
    }
    std::string name;
    std::vector<std::string>* journal;
    int updates = 0;
    int releases = 0;
};

inline DriverTextureFormats allFormats() { return {true, true, true, true, true, true, true}; }

inline std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An RGB (or RGBA) PNG whose pixel (x, y) is {x, y, blue} (and alpha 200).
inline Bytes pngFile(int width, int height, bool alpha = false, uint8_t blue = 7) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(uint8_t(x));
            pixels.push_back(uint8_t(y));
            pixels.push_back(blue);
            if (alpha) pixels.push_back(200);
        }
    }
    return encodePng(pixels.data(), width, height, alpha);
}

// A JPEG of one flat grey (`channels` 1) or colour (3) value.
inline Bytes jpegFile(int width, int height, int channels, uint8_t value) {
    const Bytes pixels(size_t(width) * height * channels, value);
    Bytes out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* sink = static_cast<Bytes*>(context);
            sink->insert(sink->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels.data(), 95);
    return out;
}

// An 8-bit grey-with-alpha PNG, which the decoder refuses.
inline Bytes greyAlphaPngFile(int width, int height) {
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) rows.insert(rows.end(), {uint8_t(x * 9), 255});
    }
    return makePng(ihdr(uint32_t(width), uint32_t(height), 8, 4), rows);
}

// A DXT5 DDS of `levels` levels; block bytes count up.
inline Bytes ddsDxt5File(uint32_t width, uint32_t height, uint32_t levels) {
    size_t dataBytes = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l);
        dataBytes += size_t((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    Bytes file(128);
    std::memcpy(file.data(), "DDS ", 4);
    test::putWord(file, 4, 124);
    test::putWord(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    test::putWord(file, 12, height);
    test::putWord(file, 16, width);
    test::putWord(file, 28, levels);
    test::putWord(file, 76, 32);
    test::putWord(file, 80, 0x4);
    std::memcpy(file.data() + 84, "DXT5", 4);
    test::putWord(file, 108, 0x1000);
    test::appendData(file, dataBytes);
    return file;
}

// The rkmi container of these pictures.
inline Bytes rkmiFile(const std::vector<Bytes>& entries) {
    Bytes out = {'r', 'k', 'm', 'i', 0, 1, 2, 3};
    test::appendWord(out, 0);
    test::appendWord(out, uint32_t(entries.size()));
    for (const Bytes& entry : entries) {
        test::appendWord(out, uint32_t(entry.size()));
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

// Runs each test on the recording back end over a temporary bundle; every
// texture the test registered (and the noise texture) is deleted before
// graphics stops.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        test::clearFileState();
        resetTextureFormatProbe();
        File::defaultVariantTags = 0;
        // Shader files an earlier test read from its bundle (the Mesa tests)
        // would give the built-in shaders those files' interface instead of
        // the recording default; with no shader alive, nothing holds pieces.
        if (!sourcePieceCache().empty() && KdShader::registry().liveCount() == 0) clearShaderFileCaches();
        recordingLog().clear();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        // The first texture of the process makes the noise texture: done
        // here, so the tests' logs hold their own textures only.
        TextureData::emptyTexture();
        recordingLog().clear();
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        TextureData::renderTargetTextures().clear();
        stopRecordingGraphics();
        recordingLog().clear();
        test::clearFileState();
        resetTextureFormatProbe();
        fillPixelFormatSupport({});
        File::defaultVariantTags = 0;
        clearQuitRequest();
        resetDeviceValues();
    }

    // Writes the files into the bundle folder, makes it the bundle and
    // probes it with the driver's answers (which also fill the table of
    // sampled pixel formats).
    void useBundle(const std::map<std::string, Bytes>& files, const DriverTextureFormats& driver = allFormats()) {
        for (const auto& [name, bytes] : files) bundle.write(name, asText(bytes));
        File::setResourceRoot("");
        File::setResourceRoot(bundle.dir());
        resetTextureFormatProbe();
        probeTextureFormats(driver);
        fillPixelFormatSupport(driver);
    }

    static KdTexture_Rec& recorded(const TextureData& texture) {
        return *static_cast<KdTexture_Rec*>(texture.texture());
    }
    // The log lines of one texture object since the last clear, "texture."
    // and "factory.texture" lines only, without the id.
    static std::vector<std::string> textureLog(const TextureData& texture) {
        const std::string id = " id=" + std::to_string(texture.texture()->registryId);
        std::vector<std::string> out;
        for (std::string line : recordingLog().lines()) {
            if (line.rfind("texture.", 0) != 0 && line.rfind("factory.texture ", 0) != 0) continue;
            const size_t at = line.find(id);
            if (at == std::string::npos || (at + id.size() < line.size() && line[at + id.size()] != ' ')) continue;
            line.erase(at, id.size());
            out.push_back(line);
        }
        return out;
    }

    test::TempFolder bundle;
};

}  // namespace keld::testing
