// Material state: defaults, queue selection in a layer's queue set, the queue
// word operations, depth, culling, transparency and alpha test, shader
// binding, textures and texture sets, lights and copying.
#include <gtest/gtest.h>

#include "QueueDoubles.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/shader/types/ShaderStateController.h"

namespace keld::testing {
namespace {

constexpr int kMaterialStateSlot = 3;
constexpr uint32_t kSlotBits = uint32_t(kMaterialStateSlot) << 16;

class MaterialStates : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        make3DLayerQueues(kMaterialStateSlot);
    }
    KdTexture* makeTexture(bool discreteAlpha) {
        KdTexture* t = graphicsFactory()->createTexture();
        t->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 4, 4, 1, 0);
        t->discreteAlpha = discreteAlpha ? 1 : 0;
        textures_.push_back(t);
        return t;
    }
    void TearDown() override {
        for (KdTexture* t : textures_) graphics().releaseTexture(t);
        QueueTest::TearDown();
    }
    // A lit, textured material in the layer.
    void place(MaterialState& m) {
        m.init();
        m.setLayerSlot(kMaterialStateSlot);
        m.setLightingEnabled(true);
    }

private:
    std::vector<KdTexture*> textures_;
};

TEST_F(MaterialStates, AFreshStateIsUnlitInNoQueue) {
    MaterialState m;
    m.init();
    EXPECT_EQ(m.queueWord, 0x800u);
    EXPECT_EQ(m.queue(), nullptr);
    EXPECT_EQ(m.renderState, 0x0700FF0000000044ull);
    EXPECT_EQ(m.specularIntensity, 10);
    EXPECT_EQ(m.brightnessPercent, 100);
    EXPECT_EQ(m.color, 0xFFFFFFFFu);
    EXPECT_FALSE(m.hasLitKey());
    // A slot selects the layer's queue, its depth state and its shader.
    m.setLayerSlot(kMaterialStateSlot);
    ASSERT_EQ(m.queue(), queueNamed("l3dDlAfter"));
    EXPECT_EQ(m.renderState & 0x1F, 0x7u);
    EXPECT_EQ(m.shader.get(), getBuiltinShader(0));
    EXPECT_EQ(m.shaderType, shaderTypeTable[0]);
}

TEST_F(MaterialStates, QueueSelectionFollowsTheLayersOrder) {
    const struct {
        uint32_t word;
        const char* queue;
    } rows[] = {
        {0x800, "l3dDlAfter"}, {0x820, "l3dAlpha"},           {0x8000, "l3dDlAfter"},
        {0x10, "l3dDiscreteAlpha"}, {0x2, "l3dOpaqueFallback"}, {0, "l3dOpaque"},
        {0x2040, "l3dTopWithDepthSortedMasks"}, {0x1040, "l3dTop"},
    };
    for (const auto& row : rows) EXPECT_EQ(findRenderQueue(row.word | kSlotBits), queueNamed(row.queue)) << row.word;
    EXPECT_EQ(findRenderQueue(0x800), nullptr);  // slot 0: no queue
    // A slot whose list is empty has no queue (not its first entry).
    EXPECT_EQ(findRenderQueue(0x800 | 0x090000), nullptr);
    // Slot 255 is a list like any other.
    RenderQueue& last = makeQueue<RenderQueueOrderedBatch>("slot255", 0, 255);
    EXPECT_EQ(findRenderQueue(0x10 | 0xFF0000), &last);
}

