// Texture loads by name on the recording back end, which keeps a copy of
// every uploaded level as a GPU driver would take one.
// - A 1024 x 1024 PNG texture load against its peer: decoding the same bytes
//   alone plus a memcpy of the decoded pixels. The load adds the file read
//   and the variant choice.
// - 1024 x 1024 KTX (RGBA8) and PVR (PVRTC 4 bpp) loads with full mip chains.
//   Their peers are BM_KtxBareRead and BM_PvrBareRead (bench/files): a bare
//   read() of files of the same size. The levels go up from the file's own
//   bytes, so a load should cost about that read plus the driver's copy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ImageContainer.h"
#include "engine/files/PngCodec.h"
#include "engine/files/PvrtcDecoder.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/texture/TextureData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTextureLoadBenchSide = 1024;

void putWord(Bytes& file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = std::uint8_t(value >> (8 * i));
}

Bytes pictureFile() {
    Bytes pixels(std::size_t(kTextureLoadBenchSide) * kTextureLoadBenchSide * 3);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1103515245u + 12345u;
        pixels[i] = std::uint8_t(i / 3 % kTextureLoadBenchSide / 4 + (state >> 29));  // a gradient with some grain
    }
    return keld::encodePng(pixels.data(), kTextureLoadBenchSide, kTextureLoadBenchSide, false);
}

Bytes ktxTextureLoadBenchFile() {
    Bytes file(64);
    const std::uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(file.data(), identifier, sizeof identifier);
    putWord(file, 12, 0x04030201);
    putWord(file, 28, 0x8058);  // GL_RGBA8
    putWord(file, 36, kTextureLoadBenchSide);
    putWord(file, 40, kTextureLoadBenchSide);
    putWord(file, 52, 1);
    putWord(file, 56, 11);
    for (std::uint32_t side = kTextureLoadBenchSide; side >= 1; side /= 2) {
        file.resize(file.size() + 4);
        putWord(file, file.size() - 4, side * side * 4);
        file.resize(file.size() + side * side * 4, 0x40);
    }
    return file;
}

Bytes pvrTextureLoadBenchFile() {
    Bytes file(52);
    putWord(file, 0, 0x03525650);
    putWord(file, 8, 3);  // PVRTC 4 bpp RGBA
    putWord(file, 24, kTextureLoadBenchSide);
    putWord(file, 28, kTextureLoadBenchSide);
    putWord(file, 32, 1);
    putWord(file, 36, 1);
    putWord(file, 40, 1);
    putWord(file, 44, 11);
    for (int side = kTextureLoadBenchSide; side >= 1; side /= 2) file.resize(file.size() + keld::pvrtcLevelSize(side, side, false), 0x35);
    return file;
}

std::string* folder = nullptr;

// The bundle folder, written once and removed at exit.
const std::string& bundleFolder() {
    if (folder) return *folder;
    folder = new std::string("/tmp/keld_texload_" + std::to_string(getpid()) + "/");
    std::filesystem::create_directories(*folder);
    const std::pair<const char*, Bytes> files[] = {
        {"picture.png", pictureFile()}, {"levels.ktx", ktxTextureLoadBenchFile()}, {"blocks.pvr", pvrTextureLoadBenchFile()}};
    for (const auto& [name, bytes] : files)
        keld::File::writeFile(*folder + name, bytes.data(), std::int32_t(bytes.size()), false);
    std::atexit([] { std::filesystem::remove_all(*folder); });
    return *folder;
}

// Runs graphics on the recording back end over the bundle, on a device that
// samples PVRTC, for the life of one benchmark; load lines go nowhere.
class LoadRun {
public:
    LoadRun() {
        keld::setLogSink([](const std::string&) {});
        keld::File::setResourceRoot(bundleFolder());
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        keld::DriverTextureFormats answers;
        answers.pvrtc = answers.s3tc = true;
        keld::resetTextureFormatProbe();
        keld::probeTextureFormats(answers);
        keld::fillPixelFormatSupport(answers);
    }
    ~LoadRun() {
        keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UNLOAD_TEXTURES);
        keld::stopRecordingGraphics();
        keld::resetTextureFormatProbe();
        keld::File::setResourceRoot("");
        keld::setLogSink(nullptr);
    }
};

void loadByName(benchmark::State& state, const char* name, const char* file) {
    LoadRun run;
    keld::TextureData texture(name);
    for (auto _ : state) {
        texture.unload();
        if (!texture.load()) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(bundleFolder() + file)));
}

void BM_PngTextureLoad(benchmark::State& state) { loadByName(state, "picture", "picture.png"); }
void BM_KtxTextureLoad(benchmark::State& state) { loadByName(state, "levels", "levels.ktx"); }
void BM_PvrTextureLoad(benchmark::State& state) { loadByName(state, "blocks", "blocks.pvr"); }

void BM_PngDecodeAndCopy(benchmark::State& state) {
    const keld::FileBuffer file = keld::File::readAll(bundleFolder() + "picture.png", keld::kLocationAbsolute);
    Bytes copy(std::size_t(kTextureLoadBenchSide) * kTextureLoadBenchSide * 3);
    for (auto _ : state) {
        const keld::DecodedImage image = keld::decodePngImage(file.data(), file.length());
        std::memcpy(copy.data(), image.pixels.data(), std::min(copy.size(), image.pixels.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * file.length());
}

}  // namespace

BENCHMARK(BM_PngTextureLoad);
BENCHMARK(BM_PngDecodeAndCopy);
BENCHMARK(BM_KtxTextureLoad);
BENCHMARK(BM_PvrTextureLoad);
