// The emitter's life: the per-frame hooks, the spawn of scheduled particles,
// the life timer with its restarts, play states, and the spawn of one
// particle with its shape object, sort group and crossed companion.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticlePools.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"

namespace keld {

// --- Per frame ----------------------------------------------------------------------------

void ParticleEmitter::updateSystem() {
    const float scale = getEffectiveTimeScale();
    if (!(scale > 0.0f)) return;
    if (cullingEnabled && !isInView()) return;
    if (Effect* parent = parentEffect.get(); parent && parent->cullingEnabled && !parent->isInView()) return;
    animator->setSpeed(scale);
    animator->advance();
    advanceLifeTimer();
    if (isRunning() && emissionEnabled) spawnScheduled();
    sortGroupHeads.clear();
    Effect::updateSystem();
}

void ParticleEmitter::spawnScheduled() {
    for (const ActiveType& active : activeTypes) {
        const int32_t type = active.type;
        const TypeRecord* record = typeRecord(type);
        if (!record || record->vacant) continue;
        const size_t positions = record->tracks[kEmissionTrack].size();
        for (size_t i = 0; i < positions; ++i) {
            EmissionProgress* progress = emissionProgressOf(type, int32_t(i));
            if (!progress) break;
            const float b = std::floor(progress->scheduled);
            const int32_t n = truncateToInt32(double(b) - std::floor(double(progress->emitted)));
            if (n < 1) continue;
            emitTotal = truncateToInt32(progress->total);
            Keyframe* sound = active.creationSound;
            for (int32_t m = n; m >= 1; --m) {
                emitIndex = truncateToInt32(double(b) - m);
                AdvancedParticle* p = addAdvancedParticle(type);
                // A refusal (emission off, hidden type, the system full) holds
                // for the rest of the burst: the others count as emitted.
                if (!p) break;
                if (sound && !sound->startTerms.empty()) {
                    const size_t terms = sound->startTerms.size();
                    size_t pick = 0;
                    if (terms > 1) {
                        const float r = drawRandom(*keyframeState(*sound));
                        pick = size_t(std::clamp(truncateToInt32(std::min(float(terms - 1), r * float(terms))), 0,
                                                 int32_t(terms - 1)));
                    }
                    const Vector3 w = localToScreen(p->x, p->y, p->z, false);
                    SoundManager::playAt(sound->startTerms[pick].text, w.x, w.y, w.z);
                }
                sound = nullptr;
            }
            progress->emitted = b;
            if (b >= float(emitTotal)) setLastParticle(type, nullptr);
        }
    }
}

void ParticleEmitter::updateFollow() {
    Effect::updateFollow();
    Vector3 offset{0.0f, 0.0f, 0.0f};
    if (sortOffset > 0.0f) {
        if (Camera* camera = layerCamera()) {
            const Vector3 w = localToScreen(0.0f, 0.0f, 0.0f, false);
            Vector3 direction;
            if (camera->isPointVisible(w.x, w.y, w.z)) {
                const Vector3 forward = camera->getForwardVector();
                direction = {-forward.x, -forward.y, -forward.z};
            } else {
                const Vector3 eye = camera->getPosition();
                direction = {eye.x - w.x, eye.y - w.y, eye.z - w.z};
                float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                         direction.z * direction.z);
                if (length == 0.0f) length = 1.0f;
                direction = {direction.x / length, direction.y / length, direction.z / length};
            }
            offset = {direction.x * sortOffset, direction.y * sortOffset, direction.z * sortOffset};
        }
        // The last frame's offset comes off first, unless someone moved the
        // emitter since.
        const auto base = [](float p, float trigger, float previous) {
            return p == trigger + previous ? trigger : p;
        };
        setPosition(base(x, triggerPosition.x, cameraOffset.x) + offset.x,
                    base(y, triggerPosition.y, cameraOffset.y) + offset.y,
                    base(z, triggerPosition.z, cameraOffset.z) + offset.z);
    }
    cameraOffset = offset;
    triggerPosition = {x - offset.x, y - offset.y, z - offset.z};
    previousSpawnPoint = spawnPoint;
}

