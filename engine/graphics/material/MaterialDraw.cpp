// Turning a material state into one draw: the pass program and unit texture
// ids, the per-draw render-state record and pipeline (scissor, stencil masks,
// the stencil writer, mirrored owners), the per-draw uniforms, and the test
// whether two states may share a batch.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/os/Log.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/BatchKeyInLine.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/DrawLightUniforms.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/shader/types/ShaderStateController.h"

namespace keld {

namespace {

constexpr uint32_t kTransformBytes = 112;
constexpr uint32_t kBonesBytes = 4352;
constexpr uint32_t kKeyframeBytes = 12;
constexpr uint16_t kNothingVisible = 0xFFFF;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentityRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

int uniformId(const char* name) { return uniformIndex(name); }

// The 16 per-unit texture slots of a program (signed bytes) as two words.
void unitLayoutOf(const KdShader& program, uint64_t out[2]) {
    std::memcpy(out, program.textureSlotOfUnit.data(), 16);
}

// Column-major 4 x 4 element of row r, column c.
float at(const float* m, int r, int c) { return m[c * 4 + r]; }

float determinant3(const float* m) {
    return at(m, 0, 0) * (at(m, 1, 1) * at(m, 2, 2) - at(m, 1, 2) * at(m, 2, 1)) -
           at(m, 0, 1) * (at(m, 1, 0) * at(m, 2, 2) - at(m, 1, 2) * at(m, 2, 0)) +
           at(m, 0, 2) * (at(m, 1, 0) * at(m, 2, 1) - at(m, 1, 1) * at(m, 2, 0));
}

// The first three rows of the inverse of an affine world matrix: row i holds
// the inverse's 3 x 3 row i and the i-th inverse translation. A singular
// matrix gives the identity rows.
void inverseRows(const float* m, float rows[12]) {
    const float det = determinant3(m);
    if (det == 0.0f || !std::isfinite(det)) {
        std::memcpy(rows, kIdentityRows, sizeof kIdentityRows);
        return;
    }
    const float s = 1.0f / det;
    float r[3][3];
    r[0][0] = (at(m, 1, 1) * at(m, 2, 2) - at(m, 1, 2) * at(m, 2, 1)) * s;
    r[0][1] = (at(m, 0, 2) * at(m, 2, 1) - at(m, 0, 1) * at(m, 2, 2)) * s;
    r[0][2] = (at(m, 0, 1) * at(m, 1, 2) - at(m, 0, 2) * at(m, 1, 1)) * s;
    r[1][0] = (at(m, 1, 2) * at(m, 2, 0) - at(m, 1, 0) * at(m, 2, 2)) * s;
    r[1][1] = (at(m, 0, 0) * at(m, 2, 2) - at(m, 0, 2) * at(m, 2, 0)) * s;
    r[1][2] = (at(m, 0, 2) * at(m, 1, 0) - at(m, 0, 0) * at(m, 1, 2)) * s;
    r[2][0] = (at(m, 1, 0) * at(m, 2, 1) - at(m, 1, 1) * at(m, 2, 0)) * s;
    r[2][1] = (at(m, 0, 1) * at(m, 2, 0) - at(m, 0, 0) * at(m, 2, 1)) * s;
    r[2][2] = (at(m, 0, 0) * at(m, 1, 1) - at(m, 0, 1) * at(m, 1, 0)) * s;
    const float t[3] = {at(m, 0, 3), at(m, 1, 3), at(m, 2, 3)};
    for (int i = 0; i < 3; ++i) {
        rows[i * 4 + 0] = r[i][0];
        rows[i * 4 + 1] = r[i][1];
        rows[i * 4 + 2] = r[i][2];
        rows[i * 4 + 3] = -(r[i][0] * t[0] + r[i][1] * t[1] + r[i][2] * t[2]);
    }
}

void multiply(const float* a, const float* b, float* out) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[c * 4 + r] = at(a, r, 0) * b[c * 4 + 0] + at(a, r, 1) * b[c * 4 + 1] + at(a, r, 2) * b[c * 4 + 2] +
                             at(a, r, 3) * b[c * 4 + 3];
        }
    }
}

