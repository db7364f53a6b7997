// The GL driver on the recording GL: the device probe with its floors and
// two-name rows, the initial state in order, and the cached setters, which
// call GL only on a change (the render-state word field by field, blend mode
// transitions, the texture and uniform-buffer binding caches, the locks).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "GlTestTexture.h"
#include "engine/app/Device.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

GlDeviceProfile profileFor(int version) { return version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20(); }

class GlDriverTest : public ::testing::Test {
protected:
    void TearDown() override {
        test::stopGlBackEnd();
        EXPECT_THAT(recording.errors(), IsEmpty()) << recording.errors().front().message;
    }

    GraphicsDriver_Gl& start(const GlDeviceProfile& profile) {
        recording.setProfile(profile);
        recording.install();
        GraphicsDriver_Gl* driver = test::startGlBackEnd(profile.version);
        if (!driver) {
            ADD_FAILURE() << "the GL back end did not answer";
            std::abort();
        }
        recording.takeCalls();
        return *driver;
    }
    std::vector<std::string> calls() { return recording.takeCalls(); }

    RecordingGl recording;
};

using TestTexture = test::GlTestTexture;

// The cached setters behave alike on both versions.
class GlDriverStateTest : public GlDriverTest, public ::testing::WithParamInterface<int> {
protected:
    GraphicsDriver_Gl& start() { return GlDriverTest::start(profileFor(GetParam())); }
    bool es3() const { return GetParam() >= 30; }
};
INSTANTIATE_TEST_SUITE_P(Versions, GlDriverStateTest, ::testing::Values(30, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); });

// --- Probe -------------------------------------------------------------------

TEST_F(GlDriverTest, ProbeRaisesLimitsToTheirFloors) {
    struct Row {
        GLint maxTexture, alignment;
        int32_t expectedTexture, expectedAlignment, globalBlock;
    } rows[] = {
        {2048, 16, 4096, 32, 160},
        {16384, 256, 16384, 256, 256},
    };
    for (const Row& row : rows) {
        GlDeviceProfile profile = GlDeviceProfile::es30();
        profile.integers[GL_MAX_TEXTURE_SIZE] = {row.maxTexture};
        profile.integers[GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT] = {row.alignment};
        GraphicsDriver_Gl& driver = start(profile);
        EXPECT_EQ(driver.maxTextureSize, row.expectedTexture) << row.maxTexture;
        EXPECT_EQ(driver.uniformOffsetAlignment, row.expectedAlignment) << row.alignment;
        EXPECT_EQ(driver.alignedUniformBlockSize(kBlockGlobal), row.globalBlock);
        EXPECT_EQ(driver.uniformBlockSize(kBlockGlobal), 148);
        test::stopGlBackEnd();
    }
    // OpenGL ES 2 has no uniform buffers: alignment 32, an empty binding cache.
    GraphicsDriver_Gl& es2 = start(GlDeviceProfile::es20());
    EXPECT_EQ(es2.uniformOffsetAlignment, 32);
    EXPECT_EQ(es2.uniformBindingCacheSize(), 0u);
    EXPECT_EQ(es2.maxUniformBufferBindings(), 0);
}

TEST_F(GlDriverTest, ExtensionNamesMatchWholeAndTheLastOneOfAnEs2ListToo) {
    GlDeviceProfile profile = GlDeviceProfile::es20();
    profile.extensions = {"GL_OVR_multiview2_extended", "GL_EXT_texture_compression_bptc", "GL_EXT_texture_rg"};
    profile.extensionStringEndsWithBlank = false;
    GraphicsDriver_Gl& driver = start(profile);
    EXPECT_TRUE(graphicsCapabilities.hasRgTextures) << "the last name, through the prefix-less \"EXT_texture_rg\"";
    EXPECT_TRUE(driver.hasExtension("GL_EXT_texture_rg"));
    EXPECT_TRUE(driver.supportsBptc()) << "BC7 under its ES name";
    EXPECT_FALSE(driver.hasMultiview) << "a longer name does not contain the shorter one";
    EXPECT_FALSE(driver.hasExtension("texture_r"));
    EXPECT_FALSE(driver.hasExtension(""));
    EXPECT_EQ(driver.getExtensions(), "GL_OVR_multiview2_extended GL_EXT_texture_compression_bptc GL_EXT_texture_rg ");
}

