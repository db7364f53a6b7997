#include "engine/particles/Effect.h"

#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/Layer.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/sound/SoundManager.h"

namespace keld {

std::vector<float> Effect::timeGroupScales;
std::vector<int32_t> Effect::timeGroupPauseCounts;
bool Effect::effects2DEnabled = true;
bool Effect::effects3DEnabled = true;
float Effect::defaultTimeScale2D = 1.0f;
float Effect::defaultTimeScale3D = 1.0f;
bool Effect::effectLightsEnabled = true;
bool Effect::effectEmittersEnabled = true;
int32_t Effect::maxLODLevel = 0;
int32_t Effect::defaultTimeGroup = 0;

namespace {

// The two lists, each with the cursor of the walk in progress: unlinking the
// effect the cursor points at moves it on, so a walk survives an effect that
// leaves (or is deleted) during its own call.
struct EffectList {
    Effect* first = nullptr;
    Effect* last = nullptr;
    int32_t count = 0;
    Effect* cursor = nullptr;
};
EffectList allEffects;
EffectList runningEffects;

template <Effect* Effect::*Prev, Effect* Effect::*Next>
bool isListed(const EffectList& list, const Effect* e) {
    return e->*Prev || e->*Next || list.first == e;
}

template <Effect* Effect::*Prev, Effect* Effect::*Next>
void listAppend(EffectList& list, Effect* e) {
    if (isListed<Prev, Next>(list, e)) return;
    e->*Prev = list.last;
    e->*Next = nullptr;
    if (list.last) list.last->*Next = e;
    else list.first = e;
    list.last = e;
    ++list.count;
}

template <Effect* Effect::*Prev, Effect* Effect::*Next>
void listRemove(EffectList& list, Effect* e) {
    if (!isListed<Prev, Next>(list, e)) return;
    if (list.cursor == e) list.cursor = e->*Next;
    if (e->*Prev) (e->*Prev)->*Next = e->*Next;
    else list.first = e->*Next;
    if (e->*Next) (e->*Next)->*Prev = e->*Prev;
    else list.last = e->*Prev;
    e->*Prev = e->*Next = nullptr;
    --list.count;
}

template <Effect* Effect::*Next, class F>
void listWalk(EffectList& list, F&& f) {
    // An empty list is only read: the event that walks it may come on any
    // thread in a process that has no effects.
    if (!list.first) return;
    Effect* const outer = list.cursor;
    for (Effect* e = list.first; e; e = list.cursor) {
        list.cursor = e->*Next;
        f(e);
    }
    list.cursor = outer;
}

Layer* appLayer(LayerSlot* slot) { return dynamic_cast<Layer*>(slot); }

void updateCamera(LayerSlot* slot) {
    if (Layer* layer = appLayer(slot); layer && layer->camera) layer->camera->updateMatrices();
}

void onPostUpdate(Event*) { Effect::followPass(); }

void addEffectListeners() {
    GlobalEvents::addEventListener(GlobalEventIds::POST_UPDATE, FunctionFunctor<Event*>(&onPostUpdate));
}
void removeEffectListeners() {
    GlobalEvents::removeEventListener(GlobalEventIds::POST_UPDATE, FunctionFunctor<Event*>(&onPostUpdate));
}
INITIALIZER(addEffectListeners, removeEffectListeners);

}  // namespace

// --- Construction -----------------------------------------------------------------

Effect::Effect(float size, float durationScale) : durationScale(durationScale), size(size) {
    className_ = "Effect";
    kindCode = DisplayKind::kEffect;
    timeGroup = defaultTimeGroup;
    linkEffect();
}

Effect::~Effect() {
    unlinkEffect();
    if (registered) {
        registered = false;
        runningDirty = true;
        unlinkRunning();
        for (auto& c : childEffects) {
            if (Effect* child = c.get()) child->unregisterRunning();
        }
    }
    if (DisplayObject* target = followTarget.get()) target->removeNamedEventListenersOf("deleted", this);
    fadeOutLights(0.25f);
    lights.clear();
    childEffects.clear();
}

void Effect::linkEffect() { listAppend<&Effect::prevEffect, &Effect::nextEffect>(allEffects, this); }
void Effect::unlinkEffect() { listRemove<&Effect::prevEffect, &Effect::nextEffect>(allEffects, this); }
void Effect::linkRunning() { listAppend<&Effect::prevRunning, &Effect::nextRunning>(runningEffects, this); }
void Effect::unlinkRunning() { listRemove<&Effect::prevRunning, &Effect::nextRunning>(runningEffects, this); }

Effect* Effect::firstEffect() { return allEffects.first; }
int32_t Effect::effectCount() { return allEffects.count; }
Effect* Effect::firstRunning() { return runningEffects.first; }
int32_t Effect::runningCount() { return runningEffects.count; }

void Effect::resetGlobals() {
    timeGroupScales.clear();
    timeGroupPauseCounts.clear();
    effects2DEnabled = effects3DEnabled = true;
    defaultTimeScale2D = defaultTimeScale3D = 1.0f;
    effectLightsEnabled = effectEmittersEnabled = true;
    maxLODLevel = 0;
    defaultTimeGroup = 0;
}

void Effect::addChildEffect(Effect* child) {
    if (!child || child == this) return;
    addChild(child);
    childEffects.emplace_back(child);
    markRunningDirty();
}

void Effect::addOwnedLight(Light* light, float offsetX, float offsetY, float offsetZ) {
    if (!light) return;
    OwnedLight owned;
    owned.light.reset(light);
    owned.offset = owned.baseOffset = Vector3{offsetX, offsetY, offsetZ};
    lights.push_back(std::move(owned));
}

// --- Overrides ----------------------------------------------------------------------

float Effect::stepTime() { return frameStep() * getEffectiveTimeScale(); }

void Effect::updateSystem() {
    if (cullingEnabled) updateInView();
    else inView = true;
    if (getEffectiveTimeScale() <= 0.0f) return;
    advanceTimers();
    if (!isRunning()) return;
    if (cullingEnabled && !inView) return;
    ParticleSystem::updateSystem();
    if (isComplete()) finish();
}

void Effect::onEvent(Event* event) {
    ParticleSystem::onEvent(event);
    if (event && event->type == 0 && event->target && event->target->getName() == "finishEffectAnimation") finish();
}

void Effect::setParent(DisplayObject* newParent) {
    ParticleSystem::setParent(newParent);
    markRunningDirty();
}

void Effect::setTimeGroup(int32_t group) {
    timeGroup = group;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setTimeGroup(group);
    }
    markRunningDirty();
}

