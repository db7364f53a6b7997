#include "engine/graphics/recording/RecordingShaders.h"

#include <cstring>
#include <map>

#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/graphics/shader/source/ShaderSourceInterface.h"

namespace keld {

namespace {

std::map<std::string, RecordingShaderDescription, std::less<>>& descriptions() {
    static auto* map = new std::map<std::string, RecordingShaderDescription, std::less<>>();
    return *map;
}

RecordingShaderDescription defaultDescription() {
    RecordingShaderDescription d;
    d.attributes = {kAttribPosition, kAttribTextureCoordDiffuse, kAttribColor};
    d.uniforms = {{0, 8}, {2, 4}, {4, 5}};  // transformMatrix, globalColor, textureDiffuse
    d.blocks = {kBlockGlobal, kBlockTransform};
    d.samplers = {{0, 0}};
    return d;
}

}  // namespace

void registerRecordingShader(const std::string& name, const RecordingShaderDescription& description) {
    descriptions()[name] = description;
}

void setRecordingShaderFails(const std::string& name, bool fails) {
    auto it = descriptions().find(name);
    if (it == descriptions().end()) it = descriptions().emplace(name, defaultDescription()).first;
    it->second.fails = fails;
}

RecordingShaderDescription recordingShaderDescription(std::string_view name) {
    auto it = descriptions().find(name);
    return it != descriptions().end() ? it->second : defaultDescription();
}

void clearRecordingShaders() { descriptions().clear(); }

namespace {

// Without a registered description a shader whose file is in the bundle
// builds with the interface its parsed source declares; one without a file
// with the default.
RecordingShaderDescription descriptionToBuild(KdShader& shader) {
    if (const auto it = descriptions().find(shader.name); it != descriptions().end()) return it->second;
    if (!findShaderFile(shader.name)) return defaultDescription();
    shader.prepareSource();
    const ShaderSourceInterface source = shaderSourceInterface(shader.parsed);
    RecordingShaderDescription d;
    d.attributes = source.attributes;
    d.uniforms = source.uniforms;
    d.blocks = source.blocks;
    d.samplers = source.samplers;
    return d;
}

}  // namespace

// --- Shaders -----------------------------------------------------------------

KdShader_Rec::~KdShader_Rec() { recordingLog().add(RecOp::ShaderDelete, {registryId}); }

void KdShader_Rec::warmUp() { recordingLog().add(RecOp::ShaderWarmUp, {registryId}); }

void KdShader_Rec::build(int flag) {
    if (isLinked) return;
    ++builds;
    const RecordingShaderDescription d = descriptionToBuild(*this);
    if (d.fails) {
        recordingLog().add(RecOp::ShaderBuild, {registryId, 0});
        return;
    }
    beginAttributes();
    for (size_t i = 0; i < d.attributes.size(); ++i) addAttribute(d.attributes[i], int32_t(i));
    endAttributes();
    beginUniforms(int32_t(d.uniforms.size()));
    clearSamplers();
    for (size_t i = 0; i < d.uniforms.size(); ++i) {
        const auto [id, type] = d.uniforms[i];
        if (isSamplerUniformType(type)) continue;
        addUniform(uniformName(id), id, type, int32_t(i), 0);
    }
    endUniforms();
    beginUniformBlocks();
    for (size_t i = 0; i < d.blocks.size(); ++i) addUniformBlock(d.blocks[i], int32_t(i), int32_t(i), 1);
    endUniformBlocks();
    for (const auto& [slot, unit] : d.samplers) addSampler(slot, unit);
    createPipelines();
    isLinked = true;
    wasBuilt = true;
    recordingLog().add(RecOp::ShaderBuild, {registryId, 1});
}

void KdShader_Rec::createPipelines() {
    KdShader::createPipelines();
    int count = 0;
    for (const KdShaderPipeline* pipeline : pipelines) count += pipeline ? 1 : 0;
    recordingLog().add(RecOp::ShaderPipelines, {registryId, count});
}

// --- Renderables -------------------------------------------------------------

KdRenderableObject_Rec::~KdRenderableObject_Rec() { recordingLog().add(RecOp::RenderableDelete, {registryId}); }

void KdRenderableObject_Rec::applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) {
    recordingLog().add(RecOp::RenderableApplyState,
                       {registryId, int64_t(state.word), pipeline ? pipeline->variant : -1,
                        pipeline && pipeline->shader ? pipeline->shader->registryId : -1});
}

void KdRenderableObject_Rec::bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute,
                                              KdBuffer* buffer, uint32_t byteOffset) {
    recordingLog().add(RecOp::RenderableBindVertexBuffer,
                       {registryId, attributeIndex, buffer ? buffer->registryId : -1, byteOffset});
}

void KdRenderableObject_Rec::drawArrays(int mode, uint32_t count, uint32_t instances) {
    recordingLog().add(RecOp::RenderableDrawArrays, {registryId, mode, count, instances});
}

void KdRenderableObject_Rec::drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                                         uint64_t firstIndexByteOffset, uint32_t instances) {
    recordingLog().add(RecOp::RenderableDrawIndexed, {registryId, mode, count,
                                                      indexBuffer ? indexBuffer->registryId : -1,
                                                      int64_t(firstIndexByteOffset), instances});
}

// --- Uniform linkers -----------------------------------------------------------

void KdShaderUniformLinker_Rec::setValue(const void* value, bool colorWritesOff, bool flag) {
    uint8_t* cache = valueCache();
    const uint32_t size = valueCacheSize();
    if (!value || !cache || size == 0 || std::memcmp(cache, value, size) == 0) return;
    std::memcpy(cache, value, size);
    ++uploads;
    recordingLog().add(RecOp::LinkerSetValue, {uniformId, size});
}

}  // namespace keld