void transformPoint(const float rows[12], const float p[3], float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = rows[i * 4] * p[0] + rows[i * 4 + 1] * p[1] + rows[i * 4 + 2] * p[2] + rows[i * 4 + 3];
}

void transformDirection(const float rows[12], const float d[3], float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = rows[i * 4] * d[0] + rows[i * 4 + 1] * d[1] + rows[i * 4 + 2] * d[2];
}

void normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f)) length = 1.0f;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

void setStencilByte(uint64_t& word, int shift, uint8_t value) {
    word = (word & ~(uint64_t(0xFF) << shift)) | uint64_t(value) << shift;
}

ReferenceObject* findMaskObject(uint16_t id) {
    DisplayObjectWalker* walker = displayObjectWalker();
    return id && walker ? walker->findById(id) : nullptr;
}

// Intersects the drawable's own scissor (in `state`) with a mask rectangle.
// Width 0 is no rectangle; 0xFFFF on either side, or an empty
// intersection, leaves nothing visible (false).
bool intersectScissor(RenderStateRecord& state, const ClipRect& mask) {
    if (state.scissorWidth == kNothingVisible || mask.width == kNothingVisible) return false;
    if (mask.width == 0) return true;
    if (state.scissorWidth == 0) {
        state.scissorX = mask.x;
        state.scissorY = mask.y;
        state.scissorWidth = mask.width;
        state.scissorHeight = mask.height;
        return true;
    }
    const int32_t x = std::max<int32_t>(state.scissorX, mask.x);
    const int32_t y = std::max<int32_t>(state.scissorY, mask.y);
    const int32_t right = std::min<int32_t>(state.scissorX + state.scissorWidth, mask.x + mask.width);
    const int32_t bottom = std::min<int32_t>(state.scissorY + state.scissorHeight, mask.y + mask.height);
    if (right - x < 1 || bottom - y < 1) return false;
    state.scissorX = int16_t(x);
    state.scissorY = int16_t(y);
    state.scissorWidth = uint16_t(right - x);
    state.scissorHeight = uint16_t(bottom - y);
    return true;
}

}  // namespace

// --- Batches ---------------------------------------------------------------------

namespace {

// The interned batch fields as ten words; the two queue bits of the key are
// read live, since the queue word is written directly.
constexpr int kBatchKeyWords = 10;
constexpr uint32_t kBatchQueueBits = kQueueBlended | kQueueDiscreteAlpha;

void materialBatchWords(const MaterialState& m, uint64_t w[kBatchKeyWords]) {
    w[0] = uint64_t(m.programId) | uint64_t(m.stencilMaskId) << 16 | uint64_t(m.mainLightId) << 32 |
           uint64_t(m.specularIntensity) << 40 | uint64_t(m.drawBits) << 48;
    w[1] = uint64_t(m.brightnessPercent) | uint64_t(m.stencilInverted) << 16 | uint64_t(m.stencilDepthSorted) << 24 |
           uint64_t(uint32_t(m.colorOverlayMode)) << 32;
    w[2] = m.renderState;
    w[3] = uint64_t(uint16_t(m.scissorX)) | uint64_t(uint16_t(m.scissorY)) << 16 | uint64_t(m.scissorWidth) << 32 |
           uint64_t(m.scissorHeight) << 48;
    std::memcpy(w + 4, m.secondaryLights, sizeof m.secondaryLights);
    std::memcpy(w + 6, m.unitTextureIds, sizeof m.unitTextureIds);
}

static_assert(sizeof(MaterialState::secondaryLights) == 16 && sizeof(MaterialState::unitTextureIds) == 32,
              "the batch words hold two words of light ids and four of unit texture ids");

uint64_t hashBatchWords(const uint64_t w[kBatchKeyWords]) {
    // The words folded into four lanes by rotation, each lane multiplied on
    // its own (no chain of dependent products), then one avalanche for the
    // tables' low bits.
    const uint64_t a = w[0] ^ std::rotl(w[4], 17) ^ std::rotl(w[8], 41);
    const uint64_t b = w[1] ^ std::rotl(w[5], 17) ^ std::rotl(w[9], 41);
    const uint64_t c = w[2] ^ std::rotl(w[6], 17);
    const uint64_t d = w[3] ^ std::rotl(w[7], 17);
    uint64_t h = a * 0x9E3779B97F4A7C15ull + b * 0xC2B2AE3D27D4EB4Full + c * 0x165667B19E3779F9ull +
                 d * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return h;
}

// The keys seen on this thread, each with a small id. Full at half its slots:
// then it starts empty under a new generation, and every state interns its
// key again at its next use (the generations are unique over all threads, so
// a state interned on another thread is never mistaken for one of these).
class BatchKeyInterning {
public:
    static constexpr uint32_t kSlots = 2048;
    static constexpr uint32_t kMaxKeys = kSlots / 2;

