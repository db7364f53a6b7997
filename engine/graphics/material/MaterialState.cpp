#include "engine/graphics/material/MaterialState.h"

#include <cmath>
#include <atomic>
#include <cstring>

#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/shader/types/ShaderStateController.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace keld {

namespace {

constexpr ShaderStateKey kNoneKey{MaterialState::kNoKey, 0};

}  // namespace

void MaterialState::touch() {
    static std::atomic<uint64_t> revisions{0};
    revision = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void MaterialState::init() {
    touch();
    drawableFlags = 0;
    std::memset(secondaryLights.values_, 0, sizeof secondaryLights);
    std::memset(unitTextureIds.values_, 0, sizeof unitTextureIds);
    programId.value_ = 0;
    stencilMaskId.value_ = 0;
    mainLightId.value_ = 0;
    shadowCascade = 0;
    specularIntensity.value_ = kSpecularIntensityOne;
    drawBits.value_ = 0;
    brightnessPercent.value_ = 100;
    stencilInverted.value_ = 0;
    stencilDepthSorted.value_ = 0;
    colorOverlayMode.value_ = 0;
    diffuseMixCount = 0;
    normalMapMixCount = 0;
    color = 0xFFFFFFFFu;
    for (float& tiling : mixTilings) tiling = 1.0f;
    flags = 0;
    textureSet = nullptr;
    textureSetId = 0;
    for (KdTexture*& slot : textures) slot = nullptr;
    stateKey = ShaderStateKey();
    litKey = kNoneKey;
    batchVertexLimit = 0;
    batchKeyId = 0;
    batchKeyGeneration = 0;
    batchKeyHash = 0;
    queueWord = kQueueWordDefault;
    renderQueue.reset();
    shaderType = nullptr;
    shader.reset();
    shaderFamily = 0;
    deferredUpdate = 0;
    scissorX.value_ = scissorY.value_ = 0;
    scissorWidth.value_ = scissorHeight.value_ = 0;
    renderState.value_ = kRenderStateDefault;
    resolvedProgram.reset();
    passProgram.reset();
    unitLayoutCache[0] = unitLayoutCache[1] = ~uint64_t(0);
    queueKey = ShaderStateKey();
    passKeyCache = kNoneKey;
    lightsBeforeAssignment[0] = lightsBeforeAssignment[1] = 0;
    mainLightBeforeAssignment = 0;
    assigningLights = 0;
    updateRenderQueue();
    batchVertexLimit = 0;
}

void MaterialState::copyFrom(const MaterialState& other, uint32_t slot) {
    forgetBatchKey();
    drawableFlags = other.drawableFlags;
    secondaryLights = other.secondaryLights;
    mainLightId = other.mainLightId;
    unitTextureIds = other.unitTextureIds;
    stencilMaskId = other.stencilMaskId;
    stencilInverted = other.stencilInverted;
    stencilDepthSorted = other.stencilDepthSorted;
    drawBits = other.drawBits;
    brightnessPercent = other.brightnessPercent;
    // A material setting like the colour: a copy drawn with the default
    // intensity would shine differently.
    specularIntensity = other.specularIntensity;
    colorOverlayMode = other.colorOverlayMode;
    diffuseMixCount = other.diffuseMixCount;
    normalMapMixCount = other.normalMapMixCount;
    color = other.color;
    std::memcpy(mixTilings, other.mixTilings, sizeof mixTilings);
    flags = other.flags;
    textureSet = other.textureSet;
    textureSetId = other.textureSetId;
    std::memcpy(textures, other.textures, sizeof textures);

    stateKey = ShaderStateKey();
    programId.value_ = 0;
    resolvedProgram.reset();
    passProgram.reset();
    unitLayoutCache[0] = unitLayoutCache[1] = 0;
    litKey = kNoneKey;
    passKeyCache = kNoneKey;
    renderQueue.reset();
    queueWord = (other.queueWord & ~kQueueSlotMask) | (slot & 0xFF) << kQueueSlotShift;
    if (!(queueWord & kQueueManualShader)) {
        queueKey = ShaderStateKey();
        shaderType = nullptr;
        shader.reset();
        shaderFamily = 0;
        updateRenderQueue();
    } else {
        rebuildStateKey();
    }
    applyCulling();
}

void MaterialState::resetShaderState() {
    touch();
    resolvedProgram.reset();
    rebuildStateKey();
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
    touch();
    stateKey = key;
    resolvedProgram.reset();
    if (!deferredUpdate) resolveProgram();
}

void MaterialState::updateLitKey(const ShaderStateKey& key) {
    if (key == litKey) return;
    touch();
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
        if (resolvedProgram.get()) touch();
        resolvedProgram.reset();
        return;
    }
    const ShaderStateKey key = programKey();
    KdShader* program = key.isFamilyOnly() ? base : getShaderPermutation(base, key);
    if (resolvedProgram.get() != program) {
        touch();
        resolvedProgram.reset(program);
    }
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
    for (int i = position; i > 0; --i) writeLightSlot(i, secondaryLights[i - 1]);
    writeLightSlot(0, moved);
}

