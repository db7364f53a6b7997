// The geometry side of render records on the recording back end: holders
// and their release modes, the buffer ring's slots, the split into static
// and dynamic arrays, uploads, key blocks of static arrays, the draw call,
// records whose owner fills the buffers, the batch rule and submission with
// nested queues per draw order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "QueueDoubles.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

constexpr int kRenderRecordGeometrySlot = 4;

// Quad geometry for the default program (position, diffuse uv, colour),
// every array in CPU memory.
struct QuadGeometry {
    Geometry geometry;
    VertexAttributeArray positions, uvs, colours;
    explicit QuadGeometry(bool withUvs = true) {
        positions.init(0, kComponentFloat, 3, 0, false);
        uvs.init(5, kComponentFloat, 2, 0, false);
        colours.init(4, kComponentUnsignedByte, 4, 0, true);
        for (int i = 0; i < 4; ++i) {
            positions.appendFloat3(float(i & 1), float(i >> 1), 0.0f);
            uvs.appendFloat2(float(i & 1), float(i >> 1));
            colours.appendBytes4(255, 255, 255, 255);
        }
        geometry.addAttributeArray(&positions);
        if (withUvs) geometry.addAttributeArray(&uvs);
        geometry.addAttributeArray(&colours);
    }
    // Four frames over two key blocks, two frames a key.
    void animateTwoKeys(VertexAnimationTiming& timing) {
        timing.frameCount = 4;
        timing.keyCount = 2;
        timing.keyOfFrame = {0, 0, 1, 1};
        timing.frameOfKey = {0, 2};
        positions.setFrames(2, &timing);
        positions.keyBlocks = {0, 1};
    }
    void recolour(uint8_t red) {
        colours.resetCount();
        for (int i = 0; i < 4; ++i) colours.appendBytes4(red, 0, 0, 255);
    }
};

int64_t field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 2));
}

class RecordGeometry : public QueueTest {
protected:
    TestOwner owner;
    void SetUp() override {
        QueueTest::SetUp();
        makeQueue<RenderQueueUnorderedBatch>("l3dOpaque", 0, kRenderRecordGeometrySlot);
        graphicsDriver()->currentScreenFramebuffer()->bindForDrawing();
    }
    // The record takes the geometry with a ring of `slots`, draws 4 vertices
    // as a strip unless `vertices` says otherwise.
    void attach(RenderRecord& record, Geometry* geometry, int slots, uint32_t vertices = 4) {
        record.setGeometry(slots, geometry, nullptr, nullptr, false, 0);
        record.owner = &owner;
        record.material.setLayerSlot(kRenderRecordGeometrySlot);
        record.drawRange->initArrays(kPrimitiveTriangleStrip, vertices);
    }
    std::vector<int64_t> mappedBuffers() {
        std::vector<int64_t> ids;
        for (const std::string& line : log("buffer.map")) ids.push_back(field(line, "id"));
        return ids;
    }
    size_t count(RecOp op) { return recordingLog().count(op); }
};

TEST_F(RecordGeometry, ChangingColoursAlternateBetweenTheSlotsOfATwoSlotRing) {
    for (int slots : {2, 1}) {
        QuadGeometry quad;
        RenderRecord record;
        attach(record, &quad.geometry, slots);
        recordingLog().clear();
        for (int frame = 0; frame < 4; ++frame) {
            quad.recolour(uint8_t(frame));
            record.draw();
        }
        const std::vector<int64_t> ids = mappedBuffers();
        ASSERT_EQ(ids.size(), 4u) << slots;
        EXPECT_EQ(ids[2], ids[0]) << slots;
        EXPECT_EQ(ids[3], ids[1]) << slots;
        if (slots == 2) EXPECT_NE(ids[0], ids[1]);
        else EXPECT_EQ(ids[0], ids[1]);
        // The three arrays one after another at their aligned strides.
        EXPECT_EQ(field(log("buffer.map")[0], "size"), 4 * 12 + 4 * 8 + 4 * 4);
        EXPECT_EQ(log("renderable.drawArrays").size(), 4u);
    }
}

