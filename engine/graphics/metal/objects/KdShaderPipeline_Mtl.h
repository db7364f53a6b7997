#pragma once
// One pipeline variant of a Metal shader as a render pipeline state: the
// attachment formats of the target's format class, the variant's blending,
// the vertex descriptor from the pipeline's attributes (a 4 x 4 matrix over
// four attribute indices) and the shader's two functions (a depth-only
// variant keeps no fragment function unless it must discard alpha-tested
// texels). Built once: synchronously, or handed to the device with a
// completion that runs on a thread of its own, which a later synchronous
// build waits for.

#include <atomic>
#include <cstdint>
#include <semaphore>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/objects/KdShaderPipeline.h"

namespace keld {

// The Metal vertex format of a component type (GL type - 0x1400), count and
// normalisation; kVertexFormatInvalid for none.
uint32_t metalVertexFormat(int componentType, int components, bool normalized);

class KdShaderPipeline_Mtl : public KdShaderPipeline {
public:
    enum BuildState : uint8_t { kNotBuilt = 0, kBuilding = 1, kReady = 2, kFailed = 3 };

    KdShaderPipeline_Mtl() = default;
    // Waits for a build under way (its completion refers to the pipeline).
    ~KdShaderPipeline_Mtl() override;

    // Synchronous; waits for a build under way.
    void build() override;
    // Hands the build to the device and returns.
    void buildAsync();

    // The descriptor the variant asks for; false when no pipeline is built
    // for it (format classes 14 and 15, a target the shader cannot serve).
    bool describe(MtlRenderPipelineDescriptor& descriptor) const;

    BuildState state() const { return BuildState(buildState_.load(std::memory_order_acquire)); }
    // A draw was skipped for want of this pipeline (logged once).
    bool skipLogged = false;

    // Null until ready.
    MtlRenderPipelineState* pipelineState() const {
        return state() == kReady ? pipelineState_.get() : nullptr;
    }

private:
    void build(bool wait);

    std::atomic<uint8_t> buildState_{kNotBuilt};
    std::counting_semaphore<> buildSemaphore_{0};
    MtlRef<MtlRenderPipelineState> pipelineState_;
};

}  // namespace keld