TEST_F(MaterialStates, QueueWordOperations) {
    MaterialState m;
    m.init();
    m.setLayerSlot(kMaterialStateSlot);
    m.queueWord = 0x10 | kSlotBits;
    EXPECT_FALSE(m.addQueueFlags(0x30));
    EXPECT_EQ(m.queueWord, 0x10 | kSlotBits);
    EXPECT_TRUE(m.addQueueFlags(0x40));
    EXPECT_EQ(m.queue(), queueNamed("l3dTop"));
    EXPECT_FALSE(m.removeQueueFlags(0x8));
    EXPECT_TRUE(m.removeQueueFlags(0x48));
    EXPECT_EQ(m.queueWord, 0x10 | kSlotBits);

    // Lighting off marks the drawable unlit and moves it; on clears it.
    MaterialState lit;
    place(lit);
    EXPECT_EQ(lit.queueWord & 0x800, 0u);
    EXPECT_EQ(lit.queue(), queueNamed("l3dOpaque"));  // nothing but the slot: the first queue
    lit.setLightingEnabled(false);
    EXPECT_EQ(lit.queue(), queueNamed("l3dDlAfter"));

    m.setStencilMask(7, false, true);
    EXPECT_EQ(m.queueWord & 0x2000, 0x2000u);
    m.setStencilMask(7, false, false);
    EXPECT_EQ(m.queueWord & 0x2000, 0u);
}

TEST_F(MaterialStates, BlendedDrawablesNeverWriteDepth) {
    MaterialState m;
    place(m);
    EXPECT_EQ(m.renderState & kStateDepthWrite, kStateDepthWrite);
    m.setColor(0xFFFFFF80u);  // translucent: blended
    EXPECT_EQ(m.queueWord & 0x20, 0x20u);
    EXPECT_EQ(m.queue(), queueNamed("l3dAlpha"));
    EXPECT_EQ(m.renderState & kStateDepthWrite, 0u);
    m.setDepthEnabled(true);
    EXPECT_EQ(m.renderState & kStateDepthTest, kStateDepthTest);
    EXPECT_EQ(m.renderState & kStateDepthWrite, 0u);
    m.setColor(0xFFFFFFFFu);
    EXPECT_EQ(m.queueWord & 0x20, 0u);
    EXPECT_EQ(m.renderState & kStateDepthWrite, kStateDepthWrite);
    m.setDepthWriteDisabled(true);
    EXPECT_EQ(m.renderState & kStateDepthWrite, 0u);
}

TEST_F(MaterialStates, CullingFollowsTheRequestAndTheGivenSide) {
    MaterialState m;
    place(m);
    m.setCullBackFaces(true);
    EXPECT_EQ(m.renderState & (kStateCulling | kStateCullBack), kStateCulling);  // front faces
    m.setCullFaceOverride(true);
    EXPECT_EQ(m.renderState & (kStateCulling | kStateCullBack), kStateCulling | kStateCullBack);
    m.clearCullFaceOverride();
    EXPECT_TRUE(m.has(kMatCullBack));
    EXPECT_EQ(m.renderState & (kStateCulling | kStateCullBack), kStateCulling | kStateCullBack);
    // Alpha-tested and blended drawables are two-sided unless a side is given.
    KdTexture* discrete = makeTexture(true);
    m.setTextureEnabled(true);
    m.setTexture(0, discrete);
    EXPECT_EQ(m.queueWord & 0x10, 0x10u);
    EXPECT_EQ(m.renderState & kStateCulling, 0u);
    m.setCullFaceOverride(false);
    EXPECT_EQ(m.renderState & (kStateCulling | kStateCullBack), kStateCulling);
    m.setCullBackFaces(false);
    m.clearCullFaceOverride();
    EXPECT_EQ(m.renderState & kStateCulling, 0u);
}

TEST_F(MaterialStates, TranslucentDrawablesAreTwoSidedUnlessASideIsGiven) {
    MaterialState m;
    place(m);
    m.setCullBackFaces(true);
    ASSERT_EQ(m.renderState & kStateCulling, kStateCulling);
    m.setColor(0xFFFFFF80u);  // translucent: blended
    ASSERT_EQ(m.queueWord & 0x30, 0x20u);
    EXPECT_EQ(m.renderState & kStateCulling, 0u);
    m.setCullFaceOverride(true);
    EXPECT_EQ(m.renderState & (kStateCulling | kStateCullBack), kStateCulling | kStateCullBack);
    m.clearCullFaceOverride();
    EXPECT_EQ(m.renderState & kStateCulling, 0u);
    m.setColor(0xFFFFFFFFu);  // opaque again: the request holds
    EXPECT_EQ(m.renderState & kStateCulling, kStateCulling);
}