TEST_F(GlDriverTest, Es3SetsTheEs2ListWithoutLookingAtExtensions) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.extensions = {"GL_KHR_texture_compression_astc_ldr"};
    profile.integers[GL_STENCIL_BITS] = {0};
    GraphicsDriver_Gl& driver = start(profile);
    const GraphicsCapabilities& caps = graphicsCapabilities;
    EXPECT_TRUE(caps.hasStencilBuffer && caps.hasDepthTextures && caps.hasRgTextures && caps.hasShaderTextureLod &&
                caps.hasPackedDepthStencil && driver.hasShadowSamplers);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_TRUE(driver.supportsEtc2());
    EXPECT_TRUE(driver.supportsAstc()) << "the LDR name when HDR is absent";
    EXPECT_FALSE(driver.supportsBptc() || driver.supportsPvrtc() || driver.supportsAtc() || driver.supportsS3tc() ||
                 driver.supportsEtc1());
    EXPECT_FALSE(caps.hasFramebufferFetch || caps.hasNonlinearDepth || caps.hasVersion31);
    EXPECT_TRUE(driver.supportsVersion3Features());
    EXPECT_TRUE(caps.hasManyTextureUnits);
    EXPECT_TRUE(caps.hasVertexTextures);
}

TEST_F(GlDriverTest, Es2WithoutExtensionsHasOnlyWhatItsBitsSay) {
    GlDeviceProfile profile = GlDeviceProfile::es20();
    profile.extensions = {"GL_OES_vertex_array_object"};
    GraphicsDriver_Gl& driver = start(profile);
    const GraphicsCapabilities& caps = graphicsCapabilities;
    EXPECT_TRUE(caps.hasStencilBuffer) << "8 stencil bits";
    EXPECT_FALSE(caps.hasDepthTextures || caps.hasRgTextures || caps.hasShaderTextureLod || caps.hasPackedDepthStencil ||
                 caps.hasDiscardFramebuffer || caps.hasManyTextureUnits || caps.hasVertexTextures ||
                 driver.hasShadowSamplers);
    EXPECT_FALSE(driver.supportsEtc2() || driver.supportsVersion3Features());
}

TEST_F(GlDriverTest, InitDeviceSetsTheKnownStateInOrder) {
    for (const int version : {30, 20}) {
        GlDeviceProfile profile = profileFor(version);
        profile.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = {16};
        profile.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {32};
        recording.setProfile(profile);
        recording.install();
        recording.takeCalls();
        test::startGlBackEnd(version);
        std::vector<std::string> log = calls();
        const auto first = std::find(log.begin(), log.end(), "glDisable(GL_CULL_FACE)");
        ASSERT_NE(first, log.end()) << version;
        std::vector<std::string> expected = {
            "glDisable(GL_CULL_FACE)",
            "glCullFace(GL_BACK)",
            "glDisable(GL_DEPTH_TEST)",
            "glDepthFunc(GL_LESS)",
            "glDisable(GL_SCISSOR_TEST)",
            "glScissor(0, 0, 0, 0)",
            "glDisable(GL_STENCIL_TEST)",
            "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)",
            "glDepthMask(GL_TRUE)",
            "glDisable(GL_BLEND)",
            "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
            "glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD)",
            "glStencilFunc(GL_ALWAYS, 255, 255)",
            "glStencilMask(4294967295)",
            "glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP)",
            "glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP)",
            "glBindRenderbuffer(GL_RENDERBUFFER, 0)",
        };
        for (int unit = 8; unit < 16; ++unit) {
            expected.push_back("glActiveTexture(GL_TEXTURE" + std::to_string(unit) + ")");
            expected.push_back("glBindTexture(GL_TEXTURE_2D, 0)");
            if (version >= 30) expected.push_back("glBindTexture(GL_TEXTURE_2D_ARRAY, 0)");
            expected.push_back("glBindTexture(GL_TEXTURE_CUBE_MAP, 0)");
        }
        for (const char* line : {"glActiveTexture(GL_TEXTURE0)", "glLineWidth(1)", "glDepthRangef(0, 1)",
                                 "glViewport(0, 0, 100, 100)", "glClearColor(0, 0, 0, 1)",
                                 "glPixelStorei(GL_PACK_ALIGNMENT, 1)", "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)"})
            expected.emplace_back(line);
        EXPECT_THAT(std::vector<std::string>(first, log.end()), ElementsAreArray(expected)) << version;
        EXPECT_EQ(gpuVendorString(), "Keld");
        EXPECT_EQ(gpuRendererString(), "Recording GL");
        test::stopGlBackEnd();
    }
}

