#include "engine/particles/ParticleSystem.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/SharedQuadIndices.h"

namespace keld {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Integration reads and writes the twelve values and the twelve rates as two
// runs of floats.
constexpr size_t kValuesOffset = offsetof(Particle, width);
constexpr size_t kRatesOffset = offsetof(Particle, widthRate);
static_assert(offsetof(Particle, scaleZ) == kValuesOffset + 11 * sizeof(float));
static_assert(offsetof(Particle, scaleRateZ) == kRatesOffset + 11 * sizeof(float));
static_assert(offsetof(AdvancedParticle, blue) ==
              offsetof(AdvancedParticle, width) + (kParticleFieldCount - 1) * sizeof(float));
#pragma GCC diagnostic pop

// The global list of systems, in construction order, and the walk's next
// system (moved on when that system leaves the list).
ParticleSystem* systemsFirst = nullptr;
ParticleSystem* systemsLast = nullptr;
int32_t systemsCount = 0;
ParticleSystem* walkNext = nullptr;

int materialBlendMode(int mode) { return mode == 1 || mode == 2 ? mode : 0; }

}  // namespace

// --- Construction -------------------------------------------------------------

ParticleSystem::ParticleSystem() { initialise(); }

ParticleSystem::ParticleSystem(const std::string& texture, float width, float height) {
    initialise();
    DisplayObject::setTexture(texture, width, height);
}

void ParticleSystem::initialise() {
    className_ = "ParticleSystem";
    cullMode = 0;

    maxParticles = 0;
    bool raised = false;
    if (const int32_t perSystem = maxParticlesPerSystem()) {
        maxParticles = perSystem;
        raised = perSystem > sharedQuadCapacity();
        raiseSharedQuadCapacity(perSystem);
    }

    // The system writes its own vertices into a ring of buffers; the quad
    // indices come from the shared index buffer once it is attached.
    RenderRecord* record = addRenderRecord();
    const Device* device = Device::instance();
    record->setGeometry(device && device->ramMB > 600 ? 3 : 2, nullptr, nullptr, nullptr, true, 0);
    record->owner = this;
    record->drawRange->initTriangles(sharedQuadIndexBuffer(), 0, 0);

    quadCount = visibleCount = 0;
    frameRectsDirty = 1;
    updatePending = uploadPending = 1;
    staticGeometry = advanced = 0;
    repeatingAnimations = 0;
    billboardMode = 0;
    blendMode = defaultBlendMode();

    MaterialState& material = record->material;
    material.setBlendMode(materialBlendMode(blendMode));
    material.setVertexColorsEnabled(true);
    material.setWorldSpace(true);
    material.setVertexAlphaEnabled(true);
    setAlphaBlending(true);

    linkSystem();
    // The next final render makes the buffer again at the new size.
    if (raised) releaseSharedQuadIndexBuffer();
}

ParticleSystem::~ParticleSystem() {
    unlinkSystem();
    releaseAll();
    spareVisibleList(visibleParticles);
    flags &= ~uint32_t(kFlagDrawable);
}

void ParticleSystem::setTexture(const std::string& name, float requestedW, float requestedH) {
    DisplayObject::setTexture(name, requestedW, requestedH);
    frameRectsDirty = 1;
}

void ParticleSystem::setTextureRegion(float x, float y, float regionWidth, float regionHeight) {
    DisplayObject::setTextureRegion(x, y, regionWidth, regionHeight);
    frameRectsDirty = 1;
}

// --- The global list ------------------------------------------------------------

void ParticleSystem::linkSystem() {
    if (prevSystem || nextSystem || systemsFirst == this) return;
    prevSystem = systemsLast;
    if (systemsLast) systemsLast->nextSystem = this;
    else systemsFirst = this;
    systemsLast = this;
    ++systemsCount;
}

void ParticleSystem::unlinkSystem() {
    if (!prevSystem && !nextSystem && systemsFirst != this) return;
    if (walkNext == this) walkNext = nextSystem;
    if (prevSystem) prevSystem->nextSystem = nextSystem;
    else systemsFirst = nextSystem;
    if (nextSystem) nextSystem->prevSystem = prevSystem;
    else systemsLast = prevSystem;
    prevSystem = nextSystem = nullptr;
    --systemsCount;
}

ParticleSystem* ParticleSystem::firstSystem() { return systemsFirst; }
int32_t ParticleSystem::systemCount() { return systemsCount; }

void ParticleSystem::updateAllSystems() {
    ParticleSystem* const outer = walkNext;
    for (ParticleSystem* s = systemsFirst; s; s = walkNext) {
        walkNext = s->nextSystem;
        s->updateSystem();
    }
    walkNext = outer;
}

// --- List plumbing ----------------------------------------------------------------

void ParticleSystem::refreshDrawable() {
    if (particleCount != 0) flags |= kFlagDrawable;
    else flags &= ~uint32_t(kFlagDrawable);
}

