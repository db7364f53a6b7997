// Deferred lighting on a device whose uniform-buffer offsets must be
// multiples of 256 (the recording GL's ES 3 profile, which refuses any other
// offset as a device does): a frame of the renderer's own deferred pass over
// a ground and a sphere, lit by a sun casting cascaded map shadows, two point
// lights and a spot. Every light block binding starts on the alignment,
// each light draws from its own record, and GL refuses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PassSceneMesaSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Sphere.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

constexpr GLint kAlignment = 256;

// What a linker reports of a generated program: its uniform blocks (each
// name once, as GL lists an active block) and the vertex stage's inputs.
RecordingGl::ProgramInterface reflect(const std::string& vertex, const std::string&) {
    RecordingGl::ProgramInterface linked;
    static const std::regex block(R"(uniform\s+(\w+)\s*\{)");
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(vertex.begin(), vertex.end(), block); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const int id = uniformBlockIndex(name);
        if (id >= kUniformBlockCount || !seen.insert(name).second) continue;
        linked.blocks.push_back({name, kUniformBlockSizes[id]});
    }
    const size_t entry = vertex.rfind("#ifdef VERTEX_SHADER\n");
    if (entry != std::string::npos) {
        static const std::regex input(R"(\nin\s+(\w+)\s+(\w+);)");
        const std::string stage = vertex.substr(entry, vertex.find("void main()", entry) - entry);
        for (auto it = std::sregex_iterator(stage.begin(), stage.end(), input); it != std::sregex_iterator(); ++it) {
            const std::string type = (*it)[1];
            const GLenum glType = type == "float4"   ? GL_FLOAT_VEC4
                                  : type == "float3" ? GL_FLOAT_VEC3
                                  : type == "float2" ? GL_FLOAT_VEC2
                                                     : GL_FLOAT;
            linked.attributes.push_back({(*it)[2], glType, 1, GLint(linked.attributes.size())});
        }
    }
    return linked;
}

class DeferredLightsAlignment : public ::testing::Test {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kWidth, kHeight);
        documents = freshTestFolder("keld_deferred_alignment");
        File::setDocumentsDirectory(documents.string());
        Device::setInstance(&device);
        device.ramMB = 1024;
        device.gpuPower = 10;
        installDeferredLightingPass();
        installShadowMapPass();
        GlDeviceProfile profile = GlDeviceProfile::es30();
        ASSERT_EQ(profile.integers[GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT], std::vector<GLint>{kAlignment});
        recording = std::make_unique<RecordingGl>(profile);
        recording->setProgramLinker([](const std::string& vertex, const std::string& fragment) {
            return std::optional<RecordingGl::ProgramInterface>(reflect(vertex, fragment));
        });
        recording->install();
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        ASSERT_NE(graphicsInstance(), nullptr);
        ASSERT_EQ(graphicsDriver()->uniformOffsetAlignment, kAlignment);
    }
    void TearDown() override {
        delete app;
        app = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
        if (graphicsInstance()) shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
        IGraphics::setDeferredLightingPassCreator(nullptr);
        IGraphics::setShadowMapPassCreator(nullptr);
        recording.reset();
        Device::setInstance(nullptr);
        File::setDocumentsDirectory("");
        std::filesystem::remove_all(documents);
        File::setResourceRoot("");
    }

    Light* addLight(Light::Type type, float x, float y, float z) {
        auto* light = new Light(type);
        light->setPosition(x, y, z);
        light->setFadeRange(10.0f, 80.0f);
        light->direction[0] = 0.3f;
        light->direction[1] = -0.9f;
        light->direction[2] = -0.3f;
        layer->addLight(light);
        return light;
    }

    static constexpr int kWidth = 160, kHeight = 120;
    Device device;
    std::filesystem::path documents;
    std::unique_ptr<RecordingGl> recording;
    KeldApplication* app = nullptr;
    Layer3D* layer = nullptr;
};

TEST_F(DeferredLightsAlignment, EveryLightBlockBindingStartsOnTheAlignment) {
    createShaderTypes();
    app = new KeldApplication();
    layer = new Layer3D();
    layer->followScreenSize();
    layer->camera->setFarDistance(3000.0f);
    layer->camera->setPosition(0.0f, 60.0f, 0.0f);
    layer->camera->setRotation(12.0f, 0.0f, 0.0f);
    app->set3DLayer(layer);
    IGraphics& graphics = *graphicsInstance();
    graphics.setDeferredLightingAllowed(true);
    graphics.setOptionValue("lighting", "1");
    graphics.setOptionValue("shadows_mode", "2");
    graphics.setOptionValue("shadowmap_cascaded", "3");
    graphics.applyOptions();
    ASSERT_NE(graphics.deferredLightingPass(), nullptr);
    ASSERT_EQ(graphics.shadowsMode, 2);
    ASSERT_TRUE(graphics.cascadedShadows);

    auto* ground = new Box("", Box::kUvTiled, false, 2000.0f, 10.0f, 2000.0f);
    ground->setPosition(-1000.0f, -10.0f, -2200.0f);
    auto* sphere = new Sphere(24, 12, 20.0f);
    sphere->setPosition(0.0f, 20.0f, -170.0f);
    sphere->setCastsShadows(true, false);
    layer->addChild(ground);
    layer->addChild(sphere);
    Light* sun = addLight(Light::Directional, 0.0f, 0.0f, 0.0f);
    sun->setCastsShadows(true);
    addLight(Light::Point, -30.0f, 10.0f, -150.0f);
    addLight(Light::Point, 30.0f, 10.0f, -190.0f);
    addLight(Light::Spot, 0.0f, 40.0f, -160.0f);

    recording->takeCalls();
    app->runFrame();
    app->runFrame();

    // The light shaders bind the Light block (its own binding point).
    const std::regex range(R"(glBindBufferRange\(GL_UNIFORM_BUFFER, (\d+), (\d+), (\d+), (\d+)\))");
    std::set<long> lightOffsets;
    for (const std::string& call : recording->takeCalls()) {
        std::smatch m;
        if (!std::regex_search(call, m, range)) continue;
        const long offset = std::stol(m[3]);
        EXPECT_EQ(offset % kAlignment, 0) << call;
        if (std::stoi(m[1]) == kBlockLight) lightOffsets.insert(offset);
    }
    // A record for each cascade of the sun, one for each of the others.
    EXPECT_GE(lightOffsets.size(), 4u + 3u);
    for (const RecordingGl::Error& error : recording->errors()) ADD_FAILURE() << "GL refused " << error.message;
}

}  // namespace
}  // namespace keld::testing