TEST_F(GlDriverTest, TheBackEndAnswersOnlyWhenOpenGlEsIsChosen) {
    recording.install();
    setGraphicsApi(kGraphicsApiMetal, 10);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER);
    EXPECT_EQ(graphicsFactory(), nullptr);
    EXPECT_EQ(GraphicsDriver_Gl::instance(), nullptr);
    EXPECT_THAT(calls(), IsEmpty());
    GraphicsDriver_Gl& driver = start(GlDeviceProfile::es30());
    EXPECT_EQ(graphicsDriver(), &driver);
    EXPECT_TRUE(driver.isGlDriver());
}

const GLubyte* GL_APIENTRY noString(GLenum) { return nullptr; }

TEST_F(GlDriverTest, AContextWithoutItsStringsStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No extensions at all on OpenGL ES 3, and a null extension string on 2.
    GlDeviceProfile bare = GlDeviceProfile::es30();
    bare.extensions.clear();
    recording.setProfile(bare);
    recording.install();
    EXPECT_DEATH(test::startGlBackEnd(30), "probeExtensions");
    recording.setProfile(GlDeviceProfile::es20());
    gl().glGetString = &noString;
    EXPECT_DEATH(test::startGlBackEnd(20), "identityString");
    recording.install();
}

// --- Render-state word -----------------------------------------------------

TEST_P(GlDriverStateTest, RenderStateWordIsAppliedFieldByFieldAndOnlyOnChange) {
    GraphicsDriver_Gl& driver = start();
    // Depth writes, depth test with function 3, culling of front faces, the
    // scissor rectangle, stencil with back ops (1, 2, 3), front ops (4, 5, 6),
    // reference 0x12, write mask 0x34, read mask 0x56, function 2, and the
    // near depth range.
    const uint64_t word = 1ull | 1ull << 1 | 3ull << 2 | 1ull << 5 | 1ull << 7 | 1ull << 8 | 4ull << 9 | 5ull << 12 |
                          6ull << 15 | 1ull << 18 | 2ull << 21 | 3ull << 24 | 1ull << 27 | 0x12ull << 32 |
                          0x34ull << 40 | 0x56ull << 48 | 2ull << 56;
    const uint64_t scissor = uint64_t(uint16_t(-3)) | uint64_t(uint16_t(7)) << 16 | 40ull << 32 | 30ull << 48;
    driver.applyRenderState(scissor, word);
    EXPECT_THAT(calls(), ElementsAre("glCullFace(GL_FRONT)", "glEnable(GL_CULL_FACE)", "glEnable(GL_DEPTH_TEST)",
                                     "glDepthFunc(GL_LEQUAL)", "glDepthRangef(0, 0.99999)", "glEnable(GL_STENCIL_TEST)",
                                     "glStencilOpSeparate(GL_BACK, GL_REPLACE, GL_INCR, GL_DECR)",
                                     "glStencilOpSeparate(GL_FRONT, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP)",
                                     "glStencilFunc(GL_EQUAL, 18, 86)", "glStencilMask(52)",
                                     "glEnable(GL_SCISSOR_TEST)", "glScissor(-3, 7, 40, 30)"));
    driver.applyRenderState(scissor, word);
    EXPECT_THAT(calls(), IsEmpty()) << "the same word twice";
    // One field: the front faces' depth-pass operation.
    driver.applyRenderState(scissor, (word & ~(7ull << 15)) | 7ull << 15);
    EXPECT_THAT(calls(), ElementsAre("glStencilOpSeparate(GL_FRONT, GL_INVERT, GL_INCR_WRAP, GL_ZERO)"));
    // Switched off, each feature leaves its parameters alone.
    driver.applyRenderState(scissor, 1ull << 7);
    EXPECT_THAT(calls(), ElementsAre("glDisable(GL_CULL_FACE)", "glDisable(GL_DEPTH_TEST)", "glDepthRangef(0, 1)",
                                     "glDepthMask(GL_FALSE)", "glDisable(GL_STENCIL_TEST)"));
    driver.applyRenderState(scissor, word);
    EXPECT_THAT(calls(), ElementsAre("glEnable(GL_CULL_FACE)", "glEnable(GL_DEPTH_TEST)", "glDepthRangef(0, 0.99999)",
                                     "glDepthMask(GL_TRUE)", "glEnable(GL_STENCIL_TEST)",
                                     "glStencilOpSeparate(GL_FRONT, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP)"));
}