TEST_F(RecordGeometry, UnchangedDynamicGeometryUploadsOnce) {
    QuadGeometry quad;
    RenderRecord record;
    attach(record, &quad.geometry, 2);
    recordingLog().clear();
    for (int frame = 0; frame < 3; ++frame) record.draw();
    EXPECT_EQ(count(RecOp::BufferMap), 1u);
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 3u);
    // Every draw binds the three arrays at their offsets.
    const std::vector<std::string> binds = log("renderable.bindVertexBuffer");
    ASSERT_EQ(binds.size(), 9u);
    std::vector<int64_t> offsets;
    for (size_t i = 0; i < 3; ++i) offsets.push_back(field(binds[i], "offset"));
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 16, 48}));  // 16 colour, 32 uv, 48 position bytes
}

TEST_F(RecordGeometry, AllStaticGeometryMakesNoRingBufferAndUploadsNothing) {
    QuadGeometry quad;
    KdBuffer* mesh = graphicsFactory()->createBuffer(0);
    mesh->upload(96, nullptr);
    quad.positions.bindBuffer(mesh, 0);
    quad.uvs.bindBuffer(mesh, 48);
    quad.colours.bindBuffer(mesh, 80);
    RenderRecord record;
    attach(record, &quad.geometry, 2);
    recordingLog().clear();
    for (int frame = 0; frame < 3; ++frame) record.draw();
    EXPECT_EQ(count(RecOp::FactoryBuffer), 0u);
    EXPECT_EQ(count(RecOp::BufferMap), 0u);
    EXPECT_EQ(count(RecOp::BufferUpload), 0u);
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 3u);
    EXPECT_EQ(count(RecOp::FactoryRenderable), 1u);  // one slot stays in use
    for (const std::string& line : log("renderable.bindVertexBuffer")) EXPECT_EQ(field(line, "buffer"), mesh->registryId);
    EXPECT_EQ(record.drawState->currentSlot()->vertexBuffer, nullptr);
    graphics().releaseVertexBuffer(mesh);
}

TEST_F(RecordGeometry, SmallFrameChangesReuseTheUpload) {
    QuadGeometry quad;
    VertexAnimationTiming timing;
    quad.animateTwoKeys(timing);
    quad.positions.allocate(4);
    float frame = 0.5f;
    RenderRecord record;
    attach(record, &quad.geometry, 1);
    record.drawState->frameSource = &frame;
    recordingLog().clear();
    record.draw();
    frame += 0.0009f;
    record.draw();
    EXPECT_EQ(count(RecOp::BufferMap), 1u);
    frame += 0.002f;
    record.draw();
    EXPECT_EQ(count(RecOp::BufferMap), 2u);
}

TEST_F(RecordGeometry, IndexCountZeroBindsEverythingAndDrawsNothing) {
    QuadGeometry quad;
    RenderRecord record;
    attach(record, &quad.geometry, 1, 0);
    recordingLog().clear();
    record.draw();
    EXPECT_EQ(count(RecOp::RenderableBindVertexBuffer), 3u);
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 0u);
    EXPECT_EQ(count(RecOp::RenderableDrawIndexed), 0u);
}

TEST_F(RecordGeometry, ADeclinedPipelineDrawsNothingAndRebuildsTheLayout) {
    QuadGeometry quad;
    RenderRecord record;
    attach(record, &quad.geometry, 2);
    record.material.setScissorRect(0, 0, 0xFFFF, 10);  // nothing visible
    recordingLog().clear();
    record.draw();
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 0u);
    EXPECT_EQ(count(RecOp::BufferMap), 0u);
    EXPECT_EQ(record.drawState->seenProgram.get(), nullptr);
    record.material.setScissorRect(0, 0, 0, 0);
    record.draw();
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 1u);
    EXPECT_EQ(count(RecOp::BufferMap), 1u);
    EXPECT_NE(record.drawState->seenProgram.get(), nullptr);
}

TEST_F(RecordGeometry, AnAttributeWithoutAnArrayIsLoggedOnceAndNotDrawn) {
    QuadGeometry quad(false);
    RenderRecord record;
    attach(record, &quad.geometry, 1);
    recordingLog().clear();
    test::LogCapture capture;
    record.draw();
    record.draw();
    EXPECT_EQ(capture.matching("textureCoordDiffuse").size(), 1u);
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 0u);
    EXPECT_EQ(count(RecOp::RenderableBindVertexBuffer), 0u);
    quad.geometry.addAttributeArray(&quad.uvs);
    record.draw();
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 1u);
}