    BatchKeyInterning() { restart(); }

    uint32_t generation() const { return currentBatchKeyGeneration; }

    uint32_t intern(const uint64_t w[kBatchKeyWords], uint64_t hash) {
        for (uint32_t slot = uint32_t(hash) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
            Entry& e = entries_[slot];
            if (e.id == 0) {
                if (count_ >= kMaxKeys) {
                    restart();
                    return intern(w, hash);
                }
                e.hash = hash;
                std::memcpy(e.words, w, sizeof e.words);
                e.id = ++count_;
                return e.id;
            }
            if (e.hash == hash && std::memcmp(e.words, w, sizeof e.words) == 0) return e.id;
        }
    }

private:
    struct Entry {
        uint64_t hash;
        uint64_t words[kBatchKeyWords];
        uint32_t id;  // 0: empty
    };

    void restart() {
        static std::atomic<uint32_t> nextGeneration{1};
        uint32_t g = nextGeneration.fetch_add(1, std::memory_order_relaxed);
        while (g == 0 || g == kNoBatchKeyTable) g = nextGeneration.fetch_add(1, std::memory_order_relaxed);
        currentBatchKeyGeneration = g;
        count_ = 0;
        for (Entry& e : entries_) e.id = 0;
    }

    uint32_t count_ = 0;
    Entry entries_[kSlots];
};

}  // namespace

constinit thread_local uint32_t currentBatchKeyGeneration = kNoBatchKeyTable;

namespace {

BatchKeyInterning& batchKeyInterning() {
    // Made on a thread's first batch test and kept for the thread's life.
    thread_local std::unique_ptr<BatchKeyInterning> table = std::make_unique<BatchKeyInterning>();
    return *table;
}

}  // namespace

uint64_t MaterialState::batchKeyToken() const {
    BatchKeyInterning& table = batchKeyInterning();
    if (batchKeyGeneration != table.generation() || assigningLights) {
        uint64_t w[kBatchKeyWords];
        materialBatchWords(*this, w);
        batchKeyHash = hashBatchWords(w);
        batchKeyId = table.intern(w, batchKeyHash);
        batchKeyGeneration = table.generation();
    }
    return uint64_t(batchKeyGeneration) << 32 | batchKeyId;
}

bool MaterialState::sameBatchKey(const MaterialState& o) const {
    if ((queueWord ^ o.queueWord) & kBatchQueueBits) return false;
    // Tokens of two generations differ, and rightly: interning theirs starts a
    // new generation only for a key the table lacks, so not for mine.
    const uint64_t mine = batchKeyToken();
    return mine == o.batchKeyToken();
}