// The stencil function, reference and read mask go to GL as one call: a
// change of any one of them alone makes that call, once.
TEST_P(GlDriverStateTest, EachStencilFunctionFieldAloneMakesOneStencilFunc) {
    GraphicsDriver_Gl& driver = start();
    // Stencil on: reference 0x12, read mask 0x56, function 2 (GL_EQUAL).
    const uint64_t base = 1ull << 8 | 0x12ull << 32 | 0x56ull << 48 | 2ull << 56;
    driver.applyRenderState(0, base);
    const struct Row {
        const char* field;
        int shift;
        uint64_t value;
        const char* line;
    } rows[] = {
        {"read mask", 48, 0x0F, "glStencilFunc(GL_EQUAL, 18, 15)"},
        {"reference", 32, 0x07, "glStencilFunc(GL_EQUAL, 7, 15)"},
        {"function", 56, 5, "glStencilFunc(GL_NOTEQUAL, 7, 15)"},
    };
    uint64_t word = base;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        word = (word & ~(0xFFull << row.shift)) | row.value << row.shift;
        calls();
        driver.applyRenderState(0, word);
        EXPECT_THAT(calls(), ElementsAre(row.line));
        driver.applyRenderState(0, word);
        EXPECT_THAT(calls(), IsEmpty());
    }
}

TEST_P(GlDriverStateTest, WithoutItsScissorBitAWordScissorsToTheCurrentFramebuffer) {
    GraphicsDriver_Gl& driver = start();
    KdFramebuffer* framebuffer = graphicsFactory()->createFramebuffer(0);
    framebuffer->setViewportOverride(5, 6, 320, 240);
    KdFramebuffer::setCurrent(framebuffer);
    driver.applyRenderState(uint64_t(9) | 9ull << 16 | 9ull << 32 | 9ull << 48, 0);
    EXPECT_THAT(calls(), ElementsAre("glDepthMask(GL_FALSE)", "glEnable(GL_SCISSOR_TEST)", "glScissor(0, 0, 320, 240)"));
    KdFramebuffer::setCurrent(nullptr);
    delete framebuffer;
    // Without any framebuffer bound yet the viewport is the target.
    driver.applyRenderState(0, 0);
    EXPECT_THAT(calls(), ElementsAre("glScissor(0, 0, 100, 100)"));
}

TEST_P(GlDriverStateTest, BlendModeTransitionsMakeOnlyTheCallsThatDiffer) {
    const std::string func0 = "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)";
    const std::string funcAdd = "glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE)";
    const std::string add = "glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD)";
    const std::string sub = "glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT)";
    const struct {
        std::vector<uint8_t> modes;  // from mode 0
        std::vector<std::string> lastCalls;
    } rows[] = {
        {{2}, {funcAdd, sub}},
        {{2, 1}, {add}},
        {{1, 0}, {func0}},
        {{2, 0}, {func0, add}},
        {{1, 2}, {sub}},
        {{3, 1}, {funcAdd}},  // 3 kept mode 0's function
        {{1, 3, 1}, {}},
        {{2, 3, 0}, {func0, add}},
        {{1, 3, 2}, {sub}},
        {{3}, {}},
    };
    for (const auto& row : rows) {
        GraphicsDriver_Gl& driver = start();
        for (size_t i = 0; i + 1 < row.modes.size(); ++i) driver.setBlendMode(row.modes[i]);
        calls();
        driver.setBlendMode(row.modes.back());
        EXPECT_THAT(calls(), ElementsAreArray(row.lastCalls)) << ::testing::PrintToString(row.modes);
        driver.setBlendMode(row.modes.back());
        EXPECT_THAT(calls(), IsEmpty());
        EXPECT_EQ(driver.blendMode(), row.modes.back());
        test::stopGlBackEnd();
    }
}

