// Render queues: batching in each kind, their order and limits, chunks of
// the shared buffers, masks, silhouettes, and a frame through finalRender on
// the recording back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QueueDoubles.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/recording/RecordingBuffers.h"

namespace keld::testing {
namespace {

constexpr int kRenderQueueSlot = 5;

class RenderQueues : public QueueTest {
protected:
    QueuePass pass;

    void SetUp() override {
        QueueTest::SetUp();
        graphics().passChain().append(&pass);
        graphics().setMainPass(&pass);
        // Frame 0 would count every fresh record (stamp 0) as stamped.
        graphics().beginFrame(0.016f);
    }
    void TearDown() override {
        graphics().setMainPass(nullptr);
        graphics().passChain().remove(&pass);
        QueueTest::TearDown();
    }
    // Records of `owner` in the layer slot's queues.
    std::vector<std::unique_ptr<RenderRecord>> makeRecords(TestOwner& owner, int count) {
        std::vector<std::unique_ptr<RenderRecord>> records;
        for (int i = 0; i < count; ++i) {
            auto record = std::make_unique<RenderRecord>();
            owner.adopt(*record);
            record->material.setLayerSlot(kRenderQueueSlot);
            records.push_back(std::move(record));
        }
        return records;
    }
    // A whole frame: final render with this pass as the main pass, then the
    // queues cleared as the end of draw does.
    void frame() {
        graphics().beginFrame(0.016f);
        graphics().finalRender();
        graphics().endFrame();
        clearAllRenderQueues();
    }
    // The number after "name=" in a logged call; -1 without one.
    static long long fieldOf(const std::string& call, const std::string& name) {
        const size_t at = call.find(" " + name + "=");
        return at == std::string::npos ? -1 : std::stoll(call.substr(at + name.size() + 2));
    }
    int subBatchCount(const RenderQueue& queue) {
        int n = 0;
        for (const SubBatch* s = queue.subBatches(); s; s = s->next) ++n;
        return n;
    }
};

TEST_F(RenderQueues, EqualSpritesShareOneSubBatchAndOneDraw) {
    RenderQueue& queue = makeQueue<RenderQueueUnorderedBatch>("l2d", 0, kRenderQueueSlot);
    pass.addQueue(3, &queue);
    TestOwner a, b;
    auto first = makeRecords(a, 1);
    auto second = makeRecords(b, 1);
    queue.add(*first[0]);
    queue.add(*second[0]);
    recordingLog().clear();
    frame();
    EXPECT_EQ(draws().size(), 1u);
    EXPECT_EQ(a.written.size() + b.written.size(), 2u);

    // A changed scissor splits them.
    second[0]->material.setScissorRect(0, 0, 10, 10);
    queue.add(*first[0]);
    queue.add(*second[0]);
    recordingLog().clear();
    frame();
    EXPECT_EQ(draws().size(), 2u);
}

// One row per field that decides whether two drawables share a draw: two
// records differing in it alone give two sub-batches, in a queue that keeps
// its order and in one that groups.
TEST_F(RenderQueues, RecordsDifferingInOneBatchedFieldGoInTwoSubBatches) {
    RecordingShaderDescription sampled = recordingShaderDescription("FL_PBR");
    sampled.samplers = {{0, 0}};
    registerRecordingShader("FL_PBR", sampled);
    KdTexture* diffuse = graphicsFactory()->createTexture();
    KdTexture* other = graphicsFactory()->createTexture();
    const struct {
        const char* field;
        std::function<void(MaterialState&)> change;
        int subBatches;
    } rows[] = {
        {"nothing", [](MaterialState&) {}, 1},
        {"program", [](MaterialState& m) { m.setFogEnabled(true); }, 2},
        {"stencil mask", [](MaterialState& m) { m.setStencilMask(3, false, false); }, 2},
        {"main light", [](MaterialState& m) { m.setMainLightId(2); }, 2},
        {"specular intensity", [](MaterialState& m) { m.setSpecularIntensity(2.0f); }, 2},
        {"draw bits", [](MaterialState& m) { m.setWorldSpace(true); }, 2},
        {"brightness", [](MaterialState& m) { m.setBrightnessPercent(50); }, 2},
        {"stencil inverted", [](MaterialState& m) { m.setStencilMask(0, true, false); }, 2},
        {"stencil depth-sorted", [](MaterialState& m) { m.setStencilMask(0, false, true); }, 2},
        {"render state", [](MaterialState& m) { m.setRenderState(m.renderState ^ kStateCullBack); }, 2},
        {"scissor x", [](MaterialState& m) { m.setScissorRect(1, 0, 0, 0); }, 2},
        {"scissor y", [](MaterialState& m) { m.setScissorRect(0, 1, 0, 0); }, 2},
        {"scissor width", [](MaterialState& m) { m.setScissorRect(0, 0, 1, 0); }, 2},
        {"scissor height", [](MaterialState& m) { m.setScissorRect(0, 0, 0, 1); }, 2},
        {"colour overlay mode", [](MaterialState& m) { m.setColorOverlay(true, 2); }, 2},
        {"the last secondary light", [](MaterialState& m) { m.setLightSlot(7, 9); }, 2},
        {"the diffuse unit's texture", [other](MaterialState& m) { m.setTexture(0, other); }, 2},
        {"blended", [](MaterialState& m) { m.queueWord |= kQueueBlended; }, 2},
        {"discrete alpha", [](MaterialState& m) { m.queueWord |= kQueueDiscreteAlpha; }, 2},
        // Fields outside the batch key (nor in its hash) keep the two together.
        {"a queue bit the batch ignores", [](MaterialState& m) { m.queueWord |= kQueueOpaqueFirst; }, 1},
        {"a mix tiling", [](MaterialState& m) { m.mixTilings[0] = 2.0f; }, 1},
    };
    auto& ordered = makeQueue<RenderQueueOrderedBatch>("ordered", 0, kRenderQueueSlot);
    auto& unordered = makeQueue<RenderQueueUnorderedBatch>("unordered", 0, kRenderQueueSlot);
    for (RenderQueue* queue : {static_cast<RenderQueue*>(&ordered), static_cast<RenderQueue*>(&unordered)}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(queue->name()) + ": " + row.field);
            TestOwner owner;
            auto records = makeRecords(owner, 2);
            for (auto& r : records) r->material.setTexture(0, diffuse);
            row.change(records[1]->material);
            for (auto& r : records) queue->add(*r);
            queue->prepare();
            EXPECT_EQ(subBatchCount(*queue), row.subBatches);
            queue->releaseSubBatches();
            queue->clear();
        }
    }
    graphics().releaseTexture(diffuse);
    graphics().releaseTexture(other);
}

