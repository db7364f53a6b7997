// Vertex attribute arrays and geometry: format words, the own and owner
// change counters, shared arrays, buffer binding, key blocks of a vertex
// animation (frame choice and blending) and the widened GPU copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

constexpr uint8_t kByte = 0;
constexpr uint8_t kUnsignedByte = 1;
constexpr uint8_t kShort = 2;
constexpr uint8_t kFloat = 6;

TEST(VertexAttributeArray, InitGivesSizesAndFormat) {
    struct Row {
        const char* name;
        uint8_t type;
        uint8_t components;
        bool normalized;
        uint8_t size;
        uint8_t stride;
        uint32_t format;
    } rows[] = {
        {"three floats", kFloat, 3, false, 12, 12, 0x0C030026},
        {"three normalised unsigned bytes", kUnsignedByte, 3, true, 3, 4, 0x03030031},
        {"two shorts", kShort, 2, false, 4, 4, 0x04020022},
        {"a 4 x 4 float matrix", kFloat, 16, false, 64, 64, 0x40100026},
    };
    for (const Row& row : rows) {
        VertexAttributeArray array;
        array.init(1, row.type, row.components, 5, row.normalized);
        EXPECT_EQ(array.elementSize, row.size) << row.name;
        EXPECT_EQ(array.alignedStride, row.stride) << row.name;
        EXPECT_EQ(array.format, row.format) << row.name;
        EXPECT_EQ(array.componentCount(), row.components) << row.name;
        EXPECT_EQ(array.count, 5) << row.name;
        EXPECT_EQ(array.data, nullptr) << row.name;
    }
    VertexAttributeArray fresh;
    EXPECT_EQ(fresh.semantic, 255);
    EXPECT_EQ(fresh.blockCount, 1);
}

TEST(Geometry, PositionsDecideWhetherPositionsAreFloat) {
    Geometry geometry;
    VertexAttributeArray shorts, floats, uvs;
    shorts.init(0, kShort, 3, 0, false);
    floats.init(0, kFloat, 3, 0, false);
    uvs.init(5, kShort, 2, 0, false);
    geometry.addAttributeArray(&floats);
    EXPECT_EQ(geometry.positionsAreFloat, 1);
    geometry.addAttributeArray(&shorts);
    EXPECT_EQ(geometry.positionsAreFloat, 0);
    geometry.addAttributeArray(&uvs);  // not positions: no change
    EXPECT_EQ(geometry.positionsAreFloat, 0);
    EXPECT_EQ(geometry.arrayCount(), 3);
    EXPECT_EQ(geometry.changeCount, 3);
}

TEST(Geometry, OwnAndOwnerCountersFollowTheTable) {
    Geometry geometry;
    VertexAttributeArray array;
    array.init(0, kFloat, 3, 4, false);
    geometry.addAttributeArray(&array);
    ASSERT_EQ(array.ownerGeometry(), &geometry);
    struct Row {
        const char* name;
        void (*step)(VertexAttributeArray&);
        int own;
        int owner;
    } rows[] = {
        {"allocate", [](VertexAttributeArray& a) { a.allocate(); }, 1, 1},
        {"allocate n", [](VertexAttributeArray& a) { a.allocate(6); }, 1, 1},
        {"reserve", [](VertexAttributeArray& a) { a.reserve(20); }, 0, 0},
        {"resize up", [](VertexAttributeArray& a) { a.resize(8); }, 1, 1},
        {"resize down", [](VertexAttributeArray& a) { a.resize(2); }, 0, 0},
        {"truncate to 3", [](VertexAttributeArray& a) { a.truncate(3); }, 1, 0},
        {"append float3", [](VertexAttributeArray& a) { a.appendFloat3(1, 2, 3); }, 0, 1},
        {"bind nothing", [](VertexAttributeArray& a) { a.bindBuffer(nullptr, 0); }, 0, 1},
        {"erase one", [](VertexAttributeArray& a) { a.erase(0, 1); }, 1, 1},
        {"free data", [](VertexAttributeArray& a) { a.freeData(); }, 0, 0},
        {"truncate to 0", [](VertexAttributeArray& a) { a.truncate(0); }, 1, 1},
        {"reset count", [](VertexAttributeArray& a) { a.resetCount(); }, 1, 1},
        {"clear", [](VertexAttributeArray& a) { a.clear(); }, 1, 2},
    };
    for (const Row& row : rows) {
        const int own = array.changeCount;
        const int owner = geometry.changeCount;
        row.step(array);
        EXPECT_EQ(array.changeCount - own, row.own) << row.name;
        EXPECT_EQ(geometry.changeCount - owner, row.owner) << row.name;
    }
}