TEST_P(GlDriverStateTest, SimpleSettersCallGlOnceForTheSameValue) {
    GraphicsDriver_Gl& driver = start();
    const struct {
        const char* line;
        std::function<void()> set;
    } rows[] = {
        {"glEnable(GL_BLEND)", [&] { driver.enableBlending(); }},
        {"glDisable(GL_BLEND)", [&] { driver.disableBlending(); }},
        {"glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)", [&] { driver.disableColorWrites(); }},
        {"glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", [&] { driver.enableColorWrites(); }},
        {"glEnable(GL_DEPTH_TEST)", [&] { driver.enableDepthTest(); }},
        {"glEnable(GL_STENCIL_TEST)", [&] { driver.enableStencilTest(); }},
        {"glStencilMask(255)", [&] { driver.setStencilWriteMask(255); }},
        {"glEnable(GL_SCISSOR_TEST)", [&] { driver.applyRenderState(0, 1); }},
        {"glDisable(GL_SCISSOR_TEST)", [&] { driver.disableScissorTest(); }},
        {"glBindRenderbuffer(GL_RENDERBUFFER, 0)", [&] { driver.bindRenderbuffer(0); }},
        {"glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0)", [&] { if (es3()) driver.bindDrawFramebuffer(0); }},
        {"glBindFramebuffer(GL_FRAMEBUFFER, 0)", [&] { driver.bindFramebuffer(0); }},
        {"glClearColor(0.5, 0, 0, 1)", [&] { driver.setClearColor(0.5f, 0, 0, 1); }},
        {"glDepthRangef(0.25, 1)", [&] { driver.setDepthRange(0.25f, 1); }},
        {"glViewport(1, 2, 3, 4)", [&] { driver.setViewport(1, 2, 3, 4, 0.25f, 1); }},
        {"glScissor(-1, 0, 2, 2)", [&] { driver.setScissor(0xFFFF | 2ull << 32 | 2ull << 48); }},
    };
    GLuint renderbuffer = 0, framebuffer = 0;
    gl().glGenRenderbuffers(1, &renderbuffer);
    gl().glGenFramebuffers(1, &framebuffer);
    driver.bindRenderbuffer(renderbuffer);
    driver.bindFramebuffer(framebuffer);
    calls();
    for (const auto& row : rows) {
        row.set();
        row.set();
        const std::vector<std::string> log = calls();
        const bool es3Only = std::string(row.line).find("GL_DRAW_FRAMEBUFFER") != std::string::npos;
        EXPECT_EQ(std::count(log.begin(), log.end(), row.line), es3Only && !es3() ? 0 : 1) << row.line;
    }
    // Both framebuffer bindings hold 0 now; the read one alone makes no call.
    if (es3()) driver.bindReadFramebuffer(0);
    EXPECT_THAT(calls(), IsEmpty());
}

// Holding the destination alpha masks alpha out of the colour writes that are
// on, and out of those switched on while it lasts; letting go restores it.
TEST_P(GlDriverStateTest, HeldDestinationAlphaMasksAlphaOutOfColourWrites) {
    GraphicsDriver_Gl& driver = start();
    calls();
    driver.holdDestinationAlpha(true);
    driver.holdDestinationAlpha(true);
    EXPECT_THAT(calls(), ElementsAre("glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE)"));
    EXPECT_TRUE(driver.destinationAlphaHeld());
    driver.disableColorWrites();
    driver.enableColorWrites();
    EXPECT_THAT(calls(), ElementsAre("glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)",
                                     "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE)"));
    driver.disableColorWrites();
    calls();
    driver.holdDestinationAlpha(false);
    EXPECT_THAT(calls(), IsEmpty()) << "no writes on, nothing to unmask";
    driver.enableColorWrites();
    driver.holdDestinationAlpha(false);
    EXPECT_THAT(calls(), ElementsAre("glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)"));
    EXPECT_FALSE(driver.destinationAlphaHeld());
}

// --- Textures ------------------------------------------------------------------

