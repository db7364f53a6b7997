// What casters and receivers hand the volumetric pass: the caster lists (one
// link per record, so a record is on one list once), and when the renderer
// empties them and the receiver queue.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

std::vector<const ShadowCasterRecord*> walk(const ShadowCasterList& list) {
    std::vector<const ShadowCasterRecord*> order;
    for (const ShadowCasterRecord* r = list.first(); r; r = r->next) order.push_back(r);
    return order;
}

TEST(ShadowCasterList, PushesAtTheFrontAndOnlyOnce) {
    ShadowCasterRecord a, b, c;
    ShadowCasterList list, other;
    EXPECT_TRUE(list.push(&a));
    EXPECT_TRUE(list.push(&b));
    EXPECT_TRUE(list.push(&c));
    EXPECT_EQ(walk(list), (std::vector<const ShadowCasterRecord*>{&c, &b, &a}));
    EXPECT_FALSE(list.push(&a)) << "already on this list";
    EXPECT_FALSE(other.push(&b)) << "already on another list";
    EXPECT_FALSE(list.push(nullptr));
    EXPECT_EQ(walk(list).size(), 3u) << "the list still ends";
    EXPECT_TRUE(other.empty());
}

TEST(ShadowCasterList, RecordsLeaveByUnlinkOrClear) {
    struct Row {
        const char* name;
        int leaving;  // index of a, b, c
        std::vector<int> left;
    };
    const Row rows[] = {{"front", 2, {1, 0}}, {"middle", 1, {2, 0}}, {"end", 0, {2, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShadowCasterRecord records[3];
        ShadowCasterList list;
        for (ShadowCasterRecord& r : records) list.push(&r);
        records[row.leaving].unlink();
        EXPECT_FALSE(records[row.leaving].isListed());
        EXPECT_EQ(records[row.leaving].next, nullptr);
        std::vector<const ShadowCasterRecord*> expected;
        for (int i : row.left) expected.push_back(&records[i]);
        EXPECT_EQ(walk(list), expected);
        EXPECT_FALSE(ShadowCasterList().remove(&records[row.left[0]])) << "not on that list";
        records[row.leaving].unlink();  // no list: nothing
        list.clear();
        EXPECT_TRUE(list.empty());
        for (const ShadowCasterRecord& r : records) {
            EXPECT_FALSE(r.isListed());
            EXPECT_EQ(r.next, nullptr);
        }
        EXPECT_TRUE(list.push(&records[0])) << "free to go on a list again";
    }
}

class VolumetricHandOver : public RecordingGraphicsTest {};

TEST_F(VolumetricHandOver, TheRendererStartsWithoutShadowPasses) {
    IGraphics& g = graphics();
    EXPECT_EQ(g.skipCulledShadowCasters, 1);
    EXPECT_FALSE(g.perLightShadowVolumes);
    EXPECT_EQ(IGraphics::getShadowCasterSetCount(), 1);
    EXPECT_EQ(g.shadowMapTexture(), nullptr);
    EXPECT_EQ(g.volumetricShadowTexture(), nullptr);
    ASSERT_NE(g.receiverQueue(), nullptr);
    EXPECT_EQ(g.receiverQueue()->name(), "vshadow_depth");
    EXPECT_EQ(g.receiverQueue()->requiredMask, 0u);
    EXPECT_TRUE(g.staticCasters.empty());
    EXPECT_TRUE(g.frameCasters.empty());
}

// Listens for the volumetric reset and hands over one caster each time.
struct StaticCaster : ReferenceObject {
    IGraphics* graphics = nullptr;
    ShadowCasterRecord record;
    int resets = 0;
    bool listWasEmpty = false;
    void onReset() {
        ++resets;
        listWasEmpty = graphics->staticCasters.empty();
        graphics->staticCasters.push(&record);
    }
};

TEST_F(VolumetricHandOver, AResetEmptiesTheStaticListBeforeTheEvent) {
    IGraphics& g = graphics();
    g.beginFrame(0.0f);  // the reset the start-up's shadow option asked for
    StaticCaster caster;
    caster.graphics = &g;
    g.addEventListener(IGraphics::EVENT_VOLUMETRIC_RESET, SpecificFunctor<StaticCaster, void>(&caster, &StaticCaster::onReset));
    ShadowCasterRecord stale;
    g.staticCasters.push(&stale);
    g.beginFrame(0.0f);
    EXPECT_EQ(caster.resets, 0) << "not requested";
    EXPECT_TRUE(stale.isListed()) << "the list is kept without a reset";
    g.requestVolumetricReset();
    g.requestVolumetricReset();
    g.beginFrame(0.0f);
    EXPECT_EQ(caster.resets, 1) << "once per request";
    EXPECT_TRUE(caster.listWasEmpty);
    EXPECT_FALSE(stale.isListed());
    EXPECT_EQ(walk(g.staticCasters), (std::vector<const ShadowCasterRecord*>{&caster.record}));
    g.beginFrame(0.0f);
    EXPECT_EQ(caster.resets, 1);
    EXPECT_TRUE(caster.record.isListed()) << "kept until the frame is drawn";
    g.removeEventListener(IGraphics::EVENT_VOLUMETRIC_RESET,
                          SpecificFunctor<StaticCaster, void>(&caster, &StaticCaster::onReset));
    g.afterFrame();
}

struct Owner : ReferenceObject, RenderRecordOwner {
    float storage[kTransformFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KdUniformBuffer* transform = nullptr;
    float* transformStorage() override { return storage; }
    KdUniformBuffer*& transformBuffer() override { return transform; }
};

TEST_F(VolumetricHandOver, AfterTheFrameEverythingIsEmpty) {
    IGraphics& g = graphics();
    ShadowCasterRecord walked, still;
    g.frameCasters.push(&walked);
    g.staticCasters.push(&still);
    Owner owner;
    RenderRecord receiver;
    receiver.owner = &owner;
    g.receiverQueue()->add(receiver);
    RenderRecord caster;
    caster.owner = &owner;
    IGraphics::shadowCasterQueue(0)->add(caster);
    ASSERT_FALSE(g.receiverQueue()->isEmpty());
    g.afterFrame();
    EXPECT_TRUE(g.frameCasters.empty());
    EXPECT_TRUE(g.staticCasters.empty());
    EXPECT_FALSE(walked.isListed());
    EXPECT_FALSE(still.isListed());
    EXPECT_TRUE(g.receiverQueue()->isEmpty());
    EXPECT_TRUE(IGraphics::shadowCasterQueue(0)->isEmpty());
}

}  // namespace
}  // namespace keld::testing
