#include "engine/graphics/metal/shader/KdShader_Mtl.h"

#include <algorithm>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/shader/MetalTextureSlots.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

// The fallback key: skip-transform (low word bit 51) and local-to-world
// (high word bit 12), family 0.
constexpr uint64_t kFallbackLow = uint64_t(1) << 51;
constexpr uint64_t kFallbackHigh = uint64_t(1) << 12;
constexpr const char* kFallbackName = "FL_PBR";

ShaderStateKey fallbackKey() {
    ShaderStateKey key;
    key.word0 = kFallbackLow;
    key.word1 = kFallbackHigh;
    return key;
}

int looseTypeCode(std::string_view type) {
    if (type == "float") return 0;
    if (type == "float2") return 2;
    if (type == "float3") return 3;
    if (type == "float4") return 4;
    if (type == "float3x3") return 7;
    if (type == "float4x4") return 8;
    return 11;
}

bool isIntegerType(std::string_view type) {
    for (const char* prefix : {"int", "uint", "uchar", "ushort", "short", "char"}) {
        if (type.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

MslSourceOptions currentMslOptions(const ShaderStateKey& key) {
    MslSourceOptions o;
    const GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    if (!driver) return o;
    o.cascadeViewports = driver->flags[0] && driver->hasMultipleViewports && ((key.word1 >> 17) & 1);
    const IGraphics* graphics = graphicsInstance();
    o.rasterOrderGroups = driver->rasterOrderGroupsSupported() && graphics && graphics->deferredLightingPass();
    return o;
}

KdShader_Mtl::KdShader_Mtl(const std::string& shaderName, const ShaderStateKey& key) : KdShader(shaderName, key) {}

KdShader_Mtl::~KdShader_Mtl() {
    while (compileState.load(std::memory_order_acquire) == kCompiling) compileSemaphore.acquire();
}

void KdShader_Mtl::warmUp() {
    if (warmedUp) return;
    GraphicsLockGuard hold;
    build(1);
    warmedUp = true;
}

void KdShader_Mtl::build(int wait) {
    if (compileState.load(std::memory_order_acquire) != kNotStarted) {
        // A sleeper also wakes on a signal left by an earlier compile: it
        // checks the state again.
        while (wait && compileState.load(std::memory_order_acquire) == kCompiling) compileSemaphore.acquire();
        return;
    }
    compileState.store(kCompiling, std::memory_order_release);
    warmedUp = true;
    usedFallback = false;
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    MtlDevice* device = driver ? driver->device() : nullptr;
    if (!device) {
        KELD_LOG_ERROR("shader %s: no Metal device", name.c_str());
        compileState.store(kFailed, std::memory_order_release);
        return;
    }
    prepareSource();
    mslText.clear();
    appendMslSource(mslText, parsed, currentMslOptions(stateKey));
    if (!wait) {
        prepareFallback();
        device->newLibrary(mslText, [this](MtlRef<MtlLibrary> library, const MtlError& error) {
            complete(std::move(library), error, true);
        });
        return;
    }
    MtlError error;
    MtlRef<MtlLibrary> library = device->newLibrary(mslText, error);
    complete(std::move(library), error, false);
}

void KdShader_Mtl::prepareFallback() {
    fallbackText_.clear();
    fallbackParsed_.clear();
    if (name == kFallbackName && stateKey == fallbackKey()) return;
    prepareSourceFor(kFallbackName, fallbackKey());
    fallbackParsed_ = parsed;
    appendMslSource(fallbackText_, fallbackParsed_, currentMslOptions(fallbackKey()));
    prepareSource();
}

void KdShader_Mtl::complete(MtlRef<MtlLibrary> library, const MtlError& error, bool async) {
    bool linked = link(library.get(), error, "");
    library.reset();
    if (!linked) {
        MtlDevice* device = GraphicsDriver_Mtl::instance() ? GraphicsDriver_Mtl::instance()->device() : nullptr;
        if (!async) prepareFallback();
        if (device && !fallbackText_.empty()) {
            usedFallback = true;
            parsed = fallbackParsed_;
            mslText = fallbackText_;
            MtlError fallbackError;
            MtlRef<MtlLibrary> fallback = device->newLibrary(fallbackText_, fallbackError);
            linked = link(fallback.get(), fallbackError, " (the fallback)");
        }
        fallbackText_.clear();
        fallbackParsed_.clear();
    }
    compileState.store(linked ? kCompiled : kFailed, std::memory_order_release);
    if (async) compileSemaphore.release();
    if (!linked) KeldApplication::inputResetLoop(false);
}

bool KdShader_Mtl::link(MtlLibrary* library, const MtlError& error, const char* what) {
    if (!library) {
        logMessage("shader %s%s: the Metal compiler refused it:\n%s", name.c_str(), what, error.text.c_str());
        return false;
    }
    if (error.present) logMessage("shader %s%s: Metal compiler warnings:\n%s", name.c_str(), what, error.text.c_str());
    vertexFunction = library->newFunction("vertexFunction");
    fragmentFunction = library->newFunction("fragmentFunction");
    if (!vertexFunction) {
        logMessage("shader %s%s: the library has no vertexFunction", name.c_str(), what);
    } else if (registerBindings()) {
        isLinked = true;
        wasBuilt = true;
        createPipelines();
        return true;
    }
    vertexFunction.reset();
    fragmentFunction.reset();
    return false;
}

bool KdShader_Mtl::registerBindings() {
    clearSamplers();
    beginAttributes();
    beginUniformBlocks();
    beginUniforms(0);
    const ShaderStruct* vertexIn = parsed.findStruct("VertexIn");
    const size_t members = vertexIn ? vertexIn->members.size() : 0;
    for (size_t i = 0; i < members; ++i) {
        const ShaderField& m = vertexIn->members[i];
        const uint32_t slot = vertexAttributeIndex(m.name);
        if (slot >= uint32_t(kVertexAttributeCount)) {
            logMessage("shader %s: the vertex input \"%s\" is no attribute name", name.c_str(), m.name.c_str());
            return false;
        }
        addAttribute(int32_t(slot), int32_t(i), isIntegerType(m.type) ? 18 : 0);
    }
    for (const auto& [functionName, f] : parsed.parsedFunctions) {
        const bool vertex = functionName == "vertexFunction";
        if (!vertex && functionName != "fragmentFunction") continue;
        int blocks[kUniformBlockCount] = {};
        int textures = 0, loose = 0;
        for (const ShaderField& p : f.parameters) {
            const int block = uniformBlockIndex(p.type);
            if (block >= 0 && block < kUniformBlockCount) {
                addUniformBlock(block, blocks[block]++, block, vertex ? 1 : 0);
                continue;
            }
            // Stage inputs and other structures take no loose index in the
            // text, nor does a colour read from the target.
            if (parsed.findStruct(p.type)) continue;
            if (p.colorIndex != -1 && p.arraySize == 0) continue;
            const int slot = metalTextureSlot(p.name);
            if (slot >= 0) {
                const bool keyframe = slot == 19;
                const int index = keyframe ? kMetalKeyframeTextureIndex : textures;
                ++textures;
                if (index >= kMetalKeyframeTextureIndex && !keyframe) {
                    logMessage("shader %s: texture %s takes index %d, past 14", name.c_str(), p.name.c_str(), index);
                    return false;
                }
                textureSlotOfUnit[size_t(index)] = int8_t(slot);
                textureUnitOfSlot[size_t(slot)] = index;
                bool found = false;
                for (SamplerSlot& s : samplerSlots) {
                    if (s.textureSlot != slot) continue;
                    s.unit = index;
                    found = true;
                }
                if (!found) samplerSlots.push_back({int8_t(slot), index});
                samplerCount = uint8_t(std::min<size_t>(samplerSlots.size(), 255));
                continue;
            }
            if (p.type.find("texture") != std::string::npos) {
                logMessage("shader %s: texture %s is no texture uniform", name.c_str(), p.name.c_str());
                return false;
            }
            // A name outside the table binds nothing, yet it holds its
            // buffer index in the text: the later ones keep theirs.
            const int uniform = uniformIndex(p.name);
            const int location = 9 + loose++;
            if (uniform >= kUniformCount) continue;
            addUniform(p.name.c_str(), uniform, looseTypeCode(p.type), location, vertex ? 1 : 0);
        }
    }
    endAttributes();
    endUniformBlocks();
    endUniforms();
    return true;
}

void KdShader_Mtl::addUniform(const char* uniformName, int32_t uniformId, int32_t typeCode, int32_t location,
                              uint8_t flag) {
    const size_t before = uniformLinkers.size();
    KdShader::addUniform(uniformName, uniformId, typeCode, location, flag);
    if (uniformLinkers.size() == before) return;
    KdShaderUniformLinker* linker = uniformLinkers.back();
    linker->bindingIndex = location;
    linker->vertexStage = flag;
}

void KdShader_Mtl::releaseGpuObjects() {
    if (compileState.load(std::memory_order_acquire) == kCompiling) return;
    vertexFunction.reset();
    fragmentFunction.reset();
    KdShader::releaseGpuObjects();
    compileState.store(kNotStarted, std::memory_order_release);
}

}  // namespace keld
