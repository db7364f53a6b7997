// The volumetric shadows pass on the recording back end: when it draws,
// when it releases its targets, and when the static and frame volumes are
// built, read from the recording log and the pass's volume sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct VolumetricTestLight : RenderLight {
    void countRecords(LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};

VolumetricTestLight* mainVolumetricShadowsPassLight = nullptr;
RenderLight* findTestLight() { return mainVolumetricShadowsPassLight; }

// Every record reads as one closed unit cube.
struct CubeMesh {
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    CubeMesh() {
        for (int i = 0; i < 8; ++i) positions.insert(positions.end(), {float(i & 1), float((i >> 1) & 1), float(i >> 2)});
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(uint16_t(v));
        }
    }
};
CubeMesh cube;
int meshReads = 0;

bool readCube(const ShadowCasterRecord&, ShadowVolumeMesh& mesh, std::vector<uint8_t>&) {
    ++meshReads;
    mesh.positions = cube.positions.data();
    mesh.vertexCount = 8;
    mesh.indices = cube.indices.data();
    mesh.triangleCount = 12;
    return true;
}

class VolumetricShadowsPass : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RenderPassVolumetricShadows::install();
        RecordingGraphicsTest::SetUp();
        previousReader = RenderPassVolumetricShadows::casterMeshReader();
        RenderPassVolumetricShadows::setCasterMeshReader(&readCube);
        light.kind = 0;
        mainVolumetricShadowsPassLight = &light;
        setMainLightFinder(&findTestLight);
        meshReads = 0;
        pass = dynamic_cast<RenderPassVolumetricShadows*>(graphics().volumetricShadowsPass());
        graphics().shadowsMode = 1;
    }
    void TearDown() override {
        staticCaster.unlink();
        frameCaster.unlink();
        RenderPassVolumetricShadows::setCasterMeshReader(previousReader);
        mainVolumetricShadowsPassLight = nullptr;
        RecordingGraphicsTest::TearDown();
        IGraphics::setVolumetricShadowsPassCreator(nullptr);
    }
    // One frame of the pass as the renderer runs it: reset, hand-over,
    // prepare, render, and the end-of-frame emptying.
    void frame(bool withStatic, bool withFrameCaster) {
        graphics().beginFrame(0.0f);
        if (withStatic) graphics().staticCasters.push(&staticCaster);
        if (withFrameCaster) graphics().frameCasters.push(&frameCaster);
        pass->prepare();
        pass->render();
        graphics().afterFrame();
    }

    RenderPassVolumetricShadows::CasterMeshReader previousReader = nullptr;
    VolumetricTestLight light;
    RenderPassVolumetricShadows* pass = nullptr;
    ShadowCasterRecord staticCaster;
    ShadowCasterRecord frameCaster;
};

TEST_F(VolumetricShadowsPass, TheRendererMakesItFirstInTheChainAndAnswersItsMask) {
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(graphics().passChain().first(), pass);
    EXPECT_EQ(graphics().volumetricShadowTexture(), pass->maskTexture());
    EXPECT_FLOAT_EQ(pass->scale(), RenderPassVolumetricShadows::kInitialScale);
}

TEST_F(VolumetricShadowsPass, ModeAndScaleDecideWhetherItDraws) {
    struct Row {
        const char* name;
        int mode;
        float scale;
        bool hasLight;
        bool active;
        bool draws;
        bool releases;
    };
    const Row rows[] = {
        {"mode 1", 1, 0.5f, true, true, true, false},
        {"mode 0: targets released, nothing drawn", 0, 0.5f, true, false, false, true},
        {"mode 2: targets released, nothing drawn", 2, 0.5f, true, false, false, true},
        {"scale 0.15 is below the threshold", 1, 0.15f, true, false, false, false},
        {"scale 0.2 draws", 1, 0.2f, true, true, true, false},
        {"no main light", 1, 0.5f, false, false, false, false},
    };
    ASSERT_NE(pass, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics().shadowsMode = row.mode;
        pass->setScale(row.scale);
        mainVolumetricShadowsPassLight = row.hasLight ? &light : nullptr;
        RenderQueueUnorderedBatch* receivers = graphics().receiverQueue();
        ASSERT_NE(receivers, nullptr);
        recordingLog().clear();
        graphics().frameCasters.push(&frameCaster);
        receivers->empty = 0;
        pass->prepare();
        EXPECT_EQ(pass->isActive(), row.active);
        receivers->empty = 1;
        pass->render();
        graphics().afterFrame();
        EXPECT_EQ(recordingLog().count(RecOp::RenderableDrawIndexed) > 0, row.draws);
        EXPECT_EQ(recordingLog().count(RecOp::RenderableDrawArrays) > 0, row.draws) << "the fade quad";
        EXPECT_EQ(recordingLog().count(RecOp::FramebufferDetach) > 0, row.releases);
    }
}