TEST_P(GlDriverStateTest, BindTextureKeepsOneCacheEntryPerUnitAndKind) {
    GraphicsDriver_Gl& driver = start();
    TestTexture flat(KdTexture::kKind2D, 11, true);
    TestTexture cube(KdTexture::kKindCube, 12, true);
    TestTexture array(KdTexture::kKind2DArray, 13, true);
    TestTexture loading(KdTexture::kKind2D, 14, false);
    driver.bindTexture(nullptr, 2, &flat);
    driver.bindTexture(nullptr, 2, &cube);
    std::vector<std::string> expected = {"glActiveTexture(GL_TEXTURE2)", "glBindTexture(GL_TEXTURE_2D, 11)",
                                         "glBindTexture(GL_TEXTURE_CUBE_MAP, 12)"};
    if (es3()) {
        driver.bindTexture(nullptr, 2, &array);
        expected.push_back("glBindTexture(GL_TEXTURE_2D_ARRAY, 13)");
    }
    EXPECT_THAT(calls(), ElementsAreArray(expected));
    driver.bindTexture(nullptr, 0, &flat);
    calls();
    driver.bindTexture(nullptr, 2, &cube);
    EXPECT_THAT(calls(), IsEmpty()) << "already bound: not even the unit is made active";
    driver.bindTexture(nullptr, 2, &loading);
    expected = {"glActiveTexture(GL_TEXTURE2)", "glBindTexture(GL_TEXTURE_2D, 0)"};
    if (es3()) expected.push_back("glBindTexture(GL_TEXTURE_2D_ARRAY, 0)");
    expected.push_back("glBindTexture(GL_TEXTURE_CUBE_MAP, 0)");
    EXPECT_THAT(calls(), ElementsAreArray(expected));
    driver.bindTexture(nullptr, 2, nullptr);
    EXPECT_THAT(calls(), IsEmpty()) << "nothing left to unbind";
    EXPECT_EQ(driver.textureBinding(0, 0), 11u);
    driver.bindTexture(nullptr, 16, &flat);
    driver.bindTexture(nullptr, -1, &flat);
    EXPECT_THAT(calls(), IsEmpty()) << "units outside the cache";
}

TEST_P(GlDriverStateTest, ForgettingATextureUnbindsItWhereverItIsBound) {
    GraphicsDriver_Gl& driver = start();
    TestTexture doomed(KdTexture::kKind2D, 21, true);
    TestTexture other(KdTexture::kKind2D, 22, true);
    driver.bindTexture(nullptr, 0, &doomed);
    driver.bindTexture(nullptr, 3, &doomed);
    driver.bindTexture(nullptr, 1, &other);
    EXPECT_EQ(driver.bindTextureTarget(KdTexture::kKind2D, 5, 22), GLenum(GL_TEXTURE_2D));
    calls();
    driver.forgetTexture(21);
    EXPECT_THAT(calls(), ElementsAre("glActiveTexture(GL_TEXTURE0)", "glBindTexture(GL_TEXTURE_2D, 0)",
                                     "glActiveTexture(GL_TEXTURE3)", "glBindTexture(GL_TEXTURE_2D, 0)"));
    EXPECT_EQ(driver.textureBinding(0, 5), 22u);
    EXPECT_EQ(driver.textureBinding(0, 1), 22u);
    driver.forgetTexture(0);
    EXPECT_THAT(calls(), IsEmpty());
    // A target bind makes the unit active even when the name is cached.
    EXPECT_EQ(driver.bindTextureTarget(KdTexture::kKind2D, 1, 22), GLenum(GL_TEXTURE_2D));
    EXPECT_THAT(calls(), ElementsAre("glActiveTexture(GL_TEXTURE1)"));
    EXPECT_EQ(driver.bindTextureTarget(KdTexture::kKindUnset, 1, 23), GLenum(GL_TEXTURE_2D));
    EXPECT_THAT(calls(), ElementsAre("glBindTexture(GL_TEXTURE_2D, 23)"));
}

// --- Uniform buffers -------------------------------------------------------------

TEST_F(GlDriverTest, UniformBindingCacheGrowsPastItsEndAndForgetsDeletedBuffers) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = {1024};
    GraphicsDriver_Gl& driver = start(profile);
    EXPECT_EQ(driver.uniformBindingCacheSize(), 512u);
    GLuint buffers[2];
    gl().glGenBuffers(2, buffers);
    gl().glBindBuffer(GL_UNIFORM_BUFFER, buffers[0]);
    gl().glBufferData(GL_UNIFORM_BUFFER, 1024, nullptr, GL_DYNAMIC_DRAW);
    calls();
    driver.bindUniformBufferRange(600, buffers[0], 256, 148);
    EXPECT_EQ(driver.uniformBindingCacheSize(), 632u);
    driver.bindUniformBufferRange(600, buffers[0], 256, 148);
    EXPECT_THAT(calls(), ElementsAre("glBindBufferRange(GL_UNIFORM_BUFFER, 600, 1, 256, 148)"));
    driver.bindUniformBufferRange(600, buffers[0], 512, 148);
    driver.bindUniformBufferRange(3, buffers[0], 512, 148);
    EXPECT_EQ(calls().size(), 2u) << "another offset, another binding";
    driver.forgetUniformBuffer(buffers[0]);
    driver.bindUniformBufferRange(3, buffers[0], 512, 148);
    EXPECT_THAT(calls(), ElementsAre("glBindBufferRange(GL_UNIFORM_BUFFER, 3, 1, 512, 148)"));
    gl().glDeleteBuffers(2, buffers);
}

