// A steady frame of a lit 3D layer through the renderer's forward pass must
// not touch the heap: fog on, a sun and a point light on a sphere (the light
// choice, the pixel light's values), bloom with its blur stages and
// multisampling with its resolve, on the recording back end.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Sphere.h"

namespace keld::testing {
namespace {

TEST(ForwardSceneFrameAllocation, ALitFoggedFrameWithBloomAndMultisamplingAllocatesNothing) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    RecordingShaderDescription blur;
    blur.attributes = {kAttribPosition};
    blur.samplers = {{0, 0}, {7, 1}};
    registerRecordingShader("Blur", blur);
    // The lit shader reads what a sphere has: positions and normals.
    RecordingShaderDescription lit = recordingShaderDescription("FL_PBR");
    lit.attributes = {kAttribPosition, kAttribNormal};
    registerRecordingShader("FL_PBR", lit);
    {
        IGraphics& graphics = *graphicsInstance();
        auto* pass = dynamic_cast<RenderPassForwardLighting*>(graphics.mainPass());
        ASSERT_NE(pass, nullptr) << "the forward pass is the main pass";
        pass->enableBloom();
        pass->enableMultisampling();
        graphics.setLinearFog(0x336699, 10.0f, 900.0f);

        KeldApplication app;
        auto* layer = new Layer3D();
        layer->camera->setPosition(0.0f, 0.0f, 400.0f);
        layer->camera->updateMatrices();
        app.set3DLayer(layer);
        attachLayerQueues(pass);
        auto* sphere = new Sphere(32, 16, 60.0f);
        sphere->lightCategoryMask = 1;
        layer->addChild(sphere);
        auto* sun = new Light(Light::Directional);
        sun->direction[0] = -0.6f;
        sun->direction[1] = -0.6f;
        sun->direction[2] = -0.52f;
        layer->addLight(sun);
        auto* lamp = new Light(Light::Point);
        lamp->setPosition(80.0f, 0.0f, 80.0f);
        lamp->setFadeRange(50.0f, 300.0f);
        layer->addLight(lamp);

        const auto frame = [&] {
            recordingLog().clear();
            app.draw();
        };
        // Rings and transient slots fill over the first frames.
        for (int i = 0; i < 6; ++i) frame();
        ASSERT_NE(sphere->primaryRecord, nullptr);
        const MaterialState& m = sphere->primaryRecord->material;
        EXPECT_NE(m.mainLightId, 0) << "the sun is the sphere's pixel light";
        EXPECT_TRUE(m.has(kMatFog));
        bool drawn = false;
        for (const std::string& line : recordingLog().lines("renderable.draw")) drawn |= line.find("count=") != std::string::npos;
        ASSERT_TRUE(drawn) << "the sphere is drawn";
        EXPECT_EQ(countAllocations(frame), 0);
    }
    DisplayObject::flushInvalidations();
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
    // The descriptions outlive the renderer; later tests draw with the defaults.
    clearRecordingShaders();
}

}  // namespace
}  // namespace keld::testing
