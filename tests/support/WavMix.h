#pragma once
// Reads a mix written with --sound-wav (16-bit stereo PCM) and measures it:
// the level of a stretch and the amplitude of one frequency in it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace keld::test {

struct WavMix {
    bool ok = false;
    // What the header says.
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    // The RIFF size matches the file, the data chunk ends it.
    bool sizesMatch = false;
    // Interleaved left, right.
    std::vector<int16_t> samples;
    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }

    // Root mean square of both channels over [first, first + count) frames,
    // in dB below full scale (-200 for silence).
    double dbfs(size_t first, size_t count) const {
        double sum = 0.0;
        for (size_t i = first * 2; i < (first + count) * 2 && i < samples.size(); ++i)
            sum += double(samples[i]) * samples[i];
        const double rms = std::sqrt(sum / double(count * 2)) / 32768.0;
        return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
    }

    // The amplitude (full scale 1) of a sine of `hz` in one channel over
    // [first, first + count) frames, by the Goertzel filter.
    double amplitude(int channel, size_t first, size_t count, double hz) const {
        const double w = 2.0 * M_PI * hz / double(rate);
        const double c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (size_t n = first; n < first + count && n * 2 + 1 < samples.size(); ++n) {
            const double s = samples[n * 2 + size_t(channel)] / 32768.0 + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        return 2.0 * std::sqrt(std::max(power, 0.0)) / double(count);
    }
};

inline WavMix readWavMix(const std::string& path) {
    WavMix mix;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    const auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return mix;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 24 <= b.size()) {
            mix.channels = u16(at + 10);
            mix.rate = u32(at + 12);
            mix.bits = u16(at + 22);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            const size_t data = at + 8;
            mix.sizesMatch = u32(4) == b.size() - 8 && data + size == b.size();
            const size_t bytes = std::min<size_t>(size, b.size() - data) & ~size_t(1);
            mix.samples.resize(bytes / 2);
            std::memcpy(mix.samples.data(), b.data() + data, bytes);
            mix.ok = mix.channels == 2 && mix.bits == 16;
            return mix;
        }
        at += 8 + size + (size & 1u);
    }
    return mix;
}

}  // namespace keld::test
