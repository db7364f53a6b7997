// The check scene on both back ends: three frames on Metal over the recording
// fake of Metal and three on OpenGL ES over the recording GL, stepped headless
// as the program steps them. With shadows off the renderables receive the
// same draws (shader, pipeline variant, primitive, count, instances) in the
// same order on both: the back ends differ below the renderable, never in
// what the renderer asks of it. The draws are seen through a factory that
// wraps the back end's own and hands out renderables that note each draw.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/metal/recording/MetalGraphics.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"

namespace keld::app {
namespace {

constexpr int kParityWidth = 480;
constexpr int kParityHeight = 270;
constexpr int32_t kParitySeed = 7;

// What a device's linker reports of a generated program, as the program
// declares it: its uniform blocks, its uniforms and samplers (both stages)
// and the vertex stage's inputs. The batches' vertex limits and texture
// units come from these, as on a device.
GLenum parityGlType(const std::string& type) {
    static const std::pair<const char*, GLenum> types[] = {
        {"float", GL_FLOAT},          {"vec2", GL_FLOAT_VEC2},           {"float2", GL_FLOAT_VEC2},
        {"vec3", GL_FLOAT_VEC3},      {"float3", GL_FLOAT_VEC3},         {"vec4", GL_FLOAT_VEC4},
        {"float4", GL_FLOAT_VEC4},    {"mat3", GL_FLOAT_MAT3},           {"mat4", GL_FLOAT_MAT4},
        {"int", GL_INT},              {"ivec4", GL_INT_VEC4},            {"uvec4", GL_UNSIGNED_INT_VEC4},
        {"sampler2D", GL_SAMPLER_2D}, {"samplerCube", GL_SAMPLER_CUBE},  {"sampler2DShadow", GL_SAMPLER_2D_SHADOW},
        {"sampler3D", GL_SAMPLER_3D}, {"sampler2DArray", GL_SAMPLER_2D_ARRAY},
        {"sampler2DArrayShadow", GL_SAMPLER_2D_ARRAY_SHADOW},
        // The writer's precision macros.
        {"sampler2DLow", GL_SAMPLER_2D}, {"sampler2DHigh", GL_SAMPLER_2D},
        {"sampler2DArrayLow", GL_SAMPLER_2D_ARRAY}, {"sampler2DArrayHigh", GL_SAMPLER_2D_ARRAY}};
    for (const auto& [name, code] : types) {
        if (type == name) return code;
    }
    return 0;
}

RecordingGl::ProgramInterface parityReflect(const std::string& vertex, const std::string& fragment) {
    RecordingGl::ProgramInterface linked;
    static const std::regex block(R"(uniform\s+(\w+)\s*\{)");
    static const std::regex uniform(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*;)");
    std::set<std::string> seen;
    for (const std::string* source : {&vertex, &fragment}) {
        for (auto it = std::sregex_iterator(source->begin(), source->end(), block); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            const int id = uniformBlockIndex(name);
            if (id >= kUniformBlockCount || !seen.insert(name).second) continue;
            linked.blocks.push_back({name, kUniformBlockSizes[id]});
        }
        for (auto it = std::sregex_iterator(source->begin(), source->end(), uniform); it != std::sregex_iterator();
             ++it) {
            const GLenum type = parityGlType((*it)[1]);
            const std::string name = (*it)[2];
            if (!type || !seen.insert(name).second) continue;
            const GLint size = (*it)[3].matched ? std::stoi((*it)[3]) : 1;
            linked.uniforms.push_back({name, type, size, GLint(linked.uniforms.size())});
        }
    }
    const size_t entry = vertex.rfind("#ifdef VERTEX_SHADER\n");
    if (entry != std::string::npos) {
        static const std::regex input(R"(\nin\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+);)");
        const std::string stage = vertex.substr(entry, vertex.find("void main()", entry) - entry);
        for (auto it = std::sregex_iterator(stage.begin(), stage.end(), input); it != std::sregex_iterator(); ++it) {
            const GLenum type = parityGlType((*it)[1]);
            linked.attributes.push_back({(*it)[2], type ? type : GL_FLOAT, 1, GLint(linked.attributes.size())});
        }
    }
    return linked;
}

struct ParityDraw {
    std::string shader;
    uint32_t variant = 0;
    int mode = 0;
    uint32_t count = 0;
    uint32_t instances = 0;
    bool operator==(const ParityDraw&) const = default;
};

void PrintTo(const ParityDraw& d, std::ostream* os) {
    *os << d.shader << " variant " << d.variant << " mode " << d.mode << " count " << d.count << " x" << d.instances;
}

std::vector<ParityDraw>& parityDraws() {
    static std::vector<ParityDraw> draws;
    return draws;
}

// Forwards everything to the back end's renderable, noting each draw with
// the pipeline applied before it.
class ParityRenderable final : public KdRenderableObject {
public:
    explicit ParityRenderable(KdRenderableObject* inner) : inner_(inner) {}
    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override {
        pipeline_ = pipeline;
        inner_->applyState(state, pipeline);
    }
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override {
        inner_->bindVertexBuffer(attributeIndex, attribute, buffer, byteOffset);
    }
    void drawArrays(int mode, uint32_t count, uint32_t instances) override {
        note(mode, count, instances);
        inner_->drawArrays(mode, count, instances);
    }
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer, uint64_t offset,
                     uint32_t instances) override {
        note(mode, count, instances);
        inner_->drawIndexed(mode, indexFormat, count, indexBuffer, offset, instances);
    }

private:
    void note(int mode, uint32_t count, uint32_t instances) {
        ParityDraw d;
        if (pipeline_) {
            d.variant = pipeline_->variant;
            if (pipeline_->shader) d.shader = pipeline_->shader->name;
        }
        d.mode = mode;
        d.count = count;
        d.instances = instances;
        parityDraws().push_back(std::move(d));
    }
    std::unique_ptr<KdRenderableObject> inner_;
    KdShaderPipeline* pipeline_ = nullptr;
};

class ParityFactory final : public GraphicsFactory {
public:
    explicit ParityFactory(GraphicsFactory* inner) : inner_(inner) {}
    KdBuffer* createBuffer(uint32_t usage) override { return inner_->createBuffer(usage); }
    KdIndexBuffer* createIndexBuffer(uint32_t usage) override { return inner_->createIndexBuffer(usage); }
    KdShaderPipeline* createPipeline() override { return inner_->createPipeline(); }
    KdRenderableObject* createRenderable() override { return new ParityRenderable(inner_->createRenderable()); }
    KdFramebuffer* createFramebuffer(int32_t kind) override { return inner_->createFramebuffer(kind); }
    KdTexture* createTexture() override { return inner_->createTexture(); }
    TextureSet* createTextureSet() override { return inner_->createTextureSet(); }
    KdUniformBuffer* createUniformBuffer(uint32_t usage) override { return inner_->createUniformBuffer(usage); }
    KdShader* createShader(const std::string& name, const ShaderStateKey& key) override {
        return inner_->createShader(name, key);
    }
    KdShaderUniformLinker* createUniformLinker(int typeCode) override { return inner_->createUniformLinker(typeCode); }

private:
    std::unique_ptr<GraphicsFactory> inner_;
};

// Wraps the factory once the back end has made it (the driver's boot event
// comes after the factory's).
void parityWrapFactory(Event*) {
    if (GraphicsFactory* factory = graphicsFactory(); factory && !dynamic_cast<ParityFactory*>(factory))
        setGraphicsFactory(new ParityFactory(factory));
}

struct ParityBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

// The headless plug-in whose view starts Metal over the fake or OpenGL ES 3
// over the recording GL.
class ParityPlugin : public linux_platform::HeadlessPlugin {
public:
    ParityPlugin(std::string bundle, std::string documents, RecordingMetal* metal)
        : HeadlessPlugin(std::move(bundle), std::move(documents)), metal_(metal) {}
    void makeGraphicsContextCurrent() override {
        if (started_) return;
        started_ = true;
        if (metal_) {
            startMetalGraphics(*metal_, kParityWidth, kParityHeight);
        } else {
            gl_.setProgramLinker([](const std::string& vertex, const std::string& fragment) {
                return std::optional<RecordingGl::ProgramInterface>(parityReflect(vertex, fragment));
            });
            gl_.install();
            startView(30, [] { return ViewMeasure{double(kParityWidth), double(kParityHeight), 1.0}; });
        }
    }
    RecordingGl& recordingGl() { return gl_; }

private:
    RecordingMetal* metal_;
    RecordingGl gl_;
    bool started_ = false;
};

class CheckSceneParityTest : public ::testing::Test {
protected:
    void SetUp() override {
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER, wrap);
    }
    void TearDown() override {
        graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER, wrap);
        keld::testing::resetApplicationFrame();
        stopMetalGraphics();
        parityDraws().clear();
    }
    // The draws of three frames with shadows off, per frame.
    std::vector<std::vector<ParityDraw>> threeFrames(RecordingMetal* metal) {
        std::vector<std::vector<ParityDraw>> frames;
        ParityPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + (metal ? "metal" : "gl"), metal);
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kParityWidth, kParityHeight);
        // The effects draw their keyframes' seeds as the scene is made.
        seedLocalRandom(kParitySeed);
        if (!plugin.startStepMode()) {
            ADD_FAILURE() << "the check scene did not start";
            return frames;
        }
        graphicsInstance()->setOptionValue("shadows_mode", "0");
        graphicsInstance()->applyOptions();
        for (int frame = 0; frame < 3; ++frame) {
            parityDraws().clear();
            plugin.step(1);
            frames.push_back(parityDraws());
        }
        plugin.stopStepMode();
        // The back end's objects go while its GL is still in place.
        stopMetalGraphics();
        if (!metal) plugin.recordingGl().uninstall();
        return frames;
    }
    ParityBootUp bootUp;
    keld::testing::TemporaryFolder folder;
    FunctionFunctor<Event*> wrap{&parityWrapFactory};
};

TEST_F(CheckSceneParityTest, WithShadowsOffBothBackEndsReceiveTheSameDraws) {
    MtlRef<RecordingMetal> metal = RecordingMetal::make();
    const std::vector<std::vector<ParityDraw>> onMetal = threeFrames(metal.get());
    keld::testing::resetApplicationFrame();
    KeldApplication::setBootUpInterface(&bootUp);
    const std::vector<std::vector<ParityDraw>> onGl = threeFrames(nullptr);
    ASSERT_EQ(onMetal.size(), 3u);
    ASSERT_EQ(onGl.size(), 3u);
    for (size_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_FALSE(onMetal[frame].empty()) << "the scene draws";
        EXPECT_EQ(onMetal[frame], onGl[frame]);
    }
    EXPECT_TRUE(metal->errors().empty()) << ::testing::PrintToString(metal->errors());
}

}  // namespace
}  // namespace keld::app