// --- Life -------------------------------------------------------------------------------------

void ParticleEmitter::advanceLifeTimer() {
    if (!isRunning()) return;
    if (lifeTime <= 0.0f && playOnce) return;
    const float dt = stepTime();
    lifeTimer += dt;
    if (lifeTimer >= lifeTime - dt) {
        const bool oneShot = playOnce;
        Reference alive(this);
        finish();
        if (alive && !oneShot) lifeTimer = 0.0f;
    }
}

void ParticleEmitter::finish() {
    if (playOnce) {
        // A listener of the finish event may delete the emitter.
        Reference alive(this);
        Effect::finish();
        if (!alive || releaseOnFinish || !finished) return;
        stopEmissionAnimations();
        cancelSounds();
        return;
    }
    ++loopCount;
    if (clearParticlesOnLoop != 0) clearParticles();
    trigger();
}

bool ParticleEmitter::isComplete() {
    if (lifeTime > 0.0f && !playOnce) return false;
    return Effect::isComplete() && !hasEmissionAnimations();
}

void ParticleEmitter::prewarmStep() {
    advanceLifeTimer();
    if (animator) {
        // One frame step, whatever time scale the last update left.
        const float speed = animator->speed();
        animator->setSpeed(1.0f);
        animator->advance();
        animator->setSpeed(speed);
    }
    spawnScheduled();
}

// --- Play states ------------------------------------------------------------------------------

void ParticleEmitter::play(float delay) {
    Effect::play(delay);
    if (started && animator) animator->resumeAnimationsOf(this);
}

void ParticleEmitter::pause() {
    Effect::pause();
    if (!(started && !paused) && animator) animator->pauseAnimationsOf(this);
}

void ParticleEmitter::stop() {
    Effect::stop();
    stopEmissionAnimations();
    cancelSounds();
}

void ParticleEmitter::setChildrenDirection(float dx, float dy, float dz) {
    setDirection(dx, dy, dz);
    setRotation(0.0f, rotationY - 90.0f, rotationX);
}

// --- The spawn --------------------------------------------------------------------------------

AdvancedParticle* ParticleEmitter::lastParticleOf(int32_t type) const {
    for (const LastParticle& entry : lastParticleByType) {
        if (entry.type == type) return entry.particle;
    }
    return nullptr;
}

void ParticleEmitter::setLastParticle(int32_t type, AdvancedParticle* particle) {
    for (LastParticle& entry : lastParticleByType) {
        if (entry.type == type) {
            entry.particle = particle;
            return;
        }
    }
    lastParticleByType.push_back({type, particle});
}