void MaterialState::emptyLightSlots() {
    writeMainLight(0);
    for (int i = 0; i < kLightSlots; ++i) writeLightSlot(i, 0);
}

void MaterialState::writeLightSlot(int slot, uint16_t id) {
    if (secondaryLights.values_[slot] == id) return;
    secondaryLights.values_[slot] = id;
    if (!assigningLights) forgetBatchKey();
}

void MaterialState::writeMainLight(uint8_t id) {
    if (mainLightId.value_ == id) return;
    mainLightId.value_ = id;
    if (!assigningLights) forgetBatchKey();
}

// --- Shader binding -------------------------------------------------------------

void MaterialState::recomputePixelInputs() {
    bool on;
    if (has(kMatForcePixelInputs)) on = true;
    else if (shaderFamily != 0) on = false;
    else on = has(kMatNormalMap) || has(kMatReflectionMap) || (has(kMatSpecular) && has(kMatSpecularMap));
    changeFlag(kMatPixelInputs, on);
}

void MaterialState::rebuildStateKey() {
    touch();
    deferProgramUpdate();
    stateKey = ShaderStateKey();
    if (shaderType) shaderType->rebuildKey(*this);
    stateKey.word0 |= queueKey.word0;
    stateKey.word1 |= queueKey.word1;
    endDeferredProgramUpdate();
}

void MaterialState::bindShader(KdShader* newShader, ShaderStateController* type, const ShaderStateKey& newQueueKey) {
    if (newShader == shader.get() && type == shaderType && newQueueKey == queueKey) return;
    touch();
    writeBatchField(programId, 0);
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
    // The blended bit, culling and depth writes follow the new type.
    if (shaderType) updateTransparency();
    if (!resolvedProgram.get()) resolveProgram();
}


// --- Queue selection ------------------------------------------------------------

void MaterialState::applyQueueDepth() {
    const RenderQueue* q = queue();
    if (!q) return;
    const uint64_t t = q->renderStateTemplate;
    if ((t & kStateDepthTest) || has(kMatDepthForced)) {
        writeBatchField(renderState, (renderState & ~kStateDepthFunction) | kStateDepthTest | (t & kStateDepthFunction));
    } else {
        writeBatchField(renderState, renderState & ~kStateDepthTest);
    }
    applyQueueDepthWrite();
}

void MaterialState::applyQueueDepthWrite() {
    const RenderQueue* q = queue();
    if (!q) return;
    const bool write = ((q->renderStateTemplate & kStateDepthWrite) || has(kMatDepthForced)) && !q->noDepthWrite &&
                       !(queueWord & kQueueBlended) && !has(kMatDepthWriteDisabled);
    writeBatchField(renderState, write ? renderState | kStateDepthWrite : renderState & ~kStateDepthWrite);
}

void MaterialState::applyCulling() {
    const bool cull = has(kMatCullSideGiven) ||
                      (has(kMatCullingRequested) && !(queueWord & (kQueueDiscreteAlpha | kQueueBlended)));
    if (!cull) {
        writeBatchField(renderState, renderState & ~kStateCulling);
        return;
    }
    const uint64_t culling = renderState | kStateCulling;
    writeBatchField(renderState, has(kMatCullBack) ? culling | kStateCullBack : culling & ~kStateCullBack);
}

bool MaterialState::updateRenderQueue() {
    RenderQueue* found = findRenderQueue(queueWord);
    if (found == queue()) return false;
    touch();
    renderQueue.reset(found);
    if (!found) return false;
    applyQueueDepth();
    if (queueWord & kQueueManualShader) {
        bindShader(shader.get(), shaderType, found->key());
        return false;
    }
    KdShader* before = shader.get();
    bindShader(found->shader(), found->shaderType(), found->key());
    return found->shader() != before;
}

