// Streaming the bundle's 8 s Ogg music loop in 32768-frame chunks, as the
// stream thread reads it, against stb_vorbis decoding the same file whole
// in one call. "audio_x_realtime" is seconds of audio decoded per second.
#include <benchmark/benchmark.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/PcmChunk.h"
#include "platform/linux/MusicDecoder.h"

namespace {

using namespace keld;
using namespace keld::linux_platform;

const std::vector<uint8_t>& musicLoop() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(std::string(KELD_TEST_BUNDLE_DIR) + "music_loop.ogg", std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

void reportAudio(benchmark::State& state, double secondsPerPass) {
    state.counters["audio_x_realtime"] =
        benchmark::Counter(secondsPerPass * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MusicChunks_Ogg(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = musicLoop();
    double seconds = 0.0;
    for (auto _ : state) {
        MusicDecoder decoder;
        if (!decoder.open(bytes, MusicKind::Ogg, "music_loop.ogg")) {
            state.SkipWithError("music_loop.ogg does not open");
            return;
        }
        int64_t frames = 0;
        for (int32_t index = 0;; ++index) {
            PcmChunk chunk;
            int32_t size = 0, format = 0, rate = 0;
            decoder.readChunk(chunk, size, format, rate, index);
            if (!chunk.data) break;
            frames += size / bytesPerFrame(format);
            benchmark::DoNotOptimize(chunk.data);
        }
        seconds = double(frames) / decoder.sampleRate();
    }
    reportAudio(state, seconds);
}
BENCHMARK(BM_MusicChunks_Ogg)->Unit(benchmark::kMillisecond);

// Peer: the same file decoded whole by stb_vorbis.
void BM_MusicChunks_StbVorbisWhole(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = musicLoop();
    double seconds = 0.0;
    for (auto _ : state) {
        int channels = 0, rate = 0;
        short* output = nullptr;
        const int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &output);
        if (frames <= 0) {
            state.SkipWithError("stb_vorbis cannot decode music_loop.ogg");
            return;
        }
        benchmark::DoNotOptimize(output);
        std::free(output);
        seconds = double(frames) / rate;
    }
    reportAudio(state, seconds);
}
BENCHMARK(BM_MusicChunks_StbVorbisWhole)->Unit(benchmark::kMillisecond);

}  // namespace
