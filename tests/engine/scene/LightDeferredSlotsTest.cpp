// A light's deferred draw binds the renderer's shadow map, volumetric result
// and ambient-occlusion target to their sampler slots, and the occlusion key
// bits follow the target, on the recording back end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/scene/Light.h"
#include "engine/scene/LightVolumeMeshes.h"

using namespace keld;

namespace {

class LightDeferredSlots : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetScreenMetrics();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        LightVolumeMeshes::shared().create();
        RecordingShaderDescription lighting;
        lighting.attributes = {kAttribPosition};
        lighting.samplers = {{0, 0}, {4, 1}, {6, 2}, {13, 3}};
        registerRecordingShader("DL_Lighting", lighting);
        GraphicsFactory& factory = *graphicsFactory();
        for (auto* t : {&shadowMap, &volumetric, &occlusion}) {
            t->reset(factory.createTexture());
            (*t)->setup(3, KdTexture::kKind2D, 9, 16, 16, 1, 0);
        }
    }
    void TearDown() override {
        IGraphics& g = *graphicsInstance();
        g.setShadowMapTexture(nullptr);
        g.setVolumetricShadowTexture(nullptr);
        g.ambientOcclusionTarget = {};
        shadowMap.reset();
        volumetric.reset();
        occlusion.reset();
        LightVolumeMeshes::shared().release();
        stopRecordingGraphics();
        clearRecordingShaders();
        resetScreenMetrics();
        resetDeviceValues();
    }
    // The texture bound to each unit of the last draw, and its key's word 0.
    void draw(Light& light, bool first, std::vector<int64_t>& units, uint64_t& word0) {
        recordingLog().clear();
        DeferredLightInputs inputs;
        inputs.firstLight = first;
        light.drawDeferred(inputs);
        units.assign(4, -1);
        word0 = 0;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            const RecEntry& e = log.entry(i);
            if (e.op == RecOp::DriverBindTexture && e.args[0] < 4) units[size_t(e.args[0])] = e.args[1];
            if (e.op == RecOp::RenderableApplyState) {
                if (const KdShader* shader = KdShader::find(uint32_t(e.args[3]))) word0 = shader->stateKey.word0;
            }
        }
    }
    std::unique_ptr<KdTexture> shadowMap, volumetric, occlusion;
};

TEST_F(LightDeferredSlots, ShadowTexturesAndTheOcclusionTargetReachTheirSlots) {
    IGraphics& g = *graphicsInstance();
    g.setShadowMapTexture(shadowMap.get());
    g.setVolumetricShadowTexture(volumetric.get());
    Light sun(Light::Directional);
    sun.turnOn();
    const struct Row {
        const char* name;
        bool first;
        float occlusionValue;
        uint8_t format;
        uint8_t keepBitsOff;
        bool bound;
        uint64_t bits;  // of 0x2031
    } rows[] = {
        {"first light, format 2", true, 1.0f, 2, 0, true, 0x2031},
        {"first light, format 1", true, 1.0f, 1, 0, true, 0x2011},
        {"bits kept off", true, 1.0f, 2, 1, true, 0x0001},
        {"occlusion off", true, 0.0f, 2, 0, false, 0x0001},
        {"not the first light", false, 1.0f, 2, 0, false, 0x0000},
    };
    for (const Row& row : rows) {
        occlusion->format = row.format;
        g.ambientOcclusionTarget = {occlusion.get(), row.keepBitsOff};
        g.getLightingSettings().ambientOcclusion = row.occlusionValue;
        std::vector<int64_t> units;
        uint64_t word0 = 0;
        draw(sun, row.first, units, word0);
        // Unit 1 is slot 4, unit 3 slot 13.
        EXPECT_EQ(units[3], shadowMap->registryId) << row.name;
        EXPECT_EQ(units[1], volumetric->registryId) << row.name;
        EXPECT_EQ(units[2] == occlusion->registryId, row.bound) << row.name;
        EXPECT_EQ(word0 & 0x2031, row.bits) << row.name;
    }
}

}  // namespace
