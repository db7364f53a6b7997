#pragma once
// Builds WAV files byte by byte, broken ones included.

#include <cstdint>
#include <cstring>
#include <string>

namespace keld::test {

inline std::string le32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

inline std::string le16(int16_t v) {
    std::string s(2, '\0');
    std::memcpy(s.data(), &v, 2);
    return s;
}

// A chunk: tag, size (the body's unless given) and body.
inline std::string wavChunk(const std::string& tag, const std::string& body, int32_t size = -1) {
    return tag + le32(size == -1 ? int32_t(body.size()) : size) + body;
}

// A chunk as RIFF lays it out: a body of odd size is followed by a pad byte
// that the size leaves out.
inline std::string paddedChunk(const std::string& tag, const std::string& body) {
    return wavChunk(tag, body) + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// A "fmt " chunk; `extra` bytes follow the sixteen of the plain layout.
inline std::string formatChunk(int16_t channels, int32_t rate, int16_t bits, int16_t audioFormat = 1,
                               int extra = 0) {
    const int16_t block = int16_t(channels * (bits / 8));
    const std::string body = le16(audioFormat) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) +
                             le16(bits) + std::string(size_t(extra), '\0');
    return wavChunk("fmt ", body);
}

inline std::string riffWave(const std::string& chunks) { return "RIFF" + le32(int32_t(4 + chunks.size())) + "WAVE" + chunks; }

// Sample bytes in a pattern that shows where a copy started.
inline std::string countingBytes(size_t count) {
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i) s[i] = char(i * 7 + 1);
    return s;
}

// A plain file: format chunk, then the data.
inline std::string wavFile(int16_t channels, int32_t rate, int16_t bits, const std::string& samples) {
    return riffWave(formatChunk(channels, rate, bits) + wavChunk("data", samples));
}

}  // namespace keld::test