// The batch test and hash on their own: every batch field (each slot of the
// id arrays too) separates two states, and the fields outside the key keep
// them compatible with equal hashes. The interned key is made before the
// change, so a writer that keeps a stale key shows as a wrong answer.
TEST_F(RenderQueues, TheBatchKeyReadsEveryBatchFieldAndNoOther) {
    struct Row {
        std::string field;
        std::function<void(MaterialState&)> change;
        bool compatible;
    };
    std::vector<Row> rows = {
        {"program id", [](MaterialState& m) { m.setProgramId(7); }, false},
        {"stencil mask", [](MaterialState& m) { m.setStencilMask(3, false, false); }, false},
        {"main light", [](MaterialState& m) { m.setMainLightId(2); }, false},
        {"specular intensity", [](MaterialState& m) { m.setSpecularIntensity(2.0f); }, false},
        {"draw bits", [](MaterialState& m) { m.setBlendMode(2); }, false},
        {"brightness", [](MaterialState& m) { m.setBrightnessPercent(50); }, false},
        {"stencil inverted", [](MaterialState& m) { m.setStencilMask(0, true, false); }, false},
        {"stencil depth-sorted", [](MaterialState& m) { m.setStencilMask(0, false, true); }, false},
        {"render state's top bit", [](MaterialState& m) { m.setRenderState(m.renderState ^ uint64_t(1) << 63); }, false},
        {"scissor height", [](MaterialState& m) { m.setScissorRect(0, 0, 0, 9); }, false},
        {"colour overlay's top bit", [](MaterialState& m) { m.setColorOverlay(true, INT32_MIN); }, false},
        {"blended", [](MaterialState& m) { m.queueWord ^= kQueueBlended; }, false},
        {"colour", [](MaterialState& m) { m.color = 0x11223344u; }, true},
        {"shadow cascade", [](MaterialState& m) { m.shadowCascade = 5; }, true},
        {"drawable flags", [](MaterialState& m) { m.drawableFlags = 1; }, true},
        {"a queue bit the batch ignores", [](MaterialState& m) { m.queueWord ^= kQueueTop; }, true},
        {"the batch vertex limit", [](MaterialState& m) { m.batchVertexLimit = 12; }, true},
    };
    for (int i = 0; i < MaterialState::kLightSlots; ++i) {
        rows.push_back({"light slot " + std::to_string(i), [i](MaterialState& m) { m.setLightSlot(i, 9); }, false});
    }
    for (int i = 0; i < MaterialState::kTextureUnits; ++i) {
        rows.push_back({"texture unit " + std::to_string(i), [i](MaterialState& m) { m.setUnitTextureId(i, 9); }, false});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        MaterialState a, b;
        a.init();
        b.init();
        ASSERT_TRUE(a.sameBatchKey(b));
        const uint64_t hashBefore = b.batchHash();
        row.change(b);
        EXPECT_EQ(a.batchCompatible(b), row.compatible);
        EXPECT_EQ(b.batchCompatible(a), row.compatible);
        EXPECT_EQ(a.sameBatchKey(b), row.compatible);
        EXPECT_EQ(b.sameBatchKey(a), row.compatible);
        if (row.compatible) EXPECT_EQ(a.batchHash(), b.batchHash());
        else EXPECT_NE(b.batchHash(), hashBefore);
    }
}