void MaterialState::setRenderQueue(RenderQueue* q) {
    if (q != queue()) touch();
    renderQueue.reset(q);
    applyQueueDepth();
}

void MaterialState::syncWithQueue() {
    RenderQueue* q = queue();
    if (!q) return;
    const bool shaderDiffers = q->shader() != shader.get() || q->shaderType() != shaderType;
    if (q->key() == queueKey && !shaderDiffers) return;
    touch();
    queueKey = q->key();
    if (shaderDiffers) {
        renderQueue.reset();
        updateRenderQueue();
    }
    resolvedProgram.reset();
    rebuildStateKey();
}

void MaterialState::updateTransparency() {
    if (!shaderType) return;
    const bool blended = shaderType->needsBlending(*this);
    if (blended != ((queueWord & kQueueBlended) != 0)) changeQueueBits(kQueueBlended, blended);
    applyCulling();
    applyQueueDepthWrite();
}

void MaterialState::updateAlphaTest() {
    const KdTexture* diffuse = texture(kSlotDiffuse);
    const bool alphaTested = has(kMatTexturing) && isUsable(diffuse) && diffuse->discreteAlpha;
    if (alphaTested == ((queueWord & kQueueDiscreteAlpha) != 0)) return;
    changeQueueBits(kQueueDiscreteAlpha, alphaTested);
    // Alpha-tested drawables are drawn two-sided: culling follows the bit.
    applyCulling();
}

// --- Queue word -----------------------------------------------------------------

void MaterialState::changeQueueBits(uint32_t bits, bool on) {
    const uint32_t word = on ? queueWord | bits : queueWord & ~bits;
    if (word == queueWord) return;
    touch();
    queueWord = word;
    updateRenderQueue();
}

bool MaterialState::addQueueFlags(uint32_t bits) {
    if (bits == 0 || (queueWord & bits)) return false;
    changeQueueBits(bits, true);
    return true;
}

bool MaterialState::removeQueueFlags(uint32_t bits) {
    if (!(queueWord & bits)) return false;
    changeQueueBits(bits, false);
    return true;
}

void MaterialState::setLayerSlot(uint32_t slot) {
    const uint32_t word = (queueWord & ~kQueueSlotMask) | (slot & 0xFF) << kQueueSlotShift;
    if (word == queueWord) return;
    touch();
    queueWord = word;
    updateRenderQueue();
}

void MaterialState::setOpaqueFirst(bool on) { changeQueueBits(kQueueOpaqueFirst, on); }
void MaterialState::setTop(bool on) { changeQueueBits(kQueueTop, on); }
void MaterialState::setBottom(bool on) { changeQueueBits(kQueueBottom, on); }
void MaterialState::syncUnlitQueueFlag() { changeQueueBits(kQueueUnlit, !has(kMatLighting)); }

void MaterialState::setStencilMask(uint16_t maskId, bool inverted, bool depthSorted) {
    if (maskId == stencilMaskId && uint8_t(inverted) == stencilInverted && uint8_t(depthSorted) == stencilDepthSorted)
        return;
    writeBatchField(stencilMaskId, maskId);
    writeBatchField(stencilInverted, inverted ? 1 : 0);
    writeBatchField(stencilDepthSorted, depthSorted ? 1 : 0);
    changeQueueBits(kQueueDepthSortedMask, maskId != 0 && depthSorted);
}

// --- Material flags ---------------------------------------------------------------

bool MaterialState::changeFlag(uint64_t bit, bool on) {
    const uint64_t word = on ? flags | bit : flags & ~bit;
    if (word == flags) return false;
    touch();
    flags = word;
    return true;
}

// A flag setter: the bit, then the shader type's operation.
#define KELD_FLAG_SETTER(name, bit, operation)          \
    void MaterialState::name(bool on) {                 \
        if (!changeFlag(bit, on)) return;               \
        if (shaderType) shaderType->operation(*this);   \
    }
// The same where blending follows the flag: transparency first.
#define KELD_BLENDING_SETTER(name, bit, operation)      \
    void MaterialState::name(bool on) {                 \
        if (!changeFlag(bit, on)) return;               \
        updateTransparency();                           \
        if (shaderType) shaderType->operation(*this);   \
    }
// The same where flag bit 31 follows the flag.
#define KELD_PIXEL_INPUT_SETTER(name, bit, operation)   \
    void MaterialState::name(bool on) {                 \
        if (!changeFlag(bit, on)) return;               \
        recomputePixelInputs();                         \
        if (shaderType) shaderType->operation(*this);   \
    }

