#include "engine/graphics/objects/KdShader.h"

#include <algorithm>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

// Elements of a uniform: the key's light count for the light arrays, four
// cascades for the cascade matrices and projection vectors, 68 bones.
int32_t elementCountFor(int32_t uniformId, const ShaderStateKey& key) {
    switch (uniformId) {
        case 8:   // lightColors
        case 10:  // lightParams
            return int32_t(key.word0 & 0xF);
        case 60:  // shadowMapCascadedMatrices
        case 63:  // shadowMapProjection1Vectors
        case 64:  // shadowMapProjection2Vectors
            return 4;
        case 66:  // pixelLightColors
        case 67:  // pixelLightParams
            return 8;
        case 83:  // bones
            return 68;
        default: return 1;
    }
}

}  // namespace

ObjectRegistry<KdShader>& KdShader::registry() {
    static auto* r = new ObjectRegistry<KdShader>("KdShader");
    return *r;
}

KdShader::KdShader(const std::string& shaderName, const ShaderStateKey& key)
    : registryId(registry().add(this)), name(shaderName), stateKey(key), pipelines(kPipelineVariantCount, nullptr) {
    slotPosition.fill(-1);
    textureUnitOfSlot.fill(-1);
    textureSlotOfUnit.fill(-1);
    enterBuiltinShader(this);
}

KdShader::~KdShader() {
    KdShader::releaseGpuObjects();
    forgetShader(this);
    registry().remove(registryId, this);
}

void KdShader::deleteLinkers() {
    for (KdShaderUniformLinker* linker : uniformLinkers) delete linker;
    uniformLinkers.clear();
}

void KdShader::beginUniforms(int32_t count) {
    deleteLinkers();
    hasUniform.fill(0);
    if (count > 0) uniformLinkers.reserve(size_t(std::min(count, int32_t(kUniformCount))));
}

void KdShader::addUniform(const char* uniformName, int32_t uniformId, int32_t typeCode, int32_t location,
                          uint8_t flag) {
    if (uniformId < 0 || uniformId >= kUniformCount) return;
    hasUniform[size_t(uniformId)] = 1;
    KdShaderUniformLinker* linker = nullptr;
    if (FrameState* graphics = frameState()) {
        linker = graphics->createUniformLinker(uniformId, typeCode);
    } else if (GraphicsFactory* factory = graphicsFactory()) {
        linker = factory->createUniformLinker(typeCode);
    }
    if (!linker) return;
    linker->backEndFlag = flag;
    linker->uniformId = uniformId;
    linker->typeCode = uint8_t(typeCode);
    linker->location = location;
    linker->elementCount = elementCountFor(uniformId, stateKey);
    linker->allocateValueCache();
    // The shader file declares the type: a value smaller than what the
    // declaration reads is not used (the linker would read past it).
    if (linker->sourceValue && linker->valueCacheSize() > linker->sourceBytes) linker->sourceValue = nullptr;
    uniformLinkers.push_back(linker);
}

void KdShader::beginUniformBlocks() {
    for (auto& set : uniformBlockIndices) {
        for (auto& list : set) list.clear();
    }
}

void KdShader::addUniformBlock(int32_t blockId, int32_t ordinal, int32_t blockIndex, uint8_t firstSet) {
    if (blockId < 0 || blockId >= kUniformBlockCount) return;
    uniformBlockIndices[firstSet ? 0 : 1][size_t(blockId)].push_back(blockIndex);
}

void KdShader::beginAttributes() {
    attributeCount = 0;
    slotPosition.fill(-1);
}

KdShader::AttributeRecord* KdShader::addAttribute(int32_t slot, int32_t location, int32_t typeCode) {
    const AttributeFormat* format = attributeFormat(slot);
    if (!format || attributeCount >= kMaxActiveAttributes) return nullptr;
    AttributeRecord& record = attributeSlots[size_t(slot)];
    record.slot = uint8_t(slot);
    record.active = 1;
    record.position = uint8_t(attributeCount);
    record.location = location;
    record.locationsUsed = slot == kAttribInstanceTransform ? 4 : 1;
    record.sourceIndex = format->sourceIndex;
    record.format = format;
    record.integer = typeCode >= 18 && typeCode <= 20 ? 1 : 0;
    activeAttributes[size_t(attributeCount)] = record;
    slotPosition[size_t(slot)] = attributeCount;
    ++attributeCount;
    return &record;
}

void KdShader::endAttributes() {
    uint32_t stride = 0;
    for (int i = 0; i < attributeCount; ++i) stride += attributeByteSize(activeAttributes[size_t(i)].slot);
    vertexStride = uint16_t(std::min<uint32_t>(stride, 0xFFFF));
    maxBatchVertices = vertexStride ? uint16_t(kBatchBytes / vertexStride) : 0;
}

void KdShader::createPipelines() {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    for (uint32_t i = 0; i < kPipelineVariantCount; ++i) {
        if ((i & 0x380) == 0x380) continue;  // format classes 14 and 15
        if (pipelines[i]) continue;
        KdShaderPipeline* pipeline = factory->createPipeline();
        if (!pipeline) continue;
        pipeline->variant = uint16_t(i);
        pipelines[i] = pipeline;
        pipeline->buildAttributeTable(this);
    }
}

void KdShader::rebuildIfBuilt() {
    if (wasBuilt) build(1);
}

void KdShader::releaseGpuObjects() {
    FrameState* graphics = frameState();
    for (KdShaderPipeline*& pipeline : pipelines) {
        if (!pipeline) continue;
        if (graphics) graphics->releasePipeline(pipeline);
        else delete pipeline;  // after shutdown nothing draws with it
        pipeline = nullptr;
    }
    deleteLinkers();
    isLinked = false;
}

void KdShader::addSampler(int textureSlot, int unit) {
    if (textureSlot < 0 || textureSlot >= kTextureSlots || unit < 0 || unit >= kTextureUnits) return;
    textureUnitOfSlot[size_t(textureSlot)] = unit;
    textureSlotOfUnit[size_t(unit)] = int8_t(textureSlot);
    samplerSlots.push_back({int8_t(textureSlot), unit});
    samplerCount = uint8_t(std::min<size_t>(samplerSlots.size(), 255));
}

void KdShader::clearSamplers() {
    textureUnitOfSlot.fill(-1);
    textureSlotOfUnit.fill(-1);
    samplerSlots.clear();
    samplerCount = 0;
}

const KdShader::AttributeRecord* KdShader::attributeForSlot(int slot) const {
    if (slot < 0 || slot >= kVertexAttributeCount) return nullptr;
    const int32_t position = slotPosition[size_t(slot)];
    return position >= 0 ? &activeAttributes[size_t(position)] : nullptr;
}

void KdShader::deleteAllShaders() {
    for (KdShader* shader : registry().liveObjects()) {
        // A shader deleted by an earlier one's destructor is gone already.
        if (registry().find(shader->registryId) == shader) delete shader;
    }
}

}  // namespace keld
