// Texture files: reading a KTX or PVR file whole and laying out its levels
// against a bare read() of the same file (the levels point into its bytes,
// so the parse should add next to nothing), and software PVRTC decoding in
// bytes of RGBA output per second against a memcpy of that output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/KtxReader.h"
#include "engine/files/PvrReader.h"
#include "engine/files/PvrtcDecoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTextureReaderBenchSide = 1024;

void put(Bytes& file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = std::uint8_t(value >> (8 * i));
}

void appendNoise(Bytes& file, std::int64_t count) {
    std::uint32_t state = 12345;
    for (std::int64_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        file.push_back(std::uint8_t(state >> 24));
    }
}

// 1024 x 1024 RGBA8, full mip chain.
Bytes ktxFile() {
    Bytes file(64);
    const std::uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(file.data(), identifier, 12);
    put(file, 12, 0x04030201);
    put(file, 28, 0x8058);
    put(file, 36, kTextureReaderBenchSide);
    put(file, 40, kTextureReaderBenchSide);
    put(file, 52, 1);
    put(file, 56, 11);
    for (int side = kTextureReaderBenchSide; side >= 1; side /= 2) {
        const std::uint32_t size = std::uint32_t(side) * side * 4;
        file.resize(file.size() + 4);
        put(file, file.size() - 4, size);
        appendNoise(file, size);
    }
    return file;
}

// 1024 x 1024 PVRTC 4 bpp, version 3 header, full mip chain.
Bytes pvrFile() {
    Bytes file(52);
    put(file, 0, 0x03525650);
    put(file, 8, 3);
    put(file, 24, kTextureReaderBenchSide);
    put(file, 28, kTextureReaderBenchSide);
    put(file, 32, 1);
    put(file, 36, 1);
    put(file, 40, 1);
    put(file, 44, 11);
    for (int side = kTextureReaderBenchSide; side >= 1; side /= 2) appendNoise(file, keld::pvrtcLevelSize(side, side, false));
    return file;
}

// The file in /tmp, written once and removed at exit.
const std::string& benchFile(const char* name, Bytes (*make)()) {
    static std::vector<std::string>* paths = new std::vector<std::string>;
    const std::string path = "/tmp/keld_texbench_" + std::to_string(getpid()) + "_" + name;
    for (const std::string& p : *paths)
        if (p == path) return p;
    const Bytes bytes = make();
    keld::File::writeFile(path, bytes.data(), std::int32_t(bytes.size()), false);
    if (paths->empty()) {
        std::atexit([] {
            for (const std::string& p : *paths) std::remove(p.c_str());
        });
    }
    paths->push_back(path);
    return paths->back();
}

std::int64_t fileSize(const std::string& path) {
    keld::KeldReadFile file(path, keld::kLocationAbsolute);
    return file.length;
}

template <typename Parse>
void readAndParse(benchmark::State& state, const std::string& path, Parse parse) {
    for (auto _ : state) {
        keld::KeldReadFile file(path, keld::kLocationAbsolute);
        const keld::TextureImage image = parse(file.bytes, file.length);
        if (!image.ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(image.levels.data());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

void BM_KtxLoad(benchmark::State& state) {
    readAndParse(state, benchFile("rgba8.ktx", ktxFile),
                 [](const std::uint8_t* bytes, std::int64_t size) { return keld::parseKtx(bytes, size); });
}

void BM_PvrLoad(benchmark::State& state) {
    static const keld::PixelFormatSupport pvrtc = keld::pixelFormatSupportOf({false, false, true});
    readAndParse(state, benchFile("pvrtc4.pvr", pvrFile), [](const std::uint8_t* bytes, std::int64_t size) {
        return keld::parsePvr(bytes, size, pvrtc);
    });
}

// The floor: open, size by lseek, one allocation, read(), close.
void bareRead(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        auto* bytes = new std::uint8_t[std::size_t(size) + 1];
        ssize_t got = read(fd, bytes, std::size_t(size));
        bytes[got > 0 ? got : 0] = 0;
        close(fd);
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

void BM_KtxBareRead(benchmark::State& state) { bareRead(state, benchFile("rgba8.ktx", ktxFile)); }
void BM_PvrBareRead(benchmark::State& state) { bareRead(state, benchFile("pvrtc4.pvr", pvrFile)); }

void BM_PvrtcDecode(benchmark::State& state) {
    const bool twoBit = state.range(0) == 2;
    Bytes blocks;
    appendNoise(blocks, keld::pvrtcLevelSize(kTextureReaderBenchSide, kTextureReaderBenchSide, twoBit));
    for (auto _ : state) {
        const Bytes rgba = keld::decodePvrtc(blocks.data(), std::int64_t(blocks.size()), kTextureReaderBenchSide, kTextureReaderBenchSide, twoBit);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kTextureReaderBenchSide) * kTextureReaderBenchSide * 4);
}

// The peer: one allocation and a copy of as many RGBA bytes.
void BM_PvrtcOutputMemcpy(benchmark::State& state) {
    const Bytes source(std::size_t(kTextureReaderBenchSide) * kTextureReaderBenchSide * 4, 0x5a);
    for (auto _ : state) {
        Bytes copy(source.size());
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
}

}  // namespace

BENCHMARK(BM_KtxLoad);
BENCHMARK(BM_KtxBareRead);
BENCHMARK(BM_PvrLoad);
BENCHMARK(BM_PvrBareRead);
BENCHMARK(BM_PvrtcDecode)->Arg(4)->Arg(2);
BENCHMARK(BM_PvrtcOutputMemcpy);
