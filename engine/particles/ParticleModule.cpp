#include "engine/particles/ParticleModule.h"

#include <algorithm>
#include <atomic>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/ParticleSystem.h"

namespace keld {

namespace {

// Written by set-up code, read by constructors on the game thread.
std::atomic<int32_t> maxPerSystem{kDefaultMaxParticlesPerSystem};
std::atomic<int32_t> sharedQuads{kDefaultMaxParticlesPerSystem};
std::atomic<uint8_t> blendModeOfNewSystems{0};

void onAfterUpdateScene(Event*) { ParticleSystem::updateAllSystems(); }

void addParticleModuleListeners() {
    makeParticlePools();
    GlobalEvents::addEventListener(GlobalEvents::AFTER_UPDATE_SCENE, FunctionFunctor<Event*>(&onAfterUpdateScene));
}

void removeParticleModuleListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::AFTER_UPDATE_SCENE,
                                      FunctionFunctor<Event*>(&onAfterUpdateScene));
}

INITIALIZER(addParticleModuleListeners, removeParticleModuleListeners);

}  // namespace

int32_t maxParticlesPerSystem() { return maxPerSystem.load(std::memory_order_relaxed); }

void setMaxParticlesPerSystem(int32_t count) {
    const int32_t held = std::clamp(count, int32_t(1), kMaxParticlesPerSystemLimit);
    if (held != count) {
        logMessage("Particles: %d particles per system is outside 1 to %d; using %d", count,
                   kMaxParticlesPerSystemLimit, held);
    }
    maxPerSystem.store(held, std::memory_order_relaxed);
}

int32_t sharedQuadCapacity() { return sharedQuads.load(std::memory_order_relaxed); }

void raiseSharedQuadCapacity(int32_t quads) {
    int32_t current = sharedQuads.load(std::memory_order_relaxed);
    while (current < quads && !sharedQuads.compare_exchange_weak(current, quads, std::memory_order_relaxed)) {
    }
}

uint8_t defaultBlendMode() { return blendModeOfNewSystems.load(std::memory_order_relaxed); }
void setDefaultBlendMode(uint8_t mode) { blendModeOfNewSystems.store(mode, std::memory_order_relaxed); }

void resetParticleSettings() {
    maxPerSystem.store(kDefaultMaxParticlesPerSystem, std::memory_order_relaxed);
    sharedQuads.store(kDefaultMaxParticlesPerSystem, std::memory_order_relaxed);
    blendModeOfNewSystems.store(0, std::memory_order_relaxed);
}

}  // namespace keld
