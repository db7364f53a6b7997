// Metal shaders whose compiles finish on the fake's thread while the render
// thread starts more builds, waits for some and reads the states and
// tables of those it has seen finished.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/gl/GlslTestSupport.h"

namespace keld {
namespace {

TEST(MetalShaderStressTest, CompilesFinishOnTheFakesThreadWhileTheRenderThreadBuildsAndWaits) {
    test::shaderLibraryBundle();
    MtlRef<RecordingMetal> metal = RecordingMetal::make();
    metal->logging = false;
    setPlatformMetalDevice(metal);
    setGraphicsApi(kGraphicsApiMetal, 10);
    initGraphics(1, 9, 61);
    metal->letCompletionsRun();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<KdShader_Mtl>> shaders;
        for (uint64_t i = 0; i < 24; ++i) {
            ShaderStateKey key;
            key.word0 = (uint64_t(1) << 6) | (i << 0) | (uint64_t(round) << 7);
            shaders.emplace_back(static_cast<KdShader_Mtl*>(graphicsFactory()->createShader("FL_PBR", key)));
            shaders.back()->build(0);
            // Every third one is waited for at once; the others are read
            // when they are seen finished.
            if (i % 3 == 0) shaders.back()->build(1);
            for (auto& s : shaders) {
                if (s->state() != KdShader_Mtl::kCompiled) continue;
                EXPECT_TRUE(s->isLinked);
                EXPECT_TRUE(s->vertexFunction);
                EXPECT_NE(s->pipeline(0), nullptr);
            }
        }
        for (auto& s : shaders) {
            s->build(1);
            ASSERT_EQ(s->state(), KdShader_Mtl::kCompiled);
            auto* pipeline = static_cast<KdShaderPipeline_Mtl*>(s->pipeline(uint32_t(5) << 6));
            pipeline->buildAsync();
            pipeline->build();
            EXPECT_EQ(pipeline->state(), KdShaderPipeline_Mtl::kReady);
        }
    }
    metal->waitForCompletions();
    KdShader::deleteAllShaders();
    shutdownGraphics();
    resetGraphicsContext();
    resetScreenMetrics();
    // The prefs this run wrote, kept in memory without a documents folder.
    resetBootGraphicsPrefs();
    setPlatformMetalDevice(nullptr);
}

}  // namespace
}  // namespace keld