TEST_F(VolumetricShadowsPass, TheMaskFollowsTheScaledScreen) {
    ASSERT_NE(pass, nullptr);
    pass->setScale(0.5f);
    frame(false, true);
    EXPECT_EQ(pass->maskTexture()->width, screenWidth / 2);
    EXPECT_EQ(pass->maskTexture()->height, screenHeight / 2);
    EXPECT_EQ(pass->depthStencilBuffer()->width, screenWidth / 2);
}

TEST_F(VolumetricShadowsPass, StaticVolumesAreBuiltOncePerLightAndRedrawnEachFrame) {
    ASSERT_NE(pass, nullptr);
    // The static casters are handed over on a reset only.
    frame(true, false);
    ASSERT_EQ(pass->staticSet().builds, 1);
    const int32_t triangles = pass->staticSet().triangles;
    ASSERT_GT(triangles, 0);
    recordingLog().clear();
    for (int i = 0; i < 3; ++i) frame(false, false);
    EXPECT_EQ(pass->staticSet().builds, 1) << "an unchanged light builds nothing";
    EXPECT_EQ(recordingLog().count(RecOp::RenderableDrawIndexed), 3u) << "redrawn each frame";
    EXPECT_EQ(recordingLog().count(RecOp::IndexBufferMap), 0u);

    struct Row {
        const char* name;
        int kind;
        float position[3];
        float direction[3];
    };
    const Row rows[] = {
        {"the sun turns", 0, {0, 0, 0}, {0.3f, 0.2f, -1}},
        {"it becomes a lamp", 1, {0.5f, 0.5f, 5}, {0.3f, 0.2f, -1}},
        {"the lamp moves", 1, {0.5f, 0.6f, 5}, {0.3f, 0.2f, -1}},
        {"a spot in the same place", 2, {0.5f, 0.6f, 5}, {0.3f, 0.2f, -1}},
    };
    int32_t builds = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        light.kind = row.kind;
        std::copy_n(row.position, 3, light.position);
        std::copy_n(row.direction, 3, light.direction);
        frame(false, false);
        EXPECT_EQ(pass->staticSet().triangles, 0) << "volumes of the old light are not drawn";
        // The renderer runs the requested reset at the next frame's start,
        // and the casters are handed over again.
        frame(true, false);
        EXPECT_EQ(pass->staticSet().builds, ++builds);
        EXPECT_GT(pass->staticSet().triangles, 0);
        frame(true, false);
        EXPECT_EQ(pass->staticSet().builds, builds) << "handed over again, same light";
    }
    // A reset (something static moved) rebuilds for the same light.
    graphics().requestVolumetricReset();
    frame(true, false);
    EXPECT_EQ(pass->staticSet().builds, builds + 1);
}

TEST_F(VolumetricShadowsPass, FrameVolumesAreBuiltEveryFrameAroundTheirRing) {
    ASSERT_NE(pass, nullptr);
    std::vector<int> slots;
    for (int i = 0; i < 6; ++i) {
        frame(false, true);
        slots.push_back(pass->dynamicSet().current);
        EXPECT_GT(pass->dynamicSet().triangles, 0);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(pass->dynamicSet().builds, 6);
    EXPECT_EQ(meshReads, 6);
}

}  // namespace
}  // namespace keld::testing