// The interned key lives across frames that change nothing: the same lights
// assigned again and a program prepared again keep it; other lights forget it.
TEST_F(RenderQueues, SteadyFramesKeepTheInternedBatchKey) {
    MaterialState lit;
    lit.init();
    lit.setLightingEnabled(true);
    const auto assign = [&lit](std::initializer_list<uint16_t> ids) {
        lit.beginLights();
        for (uint16_t id : ids) lit.addLight(id);
        lit.endLights();
    };
    assign({2, 5});
    lit.batchHash();
    const uint32_t generation = lit.batchKeyGeneration;
    ASSERT_NE(generation, 0u);
    assign({5, 2});
    EXPECT_EQ(lit.batchKeyGeneration, generation) << "the same lights";
    assign({2, 3});
    EXPECT_EQ(lit.batchKeyGeneration, 0u) << "other lights";
    MaterialState written;
    written.init();
    written.setLightingEnabled(true);
    written.setLightSlot(0, 2);
    written.setLightSlot(1, 3);
    EXPECT_TRUE(lit.sameBatchKey(written));

    auto& unordered = makeQueue<RenderQueueUnorderedBatch>("unordered", 0, kRenderQueueSlot);
    TestOwner owner;
    auto records = makeRecords(owner, 1);
    MaterialState& m = records[0]->material;
    for (int round = 0; round < 3; ++round) {
        unordered.add(*records[0]);  // prepares the program and interns the key
        unordered.clear();
        m.prepareProgram();
        EXPECT_NE(m.batchKeyGeneration, 0u) << "prepared again, round " << round;
    }
}

// More keys than the interning table holds: it starts again under a new
// generation, and no state interned before is mistaken for a later key.
TEST_F(RenderQueues, AFullInterningTableStartsAgainWithoutMixingKeys) {
    MaterialState a, b;
    a.init();
    b.init();
    a.setScissorRect(0, 0, 5, 5);
    b.setScissorRect(0, 0, 5, 5);
    for (int i = 0; i < 3100; ++i) {
        MaterialState fresh, same;
        fresh.init();
        same.init();
        fresh.setScissorRect(int16_t(i), 7, 1, 1);
        same.setScissorRect(int16_t(i), 7, 1, 1);
        ASSERT_FALSE(a.sameBatchKey(fresh)) << i;
        ASSERT_TRUE(same.sameBatchKey(fresh)) << i;
        ASSERT_TRUE(a.sameBatchKey(b)) << i;
    }
}

