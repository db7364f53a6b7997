#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"

#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/RenderStateRecord.h"

namespace keld {

namespace {

using namespace attribute_word;

constexpr uint32_t R8 = mtl::kPixelFormatR8Unorm;
constexpr uint32_t RGBA8 = mtl::kPixelFormatRGBA8Unorm;
constexpr uint32_t RGBA8U = mtl::kPixelFormatRGBA8Uint;
constexpr uint32_t BGRA8 = mtl::kPixelFormatBGRA8Unorm;
constexpr uint32_t RG16F = mtl::kPixelFormatRG16Float;

struct TargetFormats {
    uint32_t colors[4];
    uint32_t depth;
    uint32_t stencil;
};

constexpr uint32_t D32 = mtl::kPixelFormatDepth32Float;
constexpr uint32_t D32S8 = mtl::kPixelFormatDepth32FloatStencil8;
constexpr TargetFormats kTargets[14] = {
    {{0, 0, 0, 0}, D32, 0},
    {{R8, 0, 0, 0}, D32S8, D32S8},
    {{RGBA8, 0, 0, 0}, 0, 0},
    {{BGRA8, 0, 0, 0}, 0, 0},
    {{RGBA8, 0, 0, 0}, D32S8, D32S8},
    {{BGRA8, 0, 0, 0}, D32S8, D32S8},
    {{RGBA8, RGBA8, RGBA8, RGBA8}, D32S8, D32S8},
    {{RGBA8U, RGBA8, RGBA8, RGBA8}, D32S8, D32S8},
    {{RGBA8, RGBA8, RG16F, RGBA8}, D32S8, D32S8},
    {{RGBA8U, RGBA8, RG16F, RGBA8}, D32S8, D32S8},
    {{RGBA8, RGBA8, RGBA8, 0}, D32S8, D32S8},
    {{RGBA8, RGBA8, RG16F, 0}, D32S8, D32S8},
    {{0, 0, 0, 0}, 0, 0},
    {{0, 0, 0, 0}, 0, 0},
};

constexpr uint64_t kTextureEnabled = uint64_t(1) << 6;
constexpr uint64_t kDiscreteAlphaEnabled = uint64_t(1) << 52;

}  // namespace

uint32_t metalVertexFormat(int type, int n, bool normalized) {
    if (type == 6) {
        switch (n) {
            case 1: return mtl::kVertexFormatFloat;
            case 2: return mtl::kVertexFormatFloat2;
            case 3: return mtl::kVertexFormatFloat3;
            case 4:
            case 16: return mtl::kVertexFormatFloat4;
            default: return mtl::kVertexFormatInvalid;
        }
    }
    if (n < 2 || n > 4) return mtl::kVertexFormatInvalid;
    const uint32_t k = uint32_t(n - 2);
    switch (type) {
        case 0: return (normalized ? mtl::kVertexFormatChar2Normalized : mtl::kVertexFormatChar2) + k;
        case 1: return (normalized ? mtl::kVertexFormatUChar2Normalized : mtl::kVertexFormatUChar2) + k;
        case 2: return (normalized ? mtl::kVertexFormatShort2Normalized : mtl::kVertexFormatShort2) + k;
        case 3: return (normalized ? mtl::kVertexFormatUShort2Normalized : mtl::kVertexFormatUShort2) + k;
        case 4: return mtl::kVertexFormatInt2 + k;
        case 5: return mtl::kVertexFormatUInt2 + k;
        default: return mtl::kVertexFormatInvalid;
    }
}

KdShaderPipeline_Mtl::~KdShaderPipeline_Mtl() {
    while (buildState_.load(std::memory_order_acquire) == kBuilding) buildSemaphore_.acquire();
}

bool KdShaderPipeline_Mtl::describe(MtlRenderPipelineDescriptor& d) const {
    const int formatClass = int(variant >> kVariantFormatClassShift) & 0xF;
    if (formatClass >= 14 || !shader || !shader->supportsColorFormat(formatClass)) return false;
    const TargetFormats& target = kTargets[formatClass];
    for (int i = 0; i < 4; ++i) d.colorAttachments[i].pixelFormat = target.colors[i];
    d.depthAttachmentPixelFormat = target.depth;
    d.stencilAttachmentPixelFormat = target.stencil;
    if (variant & kVariantBlending) {
        MtlColorAttachmentDescriptor& c = d.colorAttachments[formatClass >= 6 && formatClass <= 9 ? 3 : 0];
        if (c.pixelFormat != mtl::kPixelFormatInvalid) {
            c.blendingEnabled = true;
            const uint32_t mode = (variant >> kVariantBlendModeShift) & 3;
            if (mode < 3) {
                c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = mtl::kBlendFactorSourceAlpha;
                c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor =
                    mode == 0 ? mtl::kBlendFactorOneMinusSourceAlpha : mtl::kBlendFactorOne;
                c.rgbBlendOperation = c.alphaBlendOperation =
                    mode == 2 ? mtl::kBlendOperationReverseSubtract : mtl::kBlendOperationAdd;
            }
        }
    }
    int extra = 0;
    for (int i = 0; i < attributeCount && i < int(attributes.size()); ++i) {
        const PipelineAttribute& a = attributes[size_t(i)];
        const int index = shader->activeAttributes[size_t(i)].location + extra;
        const uint32_t format = metalVertexFormat(a.componentType, a.components, a.normalized != 0);
        const int repeats = a.components > 4 ? 4 : 1;
        for (int r = 0; r < repeats; ++r) {
            if (index + r < 0 || index + r >= MtlVertexDescriptor::kSlots) continue;
            MtlVertexAttributeDescriptor& attribute = d.vertexDescriptor.attributes[index + r];
            attribute.format = format;
            attribute.bufferIndex = a.bufferIndex;
            attribute.offset = a.byteOffset + 16u * uint32_t(r);
        }
        if (a.bufferIndex < MtlVertexDescriptor::kSlots) {
            MtlVertexBufferLayoutDescriptor& layout = d.vertexDescriptor.layouts[a.bufferIndex];
            layout.stride = a.descriptor >> kStrideShift;
            layout.stepFunction = (a.descriptor & kPerInstance) ? mtl::kVertexStepFunctionPerInstance
                                                                : mtl::kVertexStepFunctionPerVertex;
            if (const uint32_t rate = (a.descriptor >> kDivisorShift) & 7) layout.stepRate = rate;
        }
        if (repeats > 1) extra += 3;
    }
    if (const auto* metal = dynamic_cast<const KdShader_Mtl*>(shader)) {
        d.vertexFunction = metal->vertexFunction;
        const uint64_t both = kTextureEnabled | kDiscreteAlphaEnabled;
        const bool depthOnly = (variant & kVariantColorWritesOff) != 0;
        if (!depthOnly || (shader->stateKey.word0 & both) == both) d.fragmentFunction = metal->fragmentFunction;
    }
    return true;
}

void KdShaderPipeline_Mtl::build() { build(true); }

void KdShaderPipeline_Mtl::buildAsync() { build(false); }

void KdShaderPipeline_Mtl::build(bool wait) {
    if (buildState_.load(std::memory_order_acquire) != kNotBuilt) {
        while (wait && buildState_.load(std::memory_order_acquire) == kBuilding) buildSemaphore_.acquire();
        return;
    }
    MtlRenderPipelineDescriptor d;
    if (!describe(d)) return;
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    if (!driver) return;
    buildState_.store(kBuilding, std::memory_order_release);
    if (wait) {
        MtlError error;
        pipelineState_ = driver->device()->newRenderPipelineState(d, error);
        buildState_.store(pipelineState_ ? kReady : kFailed, std::memory_order_release);
        return;
    }
    driver->device()->newRenderPipelineState(d, [this](MtlRef<MtlRenderPipelineState> state, const MtlError&) {
        const bool ready = bool(state);
        pipelineState_ = std::move(state);
        buildState_.store(ready ? kReady : kFailed, std::memory_order_release);
        buildSemaphore_.release();
    });
}

}  // namespace keld