TEST_F(RecordGeometry, StaticArraysAnimatedLaterBindTheirKeyBlocks) {
    RecordingShaderDescription blended = recordingShaderDescription("FL_PBR");
    blended.attributes = {kAttribPosition, kAttribPositionNext, kAttribTextureCoordDiffuse, kAttribColor};
    registerRecordingShader("FL_PBR", blended);
    QuadGeometry quad;
    KdBuffer* mesh = graphicsFactory()->createBuffer(0);
    quad.positions.bindBuffer(mesh, 16);
    quad.uvs.bindBuffer(mesh, 200);
    quad.colours.bindBuffer(mesh, 240);
    RenderRecord record;
    attach(record, &quad.geometry, 1);
    float frame = 1.0f;
    record.drawState->frameSource = &frame;
    record.draw();
    VertexAnimationTiming timing;
    quad.animateTwoKeys(timing);

    KdShaderPipeline* pipeline = nullptr;
    auto offsetsOf = [&]() {
        std::map<int64_t, int64_t> byAttribute;
        for (const std::string& line : log("renderable.bindVertexBuffer"))
            byAttribute[field(line, "attribute")] = field(line, "offset");
        return byAttribute;
    };
    KdShader* program = record.material.passProgram.get();
    ASSERT_NE(program, nullptr);
    const int current = program->attributeForSlot(kAttribPosition)->position;
    const int next = program->attributeForSlot(kAttribPositionNext)->position;
    (void)pipeline;
    struct Row {
        float frame;
        int64_t current;
        int64_t next;
        float weight;
    } rows[] = {
        {1.0f, 16, 16 + 48, 0.5f},  // blending: the marked attribute this key, its partner the next
        {2.0f, 64, 64, 0.0f},       // the last key alone
        {0.0f, 16, 16, 0.0f},       // on key 0
    };
    for (const Row& row : rows) {
        frame = row.frame;
        graphics().uniformValues.positionInterpolation[0] = -1.0f;
        recordingLog().clear();
        record.draw();
        std::map<int64_t, int64_t> offsets = offsetsOf();
        EXPECT_EQ(offsets[current], row.current) << row.frame;
        EXPECT_EQ(offsets[next], row.next) << row.frame;
        EXPECT_FLOAT_EQ(graphics().uniformValues.positionInterpolation[0], row.weight) << row.frame;
        EXPECT_EQ(count(RecOp::BufferMap), 0u);
    }
    graphics().releaseVertexBuffer(mesh);
}

// --- Holders ---------------------------------------------------------------------

struct Counted {
    static int& destroyed() {
        static int n = 0;
        return n;
    }
    ~Counted() { ++destroyed(); }
};

TEST(OwnedPointer, ReleaseModes) {
    Counted::destroyed() = 0;
    OwnedPointer<Counted> holder;
    holder.reset(new Counted[3], true, ReleaseMode::ArrayDelete);
    holder.reset();
    EXPECT_EQ(Counted::destroyed(), 3);
    holder.reset(new Counted, true);
    holder.reset();
    EXPECT_EQ(Counted::destroyed(), 4);
    holder.reset(static_cast<Counted*>(std::malloc(sizeof(Counted))), true, ReleaseMode::Free);
    holder.reset();
    EXPECT_EQ(Counted::destroyed(), 4);  // freed, not destroyed
    {
        Counted kept;
        holder.reset(&kept, false);
        holder.reset();
        EXPECT_EQ(Counted::destroyed(), 4);
    }
}

