// The GL framebuffer on the recording GL: attachments set point by point and
// only on change, clears by load action, the end of a pass (read-back,
// resolve, invalidation), detaching a deleted texture, the depth copy, the
// incomplete-framebuffer log, and the ES 2 context that lacks the ES 3 calls.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "GlObjectTestSupport.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/os/Clock.h"

namespace keld {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

class GlFramebufferTest : public test::GlObjectsTest {};
using GlFramebufferDeathTest = GlFramebufferTest;

struct TestReadback : ReadbackTarget {
    std::vector<uint8_t> pixels;
    int finished = 0;
    uint8_t* readbackBuffer(size_t size) override {
        pixels.assign(size, 0xAB);
        return pixels.data();
    }
    void finishCapture() override { ++finished; }
};

TEST_F(GlFramebufferTest, AttachmentsAreSetPointByPointWhenTheyChange) {
    start(30);
    KdFramebuffer_Gl& target = framebuffer();
    KdTexture_Gl& color = texture(3, 0, 9, 8, 8);
    KdTexture_Gl& glow = texture(2, 0, 9, 8, 8);
    KdTexture_Gl& depth = texture(2, 0, 61, 8, 8);
    target.setColorAttachment(0, &color);
    target.setColorAttachment(1, &glow);
    target.setDepthAttachment(&depth);
    calls();
    target.attachTextures();
    EXPECT_THAT(calls(),
                ElementsAre("glGenFramebuffers(1, [1])", "glBindFramebuffer(GL_FRAMEBUFFER, 1)",
                            "glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0)",
                            "glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 1, 0)",
                            "glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, 1)",
                            "glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 2)",
                            "glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 2)",
                            "glCheckFramebufferStatus(GL_FRAMEBUFFER) -> GL_FRAMEBUFFER_COMPLETE",
                            "glBindFramebuffer(GL_FRAMEBUFFER, 0)"));
    target.attachTextures();
    EXPECT_THAT(calls(), IsEmpty());
    // Another texture in slot 1: only that point changes.
    KdTexture_Gl& other = texture(3, 0, 9, 8, 8);
    target.setColorAttachment(1, &other);
    target.attachTextures();
    EXPECT_THAT(calls(), Contains("glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, " +
                                  std::to_string(other.glName()) + ", 0)"));
    EXPECT_EQ(glow.glName(), 0u) << "the render buffer lost its only framebuffer";
}

TEST_F(GlFramebufferTest, ADeletedAttachmentIsDetachedAndAttachedAgainLater) {
    start(30);
    KdFramebuffer_Gl& target = framebuffer();
    KdTexture_Gl& first = texture(3, 0, 9, 8, 8);
    KdTexture_Gl& second = texture(3, 0, 9, 8, 8);
    target.setColorAttachment(0, &first);
    target.setColorAttachment(1, &second);
    target.attachTextures();
    calls();
    second.release();
    EXPECT_THAT(calls(), ElementsAre("glBindTexture(GL_TEXTURE_2D, 0)",
                                     "glBindFramebuffer(GL_FRAMEBUFFER, 1)",
                                     "glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0)",
                                     "glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, 0)",
                                     "glBindFramebuffer(GL_FRAMEBUFFER, 0)", "glDeleteTextures(1, [2])"));
    EXPECT_EQ(target.needsCreate, 1);
    target.attachTextures();
    const std::vector<std::string> log = calls();
    EXPECT_THAT(log, Contains("glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, " +
                              std::to_string(second.glName()) + ", 0)"));
    EXPECT_EQ(target.attachmentState(1).name, second.glName());
}

TEST_F(GlFramebufferTest, ClearsWhatTheLoadActionsDoNotKeep) {
    start(30);
    KdFramebuffer_Gl& target = framebuffer();
    KdTexture_Gl& color = texture(2, 0, 9, 8, 8);
    KdTexture_Gl& depth = texture(2, 0, 61, 8, 8);
    target.setColorAttachment(0, &color, 2, 1);
    target.setDepthAttachment(&depth, 0, 1);
    target.attachTextures();
    calls();
    target.bindForDrawing();
    const std::vector<std::string> log = calls();
    EXPECT_THAT(log, Contains("glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("GL_COLOR_BUFFER_BIT"))));
    EXPECT_THAT(log, Contains("glDrawBuffers(1, [GL_COLOR_ATTACHMENT0])"));
    EXPECT_EQ(KdFramebuffer::current(), &target);
    // Everything kept: no clear at all.
    target.setDepthAttachment(&depth, 2, 1);
    target.bindForDrawing();
    EXPECT_THAT(calls(), Not(Contains(StartsWith("glClear("))));
}

// Writes switched off by the last draw would mask the clear: each buffer a
// pass clears has its writes switched on before glClear, so the clear
// reaches it.
TEST_F(GlFramebufferTest, AClearSwitchesOnTheWritesOfWhatItClears) {
    const struct Row {
        const char* name;
        void (*writesOff)(GraphicsDriver_Gl&);
        uint8_t colorLoad, depthFormat, depthLoad;
        const char* enable;
        const char* clear;
    } rows[] = {
        {"colour", [](GraphicsDriver_Gl& d) { d.disableColorWrites(); }, 0, 61, 2,
         "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "glClear(GL_COLOR_BUFFER_BIT)"},
        {"depth", [](GraphicsDriver_Gl& d) { d.applyRenderState(0, 0); }, 2, 62, 0, "glDepthMask(GL_TRUE)",
         "glClear(GL_DEPTH_BUFFER_BIT)"},
        {"stencil", [](GraphicsDriver_Gl& d) { d.setStencilWriteMask(0); }, 2, 61, 0, "glStencilMask(4294967295)",
         "glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GraphicsDriver_Gl& driver = start(30);
        KdFramebuffer_Gl& target = framebuffer();
        target.setColorAttachment(0, &texture(2, 0, 9, 8, 8), row.colorLoad, 1);
        target.setDepthAttachment(&texture(2, 0, row.depthFormat, 8, 8), row.depthLoad, 1);
        target.attachTextures();
        row.writesOff(driver);
        calls();
        recording.takeClears();
        target.bindForDrawing();
        const std::vector<std::string> log = calls();
        const auto enable = std::find(log.begin(), log.end(), row.enable);
        const auto clear = std::find(log.begin(), log.end(), row.clear);
        ASSERT_NE(clear, log.end()) << ::testing::PrintToString(log);
        EXPECT_LT(enable, clear) << ::testing::PrintToString(log);
        const std::vector<RecordingGl::Clear> clears = recording.takeClears();
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0].cleared, clears[0].asked);
        stop();
    }
}

TEST_F(GlFramebufferTest, AResolveBlitsIntoTheResolveFramebufferThenInvalidatesTheReadSide) {
    start(30);
    KdFramebuffer_Gl& multisampled = framebuffer("multisampled");
    KdFramebuffer_Gl& resolved = framebuffer("resolved");
    KdTexture_Gl& samples = texture(2, 0, 9, 8, 8);
    samples.enableMultisample();
    KdTexture_Gl& picture = texture(3, 0, 9, 8, 8);
    KdTexture_Gl& depth = texture(2, 0, 61, 8, 8);
    resolved.setColorAttachment(0, &picture);
    multisampled.setColorAttachment(0, &samples, 1, 2);
    multisampled.setDepthAttachment(&depth, 1, 0);
    multisampled.setResolveFramebuffer(0, &resolved);
    EXPECT_EQ(multisampled.resolveFramebuffer(0), &resolved);
    multisampled.attachTextures();
    EXPECT_NE(resolved.glName(), 0u) << "the resolve framebuffer caught up";
    multisampled.bindForDrawing();
    calls();
    multisampled.finish();
    EXPECT_THAT(calls(), ElementsAre("glBindFramebuffer(GL_DRAW_FRAMEBUFFER, " + std::to_string(resolved.glName()) + ")",
                                     "glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST)",
                                     "glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, [GL_DEPTH_ATTACHMENT, "
                                     "GL_STENCIL_ATTACHMENT, GL_COLOR_ATTACHMENT0])"));
    multisampled.finish();
    EXPECT_THAT(calls(), ElementsAre("glBindFramebuffer(GL_FRAMEBUFFER, " + std::to_string(multisampled.glName()) + ")"))
        << "once per pass";
}

TEST_F(GlFramebufferTest, ThreeByteReadBacksReadRgbOnlyWhereItIsTheReadFormat) {
    struct Row {
        const char* name;
        GLint format, type;
        std::vector<std::string> reads;
    };
    const std::vector<std::string> throughRgba = {
        "glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, <32 bytes written>)"};
    const Row rows[] = {
        {"RGBA read format", GL_RGBA, GL_UNSIGNED_BYTE, throughRgba},
        {"RGB read format", GL_RGB, GL_UNSIGNED_BYTE,
         {"glReadPixels(0, 0, 4, 2, GL_RGB, GL_UNSIGNED_BYTE, <24 bytes written>)"}},
        {"RGB of another type", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, throughRgba},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlDeviceProfile profile = GlDeviceProfile::es30();
        profile.integers[GL_IMPLEMENTATION_COLOR_READ_FORMAT] = {row.format};
        profile.integers[GL_IMPLEMENTATION_COLOR_READ_TYPE] = {row.type};
        start(30, profile);
        KdFramebuffer_Gl& target = framebuffer();
        KdTexture_Gl& color = texture(3, 0, 8, 4, 2);
        target.setColorAttachment(0, &color);
        target.bindForDrawing();
        calls();
        TestReadback rgb;
        target.requestReadback({0, {0, 0, 4, 2}, 3, &rgb});
        target.finish();
        std::vector<std::string> reads;
        for (const std::string& call : calls()) {
            if (call.rfind("glReadPixels", 0) == 0) reads.push_back(call);
        }
        EXPECT_EQ(reads, row.reads);
        EXPECT_EQ(rgb.pixels, std::vector<uint8_t>(24, 0)) << "what GL wrote, three bytes a pixel";
        EXPECT_EQ(rgb.finished, 1);
        EXPECT_FALSE(target.readbackPending());
        TestReadback rgba;
        target.requestReadback({0, {1, 0, 2, 2}, 4, &rgba});
        target.finish();
        EXPECT_THAT(calls(), Contains("glReadPixels(1, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, <16 bytes written>)"));
        EXPECT_EQ(rgba.pixels.size(), 16u);
        EXPECT_EQ(rgba.finished, 1);
        stop();
    }
}

TEST_F(GlFramebufferTest, AnIncompleteFramebufferIsLoggedOncePerChange) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    start(30, profile);
    test::LogCapture log;
    KdFramebuffer_Gl& target = framebuffer("broken");
    KdTexture_Gl& color = texture(3, 0, 9, 8, 8);
    target.setColorAttachment(0, &color);
    target.bindForDrawing();
    target.bindForDrawing();
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("framebuffer \"broken\" is incomplete (status 0x8CD6)")));
    target.setColorAttachment(0, &texture(3, 0, 9, 8, 8));
    target.bindForDrawing();
    EXPECT_EQ(log.take().size(), 1u);
}