TEST(Geometry, RemovingAnUnlistedArrayChangesNothing) {
    Geometry geometry;
    VertexAttributeArray listed, unlisted;
    listed.init(0, kFloat, 3, 0, false);
    unlisted.init(1, kFloat, 3, 0, false);
    geometry.addAttributeArray(&listed);
    const int before = geometry.changeCount;
    geometry.removeAttributeArray(&unlisted);
    EXPECT_EQ(geometry.arrayCount(), 1);
    EXPECT_EQ(geometry.changeCount, before);
    geometry.removeAttributeArray(&listed);
    EXPECT_EQ(geometry.arrayCount(), 0);
    EXPECT_EQ(geometry.changeCount, before + 1);
    EXPECT_EQ(listed.ownerGeometry(), nullptr);
    listed.allocate(3);  // no owner now
    EXPECT_EQ(geometry.changeCount, before + 1);
}

TEST(Geometry, ASharedArrayKeepsNoOwnerLink) {
    Geometry first, second;
    VertexAttributeArray array;
    array.init(0, kFloat, 3, 2, false);
    array.shared = 1;
    first.addAttributeArray(&array);
    second.addAttributeArray(&array);
    EXPECT_EQ(array.ownerGeometry(), nullptr);
    const int a = first.changeCount, b = second.changeCount;
    array.allocate();
    array.appendFloat3(1, 2, 3);
    array.clear();
    EXPECT_EQ(first.changeCount, a);
    EXPECT_EQ(second.changeCount, b);
    EXPECT_TRUE(first.hasAttributeArray(&array));
}

TEST(Geometry, ADeadGeometryLeavesNoOwnerLink) {
    VertexAttributeArray array;
    array.init(0, kFloat, 3, 2, false);
    {
        Geometry geometry;
        geometry.addAttributeArray(&array);
    }
    EXPECT_EQ(array.ownerGeometry(), nullptr);
    array.allocate();  // must not touch the dead geometry
    EXPECT_EQ(array.changeCount, 1);
}

TEST(Geometry, AtMost127Arrays) {
    Geometry geometry;
    std::vector<std::unique_ptr<VertexAttributeArray>> arrays;
    for (int i = 0; i < 128; ++i) {
        arrays.push_back(std::make_unique<VertexAttributeArray>());
        arrays.back()->init(uint8_t(i % 20), kFloat, 1, 0, false);
        EXPECT_EQ(geometry.addAttributeArray(arrays.back().get()), i < 127) << i;
    }
    EXPECT_EQ(geometry.arrayCount(), 127);
}

TEST(VertexAttributeArray, AppendsKeepTheirElementsAsStorageGrows) {
    VertexAttributeArray array;
    array.init(0, kFloat, 3, 0, false);
    for (int i = 0; i < 100; ++i) array.appendFloat3(float(i), float(i * 2), float(i * 3));
    ASSERT_EQ(array.count, 100);
    EXPECT_GE(array.capacity, 100);
    const float* values = reinterpret_cast<const float*>(array.data);
    EXPECT_EQ(values[99 * 3 + 2], 297.0f);
    EXPECT_EQ(array.pointerOrOffset, reinterpret_cast<uintptr_t>(array.data));
    VertexAttributeArray colours;
    colours.init(4, kUnsignedByte, 4, 0, true);
    colours.appendBytes4(1, 2, 3, 4);
    colours.appendBytes4(5, 6, 7, 8);
    EXPECT_EQ(colours.data[7], 8);
    array.erase(1, 98);
    ASSERT_EQ(array.count, 2);
    EXPECT_EQ(reinterpret_cast<const float*>(array.data)[3], 99.0f);
}

class BufferBinding : public RecordingGraphicsTest {};

TEST_F(BufferBinding, BindingAtRegistryIndexZeroUnbinds) {
    VertexAttributeArray array;
    array.init(0, kUnsignedByte, 3, 2, true);
    array.allocate();
    KdBuffer* buffer = graphicsFactory()->createBuffer(0);
    ASSERT_NE(buffer->registryId, 0);
    array.bindBuffer(buffer, 64);
    EXPECT_EQ(array.bufferIndex, buffer->registryId);
    EXPECT_EQ(array.pointerOrOffset, 64u);
    EXPECT_EQ(array.formatStride(), 4);
    // The buffer at registry index 0 (the driver's default) unbinds, as
    // no buffer does.
    KdBuffer* zero = KdBuffer::find(0);
    ASSERT_NE(zero, nullptr);
    for (KdBuffer* none : {zero, static_cast<KdBuffer*>(nullptr)}) {
        array.bindBuffer(buffer, 64);
        array.bindBuffer(none, 64);
        EXPECT_EQ(array.bufferIndex, 0);
        EXPECT_EQ(array.pointerOrOffset, reinterpret_cast<uintptr_t>(array.data));
        EXPECT_EQ(array.formatStride(), 3);
    }
    graphics().releaseVertexBuffer(buffer);
}