bool ParticleSystem::hasRoom() {
    if (particleCount < maxParticles) return true;
    if (!refusalLogged_) {
        refusalLogged_ = 1;
        logMessage("ParticleSystem '%s': %d particles, the most it holds; further particles are refused",
                   getName().c_str(), maxParticles);
    }
    return false;
}

void ParticleSystem::append(ParticleLink* p) {
    p->next = nullptr;
    p->prev = lastParticle;
    if (lastParticle) lastParticle->next = p;
    else firstParticle = p;
    lastParticle = p;
    ++particleCount;
    if (!iterating && !clearing) refreshDrawable();
}

void ParticleSystem::unlink(ParticleLink* p) {
    if (p->prev) p->prev->next = p->next;
    else if (firstParticle == p) firstParticle = p->next;
    if (p->next) p->next->prev = p->prev;
    else if (lastParticle == p) lastParticle = p->prev;
    p->prev = p->next = nullptr;
    --particleCount;
}

void ParticleSystem::freeAdvanced(AdvancedParticle* p) {
    releaseParticleAnimations(p);
    advancedParticlePool().release(p);
}

// --- Creation ---------------------------------------------------------------------

Particle* ParticleSystem::newParticle() {
    if (!hasRoom()) return nullptr;
    if (staticGeometry) invalidate();
    auto* p = new (particlePool().allocate()) Particle{};
    p->alpha = 1.0f;
    p->scaleX = p->scaleY = p->scaleZ = 1.0f;
    p->red = p->green = p->blue = 255;
    p->billboardMode = uint8_t(billboardMode);
    append(p);
    return p;
}

Particle* ParticleSystem::addParticle(int type) {
    if (staticGeometry) invalidate();
    Particle* p = newParticle();
    if (p) p->type = uint16_t(type);
    return p;
}

Particle* ParticleSystem::cloneParticle(const Particle* source, bool resetRates) {
    if (!source || !hasRoom()) return nullptr;
    if (staticGeometry) invalidate();
    auto* p = new (particlePool().allocate()) Particle(*source);
    if (resetRates) std::memset(reinterpret_cast<std::byte*>(p) + kRatesOffset, 0, Particle::kValueCount * sizeof(float));
    append(p);
    return p;
}

AdvancedParticle* ParticleSystem::newAdvancedParticle() {
    if (!hasRoom()) return nullptr;
    auto* p = new (advancedParticlePool().allocate()) AdvancedParticle{};
    p->alpha = 1.0f;
    p->scaleX = p->scaleY = p->scaleZ = 1.0f;
    p->red = p->green = p->blue = 255.0f;
    p->flags = uint8_t((billboardMode << kParticleBillboardShift) & kParticleBillboardMask);
    append(p);
    return p;
}

AdvancedParticle* ParticleSystem::addAdvancedParticle(int type) {
    AdvancedParticle* p = newAdvancedParticle();
    if (p) p->type = uint16_t(type);
    return p;
}

AdvancedParticle* ParticleSystem::cloneAdvancedParticle(const AdvancedParticle* source) {
    if (!source || !hasRoom()) return nullptr;
    if (staticGeometry) invalidate();
    auto* p = new (advancedParticlePool().allocate()) AdvancedParticle(*source);
    p->animationCount = p->pendingCount = p->animationCapacity = 0;
    p->animations = nullptr;
    append(p);
    return p;
}

ParticleLink* ParticleSystem::addParticles(int32_t count) {
    ParticleLink* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        ParticleLink* p = advanced ? static_cast<ParticleLink*>(newAdvancedParticle()) : newParticle();
        if (!p) break;
        last = p;
    }
    return last;
}

ParticleLink* ParticleSystem::addParticlesOfType(int32_t count, int type) {
    ParticleLink* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        ParticleLink* p = advanced ? static_cast<ParticleLink*>(addAdvancedParticle(type)) : addParticle(type);
        if (!p) break;
        last = p;
    }
    return last;
}

// --- Reading and ordering ---------------------------------------------------------

ParticleLink* ParticleSystem::getParticleAt(int32_t index) const {
    if (index < 0 || index >= particleCount) return nullptr;
    ParticleLink* p = firstParticle;
    for (int32_t i = 0; i < index && p; ++i) p = p->next;
    return p;
}

void ParticleSystem::moveParticleToFront(ParticleLink* p) {
    if (!p || p == firstParticle) return;
    if (isLinked(p)) unlink(p);
    p->prev = nullptr;
    p->next = firstParticle;
    if (firstParticle) firstParticle->prev = p;
    else lastParticle = p;
    firstParticle = p;
    ++particleCount;
    if (!iterating && !clearing) refreshDrawable();
}

void ParticleSystem::moveParticleToBack(ParticleLink* p) {
    if (!p || p == lastParticle) return;
    if (p->next) unlink(p);
    append(p);
}

// --- Releasing ----------------------------------------------------------------------

void ParticleSystem::releaseParticle(Particle* p) {
    if (!p) return;
    if (!clearing && isLinked(p)) unlink(p);
    stopAnimationsOf(p);
    fatalAssert(!p->prev && !p->next);
    particlePool().release(p);
    if (!iterating && !clearing) refreshDrawable();
}