KELD_BLENDING_SETTER(setVertexColorsEnabled, kMatVertexColors, updateVertexColors)
KELD_BLENDING_SETTER(setVertexAlphaEnabled, kMatVertexAlpha, updateVertexAlpha)
KELD_BLENDING_SETTER(setAlphaBlendingEnabled, kMatAlphaBlending, updateAlphaBlending)
KELD_BLENDING_SETTER(setDiffuseAlphaOnly, kMatDiffuseAlphaOnly, updateAlphaOnlyDiffuse)
KELD_FLAG_SETTER(setLightMapEnabled, kMatLightMap, updateLightMap)
KELD_PIXEL_INPUT_SETTER(setNormalMapEnabled, kMatNormalMap, updateNormalMap)
KELD_PIXEL_INPUT_SETTER(setSpecularMapEnabled, kMatSpecularMap, updateSpecularMap)
KELD_FLAG_SETTER(setGlossMapEnabled, kMatGlossMap, updateGlossMap)
KELD_PIXEL_INPUT_SETTER(setReflectionMapEnabled, kMatReflectionMap, updateReflectionMap)
KELD_PIXEL_INPUT_SETTER(setSpecularEnabled, kMatSpecular, updateSpecular)
KELD_FLAG_SETTER(setFogEnabled, kMatFog, updateFog)
KELD_FLAG_SETTER(setReceivesShadows, kMatReceivesShadows, updateShadowReceiving)
KELD_FLAG_SETTER(setCubeMapOffsetY, kMatCubeMapOffsetY, updateCubeMapOffsetY)
KELD_FLAG_SETTER(setGlossAddEnabled, kMatGlossAdd, updateGlossAdd)
KELD_FLAG_SETTER(setGlossMultiplyEnabled, kMatGlossMultiply, updateGlossMultiply)
KELD_FLAG_SETTER(setUniformNormal, kMatUniformNormal, updateUniformNormal)
KELD_FLAG_SETTER(setCustomState3, kMatCustomState3, updateCustomState3)
KELD_FLAG_SETTER(setBonesEnabled, kMatBones, updateBones)
KELD_FLAG_SETTER(setRenderingToCascadedShadowMap, kMatCascadedShadowMap, updateCascadedShadowRendering)
KELD_FLAG_SETTER(setPackedVertexTexturesEnabled, kMatPackedVertexTextures, updatePackedVertexTextures)

#undef KELD_FLAG_SETTER
#undef KELD_BLENDING_SETTER
#undef KELD_PIXEL_INPUT_SETTER

void MaterialState::setTextureEnabled(bool on) {
    if (!changeFlag(kMatTexturing, on)) return;
    updateTransparency();
    if (shaderType) shaderType->updateTexture(*this);
    updateAlphaTest();
}

void MaterialState::setDiffuseMixes(uint8_t count, bool varyingTiling) {
    if (count == diffuseMixCount && varyingTiling == has(kMatMixVaryingTiling)) return;
    touch();
    diffuseMixCount = count;
    changeFlag(kMatMixVaryingTiling, varyingTiling);
    if (shaderType) shaderType->updateDiffuseMixes(*this);
}

void MaterialState::setColor(uint32_t rgba) {
    if (rgba == color) return;
    touch();
    color = rgba;
    changeFlag(kMatColor, rgba != 0xFFFFFFFFu);
    updateTransparency();
    if (shaderType) shaderType->updateVertexColorChannel(*this);
}

void MaterialState::setColorOverlay(bool on, int32_t mode) {
    const int32_t stored = on ? mode : 0;
    if (on == has(kMatColorOverlay) && stored == colorOverlayMode) return;
    changeFlag(kMatColorOverlay, on);
    writeBatchField(colorOverlayMode, stored);
    if (shaderType) shaderType->updateColorOverlay(*this);
}

void MaterialState::setLightingEnabled(bool on) {
    if (!changeFlag(kMatLighting, on)) return;
    if (shaderType) shaderType->updateLighting(*this);
    syncUnlitQueueFlag();
}

void MaterialState::setSkipTransform(bool on) {
    if (!changeFlag(kMatSkipTransform, on)) return;
    if (shaderType) shaderType->setSkipTransform(*this, on);
}

void MaterialState::setNormalMapMixes(uint8_t count) {
    if (count == normalMapMixCount) return;
    touch();
    normalMapMixCount = count;
    if (shaderType) shaderType->updateNormalMapMixes(*this);
}

