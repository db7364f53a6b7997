// Reading a 10 MB 16-bit stereo WAV file held in memory: the engine's parse
// against libsndfile reading the same bytes to 16-bit through its virtual I/O.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/sound/WavReader.h"

namespace {

constexpr int32_t kDataBytes = 10 * 1024 * 1024;

std::string put32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

std::string put16(int16_t v) {
    std::string s(2, '\0');
    std::memcpy(s.data(), &v, 2);
    return s;
}

const std::string& wavBytes() {
    static const std::string file = [] {
        std::string samples(size_t(kDataBytes), '\0');
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i * 31 + 7);
        const std::string fmt = "fmt " + put32(16) + put16(1) + put16(2) + put32(44100) + put32(44100 * 4) +
                                put16(4) + put16(16);
        const std::string body = "WAVE" + fmt + "data" + put32(kDataBytes) + samples;
        return "RIFF" + put32(int32_t(body.size())) + body;
    }();
    return file;
}

void BM_WavParse(benchmark::State& state) {
    const std::string& file = wavBytes();
    for (auto _ : state) {
        keld::PcmChunk chunk;
        int32_t size = 0, format = 0, rate = 0;
        float duration = 0.0f;
        keld::parseWav(reinterpret_cast<const uint8_t*>(file.data()), file.size(), chunk, size, format, rate,
                       duration);
        benchmark::DoNotOptimize(chunk.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kDataBytes));
}
// Built before the first timing.
const std::string& warmFile = wavBytes();
BENCHMARK(BM_WavParse);

struct Memory {
    const std::string* bytes;
    sf_count_t at = 0;
};

sf_count_t memoryLength(void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes->size()); }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t length = sf_count_t(m->bytes->size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : length + offset;
    if (to < 0 || to > length) return -1;
    m->at = to;
    return to;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t left = sf_count_t(m->bytes->size()) - m->at;
    if (count > left) count = left;
    std::memcpy(out, m->bytes->data() + m->at, size_t(count));
    m->at += count;
    return count;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<Memory*>(user)->at; }

void BM_WavLibsndfile(benchmark::State& state) {
    const std::string& file = wavBytes();
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    for (auto _ : state) {
        Memory memory{&file};
        SF_INFO info{};
        SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
        if (!sound) {
            state.SkipWithError("libsndfile could not open the file");
            break;
        }
        const sf_count_t samples = info.frames * info.channels;
        auto* pcm = static_cast<short*>(std::malloc(size_t(samples) * sizeof(short)));
        if (sf_read_short(sound, pcm, samples) != samples) state.SkipWithError("libsndfile read short");
        std::free(pcm);
        sf_close(sound);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kDataBytes));
}
BENCHMARK(BM_WavLibsndfile);

}  // namespace
