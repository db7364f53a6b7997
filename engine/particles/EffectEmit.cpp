// Emitting at world points and along a path, outside the children's own
// schedules: each point runs one step of the children's emission there.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/math/TrigTables.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/particles/Effect.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

constexpr uint8_t kFadeEasing = 2;

// The emission animations cut short and what they scheduled so far spawned.
void flushNonTrailChildren(Effect& effect) {
    for (auto& c : effect.childEffects) {
        ParticleEmitter* emitter = asEmitter(c.get());
        if (!emitter || emitter->trail) continue;
        emitter->stopEmissionAnimations();
        emitter->spawnScheduled();
    }
}

void setSizeEverywhere(Effect& effect, float size) {
    effect.size = size;
    for (auto& c : effect.childEffects) {
        if (Effect* child = c.get()) child->size = size;
    }
}

// The definition's timed lights at a point; they fade out by themselves.
void placeTimedLights(const Effect& effect, float x, float y, float z, float size) {
    if (!Effect::effectLightsEnabled || effect.definitionScene.empty()) return;
    if (!effect.definitionFile.empty()) loadDataFile(effect.definitionFile);
    const Data* scene = findDataFileScene(effect.definitionScene);
    if (!scene) return;
    for (const Data* object : findSceneObjectsByKey(scene, "type", "light")) {
        const Data* total = object->find("time_total");
        if (!total || !(total->floatValue() > 0.0f)) continue;
        const Data* layerNode = object->find("layer");
        Light* light = makeDefinitionLight(*object, layerNode ? layerNode->intValue() : 0, size);
        if (light) light->setPosition(x + light->position[0], y + light->position[1], z + light->position[2]);
    }
}

}  // namespace

void Effect::emitAt(const std::string& name, float px, float py, float pz, float newSize) {
    flushNonTrailChildren(*this);
    if (newSize > 0.0f) setSizeEverywhere(*this, newSize);
    setChildrenSpawnPoint(px, py, pz);
    for (auto& c : childEffects) {
        Effect* child = c.get();
        if (!child || !childNameMatches(child->getName(), name, false)) continue;
        if (!child->trail) {
            if (ParticleEmitter* emitter = asEmitter(child)) emitter->animateSelf = false;
            child->restart();
        }
        if (ParticleEmitter* emitter = asEmitter(child)) emitter->prewarmStep();
    }
    // The effect's size: a size of 0 or less only means "keep it".
    placeTimedLights(*this, px, py, pz, size);
}

void Effect::burstAt(const std::string& name, uint32_t typeMask, float px, float py, float pz, float newSize) {
    flushNonTrailChildren(*this);
    ParticleEmitter* emitter = asEmitter(findChild(name));
    if (!emitter) return;
    const uint32_t saved = emitter->getVisibleTypes();
    emitter->setVisibleTypes(typeMask);
    Reference alive(emitter);
    emitAt(name, px, py, pz, newSize);
    if (alive) emitter->setVisibleTypes(saved);
}

void Effect::burstAlong(const std::string& name, uint32_t typeMask, float x0, float y0, float z0, float x1,
                        float y1, float z1, float step, float newSize) {
    ParticleEmitter* emitter = asEmitter(findChild(name));
    if (!emitter) return;
    const uint32_t saved = emitter->getVisibleTypes();
    emitter->setVisibleTypes(typeMask);
    Reference alive(emitter);
    emitAlong(name, x0, y0, z0, x1, y1, z1, step, newSize);
    if (alive) emitter->setVisibleTypes(saved);
}

int64_t Effect::alongPointCount(float length, float step) {
    if (!(step > 0.0f) || !(length > 0.0f) || !std::isfinite(length) || !std::isfinite(step)) return 0;
    const double l = length, s = step;
    // i x step < length for i below the ratio; the ratio's rounding is
    // corrected by one on either side.
    const double ratio = std::ceil(l / s);
    if (!(ratio < double(std::numeric_limits<int64_t>::max() / 2))) return std::numeric_limits<int64_t>::max();
    auto n = int64_t(ratio);
    while (n > 0 && double(n - 1) * s >= l) --n;
    while (double(n) * s < l) ++n;
    return n + 1;
}

float Effect::alongPoint(int64_t index, int64_t count, float length, float step) {
    if (index >= count - 1) return length;
    return float(double(index) * double(step));
}

void Effect::emitAlong(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1,
                       float step, float newSize) {
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int64_t count = alongPointCount(length, step);
    if (count == 0) return;
    if (newSize > 0.0f) setSizeEverywhere(*this, newSize);
    const Vector3 turn{0.0f, std::atan2(dx, dz) * kDegreesPerRadian - 90.0f,
                       std::asin(dy / length) * kDegreesPerRadian};
    for (auto& c : childEffects) {
        if (ParticleEmitter* emitter = asEmitter(c.get())) emitter->spawnRotation = turn;
    }
    setRotation(0.0f, 0.0f, 0.0f);
    Reference alive(this);
    for (int64_t i = 0; i < count; ++i) {
        const float k = alongPoint(i, count, length, step);
        const float t = k / length;
        setChildrenSpawnPoint(x0 + dx * t, y0 + dy * t, z0 + dz * t);
        const bool nearEnd = k > length - step;
        for (size_t j = 0; j < childEffects.size(); ++j) {
            ParticleEmitter* emitter = asEmitter(childEffects[j].get());
            if (!emitter || !childNameMatches(emitter->getName(), name, false)) continue;
            if (!(emitter->trail || nearEnd)) continue;
            const int32_t before = emitter->getParticleCount();
            if (!emitter->trail) {
                emitter->playOnce = false;
                emitter->lifeTime = frameStep();
            }
            Reference emitterAlive(emitter);
            emitter->prewarmStep();
            if (!alive) return;
            if (!emitterAlive || emitter->trail || !emitter->advanced) continue;
            // New particles are appended, so they are the last ones.
            int32_t made = emitter->getParticleCount() - before;
            for (ParticleLink* p = emitter->lastParticle; p && made > 0; p = p->prev, --made) {
                auto* particle = static_cast<AdvancedParticle*>(p);
                addParticleAnimation(particle, ParticleField::Alpha, kFadeEasing, kParticleRepeatClamp,
                                     kParticleValueFloat, 0.0f, emitter->lifeTime, particle->age);
            }
        }
    }
}

}  // namespace keld