TEST_F(RecordGeometry, SetGeometryHoldsWhatIsGivenAndOwnsWhatItMakes) {
    RenderRecord record;
    record.setGeometry(2, nullptr, nullptr, nullptr, false, 0);
    ASSERT_TRUE(record.geometry && record.drawState && record.drawRange);
    EXPECT_TRUE(record.geometry.owns());
    EXPECT_TRUE(record.drawState.owns());
    EXPECT_EQ(record.drawState->requestedCount, 2);
    EXPECT_EQ(record.drawRange->primitiveMode, kPrimitiveTriangles);
    EXPECT_EQ(record.drawRange->count, 0u);
    EXPECT_EQ(record.drawRange->instanceCount, 1u);

    Geometry closed;
    closed.cullBackFaces = 1;
    GeometryBufferRing ring(3);
    DrawRange range;
    record.owner = &owner;
    record.setGeometry(1, &closed, &range, &ring, false, 0);
    EXPECT_EQ(record.owner, nullptr);  // reset: the caller sets it again
    EXPECT_EQ(record.geometry.get(), &closed);
    EXPECT_FALSE(record.geometry.owns());
    EXPECT_EQ(record.drawState.get(), &ring);
    EXPECT_FALSE(record.drawState.owns());
    EXPECT_EQ(record.drawRange.get(), &range);
    EXPECT_NE(record.material.renderState & kStateCulling, 0u);

    record.setGeometry(1, nullptr, nullptr, nullptr, true, 7);
    EXPECT_EQ(record.geometry.get(), nullptr);
    EXPECT_EQ(record.customFill, 1);
    EXPECT_EQ(record.customFillValue, 7);
    record.reset();
    EXPECT_FALSE(record.geometry || record.drawState || record.drawRange);
    EXPECT_EQ(record.customFill, 0);
}

TEST_F(RecordGeometry, ReleasingGpuObjectsDropsTheSlotsOfAnOwnedRing) {
    QuadGeometry quad;
    RenderRecord record;
    attach(record, &quad.geometry, 2);
    record.draw();
    ASSERT_GT(record.drawState->allocatedCount, 0);
    record.releaseGpuObjects();
    EXPECT_EQ(record.drawState->allocatedCount, 0);
    EXPECT_TRUE(record.geometry);
    recordingLog().clear();
    record.draw();  // made again on demand
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 1u);
    EXPECT_EQ(count(RecOp::FactoryBuffer), 1u);
}

TEST_F(RecordGeometry, RingResizeKeepsCurrentInside) {
    GeometryBufferRing ring(3);
    ring.advance();
    ring.advance();
    EXPECT_EQ(ring.current, 2);
    ring.resize(2);
    EXPECT_EQ(ring.current, 1);
    EXPECT_EQ(ring.slots[2], nullptr);
    EXPECT_EQ(ring.allocatedCount, 2);
    ring.releaseSlots();
    EXPECT_EQ(ring.allocatedCount, 0);
    EXPECT_NE(ring.currentSlot(), nullptr);  // the requested slots come back
    EXPECT_EQ(ring.allocatedCount, 2);
}

// An owner that fills its record's buffers itself.
struct FillingOwner : TestOwner {
    bool ready = true;
    int fills = 0;
    int binds = 0;
    bool loneGeometryReady(RenderRecord&, KdShader*) override { return ready; }
    void fillLoneGeometry(RenderRecord&) override { ++fills; }
    bool bindLoneGeometry(RenderRecord&, KdRenderableObject&, KdShaderPipeline*) override {
        ++binds;
        return true;
    }
};

TEST_F(RecordGeometry, OwnersThatFillTheBuffersAdvanceTheRingBeforeDrawing) {
    FillingOwner filler;
    RenderRecord record;
    record.setGeometry(2, nullptr, nullptr, nullptr, true, 0);
    record.owner = &filler;
    record.material.setLayerSlot(kRenderRecordGeometrySlot);
    record.drawRange->initArrays(kPrimitiveTriangles, 3);
    record.prepareLoneDraw();
    EXPECT_EQ(filler.fills, 1);
    EXPECT_EQ(filler.loneSteps, 1);
    EXPECT_EQ(record.drawState->current, 1);
    filler.ready = false;
    record.prepareLoneDraw();
    EXPECT_EQ(filler.fills, 1);
    EXPECT_EQ(record.drawState->current, 1);
    recordingLog().clear();
    record.draw();  // the current slot, bound by the owner
    EXPECT_EQ(filler.binds, 1);
    EXPECT_EQ(record.drawState->current, 1);
    EXPECT_EQ(count(RecOp::RenderableDrawArrays), 1u);
}

// --- Batches and submission ------------------------------------------------------------

TEST_F(RecordGeometry, QueueWordBitsThatBreakABatch) {
    RenderRecord a, b;
    for (RenderRecord* r : {&a, &b}) {
        owner.adopt(*r);
        r->material.setLayerSlot(kRenderRecordGeometrySlot);
        r->material.prepareProgram();
        r->frameStamp = -1;  // not the start of a depth-cleared batch
    }
    ASSERT_FALSE(b.breaksBatch(&a));
    struct Row {
        uint32_t bit;
        bool breaks;
    } rows[] = {{0x800, false}, {0x10, true}, {0x20, true}};
    for (const Row& row : rows) {
        b.material.queueWord = a.material.queueWord ^ row.bit;
        EXPECT_EQ(b.breaksBatch(&a), row.breaks) << std::hex << row.bit;
    }
}