void MaterialState::setSpecularIntensity(float x) {
    // Held to the byte: 25.6 and up would wrap to a small intensity.
    const float scaled = std::trunc(x * 10.0f);
    const uint8_t byte = scaled >= 255.0f ? 255 : scaled > 0.0f ? uint8_t(scaled) : 0;
    if (byte == specularIntensity) return;
    writeBatchField(specularIntensity, byte);
    if (shaderType) shaderType->updateSpecularIntensity(*this);
}

// --- Render state ---------------------------------------------------------------------

void MaterialState::setDepthEnabled(bool on) {
    if (!changeFlag(kMatDepthForced, on)) return;
    applyQueueDepth();
}

void MaterialState::setDepthWriteDisabled(bool on) {
    if (!changeFlag(kMatDepthWriteDisabled, on)) return;
    applyQueueDepthWrite();
}

void MaterialState::setCullBackFaces(bool on) {
    if (!changeFlag(kMatCullingRequested, on)) return;
    applyCulling();
}

void MaterialState::setCullFaceOverride(bool back) {
    if (has(kMatCullSideGiven) && has(kMatCullBack) == back) return;
    flags |= kMatCullSideGiven;
    changeFlag(kMatCullBack, back);
    const uint64_t culling = renderState | kStateCulling;
    writeBatchField(renderState, back ? culling | kStateCullBack : culling & ~kStateCullBack);
}

void MaterialState::clearCullFaceOverride() {
    if (!changeFlag(kMatCullSideGiven, false)) return;
    applyCulling();
}

void MaterialState::setScissorRect(int16_t x, int16_t y, uint16_t width, uint16_t height) {
    writeBatchField(scissorX, x);
    writeBatchField(scissorY, y);
    writeBatchField(scissorWidth, width);
    writeBatchField(scissorHeight, height);
    writeBatchField(renderState, width != 0 ? renderState | kStateScissor : renderState & ~kStateScissor);
}

void MaterialState::setRenderState(uint64_t word) { writeBatchField(renderState, word); }

void MaterialState::setBrightnessPercent(uint16_t percent) { writeBatchField(brightnessPercent, percent); }

// --- Draw bits ------------------------------------------------------------------------

void MaterialState::setLineWidth(float w) {
    const float half = std::trunc(2.0f * w);
    const uint8_t field = half >= 15.0f ? 15 : half > 1.0f ? uint8_t(half) : 1;
    writeBatchField(drawBits, uint8_t((drawBits & ~kDrawLineWidth) | field));
}

void MaterialState::setLineWidthEnabled(bool on) {
    writeBatchField(drawBits, uint8_t(on ? drawBits | kDrawLineMode : drawBits & ~kDrawLineMode));
}

void MaterialState::setWorldSpace(bool on) {
    writeBatchField(drawBits, uint8_t(on ? drawBits | kDrawWorldSpace : drawBits & ~kDrawWorldSpace));
}

void MaterialState::setBlendMode(int mode) {
    writeBatchField(drawBits, uint8_t((drawBits & ~kDrawBlendMode) | (mode & 3) << kDrawBlendModeShift));
}

// --- Textures -----------------------------------------------------------------------------

namespace {

void notifyTexture(ShaderStateController* type, MaterialState& m, int slot, KdTexture* t) {
    if (!type) return;
    switch (slot) {
        case MaterialState::kSlotDiffuse: type->onDiffuseTextureChanged(m, t); break;
        case MaterialState::kSlotLightMap: type->onLightMapTextureChanged(m, t); break;
        case MaterialState::kSlotNormalMap: type->onNormalTextureChanged(m, t); break;
        case MaterialState::kSlotSpecularMap: type->onSpecularTextureChanged(m, t); break;
        case MaterialState::kSlotFourth: type->onTextureSlot4Changed(m, t); break;
        case MaterialState::kSlotReflectionMap: type->onReflectionTextureChanged(m, t); break;
        case MaterialState::kSlotMixMask: type->onMixMaskTextureChanged(m, t); break;
        case MaterialState::kSlotRenderer: type->onTextureSlot13Changed(m, t); break;
        case MaterialState::kSlotGlossMap: type->onGlossTextureChanged(m, t); break;
        default: break;
    }
}

}  // namespace

