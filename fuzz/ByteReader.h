#pragma once
// Reads fixed-size values off a fuzz input in order; bytes past the end read
// as zero, so a short input still drives every step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace keld::fuzz {

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    template <class T>
    T take() {
        T value{};
        const size_t n = std::min(sizeof(T), size - at);
        // An empty input may come as a null pointer, which memcpy must never see.
        if (n != 0) std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
};

}  // namespace keld::fuzz