TEST_F(RecordGeometry, PackedPositionsNeverJoinABatch) {
    // Batches copy positions as three floats a vertex: packed (16-bit)
    // positions would be read past their array.
    QuadGeometry first, second;
    RenderRecord a, b;
    attach(a, &first.geometry, 1);
    attach(b, &second.geometry, 1);
    for (RenderRecord* r : {&a, &b}) r->frameStamp = -1;
    ASSERT_FALSE(b.breaksBatch(&a));
    second.geometry.positionsAreFloat = 0;
    EXPECT_TRUE(b.breaksBatch(&a));
    EXPECT_TRUE(a.breaksBatch(&b));
}

// A layer that makes one unordered queue per draw order.
struct NestingLayer : RenderLayer {
    std::map<int32_t, std::unique_ptr<RenderQueueUnorderedBatch>> queues;
    RenderQueue* getNestedQueue(int32_t key, bool& created) override {
        auto& queue = queues[key];
        created = !queue;
        if (!queue) queue = std::make_unique<RenderQueueUnorderedBatch>("nested", 0);
        return queue.get();
    }
};

TEST_F(RecordGeometry, DrawOrdersGatherInNestedQueues) {
    auto& ordered = makeQueue<RenderQueueOrderedBatch>("l2dOrdered", 0, kRenderRecordGeometrySlot + 1);
    NestingLayer layer;
    RenderRecord first, loose, second;
    for (RenderRecord* r : {&first, &loose, &second}) {
        owner.adopt(*r);
        r->material.setLayerSlot(kRenderRecordGeometrySlot + 1);
        ASSERT_EQ(r->material.queue(), &ordered);
    }
    first.submit(5, &layer);
    loose.submit(-1, &layer);
    second.submit(5, &layer);
    ASSERT_EQ(layer.queues.size(), 1u);
    EXPECT_EQ(first.nestedQueue, layer.queues[5].get());
    EXPECT_EQ(second.nestedQueue, nullptr);
    std::vector<RenderRecord*> drawn;
    RenderQueueIterator& it = ordered.createIterator();
    while (ordered.advanceIterator(it)) drawn.push_back(it.current);
    EXPECT_EQ(drawn, (std::vector<RenderRecord*>{&first, &second, &loose}));
    ordered.clear();
    EXPECT_EQ(first.nestedQueue, nullptr);

    // A queue that takes no nested queues gets every record itself.
    RenderRecord unordered;
    owner.adopt(unordered);
    unordered.material.setLayerSlot(kRenderRecordGeometrySlot);
    unordered.submit(5, &layer);
    EXPECT_EQ(layer.queues.size(), 1u);
    EXPECT_FALSE(queueNamed("l3dOpaque")->isEmpty());
}

TEST_F(RecordGeometry, ASecondSubmissionOfADrawOrderKeepsTheOrderedList) {
    auto& ordered = makeQueue<RenderQueueOrderedBatch>("l2dOrdered", 0, kRenderRecordGeometrySlot + 1);
    NestingLayer layer;
    RenderRecord first, second, loose;
    for (RenderRecord* r : {&first, &second, &loose}) {
        owner.adopt(*r);
        r->material.setLayerSlot(kRenderRecordGeometrySlot + 1);
    }
    // The whole object submitted twice, as a layer visiting it twice does.
    for (int pass = 0; pass < 2; ++pass) {
        first.submit(5, &layer);
        second.submit(5, &layer);
        loose.submit(-1, &layer);
    }
    EXPECT_EQ(first.nestedQueue, layer.queues[5].get());
    std::vector<RenderRecord*> drawn;
    RenderQueueIterator& it = ordered.createIterator();
    while (ordered.advanceIterator(it) && drawn.size() < 10) drawn.push_back(it.current);
    EXPECT_EQ(drawn, (std::vector<RenderRecord*>{&first, &second, &loose}));
    ordered.clear();
}

}  // namespace
}  // namespace keld::testing
