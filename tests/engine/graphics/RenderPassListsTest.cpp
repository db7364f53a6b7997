// The pass base with its queue lists: Gaussian kernels, the parameter hooks
// and their clamps, content flags, rendering the lists with the carry flag,
// and the renderer's shadow caster queues.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "QueueDoubles.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/renderer/GaussianKernel.h"

namespace keld::testing {
namespace {

float centrePlusTwiceTheRest(const GaussianKernel& k) {
    return k.weights[0] + 2.0f * std::accumulate(k.weights.begin() + 1, k.weights.end(), 0.0f);
}

TEST(GaussianKernels, RadiiAndTheirTaps) {
    GaussianKernel k;
    for (float r : {0.0f, 0.4f, -3.0f}) {
        k.setRadius(r);
        EXPECT_TRUE(k.weights.empty()) << r;
        EXPECT_EQ(k.radius, 0) << r;
    }
    // 0.5 rounds to radius 1: three taps of sigma 1, merged to the centre and
    // one side: 1/sqrt(2 pi) and its exp(-1/2), normalised.
    k.setRadius(0.5f);
    EXPECT_EQ(k.radius, 1);
    ASSERT_EQ(k.weights.size(), 2u);
    const double centre = 1.0 / std::sqrt(2.0 * 3.14159274);
    const double side = centre * std::exp(-0.5);
    EXPECT_NEAR(k.weights[0], centre / (centre + 2 * side), 1e-6);
    EXPECT_NEAR(k.weights[1], side / (centre + 2 * side), 1e-6);
    EXPECT_EQ(k.offsets[0], 0.0f);
    EXPECT_EQ(k.offsets[1], 1.0f);

    GaussianKernel widest;
    widest.setRadius(22.0f);
    k.setRadius(30.0f);
    EXPECT_EQ(k.radius, 22);
    EXPECT_EQ(k.weights, widest.weights);
    EXPECT_EQ(k.offsets, widest.offsets);
    EXPECT_NEAR(centrePlusTwiceTheRest(k), 1.0f, 1e-5);
    // The same integer radius again changes nothing but the request.
    const std::vector<float> before = k.weights;
    k.setRadius(22.7f);
    EXPECT_EQ(k.weights, before);
    EXPECT_EQ(k.requestedRadius, 22.7f);

    for (float r : {2.0f, 3.0f, 10.0f, 17.0f}) {
        k.setRadius(r);
        EXPECT_NEAR(centrePlusTwiceTheRest(k), 1.0f, 1e-5) << r;
        EXPECT_EQ(k.weights.size(), size_t(1 + (int(r) + 1) / 2)) << r;  // merged in pairs
        for (size_t i = 1; i < k.offsets.size(); ++i) EXPECT_GT(k.offsets[i], k.offsets[i - 1]) << r;
    }
}

struct JournalQueue : RenderQueueOrderedBatch {
    std::vector<std::string>* journal = nullptr;
    JournalQueue(const char* name) : RenderQueueOrderedBatch(name, 0) {}
    void render(bool release, bool clearDepthFirst) override {
        journal->push_back(name() + (clearDepthFirst ? "!" : "") + (release ? "" : "?"));
    }
};

class PassLists : public QueueTest {
protected:
    QueuePass pass;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalQueue>> lists;

