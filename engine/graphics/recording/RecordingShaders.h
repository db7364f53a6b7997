#pragma once
// The recording back end's programs and what draws with them: shaders take
// their interface (attributes, uniforms, uniform blocks, samplers) from a
// description registered per name, else from their parsed source file in the
// bundle, else from a default, and can be told to fail; pipelines, renderables and uniform linkers log
// what they are asked to do.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"

namespace keld {

struct RecordingShaderDescription {
    // Attribute slots (interface-name indices) in location order.
    std::vector<int> attributes;
    // {uniform id, type code} in location order; samplers among them are
    // given a unit instead of a linker.
    std::vector<std::pair<int, int>> uniforms;
    std::vector<int> blocks;
    // {texture slot, unit}.
    std::vector<std::pair<int, int>> samplers;
    // The build fails (the program stays unlinked).
    bool fails = false;
};

// Registers the description every shader of that name builds from (also
// permutations made later); replaces an earlier one.
void registerRecordingShader(const std::string& name, const RecordingShaderDescription& description);
// Makes the shaders of a name fail to build (or build again).
void setRecordingShaderFails(const std::string& name, bool fails);
// The description of a name: the registered one, else the default (position,
// diffuse uv and colour; the Global and Transform blocks; the global colour
// and the transform matrix; the diffuse texture at unit 0).
RecordingShaderDescription recordingShaderDescription(std::string_view name);
// Forgets every registered description (tests).
void clearRecordingShaders();

class KdShader_Rec final : public KdShader {
public:
    KdShader_Rec(const std::string& name, const ShaderStateKey& key) : KdShader(name, key) {}
    ~KdShader_Rec() override;
    void warmUp() override;
    void build(int flag) override;
    void createPipelines() override;

    int builds = 0;
};

class KdShaderPipeline_Rec final : public KdShaderPipeline {
public:
    void build() override { ++builds; }
    int builds = 0;
};

class KdRenderableObject_Rec final : public KdRenderableObject {
public:
    ~KdRenderableObject_Rec() override;
    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override;
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override;
    void drawArrays(int mode, uint32_t count, uint32_t instances) override;
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                     uint64_t firstIndexByteOffset, uint32_t instances) override;
};

class KdShaderUniformLinker_Rec final : public KdShaderUniformLinker {
public:
    // Copies the value into the cache and counts an upload when it differs.
    void setValue(const void* value, bool colorWritesOff, bool flag) override;
    int uploads = 0;
};

}  // namespace keld