void MaterialState::setTexture(int slot, KdTexture* t) {
    if (slot < 0 || slot >= kTextureSlots || textures[slot] == t) return;
    touch();
    textures[slot] = t;
    unitLayoutCache[0] = unitLayoutCache[1] = ~uint64_t(0);
    if (slot == kSlotDiffuse) updateTransparency();
    notifyTexture(shaderType, *this, slot, t);
    if (slot == kSlotDiffuse) updateAlphaTest();
}

void MaterialState::setTextureSet(TextureSet* set) {
    if (set == textureSet) return;
    touch();
    if (set && textureSet && set->registryId == textureSetId) {
        // The same set (equal ids): nothing changes, but the live object is
        // kept; the old one is never read, it may be freed already.
        textureSet = set;
        return;
    }
    textureSet = set;
    textureSetId = set ? set->registryId : 0;
    unitLayoutCache[0] = unitLayoutCache[1] = ~uint64_t(0);
    if (!set) return;
    for (int slot : {kSlotDiffuse, kSlotMixMask, kSlotNormalMap, kSlotSpecularMap, kSlotReflectionMap, kSlotLightMap,
                     kSlotGlossMap, kSlotFourth, kSlotRenderer}) {
        KdTexture* t = set->texture(slot);
        if (!t) continue;
        if (slot == kSlotDiffuse) updateTransparency();
        notifyTexture(shaderType, *this, slot, t);
        if (slot == kSlotDiffuse) updateAlphaTest();
    }
}

// --- Shaders ----------------------------------------------------------------------------------

void MaterialState::setManualShaderById(int builtinIndex, int typeIndex) {
    changeQueueBits(kQueueManualShader, true);
    const RenderQueue* q = queue();
    bindShader(getBuiltinShader(builtinIndex), shaderTypeForIndex(typeIndex), q ? q->key() : ShaderStateKey());
}

void MaterialState::setManualShaderByName(const char* name, int typeIndex) {
    changeQueueBits(kQueueManualShader, true);
    const RenderQueue* q = queue();
    bindShader(name ? getShaderByName(name) : nullptr, shaderTypeForIndex(typeIndex),
               q ? q->key() : ShaderStateKey());
}

void MaterialState::clearManualShader() {
    if (!(queueWord & kQueueManualShader)) return;
    touch();
    renderQueue.reset();
    shaderType = nullptr;
    shader.reset();
    resolvedProgram.reset();
    queueWord &= ~kQueueManualShader;
    updateRenderQueue();
}

void MaterialState::setQueueKey(const ShaderStateKey& key) {
    if (key == queueKey) return;
    touch();
    queueKey = key;
    resolvedProgram.reset();
    rebuildStateKey();
}

// --- Lights -----------------------------------------------------------------------------------

void MaterialState::beginLights() {
    // Most frames assign the lights of the last: the key is kept unless the
    // ids at the end differ from these.
    if (!assigningLights) {
        std::memcpy(lightsBeforeAssignment, secondaryLights.values_, sizeof lightsBeforeAssignment);
        mainLightBeforeAssignment = mainLightId.value_;
        assigningLights = 1;
    }
    emptyLightSlots();
    setShadowCascade(0);
    if (shaderType) shaderType->clearLights(*this);
}

void MaterialState::setMainLight(const RenderLight* light) { writeMainLight(light ? uint8_t(light->lightId) : 0); }

void MaterialState::setMainLightId(uint8_t id) { writeMainLight(id); }

void MaterialState::setLightSlot(int slot, uint16_t id) {
    if (slot >= 0 && slot < kLightSlots) writeLightSlot(slot, id);
}

void MaterialState::addLight(uint16_t id) {
    if (!has(kMatLighting) || id == 0) return;
    int at = 0;
    while (at < kLightSlots && secondaryLights[at] != 0 && secondaryLights[at] < id) ++at;
    if (at == kLightSlots) return;
    for (int i = kLightSlots - 1; i > at; --i) writeLightSlot(i, secondaryLights[i - 1]);
    writeLightSlot(at, id);
}

void MaterialState::setShadowCascade(int cascade) {
    if (shadowCascade == uint8_t(cascade & 7)) return;
    touch();
    shadowCascade = uint8_t(cascade & 7);
}

void MaterialState::endLights() {
    if (shaderType) shaderType->applyLights(*this);
    if (!assigningLights) return;
    assigningLights = 0;
    if (mainLightId.value_ != mainLightBeforeAssignment ||
        std::memcmp(lightsBeforeAssignment, secondaryLights.values_, sizeof lightsBeforeAssignment) != 0) {
        forgetBatchKey();
    }
}

}  // namespace keld