    JournalQueue& queueIn(int list, const char* name, bool filled, bool carry = false) {
        lists.push_back(std::make_unique<JournalQueue>(name));
        JournalQueue& q = *lists.back();
        q.journal = &journal;
        q.empty = filled ? 0 : 1;
        q.clearDepthFirst = carry ? 1 : 0;
        pass.addQueue(list, &q);
        return q;
    }
};

TEST_F(PassLists, ListsRenderInOrderWithTheCarryFlag) {
    queueIn(0, "a", true);
    queueIn(0, "carry", false, true);  // empty: hands its flag on
    queueIn(0, "b", true);
    queueIn(0, "c", true);
    queueIn(1, "lastCarry", false, true);  // the carry stops at the list's end
    queueIn(2, "d", true);
    queueIn(3, "e", true);
    pass.renderQueueLists(-1, -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b!", "c", "d", "e"}));
    journal.clear();
    pass.renderQueueLists(3, 5);
    EXPECT_EQ(journal, (std::vector<std::string>{"e"}));
    journal.clear();
    pass.renderQueueLists(1, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"d"}));
}

TEST_F(PassLists, ContentFlagsAndTheCameraDirection) {
    TestCamera camera;
    camera.axes[2][0] = 0.0f;
    camera.axes[2][1] = 1.0f;
    camera.axes[2][2] = 0.0f;
    JournalQueue& first = queueIn(0, "first", false);
    first.camera = &camera;
    queueIn(3, "ui", true);
    pass.prepare();
    EXPECT_EQ(pass.listContent[0], 0);
    EXPECT_EQ(pass.listContent[3], 1);
    EXPECT_EQ(pass.contentLists0to2, 0);
    EXPECT_EQ(pass.contentList3, 1);
    EXPECT_TRUE(pass.hasVisibleQueues());
    // The first queue of list 0, empty or not, gives its camera's direction.
    EXPECT_EQ(graphics().cameraDirection[1], -1.0f);
}

TEST_F(PassLists, QueueListOperations) {
    static std::vector<std::string> lines;
    lines.clear();
    setLogSink([](const std::string& line) { lines.push_back(line); });
    JournalQueue& a = queueIn(0, "a", true);
    JournalQueue& b = queueIn(0, "b", true);
    pass.addQueue(4, &a);
    pass.addQueue(-1, &a);
    setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 2u);
    pass.insertQueue(0, &b, 1);  // front
    pass.insertQueue(2, &a, 0);  // back
    EXPECT_EQ(pass.queueList(0), (std::vector<RenderQueue*>{&b, &a, &b}));
    pass.removeQueue(&b);
    EXPECT_EQ(pass.queueList(0), (std::vector<RenderQueue*>{&a}));
    EXPECT_EQ(pass.queueList(2), (std::vector<RenderQueue*>{&a}));
}

TEST_F(PassLists, ParameterHooksHoldTheirRanges) {
    EXPECT_EQ(pass.bloomKernel.radius, 10);  // 20 x 0.5 at construction
    EXPECT_TRUE(pass.ambientOcclusionKernel.weights.empty());
    pass.setBloomDownscale(5.0f);
    EXPECT_EQ(pass.bloomDownscale, 1.0f);
    EXPECT_EQ(pass.bloomKernel.radius, 20);
    pass.setBloomDownscale(0.5f);
    pass.setBloomDownscale(0.505f);
    EXPECT_EQ(pass.bloomDownscale, 0.5f);
    pass.setBloomBlurRadius(8.0f);
    EXPECT_EQ(pass.bloomKernel.radius, 4);
    pass.setAmbientOcclusionBlurPasses(-2);
    EXPECT_EQ(pass.ambientOcclusionBlurPasses, 0);
    pass.setAmbientOcclusionBlurPasses(40);
    EXPECT_EQ(pass.ambientOcclusionBlurPasses, 16);
    pass.setAmbientOcclusionBlurRadius(6.0f);
    EXPECT_EQ(pass.ambientOcclusionKernel.radius, 6);
    pass.setAmbientOcclusionDownscale(0.01f);
    EXPECT_EQ(pass.ambientOcclusionDownscale, 0.1f);
    EXPECT_EQ(pass.ambientOcclusionKernel.radius, 1);  // 6 x 0.1 rounds to 1
    pass.setAmbientOcclusionRadius(0.2f);
    EXPECT_EQ(pass.ambientOcclusionParameters[0], 1.0f);
}

TEST_F(PassLists, TheRenderersShadowCasterQueues) {
    RenderQueueUnorderedBatch* casters = IGraphics::shadowCasterQueue(0);
    RenderQueueUnorderedBatch* alphaTested = IGraphics::shadowCasterQueue(1);
    ASSERT_NE(casters, nullptr);
    ASSERT_NE(alphaTested, nullptr);
    EXPECT_EQ(casters->name(), "shadow_map0");
    EXPECT_EQ(alphaTested->name(), "shadow_map0_da");
    EXPECT_EQ(IGraphics::shadowCasterQueue(2), nullptr);
    EXPECT_EQ(casters->shader(), nullptr);  // set up on start-up's INITIALIZE_STATICS
    GlobalEvents::dispatchEvent(GlobalEventIds::INITIALIZE_STATICS);
    EXPECT_EQ(casters->shader(), getBuiltinShader(3));
    EXPECT_EQ(casters->shaderType(), shaderTypeTable[3]);
    EXPECT_EQ(alphaTested->shader(), getBuiltinShader(3));

    TestOwner owner;
    RenderRecord record;
    owner.adopt(record);
    casters->add(record);
    EXPECT_FALSE(casters->isEmpty());
    graphics().afterFrame();
    EXPECT_TRUE(casters->isEmpty());
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    EXPECT_EQ(IGraphics::shadowCasterQueue(0), nullptr);
    EXPECT_EQ(IGraphics::shadowCasterQueue(1), nullptr);
}

}  // namespace
}  // namespace keld::testing