TEST_F(MaterialStates, AlphaTestAndTransparencyFromTheDiffuse) {
    KdTexture* plain = makeTexture(false);
    KdTexture* discrete = makeTexture(true);
    MaterialState m;
    place(m);
    m.setAlphaBlendingEnabled(true);
    m.setTexture(0, plain);
    EXPECT_EQ(m.queueWord & 0x30, 0u);  // texturing still off
    m.setTextureEnabled(true);
    EXPECT_EQ(m.queueWord & 0x30, 0x20u);
    m.setTexture(0, discrete);  // discrete alpha: tested, never blended
    EXPECT_EQ(m.queueWord & 0x30, 0x10u);
    EXPECT_EQ(m.queue(), queueNamed("l3dDiscreteAlpha"));
    m.setTexture(0, KdTexture::defaultTexture());  // the default counts as none
    EXPECT_EQ(m.queueWord & 0x30, 0u);
}

TEST_F(MaterialStates, PixelInputsBitFollowsTheShaderFamily) {
    KdTexture* normal = makeTexture(false);
    for (int family : {0, 1}) {
        MaterialState m;
        place(m);
        m.setManualShaderById(family, family);
        m.setTexture(2, normal);
        m.setNormalMapEnabled(true);
        EXPECT_EQ(m.has(kMatPixelInputs), family == 0) << family;
        if (family != 0) {
            m.flags |= kMatForcePixelInputs;
            m.setNormalMapEnabled(false);
            EXPECT_TRUE(m.has(kMatPixelInputs));
        }
    }
}

TEST_F(MaterialStates, LightsKeepTheEightSmallestInOrder) {
    MaterialState m;
    place(m);
    m.beginLights();
    for (uint16_t id : {40, 7, 90, 3, 12, 55, 8, 21, 5}) m.addLight(id);
    const uint16_t expected[8] = {3, 5, 7, 8, 12, 21, 40, 55};
    EXPECT_TRUE(std::equal(expected, expected + 8, &m.secondaryLights[0]));
    m.addLight(60);  // larger than all eight
    EXPECT_TRUE(std::equal(expected, expected + 8, &m.secondaryLights[0]));

    MaterialState unlit;
    unlit.init();
    unlit.setLayerSlot(kMaterialStateSlot);
    unlit.beginLights();
    unlit.addLight(4);
    EXPECT_EQ(unlit.secondaryLights[0], 0);
}

TEST_F(MaterialStates, BindingKeepsTheProgramAndResolvesFamilyOnlyKeysToTheShader) {
    MaterialState m;
    m.init();
    m.setLayerSlot(kMaterialStateSlot);
    KdShader* program = m.resolvedProgram.get();
    EXPECT_EQ(program, getBuiltinShader(0));  // nothing but the family
    m.bindShader(m.shader.get(), m.shaderType, m.queueKey);
    EXPECT_EQ(m.resolvedProgram.get(), program);
    m.setFogEnabled(true);
    KdShader* fogged = m.resolvedProgram.get();
    ASSERT_NE(fogged, program);
    m.bindShader(m.shader.get(), m.shaderType, m.queueKey);
    EXPECT_EQ(m.resolvedProgram.get(), fogged);
    // A new shader under the same type and key keeps the material's features.
    m.bindShader(getShaderByName("Custom"), m.shaderType, m.queueKey);
    EXPECT_NE(m.stateKey.word0 & kKeyFog, 0u);
}

TEST_F(MaterialStates, ManualShadersAndQueueKeys) {
    MaterialState m;
    place(m);
    m.setManualShaderByName("Water", 0);
    EXPECT_EQ(m.queue(), queueNamed("l3dManualShader"));
    EXPECT_EQ(m.shader.get(), getShaderByName("Water"));
    ShaderStateKey key;
    key.word1 = kExtDeferredGBuffer;
    m.setQueueKey(key);
    EXPECT_NE(m.stateKey.word1 & kExtDeferredGBuffer, 0u);
    m.clearManualShader();
    EXPECT_EQ(m.queueWord & 0x1000, 0u);
    EXPECT_EQ(m.shader.get(), getBuiltinShader(0));
    EXPECT_EQ(m.queue(), queueNamed("l3dOpaque"));
}