TEST_F(GlFramebufferTest, TheDepthCopyBlitsFromTheFramebufferBefore) {
    start(30);
    KdFramebuffer_Gl& scene = framebuffer("scene");
    KdFramebuffer_Gl& overlay = framebuffer("overlay");
    scene.setColorAttachment(0, &texture(2, 0, 9, 8, 8));
    scene.setDepthAttachment(&texture(2, 0, 61, 8, 8));
    overlay.setColorAttachment(0, &texture(2, 0, 9, 8, 8));
    overlay.setDepthAttachment(&texture(2, 0, 61, 8, 8), 2, 1);
    overlay.attachTextures();
    scene.bindForDrawing();
    calls();
    overlay.bindKeepingDepth();
    const std::vector<std::string> log = calls();
    const std::string name = std::to_string(overlay.glName());
    // The scene stays bound for reading.
    EXPECT_THAT(log, ElementsAre("glBindFramebuffer(GL_DRAW_FRAMEBUFFER, " + name + ")",
                                 "glDrawBuffers(1, [GL_COLOR_ATTACHMENT0])", "glClear(GL_COLOR_BUFFER_BIT)",
                                 "glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, GL_DEPTH_BUFFER_BIT, GL_NEAREST)",
                                 "glBindFramebuffer(GL_READ_FRAMEBUFFER, " + name + ")"));
}