AdvancedParticle* ParticleEmitter::addAdvancedParticle(int type) {
    if (!emitting) return nullptr;
    if (type >= 0 && type < 32 && ((hiddenTypes >> uint32_t(type)) & 1u)) return nullptr;
    AdvancedParticle* p = Effect::addAdvancedParticle(type);
    if (!p) return nullptr;

    // Sized once, so the build never regrows it; a count beyond the largest
    // array gets the largest, and the animations past it are dropped.
    if (type >= 0 && type < kEmitterTypeCount) {
        const int need = std::min<int>(typeKeyframeCounts[type], kMaxParticleAnimations);
        if (p->animationCapacity < need) growParticleAnimations(p, capacityFor(need - 1));
    }

    p->width = width != 0.0f ? width : defaultParticleSize;
    p->height = height != 0.0f ? height : defaultParticleSize;
    p->scaleX = p->scaleY = size;
    p->scaleZ = 1.0f;
    p->x = spawnPoint.x;
    p->y = spawnPoint.y;
    p->z = spawnPoint.z;
    p->rotationX = spawnRotation.x;
    p->rotationY = spawnRotation.y;
    p->rotationZ = spawnRotation.z;
    setParticleBillboard(p, 2);

    currentParticle = p;
    buildTypeAnimations(type);
    currentTrack = currentKeyframe = -1;
    currentParticle = nullptr;
    setLastParticle(type, p);

    if (shapeKind != kShapeObjectQuad && shapeKind != -1) {
        if (DisplayObject* object = makeShapeObject()) {
            object->setIgnoreLighting(ignoreLighting != 0);
            addChild(object);
            // A stale entry (its particle released where nobody saw) goes.
            auto [it, inserted] = shapeObjects.try_emplace(p, object);
            if (!inserted) {
                it->second->destroy(true);
                it->second = object;
            }
            applyParticleToShapeObject(object, p);
        }
    }

    if (const int32_t group = p->sortGroup; group != 0) {
        auto it = std::find_if(sortGroupHeads.begin(), sortGroupHeads.end(),
                               [group](const SortGroupHead& h) { return h.group == group; });
        if (it == sortGroupHeads.end()) {
            sortGroupHeads.push_back({group, p});
        } else if (it + 1 != sortGroupHeads.end()) {
            moveParticleBefore(p, (it + 1)->first);
        }
    }

    if (!spawningCompanion && isTypeInUse(type)) {
        const Keyframe* billboard = getKeyframe(type, kBillboardTrack, 0);
        if (billboard && billboard->hasEnd) {
            spawningCompanion = true;
            if (AdvancedParticle* q = addAdvancedParticle(type)) {
                setParticleBillboard(q, 0);
                addParticleAnimation(q, ParticleField::RotationX, 0, kParticleRepeatClamp, kParticleValueFloat,
                                     q->rotationX + 90.0f, 0.0f, 0.0f);
                addParticleAnimation(q, ParticleField::Y, 0, kParticleRepeatClamp, kParticleValueFloat,
                                     billboard->endMin, 0.0f, 0.0f);
            }
            spawningCompanion = false;
        }
    }
    return p;
}

void ParticleEmitter::moveParticleBefore(AdvancedParticle* particle, AdvancedParticle* other) {
    // Only a particle of this list can be the anchor; before itself is where it is.
    if (!particle || !other || particle == other || !isLinked(other)) return;
    if (isLinked(particle)) unlink(particle);
    particle->next = other;
    particle->prev = other->prev;
    if (other->prev) other->prev->next = particle;
    else firstParticle = particle;
    other->prev = particle;
    ++particleCount;
}

void ParticleEmitter::applyParticleToShapeObject(DisplayObject* object, AdvancedParticle* particle) {
    if (!object || !particle) return;
    object->setPosition(particle->x, particle->y, particle->z);
    object->setRotation(particle->rotationX, particle->rotationY, particle->rotationZ);
    object->setPivot(particle->pivotX, particle->pivotY, particle->pivotZ);
    object->setScale(particle->scaleX, particle->scaleY, particle->scaleX);
    object->setFrame(particle->frame);
    object->alpha = particle->alpha;
    object->invalidateAnimated(AnimatedProperty::Alpha);
    object->setColor(truncateToInt32(particle->red), truncateToInt32(particle->green), truncateToInt32(particle->blue),
                     -1.0f);
}

void ParticleEmitter::forgetParticle(AdvancedParticle* particle) {
    if (auto it = shapeObjects.find(particle); it != shapeObjects.end()) {
        it->second->destroy(true);
        shapeObjects.erase(it);
    }
    for (LastParticle& entry : lastParticleByType) {
        if (entry.particle == particle) entry.particle = nullptr;
    }
    std::erase_if(sortGroupHeads, [particle](const SortGroupHead& h) { return h.first == particle; });
}

void ParticleEmitter::clearParticles() {
    for (auto& [particle, object] : shapeObjects) object->destroy(true);
    shapeObjects.clear();
    // Their pool blocks go back: no later spawn may read them as its predecessor.
    for (LastParticle& entry : lastParticleByType) entry.particle = nullptr;
    Effect::clearParticles();
    sortGroupHeads.clear();
}

void ParticleEmitter::removeParticlesOfType(int type) {
    const auto wanted = uint16_t(type);
    for (ParticleLink* l = firstParticle; l; l = l->next) {
        auto* p = static_cast<AdvancedParticle*>(l);
        if (p->type == wanted) forgetParticle(p);
    }
    Effect::removeParticlesOfType(type);
}

}  // namespace keld