// --- Timers and the play state machine ------------------------------------------------

void Effect::advanceTimers() {
    if (finished) return;
    const float dt = stepTime();
    if (stopCountdown > 0.0f) {
        stopCountdown -= dt;
        if (stopCountdown <= 0.0f) {
            stopCountdown = 0.0f;
            stop();
        }
    } else if (delayRemaining > 0.0f && delayed && !stopping && !paused && !started) {
        delayRemaining -= dt;
        if (delayRemaining <= 0.0f) onDelayElapsed();
    }
}

void Effect::play(float delay) {
    if (!delayed && isRunning() && !stopping) return;
    if (finished) return;
    const bool hadDelay = delayRemaining > 0.0f;
    paused = false;
    delayRemaining = delay;
    markRunningDirty();
    if (!delayed) {
        if (delay > 0.0f) {
            delayed = true;
            onDelayStart();
            return;
        }
        if (needsStart) {
            needsStart = false;
            applyFollow();
            trigger();
        }
        started = true;
    }
    if (!releaseOnFinish) stopping = false;
    globalAnimator().resumeAnimationsOf(this);
    if (hadDelay && delayRemaining <= 0.0f) onDelayElapsed();
}

void Effect::onDelayStart() {
    if (!pauseExempt) {
        unregisterRunning();
        registerRunning();
    }
    switchLights(false);
}

void Effect::onDelayElapsed() {
    delayed = false;
    markRunningDirty();
    play(0.0f);
    if (isRunning() && lightsEnabled) switchLights(true);
}

void Effect::trigger() {
    if (!keepTimeScale) setTimeScale(domainTimeScale());
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->play(child->startDelay());
    }
    if (layer) {
        for (auto& owned : lights) {
            Light* light = owned.light.get();
            if (!light) continue;
            if (light->layer() && light->layer() != layer) {
                light->removeFromLayer();
                layer->addLight(light);
            }
            if (light->isFollowing()) light->updateFollow();
        }
    }
    if (!soundName.empty()) SoundManager::playAt(soundName, x, y, z);
}

void Effect::pause() {
    if (paused || finished) return;
    paused = true;
    markRunningDirty();
    globalAnimator().pauseAnimationsOf(this);
}

void Effect::stopAfter(float seconds) {
    if (stopping || finished) return;
    stopCountdown = seconds;
    markRunningDirty();
    if (seconds > 0.0f) return;
    stopping = true;
    if (!needsStart) playOnce = true;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->stopFromParent();
    }
    fadeOutLights(0.25f);
}

void Effect::finish() {
    if (finished) return;
    started = false;
    finished = true;
    markRunningDirty();
    // A listener may delete the effect.
    Reference alive(this);
    dispatchEvent(kEffectFinishedEvent);
    if (!alive) return;
    if (releaseOnFinish) {
        if (parent) parent->destroyChild(this);
        else releaseLater(this);
        return;
    }
    clearParticles();
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->finishFromParent();
        if (!alive) return;
    }
}

