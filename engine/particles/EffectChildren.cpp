// The operations of an effect on its children: by name, colours, holding.
// Children are mostly emitters; emitter-only settings skip other effects.
#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Strings.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld {

namespace {

// Released (deferred) or made transparent.
void hideEffect(Effect* child, bool release) {
    if (release) {
        child->destroy(true);
        return;
    }
    child->alpha = 0.0f;
    child->queueCumulative();
}

}  // namespace

bool Effect::childNameMatches(const std::string& childName, const std::string& name, bool partial) {
    return name.empty() || childName == name || (partial && startsWith(childName, name));
}

void Effect::setChildrenTint(uint32_t packed) {
    const int32_t r = int32_t((packed >> 16) & 0xFF), g = int32_t((packed >> 8) & 0xFF), b = int32_t(packed & 0xFF);
    for (auto& c : childEffects) {
        Effect* child = c.get();
        if (child && child->blendMode != 1 && child->ignoreLighting) child->setColor(r, g, b, -1.0f);
    }
}

Effect* Effect::findChild(const std::string& name) {
    for (auto& c : childEffects) {
        if (Effect* child = c.get(); child && child->getName() == name) return child;
    }
    return nullptr;
}

bool Effect::hideChild(const std::string& name, bool release) {
    Effect* child = findChild(name);
    if (!child) return false;
    hideEffect(child, release);
    return true;
}

bool Effect::showChild(const std::string& name) {
    Effect* child = findChild(name);
    if (!child) return false;
    child->alpha = 1.0f;
    child->queueCumulative();
    return true;
}

bool Effect::stopChildEmission(const std::string& name, bool clear) {
    Effect* child = findChild(name);
    if (!child) return false;
    if (clear) child->clearParticles();
    if (ParticleEmitter* emitter = asEmitter(child)) emitter->emitting = false;
    return true;
}

bool Effect::resumeChildEmission(const std::string& name) {
    Effect* child = findChild(name);
    if (!child) return false;
    if (ParticleEmitter* emitter = asEmitter(child)) emitter->emitting = true;
    return true;
}

bool Effect::hideChildrenNamed(const std::string& name, bool release, bool partial) {
    bool any = false;
    // By index: a release only queues the child, the list keeps its entry.
    for (size_t i = 0; i < childEffects.size(); ++i) {
        Effect* child = childEffects[i].get();
        if (!child || !childNameMatches(child->getName(), name, partial)) continue;
        hideEffect(child, release);
        any = true;
    }
    return any;
}

bool Effect::hideChildrenExcept(const std::string& name, bool release, bool partial) {
    bool any = false;
    for (size_t i = 0; i < childEffects.size(); ++i) {
        Effect* child = childEffects[i].get();
        if (!child) continue;
        const std::string& own = child->getName();
        if (own == name || (partial && startsWith(own, name))) continue;
        hideEffect(child, release);
        any = true;
    }
    return any;
}

void Effect::setChildHiddenTypes(const std::string& name, uint32_t mask) {
    if (ParticleEmitter* emitter = asEmitter(findChild(name))) emitter->setVisibleTypes(mask);
}

void Effect::setVariable(const std::string& name, float value) {
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setVariable(name, value);
    }
}

void Effect::setChildrenRotation(float x, float y, float z) {
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setRotation(x, y, z);
    }
}

void Effect::setChildrenDirection(float x, float y, float z) {
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setChildrenDirection(x, y, z);
    }
}

void Effect::setChildrenColorPacked(const std::string& name, uint32_t packed, int32_t type, float minBrightness) {
    setChildrenColor(name, int32_t((packed >> 16) & 0xFF), int32_t((packed >> 8) & 0xFF), int32_t(packed & 0xFF),
                     type, minBrightness);
}

void Effect::setChildrenColorValues(const std::string& name, float r, float g, float b, int32_t type,
                                    float minBrightness) {
    setChildrenColor(name, int32_t(r), int32_t(g), int32_t(b), type, minBrightness);
}

void Effect::setChildrenColor(const std::string& name, int32_t r, int32_t g, int32_t b, int32_t type,
                              float minBrightness) {
    // One shade for every child, so the children of one effect agree.
    const float f = localRandomFloat(std::clamp(minBrightness, 0.0f, 1.0f), 1.0f);
    const int32_t rs = int32_t(float(r) * f), gs = int32_t(float(g) * f), bs = int32_t(float(b) * f);
    for (auto& c : childEffects) {
        ParticleEmitter* emitter = asEmitter(c.get());
        if (!emitter || !(name.empty() || emitter->getName() == name)) continue;
        if (type < 0) emitter->setColorOfAllTypes(rs, gs, bs, true, 1);
        else emitter->setTypeColor(type, rs, gs, bs, true, 1);
    }
}

void Effect::holdParticles(float sortDepth) {
    fadeOutLights(0.25f);
    setEmissionEnabled(false);
    releaseOnFinish = false;
    sortDepthFixed = sortDepth;
    for (auto& c : childEffects) {
        Effect* child = c.get();
        if (!child) continue;
        if (!child->trail) {
            child->playOnce = false;
            if (ParticleEmitter* emitter = asEmitter(child)) emitter->lifeTime = frameStep();
        }
        child->sortDepthFixed = sortDepth;
    }
}

void Effect::holdParticlesStopped(float sortDepth) {
    stop();
    fadeOutLights(0.25f);
    releaseOnFinish = false;
    autoFinish = false;
    sortDepthFixed = sortDepth;
    for (auto& c : childEffects) {
        Effect* child = c.get();
        if (!child) continue;
        if (ParticleEmitter* emitter = asEmitter(child)) emitter->lifeTime = 0.0f;
        child->autoFinish = false;
        child->sortDepthFixed = sortDepth;
    }
}

void Effect::setChildrenPathTransform(float rx, float ry, float rz, float scale) {
    for (auto& c : childEffects) {
        if (ParticleEmitter* emitter = asEmitter(c.get())) emitter->setPathTransform(rx, ry, rz, scale);
    }
}

}  // namespace keld