bool MaterialState::batchCompatible(const MaterialState& o) const {
    // The id arrays as words, compared in line rather than by a library call.
    uint64_t lights[2], theirLights[2], units[4], theirUnits[4];
    std::memcpy(lights, secondaryLights, sizeof lights);
    std::memcpy(theirLights, o.secondaryLights, sizeof theirLights);
    std::memcpy(units, unitTextureIds, sizeof units);
    std::memcpy(theirUnits, o.unitTextureIds, sizeof theirUnits);
    return programId == o.programId && stencilMaskId == o.stencilMaskId && mainLightId == o.mainLightId &&
           specularIntensity == o.specularIntensity && drawBits == o.drawBits &&
           brightnessPercent == o.brightnessPercent && stencilInverted == o.stencilInverted &&
           stencilDepthSorted == o.stencilDepthSorted && renderState == o.renderState && scissorX == o.scissorX &&
           scissorY == o.scissorY && scissorWidth == o.scissorWidth && scissorHeight == o.scissorHeight &&
           colorOverlayMode == o.colorOverlayMode &&
           ((lights[0] ^ theirLights[0]) | (lights[1] ^ theirLights[1])) == 0 &&
           ((units[0] ^ theirUnits[0]) | (units[1] ^ theirUnits[1]) | (units[2] ^ theirUnits[2]) |
            (units[3] ^ theirUnits[3])) == 0 &&
           ((queueWord ^ o.queueWord) & kBatchQueueBits) == 0;
}

uint64_t MaterialState::batchHash() const {
    batchKeyToken();
    // The live queue bits spread over the word, so the low bits see them too.
    return batchKeyHash ^ (uint64_t(queueWord & kBatchQueueBits) * 0x9E3779B97F4A7C15ull);
}

// --- Program --------------------------------------------------------------------

uint16_t MaterialState::textureIdOfSlot(int slot) const {
    const KdTexture* t = texture(slot);
    return t ? t->registryId : 0;
}

void MaterialState::prepareProgram() {
    KdShader* base = shader.get();
    if (!base) return;
    const ShaderStateKey drawKey = shaderType ? shaderType->computeDrawKey(*this) : programKey();
    if (drawKey != passKeyCache || !passProgram.get()) {
        touch();
        passKeyCache = drawKey;
        passProgram.reset(drawKey.isFamilyOnly() ? base : getShaderPermutation(base, drawKey));
    }
    if (!resolvedProgram.get()) resolveProgram();
    KdShader* pass = passProgram.get();
    KdShader* program = resolvedProgram.get();
    if (pass && !pass->isLinked) pass->build(1);
    if (program && !program->isLinked) program->build(1);
    if (!program) return;
    // Written only when they differ, so that an unchanged key stays interned.
    writeBatchField(programId, program->registryId);
    if (batchVertexLimit != program->maxBatchVertices) {
        touch();
        batchVertexLimit = program->maxBatchVertices;
    }
    for (const KdShader::SamplerSlot& sampler : program->samplerSlots) {
        if (sampler.unit >= 0 && sampler.unit < kTextureUnits) {
            setUnitTextureId(sampler.unit, textureIdOfSlot(sampler.textureSlot));
        }
    }
    uint64_t layout[2];
    unitLayoutOf(*program, layout);
    if ((layout[0] == ~uint64_t(0) && layout[1] == ~uint64_t(0)) ||
        (layout[0] == unitLayoutCache[0] && layout[1] == unitLayoutCache[1])) {
        return;
    }
    touch();
    unitLayoutCache[0] = layout[0];
    unitLayoutCache[1] = layout[1];
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        const int slot = program->textureSlotOfUnit[size_t(unit)];
        setUnitTextureId(unit, slot >= 0 ? textureIdOfSlot(slot) : 0);
    }
}

bool MaterialState::programStillPrepared() const {
    const KdShader* pass = passProgram.get();
    const KdShader* program = resolvedProgram.get();
    if (!shader.get() || !pass || !program || !pass->isLinked || !program->isLinked) return false;
    if (programId != program->registryId || batchVertexLimit != program->maxBatchVertices) return false;
    for (const KdShader::SamplerSlot& sampler : program->samplerSlots) {
        if (sampler.unit >= 0 && sampler.unit < kTextureUnits &&
            unitTextureIds[sampler.unit] != textureIdOfSlot(sampler.textureSlot))
            return false;
    }
    uint64_t layout[2];
    unitLayoutOf(*program, layout);
    return (layout[0] == ~uint64_t(0) && layout[1] == ~uint64_t(0)) ||
           (layout[0] == unitLayoutCache[0] && layout[1] == unitLayoutCache[1]);
}