bool Effect::isComplete() {
    if (!autoFinish || particleCount != 0) return false;
    for (auto& c : childEffects) {
        if (Effect* child = c.get(); child && !child->isFinished()) return false;
    }
    return true;
}

void Effect::reset() {
    needsStart = true;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->reset();
    }
    stop();
}

void Effect::restart() {
    reset();
    play(0.0f);
}

bool Effect::isLooping() const {
    if (!playOnce) return true;
    for (auto& c : childEffects) {
        if (Effect* child = c.get(); child && child->isLooping()) return true;
    }
    return false;
}

void Effect::prewarm(int32_t steps) {
    if (!isRunning() || stopping || steps <= 0) return;
    for (int32_t i = 0; i < steps; ++i) {
        updateSystem();
        for (auto& c : childEffects) {
            if (Effect* child = c.get()) child->updateSystem();
        }
        updateFollow();
        for (auto& c : childEffects) {
            if (Effect* child = c.get()) child->updateFollow();
        }
    }
}

void Effect::prewarmChildren(int32_t steps) {
    if (!isRunning() || stopping || steps <= 0) return;
    for (int32_t i = 0; i < steps; ++i) {
        for (auto& c : childEffects) {
            if (auto* emitter = dynamic_cast<ParticleEmitter*>(c.get())) emitter->prewarmStep();
        }
        updateFollow();
        for (auto& c : childEffects) {
            if (Effect* child = c.get()) child->updateFollow();
        }
    }
}

// --- Running ------------------------------------------------------------------------------

bool Effect::isRunning() {
    if (runningDirty) {
        cachedRunning = computeRunning(false, true);
        runningDirty = false;
    }
    return cachedRunning;
}

bool Effect::timeGroupPaused() const {
    return timeGroup >= 0 && size_t(timeGroup) < timeGroupPauseCounts.size() &&
           timeGroupPauseCounts[size_t(timeGroup)] > 0;
}

bool Effect::computeRunning(bool includeDelayed, bool checkPause) {
    if (!started) {
        if (!(includeDelayed && delayed && !isStopping(true))) return false;
    }
    if (paused || finished) return false;
    if (!checkPause || pauseExempt) return true;
    if (timeGroupPaused()) return false;
    return domainEnabled();
}

void Effect::registerRunning() {
    if (registered) return;
    registered = true;
    markRunningDirty();
    linkRunning();
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->registerRunning();
    }
}

void Effect::unregisterRunning() {
    if (!registered) return;
    registered = false;
    markRunningDirty();
    unlinkRunning();
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->unregisterRunning();
    }
}

void Effect::onGlobalPause() {
    markRunningDirty();
    if (!computeRunning(false, false)) return;
    if (timeGroupPaused() || !domainEnabled()) pause();
}

void Effect::onGlobalResume() {
    markRunningDirty();
    if (!timeGroupPaused() && domainEnabled()) play(delayRemaining);
    if (computeRunning(false, false) && lightsEnabled) switchLights(true);
}

void Effect::pauseAllEffects(bool pause2D, bool pause3D) {
    if (pause2D) effects2DEnabled = false;
    if (pause3D) effects3DEnabled = false;
    listWalk<&Effect::nextRunning>(runningEffects, [](Effect* e) { e->onGlobalPause(); });
}

void Effect::resumeAllEffects(bool resume2D, bool resume3D) {
    if (resume2D) effects2DEnabled = true;
    if (resume3D) effects3DEnabled = true;
    listWalk<&Effect::nextRunning>(runningEffects, [](Effect* e) { e->onGlobalResume(); });
}

void Effect::followPass() {
    if (KeldApplication* app = KeldApplication::current()) {
        updateCamera(app->sceneLayer2D());
        updateCamera(app->sceneLayer3D());
        updateCamera(app->topLayer());
    }
    listWalk<&Effect::nextEffect>(allEffects, [](Effect* e) { e->updateFollow(); });
}

// --- Time, detail, size ----------------------------------------------------------------------

void Effect::setLODLevel(int32_t level) {
    lodLevel = std::min(maxLODLevel, level);
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setLODLevel(lodLevel);
    }
}

void Effect::setTimeScale(float scale) {
    speed = scale;
    globalAnimator().setAnimationSpeedOf(this, scale);
    for (auto& c : childEffects) {
        Effect* child = c.get();
        if (!child || child->keepTimeScale) continue;
        child->speed = scale;
        globalAnimator().setAnimationSpeedOf(child, scale);
    }
}

float Effect::getEffectiveTimeScale() const {
    const bool inTable = timeGroup >= 0 && size_t(timeGroup) < timeGroupScales.size();
    return speed * (inTable ? timeGroupScales[size_t(timeGroup)] : 1.0f);
}

void Effect::setKeepTimeScale(bool value, bool apply) {
    keepTimeScale = value;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setKeepTimeScale(value, true);
    }
    if (apply) setTimeScale(value ? 1.0f : domainTimeScale());
}