// --- Viewport, scissor, line width -------------------------------------------------

TEST_P(GlDriverStateTest, LocksKeepViewportDepthRangeAndScissor) {
    GraphicsDriver_Gl& driver = start();
    driver.viewportLocked = true;
    driver.scissorLocked = true;
    driver.setViewport(1, 2, 30, 40, 0.5f, 0.75f);
    driver.setScissor(7ull << 32);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(driver.getViewport(), (ViewportRect{0, 0, 100, 100}));
    EXPECT_EQ(driver.getScissor(), 0u);
    driver.viewportLocked = false;
    driver.setViewport(1, 2, 30, 40, 0.5f, 0.75f);
    EXPECT_THAT(calls(), ElementsAre("glDepthRangef(0.5, 0.75)", "glViewport(1, 2, 30, 40)"));
}

TEST_P(GlDriverStateTest, LineWidthScalesLayoutUnitsToPixelsAndNeverReachesZero) {
    GraphicsDriver_Gl& driver = start();
    setStageSize(480.0f, 320.0f);
    driver.setViewport(0, 0, 960, 640, 0, 1);
    calls();
    const struct {
        int32_t width, pixels;
    } rows[] = {{10, 10}, {3, 3}, {1, 1}, {0, 1}, {-4, 1}, {5, 5}};
    for (const auto& row : rows) {
        driver.setLineWidth(row.width);
        EXPECT_EQ(driver.lineWidth(), row.pixels) << row.width;
    }
    // 1 layout unit on a 100-pixel viewport is a fraction of a pixel.
    driver.setViewport(0, 0, 100, 100, 0, 1);
    driver.setLineWidth(1);
    EXPECT_THAT(calls(), ElementsAre("glLineWidth(10)", "glLineWidth(3)", "glLineWidth(1)", "glLineWidth(5)",
                                     "glViewport(0, 0, 100, 100)", "glLineWidth(1)"));
}

// --- Frame hooks -------------------------------------------------------------------

TEST_F(GlDriverTest, ReadTexturePixelsGivesZerosOfTheTextureSize) {
    GraphicsDriver_Gl& driver = start(GlDeviceProfile::es30());
    TestTexture texture(KdTexture::kKind2D, 1, true);
    texture.width = 3;
    texture.height = 2;
    EXPECT_EQ(driver.readTexturePixels(&texture), std::vector<uint8_t>(24, 0));
    texture.height = 0;
    EXPECT_THAT(driver.readTexturePixels(&texture), IsEmpty());
    EXPECT_THAT(calls(), IsEmpty());
}

TEST(GlUniformTypes, GlTypesMapToTheEngineCodes) {
    const struct {
        GLenum type;
        int code;
    } rows[] = {
        {GL_FLOAT, 0},        {GL_INT, 1},          {GL_FLOAT_VEC2, 2},         {GL_FLOAT_VEC3, 3},
        {GL_FLOAT_VEC4, 4},   {GL_SAMPLER_2D, 5},   {GL_UNSIGNED_INT_SAMPLER_2D, 5},
        {GL_SAMPLER_2D_ARRAY, 6}, {GL_FLOAT_MAT3, 7}, {GL_FLOAT_MAT4, 8},        {GL_SAMPLER_CUBE, 9},
        {GL_SAMPLER_2D_SHADOW, 10}, {GL_BOOL, 0},     {GL_INT_VEC2, 0},          {GL_FLOAT_MAT2, 0},
    };
    for (const auto& row : rows) EXPECT_EQ(uniformTypeFromGl(row.type), row.code) << std::hex << row.type;
}

}  // namespace
}  // namespace keld