// --- Vertex animation ----------------------------------------------------------

// Four frames, keys at frames 0 and 2 (blocks 0 and 1), `blocks` data blocks.
struct Animated {
    VertexAnimationTiming timing;
    VertexAttributeArray array;
    Animated(uint8_t type, uint8_t components, int32_t count, uint16_t blocks = 2) {
        timing.frameCount = 4;
        timing.keyCount = 2;
        timing.keyOfFrame = {0, 0, 1, 1};
        timing.frameOfKey = {0, 2};
        array.init(0, type, components, count, false);
        array.setFrames(blocks, &timing);
        array.keyBlocks = {0, 1};
        array.allocate();
    }
    template <class T>
    void fill(const std::vector<T>& first, const std::vector<T>& second) {
        std::memcpy(array.data, first.data(), array.blockBytes());
        std::memcpy(array.data + array.blockBytes(), second.data(), array.blockBytes());
    }
};

TEST(VertexAnimation, KeyBlendsByComponentType) {
    // At frame 1, halfway between the keys: w = 0.5.
    {
        Animated a(kByte, 2, 1);
        a.fill<int8_t>({10, -100}, {30, 100});
        int8_t out[2];
        const auto* r = reinterpret_cast<const int8_t*>(a.array.frameData(1.0f, out));
        EXPECT_EQ(r[0], 10 + ((20 * 64) >> 7));
        EXPECT_EQ(r[1], -100 + ((200 * 64) >> 7));
    }
    {
        Animated a(kShort, 3, 1);
        a.fill<int16_t>({1000, 7, 0}, {-3000, 8, 4096});
        int16_t out[3];
        const auto* r = reinterpret_cast<const int16_t*>(a.array.frameData(1.0f, out));
        EXPECT_EQ(r[0], 1000 + ((-4000 * 2047) >> 12));
        EXPECT_EQ(r[1], 7 + ((1 * 2047) >> 12));
        EXPECT_EQ(r[2], 2047);
    }
    {
        Animated a(kFloat, 1, 2);
        a.fill<float>({1.0f, -2.0f}, {3.0f, 2.0f});
        float out[2];
        const auto* r = reinterpret_cast<const float*>(a.array.frameData(1.0f, out));
        EXPECT_FLOAT_EQ(r[0], 2.0f);
        EXPECT_FLOAT_EQ(r[1], 0.0f);
    }
}

TEST(VertexAnimation, FrameChoice) {
    Animated a(kFloat, 1, 1);
    a.fill<float>({1.0f}, {5.0f});
    float out[1];
    auto at = [&](float frame) { return *reinterpret_cast<const float*>(a.array.frameData(frame, out)); };
    EXPECT_EQ(at(0.0f), 1.0f);      // on key 0
    EXPECT_EQ(at(0.005f), 1.0f);    // within 0.01 of the key
    EXPECT_EQ(at(2.0f), 5.0f);      // key 1 is the last key
    EXPECT_EQ(at(100.0f), 5.0f);    // past the end: frame frameCount - 1
    EXPECT_EQ(at(-7.0f), 1.0f);     // before the start: frame 0
    EXPECT_EQ(at(NAN), 1.0f);
    // frameDataInto grows the vector and never shrinks it.
    std::vector<uint8_t> bytes(64, 0xEE);
    a.array.frameDataInto(bytes, 1.0f);
    EXPECT_EQ(bytes.size(), 64u);
}

