// The driver base: uniform block sizes, the texture binding loops, the
// uniforms it computes per draw, shaders built ahead of use and the screen
// framebuffers.
#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/recording/RecordingDriver.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

class Driver : public RecordingGraphicsTest {
protected:
    KdShader* samplerShader() {
        RecordingShaderDescription d;
        d.attributes = {kAttribPosition};
        d.samplers = {{0, 2}, {3, 0}, {14, 1}};
        registerRecordingShader("Samplers", d);
        KdShader* shader = getShaderByName("Samplers");
        shader->build(1);
        return shader;
    }
    KdTexture* texture() {
        KdTexture* t = graphicsFactory()->createTexture();
        made.push_back(t);
        return t;
    }
    void TearDown() override {
        for (KdTexture* t : made) graphics().releaseTexture(t);
        RecordingGraphicsTest::TearDown();
    }
    std::vector<KdTexture*> made;
};

TEST_F(Driver, BlockSizesRoundToTheAlignment) {
    KdGraphicsDriver* driver = graphicsDriver();
    EXPECT_EQ(driver->uniformOffsetAlignment, 32);
    const int32_t aligned[] = {160, 128, 96, 4352, 288, 256, 96, 160, 32};
    const int32_t raw[] = {148, 112, 84, 4352, 272, 252, 96, 132, 12};
    for (int i = 0; i < kUniformBlockCount; ++i) {
        EXPECT_EQ(driver->alignedUniformBlockSize(i), aligned[i]) << i;
        EXPECT_EQ(driver->uniformBlockSize(i), raw[i]) << i;
    }
    EXPECT_EQ(driver->uniformBlockSize(9), 0);
    EXPECT_EQ(driver->uniformBlockSize(-1), 0);
    driver->uniformOffsetAlignment = 256;
    driver->alignUniformBlockSizes();
    EXPECT_EQ(driver->alignedUniformBlockSize(kBlockBones), 4352);
    EXPECT_EQ(driver->alignedUniformBlockSize(kBlockKeyframeLerp), 256);
}

TEST_F(Driver, TextureLoopsBindBySamplerSlotSetOrUnit) {
    KdShader* shader = samplerShader();
    KdGraphicsDriver* driver = graphicsDriver();
    KdTexture* slots[20] = {};
    slots[0] = texture();
    slots[14] = texture();
    recordingLog().clear();
    driver->bindSlotTextures(slots, shader);
    const std::string t0 = std::to_string(slots[0]->registryId);
    const std::string t14 = std::to_string(slots[14]->registryId);
    EXPECT_EQ(log(), (std::vector<std::string>{"driver.bindTexture unit=2 texture=" + t0,
                                              "driver.bindTexture unit=0 texture=-1",
                                              "driver.bindTexture unit=1 texture=" + t14}));

    TextureSet* set = graphicsFactory()->createTextureSet();
    set->textureIds[3] = slots[14]->registryId;
    recordingLog().clear();
    driver->bindTextureSetTextures(set, shader);
    EXPECT_EQ(log()[1], "driver.bindTexture unit=0 texture=" + t14);
    EXPECT_EQ(log()[0], "driver.bindTexture unit=2 texture=0");  // id 0: the default texture
    recordingLog().clear();
    driver->bindTextureSetTextures(nullptr, shader);
    EXPECT_EQ(log(), (std::vector<std::string>{"driver.bindTexture unit=2 texture=-1",
                                              "driver.bindTexture unit=0 texture=-1",
                                              "driver.bindTexture unit=1 texture=-1"}));
    graphics().releaseTextureSet(set);

    uint16_t units[16] = {};
    units[1] = slots[0]->registryId;
    units[5] = slots[14]->registryId;  // unit 5 has no sampler in the program
    units[2] = 4000;                   // free id: the default texture
    recordingLog().clear();
    driver->bindUnitTextures(units, 16, true, nullptr, shader);
    EXPECT_EQ(log(), (std::vector<std::string>{"driver.bindTexture unit=1 texture=" + t0,
                                              "driver.bindTexture unit=2 texture=0"}));
    recordingLog().clear();
    driver->bindUnitTextures(units, 16, false, nullptr, shader);
    EXPECT_EQ(log().size(), 16u);  // every unit, by its own number
}