TEST_F(RenderQueues, SortedQueuesDrawLargerKeysFirstAndHoldAtMost1024) {
    auto& queue = makeQueue<RenderQueueSortedBatch>("l2dTempAlpha", 0x120, kRenderQueueSlot);
    TestOwner owner;
    auto records = makeRecords(owner, 1025);
    const float keys[] = {1.0f, 3.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)]->sortDepth = keys[i];
        queue.add(*records[size_t(i)]);
    }
    std::vector<float> order;
    RenderQueueIterator& it = queue.createIterator();
    while (queue.next(it)) order.push_back(it.current->sortDepth);
    EXPECT_EQ(order, (std::vector<float>{3.0f, 2.0f, 1.0f}));

    for (size_t i = 3; i < 1024; ++i) queue.add(*records[i]);
    EXPECT_EQ(queue.count(), 1024);
    queue.add(*records[1024]);
    EXPECT_EQ(queue.count(), 1024);
    EXPECT_EQ(queue.droppedThisFrame(), 1u);
    queue.clear();
    EXPECT_EQ(queue.droppedThisFrame(), 0u);
}

TEST_F(RenderQueues, EqualKeysKeepTheSecondHalfFirst) {
    auto& queue = makeQueue<RenderQueueSortedBatch>("sorted", 0, kRenderQueueSlot);
    TestOwner owner;
    auto records = makeRecords(owner, 4);
    for (auto& r : records) queue.add(*r);  // pushed at the front: 3, 2, 1, 0
    std::vector<const RenderRecord*> order;
    RenderQueueIterator& it = queue.createIterator();
    while (queue.next(it)) order.push_back(it.current);
    // All keys equal: merging takes the second half first each time.
    EXPECT_EQ(order, (std::vector<const RenderRecord*>{records[0].get(), records[1].get(), records[2].get(),
                                                          records[3].get()}));
}