void Effect::setPauseExempt(bool value) {
    pauseExempt = value;
    if (value) unregisterRunning();
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setPauseExempt(value);
    }
    markRunningDirty();
}

void Effect::setSize(float newSize) {
    const float ratio = size == 0.0f ? 1.0f : newSize / size;
    size = newSize;
    if (ratio == 1.0f) return;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->size *= ratio;
    }
    for (auto& owned : lights) {
        if (Light* light = owned.light.get()) light->scaleRange(ratio);
    }
}

void Effect::setEmissionEnabled(bool on) {
    emissionEnabled = on;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->setEmissionEnabled(on);
    }
}

void Effect::clearAllParticles() {
    clearParticles();
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->clearParticles();
    }
}

void Effect::setSortDepthAll(float depth) {
    sortDepthFixed = depth;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->sortDepthFixed = depth;
    }
}

// --- Culling and following ---------------------------------------------------------------------

void Effect::updateInView() {
    if (visibilityCounter < 1 || !(alpha > 0.0f) || cullMode == 2) {
        inView = false;
        return;
    }
    if (!is3D()) {
        inView = true;
        return;
    }
    KeldApplication* app = KeldApplication::current();
    Layer* layer3D = app ? appLayer(app->sceneLayer3D()) : nullptr;
    Camera* camera = layer3D ? layer3D->camera : nullptr;
    if (!camera) {
        inView = false;
        return;
    }
    const Vector3 world = localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
    const Vector3 eye = camera->getPosition();
    const float px = world.x - eye.x, py = world.y - eye.y, pz = world.z - eye.z;
    const float* m = camera->rotationBasis();
    const float r = cullRadius;
    const float depth = -(px * m[2] + py * m[5] + pz * m[8]);
    if (depth > camera->farDistance() + r || depth < camera->nearDistance() - r) {
        inView = false;
        return;
    }
    const float side = px * m[0] + py * m[3] + pz * m[6];
    if (std::fabs(side) > depth * camera->tangentX() + r * camera->secantX()) {
        inView = false;
        return;
    }
    const float up = px * m[1] + py * m[4] + pz * m[7];
    inView = std::fabs(up) <= depth * camera->tangentY() + r * camera->secantY();
}

// --- Lights ---------------------------------------------------------------------------------------

void Effect::switchLights(bool on) {
    for (auto& owned : lights) {
        Light* light = owned.light.get();
        if (!light) continue;
        if (on) light->turnOn();
        else light->turnOff();
    }
}

void Effect::fadeOutLights(float seconds) {
    for (auto& owned : lights) {
        if (Light* light = owned.light.get()) light->fadeOut(true, seconds, 0.0f);
    }
}

void Effect::lightsOff() {
    lightsEnabled = false;
    switchLights(false);
}

void Effect::lightsOn() {
    lightsEnabled = true;
    switchLights(true);
}

// --- Tints ---------------------------------------------------------------------------------------

void Effect::setTint(Vector3& tint, int32_t r, int32_t g, int32_t b, float minBrightness) {
    const float f = localRandomFloat(std::clamp(minBrightness, 0.0f, 1.0f), 1.0f);
    tint = Vector3{float(r) * f, float(g) * f, float(b) * f};
}

void Effect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) { setTint(color1, r, g, b, minBrightness); }
void Effect::setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) { setTint(color2, r, g, b, minBrightness); }
void Effect::setColor3(int32_t r, int32_t g, int32_t b, float minBrightness) { setTint(color3, r, g, b, minBrightness); }

void Effect::setColor1Values(float r, float g, float b, float minBrightness) {
    setColor1(int32_t(r), int32_t(g), int32_t(b), minBrightness);
}
void Effect::setColor2Values(float r, float g, float b, float minBrightness) {
    setColor2(int32_t(r), int32_t(g), int32_t(b), minBrightness);
}
void Effect::setColor3Values(float r, float g, float b, float minBrightness) {
    setColor3(int32_t(r), int32_t(g), int32_t(b), minBrightness);
}

void Effect::setColor1Packed(uint32_t packed, float minBrightness) {
    setColor1(int32_t((packed >> 16) & 0xFF), int32_t((packed >> 8) & 0xFF), int32_t(packed & 0xFF), minBrightness);
}
void Effect::setColor2Packed(uint32_t packed, float minBrightness) {
    setColor2(int32_t((packed >> 16) & 0xFF), int32_t((packed >> 8) & 0xFF), int32_t(packed & 0xFF), minBrightness);
}
void Effect::setColor3Packed(uint32_t packed, float minBrightness) {
    setColor3(int32_t((packed >> 16) & 0xFF), int32_t((packed >> 8) & 0xFF), int32_t(packed & 0xFF), minBrightness);
}

}  // namespace keld
