#pragma once
// The API-neutral shader program: one named shader source specialised by one
// state key, with what the renderer needs to draw with it: the vertex
// attribute layout, the uniform linkers, the uniform block indices, the
// texture-unit assignment and 1024 pipeline slots. Back ends derive from it
// and fill the tables while they build the program. Made only through the
// graphics factory (the shader library's look-ups call it); every shader
// holds an id in the shader registry.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/objects/ObjectRegistry.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/shader/source/ShaderParseResults.h"
#include "engine/graphics/shader/source/ShaderPreprocessor.h"

namespace keld {

class KdShaderPipeline;
class KdShaderUniformLinker;
struct AttributeFormat;

class KdShader : public ReferenceObject {
public:
    static constexpr int kMaxActiveAttributes = 64;
    static constexpr int kTextureSlots = 20;
    static constexpr int kTextureUnits = 16;
    // Vertices a batch may hold: 10836 / vertexStride.
    static constexpr uint32_t kBatchBytes = 10836;

    struct AttributeRecord {
        uint8_t slot = 255;
        uint8_t active = 0;
        uint8_t position = 255;
        int32_t location = -1;
        int32_t locationsUsed = 0;
        int32_t sourceIndex = 0;
        const AttributeFormat* format = nullptr;
        // Declared with an integer type (the back ends' type codes 18-20).
        uint8_t integer = 0;
    };
    struct SamplerSlot {
        int8_t textureSlot;
        int32_t unit;
    };

    KdShader(const std::string& name, const ShaderStateKey& key);
    // Releases the GPU objects, leaves the built-in table and the named cache
    // (where it stood there) and frees its id. Permutations and the base
    // shader only hold references, so neither side dangles.
    ~KdShader() override;

    // --- Interface tables, filled by the back end while it builds ----------
    // Deletes every linker, clears hasUniform and reserves room for `count`.
    virtual void beginUniforms(int32_t count);
    // Makes the linker of a uniform id 0-111 (other ids are skipped) with the
    // element count the id needs and a zero-filled value cache.
    virtual void addUniform(const char* name, int32_t uniformId, int32_t typeCode, int32_t location, uint8_t flag);
    virtual void endUniforms() {}
    virtual void beginUniformBlocks();
    // Appends the block index to block id 0-8 in the first set (flag set) or
    // the second.
    virtual void addUniformBlock(int32_t blockId, int32_t ordinal, int32_t blockIndex, uint8_t firstSet);
    virtual void endUniformBlocks() {}
    virtual void beginAttributes();
    // Records attribute slot 0-20 at a location with the type the source
    // declares it with; null for a slot outside the table or when 64
    // attributes are active.
    virtual AttributeRecord* addAttribute(int32_t slot, int32_t location, int32_t typeCode = 0);
    // Computes vertexStride and maxBatchVertices.
    virtual void endAttributes();

    // --- Back end -------------------------------------------------------
    // One-time warm-up of the program.
    virtual void warmUp() = 0;
    // Builds the program unless it is linked; callers pass 1.
    virtual void build(int flag) = 0;

    // --- Base -----------------------------------------------------------
    // Makes the pipeline of every variant index whose bits 7-9 are not all
    // set (896 of 1024; format classes 14 and 15 get none).
    virtual void createPipelines();
    // build(1) when the program was built before.
    virtual void rebuildIfBuilt();
    // Hands every pipeline to the deferred release, deletes the linkers and
    // clears isLinked (wasBuilt stays). Back ends extend it.
    virtual void releaseGpuObjects();

    // --- Source (engine/graphics/shader) ------------------------------------
    // Preprocesses and parses the permutation afresh into `parsed`: the
    // common header, the key's define header, then the file's pieces.
    virtual void prepareSource();
    // The same for another shader's file and key (a back end's fallback).
    void prepareSourceFor(std::string_view shaderName, const ShaderStateKey& key);
    // Called for each function-body token the parser appends that is not a
    // macro name; the base rewrites "vin." before "instanceTransform".
    virtual void filterBodyToken(int tokenCode, const char* tokenText, std::string& body);
    // Adds what the chunks declare to `parsed`.
    void parseSource(const ShaderChunks& chunks);
    // The next preprocessed token of the chunks being parsed.
    int nextToken() { return preprocessor.nextToken(); }
    // Appends the cached pieces of the shader's file.
    void appendSourcePieces(ShaderChunks& chunks) const;
    bool supportsColorFormat(int formatClass) const { return parsed.supportsColorFormat(formatClass); }

    // A sampler of the program: texture slot 0-19 sampled at unit 0-15.
    void addSampler(int textureSlot, int unit);
    void clearSamplers();

    KdShaderPipeline* pipeline(uint32_t variant) const {
        return variant < pipelines.size() ? pipelines[variant] : nullptr;
    }
    const AttributeRecord* attributeForSlot(int slot) const;
    bool isPermutation() const { return parentShader.get() != nullptr || !stateKey.isFamilyOnly(); }

    static ObjectRegistry<KdShader>& registry();
    static KdShader* find(uint32_t id) { return registry().find(id); }
    // Deletes every shader still alive (teardown).
    static void deleteAllShaders();

    const uint16_t registryId;
    const std::string name;
    const ShaderStateKey stateKey;
    std::vector<KdShaderPipeline*> pipelines;
    uint16_t vertexStride = 0;
    uint16_t maxBatchVertices = 0;
    int16_t attributeCount = 0;
    uint8_t samplerCount = 0;
    bool isLinked = false;
    bool wasBuilt = false;
    uint8_t backEndFlag = 0;
    std::map<ShaderStateKey, TypedReference<KdShader>> permutations;
    TypedReference<KdShader> parentShader;
    std::array<AttributeRecord, kMaxActiveAttributes> activeAttributes{};
    std::array<AttributeRecord, kVertexAttributeCount> attributeSlots{};
    std::array<int32_t, kVertexAttributeCount> slotPosition{};
    // Per block id, the block indices the back end reported; two sets.
    std::array<std::vector<int32_t>, kUniformBlockCount> uniformBlockIndices[2];
    std::vector<KdShaderUniformLinker*> uniformLinkers;
    std::array<uint8_t, kUniformCount> hasUniform{};
    std::array<int32_t, kTextureSlots> textureUnitOfSlot{};
    std::vector<SamplerSlot> samplerSlots;
    std::array<int8_t, kTextureUnits> textureSlotOfUnit{};
    // Preprocessor state (macros, open levels, token buffers) and what the
    // parser found: structures, functions, colour output types, global text.
    ShaderPreprocessor preprocessor;
    ShaderParseResults parsed;

private:
    void deleteLinkers();
};

}  // namespace keld