// A drawable visited twice in a frame is submitted twice: each kind keeps one
// entry of it, and its list still ends.
TEST_F(RenderQueues, ASecondSubmissionInTheSameFillIsHarmless) {
    struct Row {
        const char* name;
        std::function<RenderQueue&()> make;
        uint8_t drawableFlags;
    };
    const Row rows[] = {
        {"unordered, one group", [&]() -> RenderQueue& { return makeQueue<RenderQueueUnorderedBatch>("u", 0); }, 0},
        {"unordered, drawn alone", [&]() -> RenderQueue& { return makeQueue<RenderQueueUnorderedBatch>("a", 0); },
         1},
        {"ordered", [&]() -> RenderQueue& { return makeQueue<RenderQueueOrderedBatch>("o", 0); }, 0},
        {"sorted", [&]() -> RenderQueue& { return makeQueue<RenderQueueSortedBatch>("s", 0); }, 0},
        {"masked", [&]() -> RenderQueue& { return makeQueue<RenderQueueMaskedTopObjects>("m", 0); }, 0},
        {"obscured", [&]() -> RenderQueue& { return makeQueue<RenderQueueObscuredObjects>("b", 0); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderQueue& queue = row.make();
        TestOwner owner;
        auto records = makeRecords(owner, 3);
        for (auto& r : records) r->material.drawableFlags = row.drawableFlags;
        auto walk = [&queue] {
            std::vector<const RenderRecord*> seen;
            RenderQueueIterator& it = queue.createIterator();
            while (queue.next(it) && seen.size() < 10) seen.push_back(it.current);
            std::sort(seen.begin(), seen.end());
            return seen;
        };
        for (int i : {0, 1, 2, 1, 0, 2, 2}) queue.add(*records[size_t(i)]);
        std::vector<const RenderRecord*> expected = {records[0].get(), records[1].get(), records[2].get()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(walk(), expected);
        // The next fill takes them again.
        queue.clear();
        queue.add(*records[1]);
        EXPECT_EQ(walk(), std::vector<const RenderRecord*>{records[1].get()});
        queue.clear();
    }
}

TEST_F(RenderQueues, UnorderedQueuesHoldAtMost1024Groups) {
    auto& queue = makeQueue<RenderQueueUnorderedBatch>("groups", 0, kRenderQueueSlot);
    TestOwner owner;
    auto records = makeRecords(owner, 1026);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i]->material.setScissorRect(int16_t(i), 0, 5, 5);  // each its own group
        queue.add(*records[i]);
    }
    EXPECT_EQ(queue.bucketCount(), 1024);
    EXPECT_EQ(queue.droppedThisFrame(), 2u);
    // A drawable of an existing group still joins it.
    RenderRecord late;
    owner.adopt(late);
    late.material.setLayerSlot(kRenderQueueSlot);
    late.material.setScissorRect(3, 0, 5, 5);
    queue.add(late);
    EXPECT_EQ(queue.droppedThisFrame(), 2u);
}

TEST_F(RenderQueues, LargeBatchesSplitIntoChunksAndFlaggedDrawablesGoAlone) {
    RecordingShaderDescription positionsOnly;
    positionsOnly.attributes = {kAttribPosition};
    positionsOnly.uniforms = {{0, 8}};
    positionsOnly.blocks = {kBlockGlobal, kBlockTransform};
    registerRecordingShader("FL_PBR", positionsOnly);
    auto& queue = makeQueue<RenderQueueOrderedBatch>("l3dOpaque", 0, kRenderQueueSlot);
    pass.addQueue(0, &queue);
    TestOwner owner;
    owner.geometry = std::make_shared<StripGeometry>(700, 200);
    auto records = makeRecords(owner, 100);  // 70,000 vertices
    auto flagged = makeRecords(owner, 1);
    flagged[0]->material.drawableFlags = 4;
    for (size_t i = 0; i < 50; ++i) queue.add(*records[i]);
    queue.add(*flagged[0]);
    for (size_t i = 50; i < 100; ++i) queue.add(*records[i]);
    queue.prepare();
    ASSERT_EQ(subBatchCount(queue), 3);
    const SubBatch* s = queue.subBatches();
    EXPECT_EQ(s->count, 50);
    EXPECT_EQ(s->chunkCount, 1);
    EXPECT_EQ(s->next->count, 1);  // the flagged drawable, alone
    EXPECT_EQ(s->next->next->count, 50);

    queue.releaseSubBatches();
    queue.clear();
    for (auto& r : records) queue.add(*r);
    queue.prepare();
    ASSERT_EQ(subBatchCount(queue), 1);
    EXPECT_EQ(queue.subBatches()->chunkCount, 2);
    EXPECT_EQ(queue.subBatches()->chunks[0].vertexCount, 65100u);  // 93 drawables of 700
    recordingLog().clear();
    queue.releaseSubBatches();
    frame();
    const std::vector<std::string> calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("count=55800"), std::string::npos) << calls[0];  // 93 x 200 triangles
    EXPECT_NE(calls[1].find("count=4200"), std::string::npos) << calls[1];
    // The second chunk's indices follow the first's 55,800 16-bit indices.
    EXPECT_EQ(fieldOf(calls[1], "offset") - fieldOf(calls[0], "offset"), 2 * 55800) << calls[0] << "\n" << calls[1];
}

// A drawable alone in its sub-batch that writes its vertices into the shared
// buffers but draws with its own indices draws its own range: from its first
// index, as many as it counts.
TEST_F(RenderQueues, ALoneDrawableWithItsOwnIndicesDrawsItsOwnRange) {
    struct OwnIndices : TestOwner {
        bool batchUsesOwnIndices(const RenderRecord&) const override { return true; }
    } owner;
    owner.throughBatch = true;
    auto& queue = makeQueue<RenderQueueUnorderedBatch>("l2d", 0, kRenderQueueSlot);
    pass.addQueue(3, &queue);
    auto records = makeRecords(owner, 1);
    KdIndexBuffer* indices = graphicsFactory()->createIndexBuffer(0);
    records[0]->ownDrawRange().initTriangles(indices, 12, owner.geometry->triangles());
    queue.add(*records[0]);
    recordingLog().clear();
    frame();
    const std::vector<std::string> calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(fieldOf(calls[0], "offset"), 12) << calls[0];
    EXPECT_EQ(fieldOf(calls[0], "count"), 3 * int(owner.geometry->triangles())) << calls[0];
    graphics().releaseIndexBuffer(indices);
}

