// A light's per-frame work must not touch the heap once warm: the sun's four
// cascade fits and cascade volumes (its ring of three buffers exists after
// three frames), the light records of point and spot lights, and the deferred
// draws of both kinds.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LightVolumeMeshes.h"

namespace keld {
namespace {

TEST(LightFrameAllocation, FitsRecordsVolumesAndDrawsDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    graphicsInstance()->shadowsMode = 2;
    graphicsInstance()->cascadedShadows = true;
    LightVolumeMeshes::shared().create();
    {
        Camera camera(nullptr);
        camera.setRotation(20.0f, 15.0f, 0.0f);
        camera.setPosition(0.0f, 50.0f, 0.0f);
        camera.updateMatrices();
        Layer layer;
        auto* sun = new Light(Light::Directional);
        auto* point = new Light(Light::Point);
        auto* spot = new Light(Light::Spot);
        for (Light* light : {sun, point, spot}) {
            layer.addLight(light);
            light->layerCamera = &camera;
            light->turnOn();
            light->setPosition(0.0f, 10.0f, -100.0f);
        }
        sun->setCastsShadows(true);
        sun->direction[0] = 0.3f;
        sun->direction[1] = 1.0f;
        sun->direction[2] = 0.2f;
        std::vector<uint8_t> block(6 * (Light::recordStride() + Light::volumeStride()));
        auto frame = [&] {
            sun->updateShadowMatrices(&camera, true);
            sun->updateCascadeVolumes();
            uint8_t* first = block.data();
            uint8_t* second = block.data() + 6 * Light::recordStride();
            for (Light* light : {sun, point, spot}) light->writeRecords(first, second);
            for (Light* light : {sun, point, spot}) light->drawDeferred(DeferredLightInputs());
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(countAllocations(frame), 0);
    }
    LightVolumeMeshes::shared().release();
    stopRecordingGraphics();
    resetDeviceValues();
}

}  // namespace
}  // namespace keld