void ParticleSystem::releaseAll() {
    if (advanced) {
        for (ParticleLink* l = firstParticle; l;) {
            auto* p = static_cast<AdvancedParticle*>(l);
            l = l->next;
            stopAnimationsOf(p);
            p->prev = p->next = nullptr;
            freeAdvanced(p);
        }
    } else {
        clearing = 1;
        for (ParticleLink* l = firstParticle; l;) {
            auto* p = static_cast<Particle*>(l);
            l = l->next;
            p->prev = p->next = nullptr;
            releaseParticle(p);
        }
        clearing = 0;
    }
    particleCount = 0;
    firstParticle = lastParticle = nullptr;
    flags &= ~uint32_t(kFlagDrawable);
}

void ParticleSystem::clearParticles() { releaseAll(); }

void ParticleSystem::removeParticlesOfType(int type) {
    const auto wanted = uint16_t(type);
    if (advanced) {
        for (ParticleLink* l = firstParticle; l;) {
            auto* p = static_cast<AdvancedParticle*>(l);
            l = l->next;
            if (p->type != wanted) continue;
            if (isLinked(p)) unlink(p);
            stopAnimationsOf(p);
            freeAdvanced(p);
        }
    } else {
        iterating = 1;
        for (ParticleLink* l = firstParticle; l;) {
            auto* p = static_cast<Particle*>(l);
            l = l->next;
            if (p->type == wanted) releaseParticle(p);
        }
        iterating = 0;
    }
    refreshDrawable();
}

// --- Time and state -----------------------------------------------------------------

void ParticleSystem::invalidate() {
    updatePending = 1;
    uploadPending = 1;
}

float ParticleSystem::stepTime() { return frameStep() * speed; }

void ParticleSystem::setLit() {
    if (primaryRecord) primaryRecord->material.setLightingEnabled(true);
}

void ParticleSystem::setBlendMode(int mode) {
    if (mode == blendMode) return;
    blendMode = mode;
    if (primaryRecord) primaryRecord->material.setBlendMode(materialBlendMode(mode));
}

// --- The update -----------------------------------------------------------------------

float ParticleSystem::integrationFactor(float step) const {
    // Rates per update (mode 0), per second (1) or per thirtieth of a second.
    return integrationMode == 0 ? 1.0f : integrationMode == 1 ? step : frameFactor() * speed;
}

void ParticleSystem::integrateParticle(Particle* p, int32_t index) {
    // Inside an update the step and factor were taken once for every particle.
    const float step = integrating_ ? integrationStep_ : stepTime();
    const float f = integrating_ ? integrationFactor_ : integrationFactor(step);
    p->age += step;
    auto* bytes = reinterpret_cast<std::byte*>(p);
    float values[Particle::kValueCount];
    float rates[Particle::kValueCount];
    std::memcpy(values, bytes + kValuesOffset, sizeof values);
    std::memcpy(rates, bytes + kRatesOffset, sizeof rates);
    for (int i = 0; i < Particle::kValueCount; ++i) values[i] += rates[i] * f;
    std::memcpy(bytes + kValuesOffset, values, sizeof values);
    if (p->alpha < 0.0f) p->alpha = 0.0f;
    else if (p->alpha > 1.0f) p->alpha = 1.0f;
}

void ParticleSystem::updateSystem() {
    if (staticGeometry) {
        if (!updatePending) return;
        updatePending = 0;
    }
    if (advanced) {
        updateParticles();
        refreshDrawable();
        return;
    }
    iterating = 1;
    integrationStep_ = stepTime();
    integrationFactor_ = integrationFactor(integrationStep_);
    integrating_ = 1;
    int32_t survivors = 0;
    for (ParticleLink* l = firstParticle; l;) {
        auto* p = static_cast<Particle*>(l);
        l = l->next;
        integrateParticle(p, survivors);
        if (p->dead || (clearInvisibleParticles && p->alpha <= 0.0f)) releaseParticle(p);
        else ++survivors;
    }
    integrating_ = 0;
    iterating = 0;
    refreshDrawable();
}

void ParticleSystem::updateParticles() {
    const float step = stepTime();
    quadCount = visibleCount = 0;
    const bool repeating = repeatingAnimations != 0;
    for (ParticleLink* l = firstParticle; l;) {
        auto* p = static_cast<AdvancedParticle*>(l);
        l = l->next;
        if (repeating) evaluateRepeatingParticleAnimations(p, step);
        else evaluateParticleAnimations(p, step);
        if (p->isDead() || (clearInvisibleParticles && p->alpha <= 0.0f)) {
            if (isLinked(p)) unlink(p);
            freeAdvanced(p);
        }
    }
    quadCount = visibleCount = countVisibleAdvanced();
}

// --- Drawing ----------------------------------------------------------------------------

int32_t ParticleSystem::fillQuads(ParticleQuadStreams& streams) {
    return advanced ? fillAdvancedParticleQuads(streams) : fillParticleQuads(streams);
}

}  // namespace keld