TEST_F(Driver, PerDrawUniformsFromStorageAndFromTheTransformBlock) {
    RecordingShaderDescription d;
    d.attributes = {kAttribPosition};
    d.uniforms = {{2, 4}, {18, 3}, {51, 7}, {52, 7}, {16, 2}};
    registerRecordingShader("Uniforms", d);
    KdShader* shader = getShaderByName("Uniforms");
    shader->build(1);
    ASSERT_EQ(shader->uniformLinkers.size(), 5u);

    // World: translate by (1, 2, 3) and scale x by 2; the inverse rows.
    KdUniformBuffer* transform = graphicsFactory()->createUniformBuffer(0);
    auto* block = static_cast<float*>(transform->allocateOwnedData(112));
    const float rows[12] = {0.5f, 0, 0, -0.5f, 0, 1, 0, -2, 0, 0, 1, -3};
    std::memcpy(block + 16, rows, sizeof rows);
    graphics().currentTransformBlock = transform;
    TestCamera camera;
    camera.position[0] = 5;
    camera.position[1] = 6;
    camera.position[2] = 7;
    graphics().currentCamera = &camera;
    graphics().globalColor[0] = 0.25f;
    const float fromStorage[2] = {3.0f, 4.0f};
    shader->uniformLinkers[4]->sourceValue = fromStorage;

    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
    auto cache = [&](int i) { return reinterpret_cast<const float*>(shader->uniformLinkers[size_t(i)]->valueCache()); };
    EXPECT_EQ(cache(0)[0], 0.25f);  // global colour
    EXPECT_FLOAT_EQ(cache(1)[0], 2.0f);  // camera in the object's space
    EXPECT_FLOAT_EQ(cache(1)[1], 4.0f);
    EXPECT_FLOAT_EQ(cache(1)[2], 4.0f);
    EXPECT_FLOAT_EQ(cache(2)[0], 0.5f);  // rows normalised, times 0.5
    EXPECT_FLOAT_EQ(cache(2)[4], 0.5f);
    EXPECT_FLOAT_EQ(cache(3)[4], -0.5f);  // the cube variant negates column 1
    EXPECT_FLOAT_EQ(cache(3)[0], 0.5f);
    EXPECT_EQ(cache(4)[1], 4.0f);
    // Unchanged values upload nothing the second time.
    recordingLog().clear();
    graphicsDriver()->applyShaderUniforms(shader, shader->pipeline(1), false);
    EXPECT_TRUE(log("linker.setValue").empty());
    graphics().currentCamera = nullptr;
    graphics().releaseUniformBuffer(transform);
}

TEST_F(Driver, PrecompilingBuildsThePermutationOnce) {
    ShaderStateKey key;
    key.setFamily(6);
    key.word0 |= 0x205;  // blur radius 5, blur x
    recordingLog().clear();
    graphicsDriver()->precompileShader("Blur", key);
    KdShader* permutation = getBuiltinShaderPermutation(6, key);
    EXPECT_TRUE(permutation->isLinked);
    EXPECT_EQ(log("shader.build").size(), 1u);
    graphicsDriver()->precompileShaders({{"Blur", key}, {"Custom", ShaderStateKey{0x10, 0}}});
    EXPECT_EQ(log("shader.build").size(), 2u);
    EXPECT_TRUE(getShaderPermutationByName("Custom", ShaderStateKey{0x10, 0})->isLinked);
}

TEST_F(Driver, FrameBeginSizesTheScreenFramebuffersAndViewportLocksHold) {
    KdGraphicsDriver* driver = graphicsDriver();
    KdFramebuffer* screen = driver->currentScreenFramebuffer();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->name, "screenfbo");
    EXPECT_EQ(screen->isScreen, 1);
    driver->beginFrame();
    EXPECT_EQ(screen->size(), 640u | 480u << 16);
    EXPECT_EQ(KdFramebuffer::current(), nullptr);
    recordingLog().clear();
    driver->setViewport(0, 0, 640, 480, 0.0f, 1.0f);
    driver->setViewport(0, 0, 640, 480, 0.0f, 1.0f);
    driver->viewportLocked = true;
    driver->setViewport(1, 1, 2, 2, 0.0f, 0.5f);
    EXPECT_EQ(log(), std::vector<std::string>{"driver.viewport x=0 y=0 width=640 height=480"});
    EXPECT_EQ(driver->getViewport().width, 640);
    driver->viewportLocked = false;
}

TEST_F(Driver, CachedStateReachesTheDeviceOnlyOnAChange) {
    KdGraphicsDriver* driver = graphicsDriver();
    const ViewportRect four[2] = {{0, 0, 8, 8}, {8, 0, 8, 8}};
    const struct {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> expected;
    } rows[] = {
        {"a new viewport", [&] { driver->setViewport(1, 2, 30, 40, 0.0f, 1.0f); },
         {"driver.viewport x=1 y=2 width=30 height=40"}},
        {"the same viewport", [&] { driver->setViewport(1, 2, 30, 40, 0.0f, 1.0f); }, {}},
        {"a new scissor", [&] { driver->setScissor(0xFFFF | 5ull << 32 | 6ull << 48); },
         {"driver.scissor x=-1 y=0 width=5 height=6"}},
        {"the same scissor", [&] { driver->setScissor(0xFFFF | 5ull << 32 | 6ull << 48); }, {}},
        {"a new line width", [&] { driver->setLineWidth(3); }, {"driver.lineWidth width=3"}},
        {"the same line width", [&] { driver->setLineWidth(3); }, {}},
        {"several viewports", [&] { driver->setViewports(four, 2); },
         {"driver.viewport x=0 y=0 width=8 height=8", "driver.viewport x=8 y=0 width=8 height=8"}},
        {"after them the same single viewport", [&] { driver->setViewport(1, 2, 30, 40, 0.0f, 1.0f); },
         {"driver.viewport x=1 y=2 width=30 height=40"}},
        {"and the same scissor", [&] { driver->setScissor(0xFFFF | 5ull << 32 | 6ull << 48); },
         {"driver.scissor x=-1 y=0 width=5 height=6"}},
        {"the line width is kept", [&] { driver->setLineWidth(3); }, {}},
    };
    for (const auto& row : rows) {
        recordingLog().clear();
        row.call();
        EXPECT_EQ(log(), row.expected) << row.name;
    }
    EXPECT_EQ(driver->getViewport(), (ViewportRect{1, 2, 30, 40}));
    EXPECT_EQ(driver->getScissor(), 0xFFFF | 5ull << 32 | 6ull << 48);
    EXPECT_EQ(driver->lineWidth(), 3);
}

}  // namespace
}  // namespace keld::testing
