// PNG decoding speed in bytes of decoded pixels per second: the engine's
// reader against libpng and stb_image on the same files, written by libpng
// with adaptive filtering.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stb/stb_image.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/files/PngCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kSide = 1024;

// A picture-like image: smooth gradients with some noise.
Bytes picture(int channels) {
    std::mt19937 random(99);
    Bytes pixels(std::size_t(kSide) * kSide * channels);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int smooth = (x * (c + 1) + y * (3 - c)) / 8;
                pixels[(std::size_t(y) * kSide + x) * channels + c] = std::uint8_t(smooth + int(random() % 7));
            }
        }
    }
    return pixels;
}

// libpng reports errors by longjmp, so these keep no objects with
// destructors in the frame that calls setjmp.
bool writeWithLibpng(const std::uint8_t* pixels, int channels, Bytes* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* sink = static_cast<Bytes*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) png_write_row(png, pixels + std::size_t(y) * kSide * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct MemorySource {
    const Bytes* bytes;
    std::size_t at;
};

bool readWithLibpng(MemorySource* source, png_bytep* rows) {
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        return false;
    }
    png_set_read_fn(read, source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<MemorySource*>(png_get_io_ptr(p));
        if (s->at + length > s->bytes->size()) png_error(p, "short");
        std::memcpy(data, s->bytes->data() + s->at, length);
        s->at += length;
    });
    png_read_info(read, info);
    png_read_image(read, rows);
    png_destroy_read_struct(&read, &info, nullptr);
    return true;
}

Bytes encodeWithLibpng(const Bytes& pixels, int channels) {
    Bytes out;
    if (!writeWithLibpng(pixels.data(), channels, &out)) out.clear();
    return out;
}

const Bytes& file(int channels) {
    static const Bytes rgb = encodeWithLibpng(picture(3), 3);
    static const Bytes rgba = encodeWithLibpng(picture(4), 4);
    return channels == 4 ? rgba : rgb;
}

void BM_PngDecode_Keld(benchmark::State& state) {
    const int channels = int(state.range(0));
    const Bytes& png = file(channels);
    Bytes pixels(std::size_t(kSide) * kSide * channels);
    for (auto _ : state) {
        keld::PngMemorySource source{png.data(), png.size(), 0};
        keld::PngStream stream;
        if (stream.openReader(keld::pngReadFromMemory, &source) != keld::kPngOk ||
            stream.decode(pixels.data(), pixels.size()) != keld::kPngOk) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_PngDecode_Keld)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PngDecode_Libpng(benchmark::State& state) {
    const int channels = int(state.range(0));
    const Bytes& png = file(channels);
    Bytes pixels(std::size_t(kSide) * kSide * channels);
    std::vector<png_bytep> rows(kSide);
    for (int y = 0; y < kSide; ++y) rows[y] = pixels.data() + std::size_t(y) * kSide * channels;
    for (auto _ : state) {
        MemorySource source{&png, 0};
        if (!readWithLibpng(&source, rows.data())) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_PngDecode_Libpng)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PngDecode_StbImage(benchmark::State& state) {
    const int channels = int(state.range(0));
    const Bytes& png = file(channels);
    for (auto _ : state) {
        int w = 0, h = 0, c = 0;
        stbi_uc* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &c, 0);
        if (!pixels) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * channels);
}
BENCHMARK(BM_PngDecode_StbImage)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PngEncodeKeld(benchmark::State& state) {
    const Bytes pixels = picture(4);
    for (auto _ : state) {
        const Bytes png = keld::encodePng(pixels.data(), kSide, kSide, true);
        benchmark::DoNotOptimize(png.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_PngEncodeKeld)->Unit(benchmark::kMillisecond);

}  // namespace