TEST_F(RenderQueues, ASubBatchBeyondFourChunksStartsAnotherDroppingNothing) {
    RecordingShaderDescription positionsOnly;
    positionsOnly.attributes = {kAttribPosition};
    positionsOnly.uniforms = {{0, 8}};
    registerRecordingShader("FL_PBR", positionsOnly);
    auto& queue = makeQueue<RenderQueueOrderedBatch>("big", 0, kRenderQueueSlot);
    pass.addQueue(0, &queue);
    TestOwner owner;
    owner.geometry = std::make_shared<StripGeometry>(900, 1);
    auto records = makeRecords(owner, 300);  // 270,000 vertices: more than four chunks
    for (auto& r : records) queue.add(*r);
    queue.prepare();
    ASSERT_EQ(subBatchCount(queue), 2);
    EXPECT_EQ(queue.subBatches()->chunkCount, 4);
    EXPECT_EQ(queue.subBatches()->count + queue.subBatches()->next->count, 300);
    queue.releaseSubBatches();
    frame();
    EXPECT_EQ(owner.written.size(), 300u);
}

TEST_F(RenderQueues, OrderedQueuesDrawNestedQueuesAfterTheirEntry) {
    auto& ordered = makeQueue<RenderQueueOrderedBatch>("l2d", 0, kRenderQueueSlot);
    auto& nested = makeQueue<RenderQueueUnorderedBatch>("drawOrder5", 0);
    TestOwner a, b, c;
    auto first = makeRecords(a, 1);
    auto second = makeRecords(b, 1);
    auto third = makeRecords(c, 1);
    first[0]->nestedQueue = &nested;
    ordered.add(*first[0]);
    ordered.add(*second[0]);
    nested.add(*third[0]);
    std::vector<const RenderRecord*> order;
    RenderQueueIterator& it = ordered.createIterator();
    while (ordered.next(it)) order.push_back(it.current);
    EXPECT_EQ(order, (std::vector<const RenderRecord*>{first[0].get(), third[0].get(), second[0].get()}));
    ordered.clear();
    EXPECT_EQ(first[0]->nestedQueue, nullptr);
    EXPECT_TRUE(nested.isEmpty());
}

TEST_F(RenderQueues, ADepthClearStampsTheNextDrawable) {
    auto& queue = makeQueue<RenderQueueOrderedBatch>("l2dTop", 0x40, kRenderQueueSlot);
    TestOwner owner;
    auto records = makeRecords(owner, 3);
    graphics().beginFrame(0.016f);
    queue.add(*records[0]);
    queue.requestDepthClear();
    queue.add(*records[1]);
    queue.add(*records[2]);
    EXPECT_EQ(records[1]->frameStamp, renderFrameNumber());
    EXPECT_NE(records[2]->frameStamp, renderFrameNumber());
    queue.prepare();
    // The stamped drawable with depth test starts a sub-batch that clears.
    ASSERT_EQ(subBatchCount(queue), 2);
    EXPECT_EQ(queue.subBatches()->next->stamped, 1);
    queue.releaseSubBatches();
}

TEST_F(RenderQueues, MaskedQueuesDrawSevenMasksAndSkipTheEighths) {
    auto& queue = makeQueue<RenderQueueMaskedTopObjects>("l3dTopWithDepthSortedMasks", 0x2040, kRenderQueueSlot);
    pass.addQueue(2, &queue);
    TestOwner masks[8];
    TestOwner drawn[8];
    std::vector<std::unique_ptr<RenderRecord>> records;
    for (int i = 0; i < 8; ++i) {
        addMask(uint16_t(20 + i), &masks[i]);
        auto r = makeRecords(drawn[i], 1);
        r[0]->material.setStencilMask(uint16_t(20 + i), false, true);
        queue.add(*r[0]);
        records.push_back(std::move(r[0]));
    }
    recordingLog().clear();
    frame();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(masks[i].maskDraws, 1) << i;
    EXPECT_EQ(masks[7].maskDraws, 0);
    // One sub-batch per mask; the eighth's is skipped.
    EXPECT_EQ(log("renderable.drawIndexed").size(), 7u);
}