TEST_F(GlFramebufferDeathTest, ADepthCopyBetweenSizesThatDifferIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start(30);
    KdFramebuffer_Gl& small = framebuffer("small");
    KdFramebuffer_Gl& large = framebuffer("large");
    small.setColorAttachment(0, &texture(2, 0, 9, 8, 8));
    large.setColorAttachment(0, &texture(2, 0, 9, 16, 16));
    small.bindForDrawing();
    EXPECT_DEATH(large.bindKeepingDepth(), "KdFramebuffer_Gl::beginPass.*fatal assertion");
}

TEST_F(GlFramebufferTest, AnEs2ContextSkipsTheEs3StepsWithOneErrorEach) {
    start(20);
    test::LogCapture log;
    KdFramebuffer_Gl& scene = framebuffer("scene");
    KdFramebuffer_Gl& resolved = framebuffer("resolved");
    KdFramebuffer_Gl& overlay = framebuffer("overlay");
    resolved.setColorAttachment(0, &texture(3, 0, 9, 8, 8));
    scene.setColorAttachment(0, &texture(2, 0, 9, 8, 8), 1, 2);
    scene.setDepthAttachment(&texture(2, 0, 61, 8, 8), 1, 0);
    scene.setResolveFramebuffer(0, &resolved);
    overlay.setColorAttachment(0, &texture(3, 0, 9, 8, 8));
    TestReadback other;
    for (int frame = 0; frame < 2; ++frame) {
        scene.bindForDrawing();
        overlay.bindKeepingDepth();
        scene.bindForDrawing();
        scene.requestReadback({1, {0, 0, 8, 8}, 4, &other});
        scene.finish();
    }
    const std::vector<std::string> made = calls();
    EXPECT_THAT(made, Not(Contains(StartsWith("glBlitFramebuffer"))));
    EXPECT_THAT(made, Not(Contains(StartsWith("glDrawBuffers"))));
    EXPECT_THAT(made, Not(Contains(StartsWith("glReadBuffer"))));
    EXPECT_THAT(made, Contains("glResolveMultisampleFramebufferAPPLE()"));
    EXPECT_THAT(made, Contains("glDiscardFramebufferEXT(GL_FRAMEBUFFER, 3, [GL_DEPTH_ATTACHMENT, "
                               "GL_STENCIL_ATTACHMENT, GL_COLOR_ATTACHMENT0])"));
    EXPECT_EQ(other.finished, 0);
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("framebuffer blits need OpenGL ES 3"),
                                        HasSubstr("glReadBuffer needs OpenGL ES 3")));
}

