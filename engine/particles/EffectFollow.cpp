// Following a display object (at one of its attach points, with its alpha),
// and the followed point handed to the children of a trail effect.
#include "engine/core/animation/AnimatorObject.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/AttachPointSource.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

constexpr const char* kDeletedEvent = "deleted";

Vector3 plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The attach point in the target's own space; the origin when it has none.
Vector3 attachPosition(DisplayObject* target, const std::string& name) {
    if (auto* model = dynamic_cast<Model*>(target)) {
        const auto p = model->getAttachPointPosition(name, false);
        return {p[0], p[1], p[2]};
    }
    Vector3 p{0.0f, 0.0f, 0.0f};
    if (auto* source = dynamic_cast<AttachPointSource*>(target); source && source->getAttachPointPosition(name, false, p)) {
        return p;
    }
    return {0.0f, 0.0f, 0.0f};
}

// Only models report an attach point's rotation; others keep none.
void attachTransform(DisplayObject* target, const std::string& name, Vector3& position, Vector3& rotation) {
    rotation = {0.0f, 0.0f, 0.0f};
    if (auto* model = dynamic_cast<Model*>(target)) {
        float p[3], r[3];
        model->getAttachPointTransform(name, p, r, false);
        position = {p[0], p[1], p[2]};
        rotation = {r[0], r[1], r[2]};
        return;
    }
    position = attachPosition(target, name);
}

}  // namespace

void Effect::follow(DisplayObject* target, const std::string& attachment, bool alphaToo, bool rotationToo,
                    float offsetX, float offsetY, float offsetZ) {
    if (DisplayObject* old = followTarget.get()) old->removeNamedEventListenersOf(kDeletedEvent, this);
    followTarget = target;
    if (!target) return;
    followAttachment = attachment;
    followOffset = {offsetX, offsetY, offsetZ};
    followAlpha = alphaToo;
    followAttachmentRotation = rotationToo;
    target->addNamedEventListener(kDeletedEvent, SpecificFunctor(this, &Effect::unfollow));
    applyFollow();
}

void Effect::follow(Object3D* target, const std::string& attachment, bool alphaToo, bool rotationToo,
                    float offsetX, float offsetY, float offsetZ) {
    follow(dynamic_cast<DisplayObject*>(target), attachment, alphaToo, rotationToo, offsetX, offsetY, offsetZ);
}

void Effect::unfollow() {
    // A target forgotten by hand must not stop the effect when it dies later.
    if (DisplayObject* old = followTarget.get()) old->removeNamedEventListenersOf(kDeletedEvent, this);
    followTarget = nullptr;
    followAttachment.clear();
    followOffset = {0.0f, 0.0f, 0.0f};
    followAlpha = false;
    followAttachmentRotation = false;
    if (!stopWhenTargetLost) return;
    releaseOnFinish = true;
    for (auto& c : childEffects) {
        if (Effect* child = c.get()) child->releaseOnFinish = true;
    }
    stop();
}

void Effect::applyFollow() {
    Vector3 w{x, y, z};
    DisplayObject* target = followTarget.get();
    const bool live = target && !target->isReleased();
    if (live) {
        if (followAttachment.empty()) {
            w = target->localToGlobal(nullptr, false, followOffset.x, followOffset.y, followOffset.z);
        } else if (target == parent || !followAttachmentRotation) {
            const Vector3 p = plus(attachPosition(target, followAttachment), followOffset);
            w = target->localToGlobal(nullptr, false, p.x, p.y, p.z);
        } else {
            Vector3 p, r;
            attachTransform(target, followAttachment, p, r);
            p = plus(p, followOffset);
            w = target->localToGlobal(nullptr, false, p.x, p.y, p.z);
            const Vector3 wr = target->localToGlobalPoint(r.x, r.y, r.z);
            setRotation(wr.x, wr.y, wr.z);
        }
        if (!childEffects.empty() && trail) {
            const Vector3 own = globalToLocal(false, 0, w.x, w.y, w.z);
            for (auto& c : childEffects) {
                Effect* child = c.get();
                if (!child) continue;
                if (!child->trail) {
                    child->setPosition(own.x, own.y, own.z);
                } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(child)) {
                    // The spawn point moves; particles already out stay put.
                    emitter->spawnPoint = child->globalToLocal(false, 0, w.x, w.y, w.z);
                }
            }
        } else if (parent) {
            const Vector3 p = parent->globalToLocal(false, 0, w.x, w.y, w.z);
            setPosition(p.x, p.y, p.z);
        }
        if (followAlpha) {
            const bool animated = globalAnimator().isAnimating(this, &alpha, true);
            alpha = animated ? alpha * target->alpha : target->alpha;
            queueCumulative();
            setVisible(target->visibilityCounter);
        }
    }
    for (auto& owned : lights) {
        Light* light = owned.light.get();
        if (!light) continue;
        const Vector3 p = live && trail ? plus(w, owned.offset)
                                        : localToGlobal(nullptr, false, owned.offset.x, owned.offset.y, owned.offset.z);
        light->setPosition(p.x, p.y, p.z);
    }
}

void Effect::setChildrenSpawnPoint(float px, float py, float pz) {
    if (childEffects.empty() || !trail) return;
    const Vector3 p = globalToLocal(false, 0, px, py, pz);
    for (auto& c : childEffects) {
        if (auto* emitter = dynamic_cast<ParticleEmitter*>(c.get())) {
            emitter->spawnPoint = emitter->globalToLocal(false, 0, px, py, pz);
        }
    }
    for (auto& owned : lights) owned.offset = plus(owned.baseOffset, p);
}

}  // namespace keld
