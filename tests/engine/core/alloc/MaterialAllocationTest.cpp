// The shader types' per-frame work on a material (the light assignment's
// applyLights and the draw key) must not touch the heap once the material's
// permutations exist.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/shader/types/ShaderStateController.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

TestLight allocationLights[3];
RenderLight* findAllocationLight(uint16_t id) {
    return id >= 1 && id <= 3 ? &allocationLights[id - 1] : nullptr;
}

TEST(MaterialAllocation, ApplyLightsAndTheDrawKeyDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    for (int i = 0; i < 3; ++i) allocationLights[i].lightId = uint16_t(i + 1);
    allocationLights[2].castsShadows = true;
    setLightLookup(&findAllocationLight);
    graphicsInstance()->shadowsMode = 2;
    {
        MaterialState materials[3];
        for (int i = 0; i < 3; ++i) {
            MaterialState& m = materials[i];
            m.init();
            m.flags = kMatLighting | kMatSpecular | kMatReceivesShadows | kMatColor;
            m.color = 0x80808080u;
            m.bindShader(getBuiltinShader(i == 1 ? 1 : 0), shaderTypeTable[i == 1 ? 1 : 0], ShaderStateKey());
            m.setMainLightId(1);
            m.setLightSlot(0, 2);
            m.setLightSlot(1, 3);
        }
        uint64_t sum = 0;
        EXPECT_EQ(countAllocations([&] {
                      for (MaterialState& m : materials) {
                          m.shaderType->applyLights(m);
                          sum += m.shaderType->computeDrawKey(m).word1;
                      }
                  }),
                  0);
        EXPECT_NE(sum, 0u);
    }
    releaseShaderTypes();
    setLightLookup(nullptr);
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