TEST_F(MaterialStates, ATextureSetOfTheSameIdChangesNothing) {
    auto* first = new TextureSet();
    const uint16_t id = first->registryId;
    first->textureIds[0] = KdTexture::defaultTexture()->registryId;
    MaterialState m;
    place(m);
    m.setTextureEnabled(true);
    m.setTextureSet(first);
    m.prepareProgram();
    const ShaderStateKey key = m.stateKey;
    const uint64_t layout = m.unitLayoutCache[0];
    // The first set dies; the next one made takes its id. The material must
    // not read the dead set to compare (AddressSanitizer would see it).
    delete first;
    auto* second = new TextureSet();
    ASSERT_EQ(second->registryId, id);
    m.setTextureSet(second);
    EXPECT_EQ(m.stateKey, key);
    EXPECT_EQ(m.unitLayoutCache[0], layout);
    EXPECT_EQ(m.textureSet, second);  // the live object is kept
    m.setTextureSet(nullptr);
    delete second;
}

TEST_F(MaterialStates, SpecularIntensityIsHeldToItsByte) {
    MaterialState m;
    place(m);
    const struct {
        float in;
        uint8_t stored;
    } rows[] = {{1.0f, 10}, {0.55f, 5}, {25.6f, 255}, {1000.0f, 255}, {-2.0f, 0}, {0.09f, 0}};
    for (const auto& row : rows) {
        m.setSpecularIntensity(row.in);
        EXPECT_EQ(m.specularIntensity, row.stored) << row.in;
    }
}

TEST_F(MaterialStates, CopiesTakeTheMaterialAndANewSlot) {
    KdTexture* plain = makeTexture(false);
    makeQueue<RenderQueueUnorderedBatch>("other", 0, 9);
    MaterialState from;
    place(from);
    from.setTextureEnabled(true);
    from.setTexture(0, plain);
    from.setColor(0x11223380u);
    from.setSpecularIntensity(2.0f);
    MaterialState copy;
    copy.init();
    copy.copyFrom(from, 9);
    EXPECT_EQ(copy.layerSlot(), 9u);
    EXPECT_EQ(copy.queue(), queueNamed("other"));
    EXPECT_EQ(copy.color, from.color);
    EXPECT_EQ(copy.texture(0), plain);
    EXPECT_EQ(copy.specularIntensity, 20);
    EXPECT_EQ(copy.stateKey.word0 & ~kKeyFamily, from.stateKey.word0 & ~kKeyFamily);

    // A manual shader stays with the copy, which selects no queue.
    from.setManualShaderByName("Water", 0);
    MaterialState manual;
    manual.init();
    manual.setManualShaderByName("Sky", 0);
    manual.copyFrom(from, kMaterialStateSlot);
    EXPECT_EQ(manual.shader.get(), getShaderByName("Sky"));
    EXPECT_EQ(manual.queue(), nullptr);
}


TEST_F(MaterialStates, MaterialsFollowTheirQueuesKey) {
    MaterialState m;
    place(m);
    RenderQueue* queue = m.queue();
    ShaderStateKey key;
    key.word1 = kExtDeferredGBuffer;
    queue->setKey(key);
    m.syncWithQueue();
    EXPECT_EQ(m.queueKey, key);
    EXPECT_NE(m.stateKey.word1 & kExtDeferredGBuffer, 0u);
    EXPECT_NE(m.stateKey.word0 & kKeyLighting, 0u);
    // Flags without setters are written and the key rebuilt.
    m.flags |= kMatBlackAndWhite;
    m.resetShaderState();
    EXPECT_NE(m.stateKey.word0 & kKeyBlackAndWhite, 0u);
    EXPECT_NE(m.resolvedProgram.get(), nullptr);
    queue->setKey(ShaderStateKey());
}

}  // namespace
}  // namespace keld::testing
