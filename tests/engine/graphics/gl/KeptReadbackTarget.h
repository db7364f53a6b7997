#pragma once
// A read-back target that keeps one buffer for every capture, as the
// screenshot controller does: after the first capture of a size, none
// allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/objects/ReadbackTarget.h"

namespace keld::test {

struct KeptReadbackTarget : ReadbackTarget {
    uint8_t* readbackBuffer(size_t size) override {
        if (pixels.size() < size) pixels.resize(size);
        return pixels.data();
    }
    void finishCapture() override { ++captures; }
    std::vector<uint8_t> pixels;
    int captures = 0;
};

}  // namespace keld::test