TEST_F(RenderQueues, TheDepthTestedMasksByteOpensMasksWithTheMaskFlag) {
    for (const uint8_t byte : {uint8_t(0), uint8_t(1)}) {
        auto& queue = makeQueue<RenderQueueMaskedTopObjects>("l3dTopWithDepthSortedMasks", 0x2040, kRenderQueueSlot);
        queue.depthTestedMasks = byte;
        pass.addQueue(2, &queue);
        TestOwner mask, drawn;
        addMask(30, &mask);
        auto records = makeRecords(drawn, 1);
        records[0]->material.setStencilMask(30, false, true);
        queue.add(*records[0]);
        frame();
        pass.removeQueue(&queue);
        EXPECT_EQ(mask.maskDraws, 1) << int(byte);
        EXPECT_EQ(mask.maskFlagSeen, byte != 0) << int(byte);
    }
}

TEST_F(RenderQueues, ObscuredGroupsAreColouredThroughTheirBits) {
    auto& queue = makeQueue<RenderQueueObscuredObjects>("l3dOpaqueObscured", 0x400, kRenderQueueSlot, 0x12);
    queue.colorWritesOff = 1;
    pass.addQueue(0, &queue);
    TestOwner red, plain;
    red.silhouetteColor = int32_t(0xFF0000FFu);
    auto redRecords = makeRecords(red, 2);
    auto plainRecords = makeRecords(plain, 1);
    for (auto* r : {redRecords[0].get(), plainRecords[0].get(), redRecords[1].get()}) queue.add(*r);
    EXPECT_EQ(queue.groupCount(), 2);
    recordingLog().clear();
    frame();
    // Each group draws with its own write bit; then one quad per bit.
    std::vector<uint64_t> states;
    for (size_t i = 0; i < recordingLog().size(); ++i) {
        const RecEntry& e = recordingLog().entry(i);
        if (e.op == RecOp::RenderableApplyState) states.push_back(uint64_t(e.args[1]));
    }
    std::vector<uint64_t> silhouettes;
    for (uint64_t w : states) {
        if ((w & 0xFFFFFFFFull) == 0x144 && (w >> 56) == kCompareEqual) silhouettes.push_back(w);
    }
    ASSERT_EQ(silhouettes.size(), 2u);
    EXPECT_EQ(silhouettes[0], 0x0200FFFF00000144ull | uint64_t(1) << 48);
    EXPECT_EQ(silhouettes[1], 0x0200FFFF00000144ull | uint64_t(2) << 48);
}

TEST_F(RenderQueues, EmptyQueuesArePassedOver) {
    auto& queue = makeQueue<RenderQueueUnorderedBatch>("quiet", 0, kRenderQueueSlot);
    pass.addQueue(0, &queue);
    recordingLog().clear();
    frame();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(queue.subBatches(), nullptr);
    EXPECT_EQ(recordingLog().count(RecOp::BufferMap), 0u);  // nothing counted, nothing mapped
}