void MaterialState::setProgramId(uint16_t id) { writeBatchField(programId, id); }

void MaterialState::setUnitTextureId(int unit, uint16_t id) {
    if (unit < 0 || unit >= kTextureUnits || unitTextureIds.values_[unit] == id) return;
    unitTextureIds.values_[unit] = id;
    forgetBatchKey();
}

// --- Render state -----------------------------------------------------------------

bool MaterialState::buildRenderState(RenderRecordOwner* owner, bool floatPositions, RenderStateRecord& state,
                                     KdShaderPipeline*& pipeline, KdShader* given) {
    pipeline = nullptr;
    state.scissorX = scissorX;
    state.scissorY = scissorY;
    state.scissorWidth = scissorWidth;
    state.scissorHeight = scissorHeight;
    state.word = renderState;
    if (scissorWidth == kNothingVisible) return false;

    FrameState* g = frameState();
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    bool masked = false;
    if (ReferenceObject* maskObject = findMaskObject(stencilMaskId)) {
        auto* mask = dynamic_cast<RenderRecordOwner*>(maskObject);
        ClipRect rect;
        if (mask && !stencilInverted && !stencilDepthSorted && mask->clipRectangle(rect)) {
            if (!intersectScissor(state, rect)) return false;
            if (state.scissorWidth != 0) state.word |= kStateScissor;
        } else if (framebuffer) {
            int bit = framebuffer->findMaskBit(maskObject);
            if (bit < 0) {
                // The mask is drawn now, into the next bit.
                const RenderQueue* current = g ? g->currentQueue : nullptr;
                framebuffer->beginMask(maskObject, false);
                if (mask) mask->drawAsMask(current ? current->key() : queueKey);
                bit = framebuffer->endMask();
            }
            state.word = (state.word & ~kStateStencilOps) | kStateStencilTest;
            setStencilByte(state.word, kStateStencilCompareMaskShift, uint8_t(1u << bit));
            setStencilByte(state.word, kStateStencilReferenceShift, 0xFF);
            setStencilByte(state.word, kStateStencilFunctionShift, stencilInverted ? kCompareNotEqual : kCompareEqual);
            masked = true;
        }
    }
    const bool writingMask = framebuffer && framebuffer->openMasks > 0;
    if (writingMask) {
        // Every drawable writes the open mask's bit where it is rasterised.
        const int bit = std::min(framebuffer->getIndex(), KdFramebuffer::kMaskBits - 1);
        state.word = (state.word & ~kStateStencilOps) | kStateStencilTest |
                     stencilOperations(kStencilKeep, kStencilReplace, kStencilReplace);
        setStencilByte(state.word, kStateStencilWriteMaskShift, uint8_t(1u << bit));
        if (!masked) {
            setStencilByte(state.word, kStateStencilReferenceShift, 0xFF);
            setStencilByte(state.word, kStateStencilCompareMaskShift, 0xFF);
            setStencilByte(state.word, kStateStencilFunctionShift, kCompareAlways);
        }
    }

    KdShader* program = given ? given : owner ? passProgram.get() : resolvedProgram.get();
    if (!program) return false;
    const RenderQueue* current = g ? g->currentQueue : nullptr;
    const bool colorWritesOff = writingMask || (current && current->colorWritesOff);
    uint32_t variant = (floatPositions ? kVariantFloatPositions : 0) | ((queueWord & kQueueBlended) ? kVariantBlending : 0) |
                       uint32_t((drawBits & kDrawBlendMode) >> kDrawBlendModeShift) << kVariantBlendModeShift |
                       (colorWritesOff ? kVariantColorWritesOff : 0);
    if (framebuffer) variant |= uint32_t(framebuffer->formatClass()) << kVariantFormatClassShift;
    pipeline = program->pipeline(variant);
    if (!pipeline) return false;

    // A mirrored transform turns the culled side round.
    if (owner && (state.word & kStateCulling)) {
        if (const float* world = owner->transformStorage()) {
            if (!(determinant3(world) > 0.0f)) state.word ^= kStateCullBack;
        }
    }
    return true;
}