// A clock that moves on by its step whenever it is read.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double step) : step_(step) {}
    double steadySeconds() const override { return now_ += step_; }
    int64_t wallMicroseconds() const override { return int64_t(steadySeconds() * 1e6); }
    std::chrono::nanoseconds waitSlice(double) const override { return std::chrono::nanoseconds(0); }

private:
    double step_;
    mutable double now_ = 0;
};

TEST_F(GlFramebufferTest, ASlowClearOfTheScreenMarksTheDrawableLate) {
    start(30);
    OSPlugin platform;
    KdTexture_Gl& color = texture(2, 0, 9, 8, 8);
    KdTexture_Gl& offscreen = texture(2, 0, 9, 8, 8);
    color.useScreenStorage();
    KdFramebuffer_Gl& screen = framebuffer("screen");
    screen.setColorAttachment(0, &color);
    KdFramebuffer_Gl& other = framebuffer("other");
    other.setColorAttachment(0, &offscreen);
    // A frame at 60 Hz is 16.7 ms: a clear of more than a quarter is late.
    struct Case {
        KdFramebuffer_Gl* framebuffer;
        double clearSeconds;
        bool late;
    };
    for (const Case& c : {Case{&screen, 0.003, false}, Case{&other, 0.010, false}, Case{&screen, 0.010, true}}) {
        SCOPED_TRACE(c.framebuffer->name + " " + std::to_string(c.clearSeconds));
        SteppingClock clock(c.clearSeconds);
        setProcessClock(&clock);
        platform.drawableLate = false;
        c.framebuffer->clear();
        setProcessClock(nullptr);
        EXPECT_EQ(platform.drawableLate.load(), c.late);
    }
    stop();
}

}  // namespace
}  // namespace keld