TEST_F(RenderQueues, AFrameMapsWhatPrepareCountedAndDrawsInQueueOrder) {
    auto& opaque = makeQueue<RenderQueueUnorderedBatch>("opaque", 0, kRenderQueueSlot);
    auto& ui = makeQueue<RenderQueueOrderedBatch>("ui", 0x40, kRenderQueueSlot);
    pass.addQueue(3, &ui);
    pass.addQueue(0, &opaque);
    TestOwner world, button;
    button.geometry = std::make_shared<StripGeometry>(16, 18);
    auto worldRecords = makeRecords(world, 3);
    auto uiRecords = makeRecords(button, 2);
    for (auto& r : uiRecords) r->material.setTop(true);
    for (auto& r : worldRecords) opaque.add(*r);
    for (auto& r : uiRecords) ui.add(*r);
    const int32_t pooled = renderQueueSubBatchPool().inUse();

    graphics().beginFrame(0.016f);
    recordingLog().clear();
    const uint16_t transientVertices = graphics().transientVertexBuffer()->registryId;
    graphics().finalRender();
    const uint32_t indexBytes = opaque.indexBytes() + ui.indexBytes();
    const uint32_t vertexBytes = opaque.vertexBytes() + ui.vertexBytes();
    EXPECT_EQ(indexBytes, 6u * (3 * 2 + 2 * 18));
    EXPECT_EQ(vertexBytes, 24u * (3 * 4 + 2 * 16));
    int indexMaps = 0, vertexMaps = 0;
    for (size_t i = 0; i < recordingLog().size(); ++i) {
        const RecEntry& e = recordingLog().entry(i);
        if (e.op == RecOp::IndexBufferMap) {
            ++indexMaps;
            EXPECT_EQ(e.args[1], int64_t(indexBytes));
        }
        if (e.op == RecOp::BufferMap && e.args[0] == transientVertices) {
            ++vertexMaps;
            EXPECT_EQ(e.args[1], int64_t(vertexBytes + 2 * IGraphics::kViewCornerBytes));
        }
    }
    EXPECT_EQ(indexMaps, 1);
    EXPECT_EQ(vertexMaps, 1);
    // List 0 before list 3: the world's one batch, then the interface's.
    const std::vector<std::string> calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("count=18"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("count=108"), std::string::npos) << calls[1];
    EXPECT_EQ(renderQueueSubBatchPool().inUse(), pooled);  // every sub-batch is back
    graphics().endFrame();
    clearAllRenderQueues();
    EXPECT_TRUE(opaque.isEmpty());
    EXPECT_TRUE(ui.isEmpty());
}

// Quads handed in submission order are written as runs only where the
// sub-batch's order keeps them in a row: a queue that sorts or groups
// breaks them into shorter runs, and every record is covered once.
TEST_F(RenderQueues, PackedQuadRunsFollowTheSubBatchOrder) {
    struct Row {
        const char* name;
        std::function<RenderQueue&()> make;
        std::vector<float> sortDepths;
        std::vector<int> runs;
    };
    const std::vector<Row> rows = {
        {"ordered", [&]() -> RenderQueue& { return makeQueue<RenderQueueOrderedBatch>("ordered", 0, kRenderQueueSlot); },
         {0, 0, 0, 0}, {4}},
        // Drawn largest first: the reverse of the order handed in.
        {"sorted_reversed", [&]() -> RenderQueue& { return makeQueue<RenderQueueSortedBatch>("sorted", 0, kRenderQueueSlot); },
         {1, 2, 3, 4}, {1, 1, 1, 1}},
        {"sorted_two_rows", [&]() -> RenderQueue& { return makeQueue<RenderQueueSortedBatch>("sorted2", 0, kRenderQueueSlot); },
         {1, 1, 2, 2}, {2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderQueue& queue = row.make();
        TestOwner owner;
        auto records = makeRecords(owner, int(row.sortDepths.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            records[i]->sortDepth = row.sortDepths[i];
            queue.add(*records[i]);
            SpriteQuad quad{};
            quad.origin[0] = float(i);
            queue.addSpriteQuad(*records[i], quad);
        }
        queue.prepare();
        ASSERT_EQ(subBatchCount(queue), 1);
        std::vector<int> runs;
        int covered = 0;
        for (const RenderRecord* r = queue.subBatches()->first; r;) {
            ASSERT_GT(r->quadRun, 0);
            runs.push_back(r->quadRun);
            const RenderRecord* in = r;
            for (int k = 0; k < r->quadRun; ++k, in = in->batchLink) {
                ASSERT_NE(in, nullptr);
                EXPECT_EQ(in->quadIndex, r->quadIndex + k) << "a run's quads follow in a row";
            }
            covered += r->quadRun;
            EXPECT_EQ(r->quadRunNext, in);
            r = in;
        }
        EXPECT_EQ(runs, row.runs);
        EXPECT_EQ(covered, int(records.size()));
        queue.clear();
    }
}

}  // namespace
}  // namespace keld::testing