TEST(VertexAnimation, HostileTimingFallsBackToBlockZero) {
    struct Row {
        const char* name;
        void (*spoil)(Animated&);
    } rows[] = {
        {"no frames", [](Animated& a) { a.timing.frameCount = 0; }},
        {"negative frame count", [](Animated& a) { a.timing.frameCount = -5; }},
        {"no frame table", [](Animated& a) { a.timing.frameCount = 1000; a.timing.keyOfFrame.clear(); }},
        {"key beyond the key blocks", [](Animated& a) { a.timing.keyOfFrame = {7, 7, 7, 7}; }},
        {"key beyond the key count", [](Animated& a) { a.timing.keyCount = 1; a.timing.keyOfFrame = {1, 1, 1, 1}; }},
        {"key blocks shorter than the keys", [](Animated& a) { a.array.keyBlocks = {0}; a.timing.keyOfFrame = {1, 1, 1, 1}; }},
        {"block beyond the blocks", [](Animated& a) { a.array.keyBlocks = {9, 9}; }},
        {"frames of keys missing", [](Animated& a) { a.timing.frameOfKey.clear(); }},
        {"more blocks than stored", [](Animated& a) { a.array.setFrames(40, &a.timing); a.array.keyBlocks = {30, 31}; }},
    };
    for (const Row& row : rows) {
        Animated a(kFloat, 1, 1);
        a.fill<float>({1.0f}, {5.0f});
        row.spoil(a);
        float out[1] = {0};
        for (float frame : {0.0f, 1.0f, 3.0f, 1e9f}) {
            const uint8_t* r = a.array.frameData(frame, out);
            ASSERT_NE(r, nullptr) << row.name;
            EXPECT_TRUE(r == a.array.data) << row.name << " at " << frame;
        }
    }
    // A frame count above the table: the table's last frame.
    {
        Animated a(kFloat, 1, 1);
        a.fill<float>({1.0f}, {5.0f});
        a.timing.frameCount = 1000;
        float out[1];
        EXPECT_EQ(*reinterpret_cast<const float*>(a.array.frameData(999.0f, out)), 5.0f);
    }
    // The next key missing or at the same frame: the key alone.
    Animated a(kFloat, 1, 1);
    a.fill<float>({1.0f}, {5.0f});
    a.timing.keyCount = 3;
    a.timing.frameOfKey = {0, 0};
    float out[1];
    EXPECT_EQ(*reinterpret_cast<const float*>(a.array.frameData(1.0f, out)), 1.0f);
}

TEST(VertexAnimation, CopyWidensEveryElement) {
    struct Row {
        const char* name;
        uint8_t type;
        uint8_t components;
    } rows[] = {
        {"3 bytes", kUnsignedByte, 3}, {"1 byte", kUnsignedByte, 1}, {"2 bytes", kByte, 2},
        {"3 shorts", kShort, 3},       {"1 short", kShort, 1},
    };
    for (const Row& row : rows) {
        VertexAttributeArray array;
        array.init(4, row.type, row.components, 3, false);
        array.allocate();
        for (size_t i = 0; i < array.blockBytes(); ++i) array.data[i] = uint8_t(i + 1);
        std::vector<uint8_t> dst(size_t(array.alignedStride) * 3, 0xEE);
        array.copyFrameData(dst.data(), 0.0f);
        for (int e = 0; e < 3; ++e) {
            for (int b = 0; b < array.alignedStride; ++b) {
                const uint8_t expected = b < array.elementSize ? uint8_t(e * array.elementSize + b + 1) : 0;
                EXPECT_EQ(dst[size_t(e * array.alignedStride + b)], expected) << row.name << " element " << e;
            }
        }
    }
    // Animated with no widening: the blend lands in the destination.
    Animated a(kFloat, 1, 1);
    a.fill<float>({1.0f}, {5.0f});
    float dst = 0;
    a.array.copyFrameData(reinterpret_cast<uint8_t*>(&dst), 1.0f);
    EXPECT_FLOAT_EQ(dst, 3.0f);
    a.array.copyFrameData(reinterpret_cast<uint8_t*>(&dst), 2.0f);
    EXPECT_FLOAT_EQ(dst, 5.0f);
}

TEST(Geometry, ReadsAsAVertexSource) {
    Geometry geometry;
    Animated a(kFloat, 3, 2);
    a.fill<float>({0, 0, 0, 1, 1, 1}, {2, 2, 2, 3, 3, 3});
    VertexAttributeArray colours;
    colours.init(4, kUnsignedByte, 4, 2, true);
    colours.allocate();
    geometry.addAttributeArray(&a.array);
    geometry.addAttributeArray(&colours);
    EXPECT_EQ(geometry.vertexCount(), 2u);
    VertexArrayView view;
    ASSERT_TRUE(geometry.findArray(kStreamColor, view));
    EXPECT_EQ(view.stride, 4u);
    EXPECT_EQ(view.floatComponents, 0);
    EXPECT_FALSE(geometry.findArray(kStreamNormal, view));
    PositionFrames frames;
    ASSERT_TRUE(geometry.positionsAt(1.0f / 30.0f, frames));  // frame 1
    EXPECT_EQ(frames.first.data, a.array.data);
    EXPECT_EQ(frames.second.data, a.array.data + a.array.blockBytes());
    EXPECT_FLOAT_EQ(frames.blend, 0.5f);
    EXPECT_EQ(frames.first.floatComponents, 3);
}

}  // namespace
}  // namespace keld::testing
