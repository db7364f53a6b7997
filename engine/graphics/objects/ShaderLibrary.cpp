#include "engine/graphics/objects/ShaderLibrary.h"

#include <map>
#include <string>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld {

namespace {

constexpr const char* kBuiltinNames[kBuiltinShaderCount] = {
    "FL_PBR", "DL_FirstPass", "DL_NoLight", "ShadowMap", "Ssao", "PerPixelMultipleLights", "Blur", "DL_Lighting",
};

struct Caches {
    KdShader* builtin[kBuiltinShaderCount] = {};
    std::map<std::string, KdShader*, std::less<>> byName;
};

Caches& caches() {
    static Caches* c = new Caches();
    return *c;
}

KdShader* createShader(std::string_view name, const ShaderStateKey& key) {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return nullptr;
    GraphicsLockGuard hold;
    return factory->createShader(std::string(name), key);
}

KdShaderPipeline* pipelineOf(KdShader* shader, uint32_t variant) {
    if (!shader) return nullptr;
    if (!shader->isLinked) shader->build(1);
    return shader->isLinked ? shader->pipeline(variant) : nullptr;
}

}  // namespace

const char* builtinShaderName(int index) {
    return index >= 0 && index < kBuiltinShaderCount ? kBuiltinNames[index] : "";
}

int shaderIndexForName(std::string_view name) {
    for (int i : {0, 1, 2, 3, 4, 6}) {
        if (name == kBuiltinNames[i]) return i;
    }
    return -1;
}

KdShader* getBuiltinShader(int index) {
    if (index < 0 || index >= kBuiltinShaderCount) return nullptr;
    Caches& c = caches();
    // Every index is cached, also the two whose names shaderIndexForName does
    // not know: a shader made per call would never be freed before teardown.
    if (!c.builtin[index]) {
        ShaderStateKey key;
        key.setFamily(index);
        KdShader* shader = createShader(kBuiltinNames[index], key);
        if (shader && !c.builtin[index]) c.builtin[index] = shader;
    }
    return c.builtin[index];
}

KdShader* getShaderByName(std::string_view name) {
    Caches& c = caches();
    auto it = c.byName.find(name);
    if (it != c.byName.end()) return it->second;
    KdShader* shader = createShader(name, ShaderStateKey());
    if (shader) c.byName.emplace(std::string(name), shader);
    return shader;
}

KdShader* getShaderPermutation(KdShader* shader, const ShaderStateKey& key) {
    if (!shader) return nullptr;
    if (shader->isPermutation() || key.isFamilyOnly()) return shader;
    auto it = shader->permutations.find(key);
    if (it != shader->permutations.end()) {
        if (KdShader* found = it->second.get()) return found;
    }
    KdShader* permutation = createShader(shader->name, key);
    if (!permutation) return nullptr;
    permutation->parentShader = shader;
    shader->permutations[key] = permutation;
    return permutation;
}

KdShader* getBuiltinShaderPermutation(int index, const ShaderStateKey& key) {
    return getShaderPermutation(getBuiltinShader(index), key);
}

KdShader* getShaderPermutationByName(std::string_view name, const ShaderStateKey& key) {
    return getShaderPermutation(getShaderByName(name), key);
}

KdShaderPipeline* getBuiltinShaderPipeline(int index, const ShaderStateKey& key, uint32_t variant) {
    return pipelineOf(getBuiltinShaderPermutation(index, key), variant);
}

KdShaderPipeline* getShaderPipelineByName(std::string_view name, const ShaderStateKey& key, uint32_t variant) {
    return pipelineOf(getShaderPermutationByName(name, key), variant);
}

void enterBuiltinShader(KdShader* shader) {
    if (!shader->stateKey.isFamilyOnly()) return;
    const int family = shader->stateKey.family();
    // Only a shader of its own family's name: a named "Blur" has family 0 and
    // must not become built-in shader 0.
    if (family >= kBuiltinShaderCount || shader->name != kBuiltinNames[family]) return;
    Caches& c = caches();
    if (!c.builtin[family]) c.builtin[family] = shader;
}

void forgetShader(KdShader* shader) {
    Caches& c = caches();
    for (KdShader*& entry : c.builtin) {
        if (entry == shader) entry = nullptr;
    }
    auto it = c.byName.find(shader->name);
    if (it != c.byName.end() && it->second == shader) c.byName.erase(it);
}

}  // namespace keld