bool MaterialState::isClippedAway() const {
    if (!stencilMaskId || stencilInverted || stencilDepthSorted) return false;
    auto* mask = dynamic_cast<RenderRecordOwner*>(findMaskObject(stencilMaskId));
    ClipRect rect;
    if (!mask || !mask->clipRectangle(rect)) return false;
    RenderStateRecord state;
    state.scissorX = scissorX;
    state.scissorY = scissorY;
    state.scissorWidth = scissorWidth;
    state.scissorHeight = scissorHeight;
    return !intersectScissor(state, rect);
}

// --- Owner blocks ----------------------------------------------------------------------

KdUniformBuffer* bindOwnerTransform(RenderRecordOwner* owner, bool worldSpace, float inverse[12]) {
    std::memcpy(inverse, kIdentityRows, sizeof kIdentityRows);
    FrameState* g = frameState();
    if (!g) return nullptr;
    KdUniformBuffer* transform = g->identityTransformBlock();
    GraphicsFactory* factory = graphicsFactory();
    float* storage = owner ? owner->transformStorage() : nullptr;
    if (storage && !worldSpace && std::memcmp(storage, kIdentity, sizeof kIdentity) != 0) {
        KdUniformBuffer*& own = owner->transformBuffer();
        bool fresh = false;
        if (!own && factory) {
            own = factory->createUniformBuffer(0);
            own->setRingSize(3);
            own->setDataReference(storage, kTransformBytes);
            fresh = true;
        }
        if (own) {
            // The block moves as its owner's layer packs it and gives it
            // back: a back end that draws from the data reference reads it
            // where it is now.
            if (own->data() != storage) own->setDataReference(storage, kTransformBytes);
            // One upload per frame, however often the owner draws.
            if (fresh || !own->isCurrentFrame()) {
                inverseRows(storage, storage + 16);
                own->advanceRing();
                own->setData(storage, kTransformBytes);
            }
            std::memcpy(inverse, storage + 16, sizeof kIdentityRows);
            transform = own;
        }
    }
    g->currentTransformBlock = transform;
    g->setBlockBinding(kBlockTransform, transform, 0);
    return transform;
}

void bindOwnerBones(RenderRecordOwner& owner) {
    FrameState* g = frameState();
    GraphicsFactory* factory = graphicsFactory();
    float* matrices = owner.boneMatrices();
    if (!g || !factory || !matrices) return;
    KdUniformBuffer*& bones = owner.bonesBuffer();
    if (!bones) {
        bones = factory->createUniformBuffer(1);
        bones->setRingSize(3);
        bones->setDataReference(matrices, kBonesBytes);
    }
    bones->advanceRing();
    bones->setData(matrices, kBonesBytes);
    g->setBlockBinding(kBlockBones, bones, 0);
}

// --- Uniforms -------------------------------------------------------------------------

