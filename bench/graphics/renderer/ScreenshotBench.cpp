// Screenshot scaling in MB/s of source pixels against stb_image_resize's box
// filter on the same RGB images: a 1280 x 720 frame halved, shrunk to 853 x
// 480, copied at its size and enlarged to 1920 x 1080. stb allocates its
// scratch on every call, our scaler keeps its tables and buffers. Also a
// whole equal-size capture through the controller (read-back memory, scaling,
// publication), which allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "engine/graphics/renderer/ScreenshotScaler.h"

namespace {

constexpr int kSourceWidth = 1280;
constexpr int kSourceHeight = 720;

const std::vector<uint8_t>& frame(int pixelSize) {
    static std::vector<uint8_t> images[2];
    std::vector<uint8_t>& image = images[pixelSize - 3];
    if (image.empty()) {
        image.resize(size_t(kSourceWidth) * kSourceHeight * size_t(pixelSize));
        uint32_t state = 12345;
        for (uint8_t& byte : image) {
            state = state * 1664525u + 1013904223u;
            byte = uint8_t(state >> 24);
        }
    }
    return image;
}

void setBytes(benchmark::State& state, int pixelSize) {
    state.SetBytesProcessed(int64_t(state.iterations()) * kSourceWidth * kSourceHeight * pixelSize);
}

void BM_ScreenshotScaleKeld(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const std::vector<uint8_t>& source = frame(3);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 3);
    keld::ScreenshotScaler scaler;
    for (auto _ : state) {
        scaler.scale(source.data(), kSourceWidth, kSourceHeight, 3, out.data(), width, height, true);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, 3);
}
BENCHMARK(BM_ScreenshotScaleKeld)
    ->Args({640, 360})
    ->Args({853, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

void BM_ScreenshotScaleStbBox(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const std::vector<uint8_t>& source = frame(3);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 3);
    for (auto _ : state) {
        stbir_resize_uint8_generic(source.data(), kSourceWidth, kSourceHeight, 0, out.data(), width, height, 0, 3,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, 3);
}
BENCHMARK(BM_ScreenshotScaleStbBox)
    ->Args({640, 360})
    ->Args({853, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// What finishCapture does with an RGBA8 read-back of the whole frame, from
// the request to the published image.
void BM_ScreenshotEqualSizeCapture(benchmark::State& state) {
    const std::vector<uint8_t>& source = frame(4);
    keld::ScreenshotController controller;
    keld::ScreenshotController::CaptureInputs inputs;
    inputs.attachmentWidth = kSourceWidth;
    inputs.attachmentHeight = kSourceHeight;
    inputs.attachmentFormat = 9;
    inputs.flipRows = true;
    inputs.layoutWidth = 568.0f;  // a 16:9 stage, 320 high
    inputs.layoutHeight = 320.0f;
    for (auto _ : state) {
        controller.request(kSourceWidth, kSourceHeight, 0, 0, inputs.layoutWidth, inputs.layoutHeight);
        if (!controller.startCapture(inputs)) return state.SkipWithError("the capture did not start");
        std::memcpy(controller.readbackBuffer(source.size()), source.data(), source.size());
        controller.finishCapture();
        controller.publishScreenshot(nullptr);
    }
    setBytes(state, 4);
}
BENCHMARK(BM_ScreenshotEqualSizeCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
