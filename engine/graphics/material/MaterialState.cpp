#include "engine/graphics/material/MaterialState.h"

#include <cstring>

#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/shaders/ShaderKeyBits.h"
#include "engine/graphics/shaders/ShaderLibrary.h"
#include "engine/graphics/shaders/ShaderStateController.h"

namespace keld {

namespace {

constexpr ShaderStateKey kNoneKey{MaterialState::kNoKey, 0};

}  // namespace

void MaterialState::init() {
    drawableFlags = 0;
    std::memset(secondaryLights, 0, sizeof secondaryLights);
    std::memset(unitTextureIds, 0, sizeof unitTextureIds);
    programId = 0;
    stencilMaskId = 0;
    mainLightId = 0;
    shadowCascade = 0;
    specularIntensity = kSpecularIntensityOne;
    drawBits = 0;
    brightnessPercent = 100;
    stencilInverted = 0;
    stencilDepthSorted = 0;
    colorOverlayMode = 0;
    diffuseMixCount = 0;
    normalMapMixCount = 0;
    color = 0xFFFFFFFFu;
    for (float& tiling : mixTilings) tiling = 1.0f;
    flags = 0;
    textureSet = nullptr;
    for (KdTexture*& slot : textures) slot = nullptr;
    stateKey = ShaderStateKey();
    litKey = kNoneKey;
    batchVertexLimit = 0;
    queueWord = kQueueWordDefault;
    renderQueue = TypedReference<RenderQueue>();
    shaderType = nullptr;
    shader.reset();
    shaderFamily = 0;
    deferredUpdate = 0;
    scissorX = scissorY = 0;
    scissorWidth = scissorHeight = 0;
    renderState = kRenderStateDefault;
    resolvedProgram.reset();
    passProgram.reset();
    unitLayoutCache[0] = unitLayoutCache[1] = ~uint64_t(0);
    queueKey = ShaderStateKey();
    passKeyCache = kNoneKey;
}

KdTexture* MaterialState::texture(int slot) const {
    if (slot < 0 || slot >= kTextureSlots) return nullptr;
    if (textureSet) return slot < TextureSet::kSlots ? textureSet->texture(slot) : nullptr;
    return textures[slot];
}

bool MaterialState::isUsable(const KdTexture* t) { return t && !t->isDefault; }

// --- Keys and the resolved program ---------------------------------------------

void MaterialState::updateStateKey(const ShaderStateKey& key) {
    if (key == stateKey) return;
    stateKey = key;
    resolvedProgram.reset();
    if (!deferredUpdate) resolveProgram();
}

void MaterialState::updateLitKey(const ShaderStateKey& key) {
    if (key == litKey) return;
    litKey = key;
    resolveProgram();
}

ShaderStateKey MaterialState::programKey() const {
    ShaderStateKey key = hasLitKey() ? litKey : stateKey;
    key.word0 |= queueKey.word0 & ShaderStateKey::kFeatureMask;
    key.word1 |= queueKey.word1;
    return key;
}

void MaterialState::resolveProgram() {
    KdShader* base = shader.get();
    if (!base) {
        resolvedProgram.reset();
        return;
    }
    const ShaderStateKey key = programKey();
    KdShader* program = key.isFamilyOnly() ? base : getShaderPermutation(base, key);
    if (resolvedProgram.get() != program) resolvedProgram.reset(program);
}

void MaterialState::deferProgramUpdate() {
    if (deferredUpdate < 0xFF) ++deferredUpdate;
}

void MaterialState::endDeferredProgramUpdate() {
    if (deferredUpdate > 0) --deferredUpdate;
    if (deferredUpdate == 0) resolveProgram();
}

void MaterialState::moveLightToFront(int position) {
    if (position <= 0 || position >= kLightSlots) return;
    const uint16_t moved = secondaryLights[position];
    for (int i = position; i > 0; --i) secondaryLights[i] = secondaryLights[i - 1];
    secondaryLights[0] = moved;
}

void MaterialState::emptyLightSlots() {
    mainLightId = 0;
    std::memset(secondaryLights, 0, sizeof secondaryLights);
}

// --- Shader binding -------------------------------------------------------------

void MaterialState::recomputePixelInputs() {
    bool on;
    if (has(kMatForcePixelInputs)) on = true;
    else if (shaderFamily != 0) on = false;
    else on = has(kMatNormalMap) || has(kMatReflectionMap) || (has(kMatSpecular) && has(kMatSpecularMap));
    flags = on ? flags | kMatPixelInputs : flags & ~kMatPixelInputs;
}

void MaterialState::rebuildStateKey() {
    deferProgramUpdate();
    stateKey = ShaderStateKey();
    if (shaderType) shaderType->rebuildKey(*this);
    stateKey.word0 |= queueKey.word0;
    stateKey.word1 |= queueKey.word1;
    endDeferredProgramUpdate();
}

void MaterialState::bindShader(KdShader* newShader, ShaderStateController* type, const ShaderStateKey& newQueueKey) {
    if (newShader == shader.get() && type == shaderType && newQueueKey == queueKey) return;
    programId = 0;
    stateKey = ShaderStateKey();
    resolvedProgram.reset();
    passProgram.reset();
    litKey = kNoneKey;
    passKeyCache = kNoneKey;
    if (newShader != shader.get()) {
        shader.reset(newShader);
        shaderFamily = newShader ? uint16_t(newShader->stateKey.family()) : 0;
        unitLayoutCache[0] = unitLayoutCache[1] = ~uint64_t(0);
        recomputePixelInputs();
    }
    // The state key was cleared above, so it is rebuilt whatever changed: a
    // new shader under the same type and queue key keeps its features.
    shaderType = type;
    queueKey = newQueueKey;
    rebuildStateKey();
    if (!resolvedProgram.get()) resolveProgram();
}

}  // namespace keld