void MaterialState::applyDrawUniforms(RenderRecordOwner* owner, KdShader* program, KdShader* pass,
                                      RenderRecord* record) {
    FrameState* g = frameState();
    if (!g) return;
    KdGraphicsDriver* driver = graphicsDriver();
    GraphicsFactory* factory = graphicsFactory();
    KdShader* used = pass ? pass : program;
    const ShaderStateKey key = used ? used->stateKey : ShaderStateKey();
    const bool worldSpace = (drawBits & kDrawWorldSpace) != 0;
    DrawValues& values = g->drawValues;

    if ((drawBits & kDrawLineMode) && driver) driver->setLineWidth(drawBits & kDrawLineWidth);
    values.worldSpace = worldSpace;
    // Vertices written in view space (the world-space draw bit) read the
    // camera's view-space entry of the Global block, the projection with the
    // camera at the origin; every other draw reads its camera's world entry.
    const CameraBlock& cameras = g->cameraBlock();
    if (cameras.buffer) {
        const bool viewSpace = worldSpace && g->shadowViewIndex < 0;
        g->setBlockBinding(kBlockGlobal, cameras.buffer,
                           cameraBlockOffset(cameras, g->shadowViewIndex, g->currentCamera, viewSpace));
    }
    const bool skinned = owner && owner->isSkinned();
    const bool instanced = record && record->instanceIndex >= 0;
    if (skinned && ((key.word1 & kExtBones) || instanced)) owner->updateBonePalette();

    // Transform block.
    float inverse[12];
    float* storage = owner ? owner->transformStorage() : nullptr;
    // A record bound to a bone needs its bone's matrix even when the owner
    // itself sits at the origin, so this comes before the identity shortcut.
    if (skinned && instanced && !worldSpace) {
        std::memcpy(inverse, kIdentityRows, sizeof inverse);
        KdUniformBuffer* transform = g->identityTransformBlock();
        KdUniformBuffer* scratch = g->acquireUniformBuffer();
        const float* instance = owner->instanceMatrix(record->instanceIndex);
        auto* data = scratch ? static_cast<float*>(scratch->data()) : nullptr;
        if (data && scratch->dataLength() >= kTransformBytes) {
            const float* world = storage ? storage : kIdentity;
            if (instance) multiply(world, instance, data);
            else std::memcpy(data, world, 16 * sizeof(float));
            inverseRows(data, data + 16);
            std::memcpy(inverse, data + 16, sizeof inverse);
            scratch->setData(data, kTransformBytes);
            transform = scratch;
        }
        g->currentTransformBlock = transform;
        g->setBlockBinding(kBlockTransform, transform, 0);
    } else {
        bindOwnerTransform(owner, worldSpace, inverse);
    }

    // Keyframe block: key-framed vertex data packed in textures.
    if (record && record->keyframeSource && (key.word1 & kExtPackedVertexTextures) &&
        !(key.word1 & kExtInstancedKeyframeLerp) && factory) {
        if (!record->keyframeBuffer) {
            record->keyframeBuffer = factory->createUniformBuffer(0);
            record->keyframeBuffer->allocateOwnedData(kKeyframeBytes);
            record->keyframeBuffer->setRingSize(3);
        }
        const float time = skinned ? -1.0f : owner ? owner->animationTime() : 0.0f;
        const uint32_t bits = record->keyframeSource->frameBits(time);
        const uint32_t vertices = uint32_t(std::max(record->vertexCount, 0));
        uint32_t* data = static_cast<uint32_t*>(record->keyframeBuffer->data());
        if (data) {
            data[0] = bits;
            data[1] = (bits & 0x0FFFFFF0u) * vertices;
            data[2] = record->keyframeSource->interpolationStep(time) * vertices * 16;
            record->keyframeBuffer->advanceRing();
            record->keyframeBuffer->setData(data, kKeyframeBytes);
            g->setBlockBinding(kBlockKeyframeLerp, record->keyframeBuffer, 0);
        }
    }

    // Bones block.
    if (skinned && (key.word1 & kExtBones)) bindOwnerBones(*owner);

    // Material values.
    values.brightness =
        std::min(1.0f, float(brightnessPercent) * 0.01f * g->brightnessScale + g->brightnessOffset);
    values.specularIntensity = float(specularIntensity) * 0.1f;
    g->uniformValues.specularIntensity[0] = values.specularIntensity;
    // The brightness is the draw's glossiness: the percentage holds a model
    // material's gloss or a display object's material scalar.
    g->uniformValues.glossiness[0] = values.brightness;

    // Textures.
    if (driver) {
        uint64_t passLayout[2] = {0, 0};
        uint64_t programLayout[2] = {0, 0};
        if (pass) unitLayoutOf(*pass, passLayout);
        if (program) unitLayoutOf(*program, programLayout);
        if (!owner || !pass || (passLayout[0] == programLayout[0] && passLayout[1] == programLayout[1])) {
            driver->bindUnitTextures(unitTextureIds, kTextureUnits, false, pass, program);
        } else if (textureSet) {
            driver->bindTextureSetTextures(textureSet, pass);
        } else {
            driver->bindSlotTextures(textures, pass);
        }
    }

    // Per-object values.
    if (owner && used) {
        static const int kGlobalColor = uniformId("globalColor");
        static const int kColorOverlay = uniformId("colorOverlay");
        static const int kCameraDirection = uniformId("cameraDirection");
        if (used->hasUniform[size_t(kGlobalColor)]) {
            g->globalColor[0] = float(color >> 24) / 255.0f;
            g->globalColor[1] = float((color >> 16) & 0xFF) / 255.0f;
            g->globalColor[2] = float((color >> 8) & 0xFF) / 255.0f;
            g->globalColor[3] = float(color & 0xFF) / 255.0f;
        }
        if (used->hasUniform[size_t(kColorOverlay)]) values.colorOverlayMode = colorOverlayMode;
        if (used->hasUniform[size_t(kCameraDirection)]) {
            float direction[3];
            if (worldSpace) {
                direction[0] = direction[1] = 0.0f;
                direction[2] = -1.0f;
                if (g->currentCamera) g->currentCamera->forwardVector(direction);
            } else {
                transformDirection(inverse, g->cameraDirection, direction);
            }
            normalise(direction);
            std::memcpy(values.viewDirection, direction, sizeof direction);
        }
        g->commitObjectConstants();
    }

    // Lights.
    const int count = int(key.word0 & kKeyLightCount);
    if (count > DrawValues::kMaxLights) {
        KELD_LOG_ERROR("a program key asks for %d lights", count);
        fatalAssert(false);
    }
    values.lightCount = 0;
    // The inverse rows as a column-major matrix; the object's scale is the
    // inverse of the rows' length.
    float toObject[16] = {};
    float objectScale = 1.0f;
    if (!worldSpace) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) toObject[c * 4 + r] = inverse[r * 4 + c];
        toObject[15] = 1.0f;
        const float rowLength = std::sqrt(inverse[0] * inverse[0] + inverse[1] * inverse[1] + inverse[2] * inverse[2]);
        if (rowLength > 0.0f) objectScale = 1.0f / rowLength;
    }
    const auto place = [&](const RenderLight* light, DrawLight& slot) {
        slot.light = light;
        if (worldSpace) {
            light->computeUniforms(slot.uniforms);
            std::memcpy(slot.position, light->position, sizeof slot.position);
            std::memcpy(slot.direction, light->direction, sizeof slot.direction);
        } else {
            light->computeObjectUniforms(toObject, objectScale, slot.uniforms);
            transformPoint(inverse, light->position, slot.position);
            transformDirection(inverse, light->direction, slot.direction);
            normalise(slot.direction);
        }
    };
    for (int i = 0; i < count; ++i) {
        const uint16_t id = secondaryLights[i];
        if (id == 0 || id > kMaxDrawnLightId) continue;
        const RenderLight* light = lightById(id);
        if (!light) continue;
        place(light, values.lights[values.lightCount++]);
    }
    values.directionalLight = nullptr;
    values.directionalCascade = -1;
    values.pixelLight = DrawLight{};
    if (key.word0 & kKeyPixelLight) {
        values.directionalLight = lightById(mainLightId);
        values.directionalCascade = int32_t((key.word0 & kKeyShadowCascade) >> kKeyShadowCascadeShift) - 1;
        if (values.directionalLight) place(values.directionalLight, values.pixelLight);
    }
    // The pixel light's arrays are renderer values the linkers read.
    static const int kPixelLightParams = uniformId("pixelLightParams");
    if (used && used->hasUniform[size_t(kPixelLightParams)]) {
        computePixelLightUniforms(values.pixelLight.light ? &values.pixelLight : nullptr, g->uniformValues);
    }

    // Diffuse mixes with their own tilings.
    const int mixes = int((key.word0 & kKeyDiffuseMixes) >> kKeyDiffuseMixesShift);
    if ((key.word0 & kKeyMixVaryingTiling) && mixes > 0) {
        std::memcpy(values.mixTilings, mixTilings, size_t(2 * (mixes + 1)) * sizeof(float));
        for (int m = 0; m <= mixes; ++m) {
            g->uniformValues.mixTilings[m][0] = mixTilings[2 * m];
            g->uniformValues.mixTilings[m][1] = mixTilings[2 * m + 1];
        }
    }
}

}  // namespace keld
