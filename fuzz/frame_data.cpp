// Vertex-animated arrays over hostile timing tables and key lists: the frame
// data must come from inside the array's blocks, the blend must land in the
// scratch buffer, and the widened GPU copy must stay inside its destination.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct FrameDataReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template <class T>
    T take() {
        T value{};
        if (at + sizeof(T) <= size) std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
};

}  // namespace

KELD_FUZZ_TARGET(frame_data)(const uint8_t* data, size_t size) {
    FrameDataReader in{data, size};
    keld::VertexAnimationTiming timing;
    timing.frameCount = in.take<int32_t>();
    timing.keyCount = in.take<int32_t>();
    const uint8_t frames = in.take<uint8_t>();
    const uint8_t keys = in.take<uint8_t>();
    for (int i = 0; i < frames; ++i) timing.keyOfFrame.push_back(in.take<uint16_t>());
    for (int i = 0; i < keys; ++i) timing.frameOfKey.push_back(in.take<uint16_t>());
    const uint8_t type = in.take<uint8_t>() % keld::kVertexComponentTypes;
    const uint8_t components = uint8_t(in.take<uint8_t>() % 16 + 1);
    const int32_t count = in.take<uint8_t>();
    const uint16_t blocks = uint16_t(in.take<uint8_t>() % 8);
    const uint16_t claimedBlocks = in.take<uint16_t>();
    const uint8_t keyBlockCount = in.take<uint8_t>();

    keld::VertexAttributeArray array;
    array.init(0, type, components, count, (type & 1) != 0);
    array.setFrames(blocks, &timing);
    array.allocate();
    // The data blocks hold their own index in every byte.
    for (uint16_t b = 0; b < array.storedBlocks(); ++b) std::memset(array.data + b * array.blockBytes(), b, array.blockBytes());
    // The file may claim more blocks than were stored.
    array.setFrames(claimedBlocks, &timing);
    for (int i = 0; i < keyBlockCount; ++i) array.keyBlocks.push_back(in.take<uint16_t>());

    std::vector<uint8_t> scratch(array.blockBytes() + 1, 0xEE);
    std::vector<uint8_t> wide(size_t(array.alignedStride) * size_t(count) + 1, 0xEE);
    while (in.at < in.size) {
        const float frame = in.take<float>();
        const uint8_t* out = array.frameData(frame, scratch.data());
        const uint8_t* begin = array.data;
        const uint8_t* end = array.data ? array.data + array.blockBytes() * array.storedBlocks() : nullptr;
        const bool inData = out && out >= begin && out + array.blockBytes() <= end;
        if (array.data && !inData && out != scratch.data()) std::abort();
        if (scratch.back() != 0xEE) std::abort();
        array.copyFrameData(wide.data(), frame);
        if (wide.back() != 0xEE) std::abort();
        std::vector<uint8_t> into;
        array.frameDataInto(into, frame);
        if (into.size() < array.blockBytes()) std::abort();
    }
    return 0;
}
