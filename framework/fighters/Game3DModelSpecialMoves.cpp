// The fighter's small special moves: burrowing to a point (sink, travel
// under the ground, come up), counted invisibility, placing it at a point at
// once and pulling it back onto walkable ground. The dig and the timed
// invisibility run on the global animator and delayed calls, so they follow
// the frames.
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/particles/ParticleRecords.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/FighterDirections.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"

namespace keld {

// --- Burrowing ----------------------------------------------------------------------

void Game3DModel::digTo(float px, float py, float pz, float sinkTime, float travelTime) {
    if (!fighters::allFinite(px, py, pz)) return;
    if (sinkTime == -1.0f) sinkTime = 0.25f;
    if (travelTime == -1.0f) travelTime = 0.35f;
    digTime = sinkTime;
    digStartHeight = y;
    // One frame time is the frame step: never 1 / rate, infinite at rate 0.
    const float total = sinkTime + travelTime + frameStep();
    animateProperty(this, &y, y - 4.0f * centerOffset[1], sinkTime, 1, 0.0f, AnimatedProperty::Position);
    // Delayed ones do not replace by themselves.
    globalAnimator().stopPropertyAnimationsOf(this, &x);
    globalAnimator().stopPropertyAnimationsOf(this, &z);
    animateProperty(this, &x, px, travelTime, 0, sinkTime, AnimatedProperty::Position);
    animateProperty(this, &z, pz, travelTime, 0, sinkTime, AnimatedProperty::Position);
    digBurst(x, y, z);
    stun(total, false);
    setInvulnerable(true, true, 0.0f);
    if (movement) movement->stop(false);
    playOneShot(digAnimationName, false, 0.0f);
    onDigStart();
    delayCall(SpecificFunctor(this, &Game3DModel::emergeFromDig), nullptr, total);
}

void Game3DModel::emergeFromDig() {
    if (Game3DModel* t = target) lookAt(t->x, y, t->z);
    IBattleWorld* world = currentBattleWorld();
    if (Model* ground = world ? world->groundModel() : nullptr) {
        const float start[3] = {x, y + groundProbeHeight, z};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        if (ground->raycast(start, down, hit, false, nullptr, -1, true) >= 0.0f) digStartHeight = hit[1];
    }
    animateProperty(this, &y, digStartHeight, digTime, 2, 0.0f, AnimatedProperty::Position);
    digBurst(x, digStartHeight, z);
    stun(digTime, false);
    setInvulnerable(false, true, 0.0f);
    digTime = -1.0f;
}

void Game3DModel::digBurst(float px, float py, float pz) {
    fighterEffects().spawnDirtExplosion(px, py, pz, radius * 0.025f, 0.0f);
}

// --- Placement ------------------------------------------------------------------------

void Game3DModel::placeAt(float px, float py, float pz) {
    if (!fighters::allFinite(px, py, pz)) return;
    setPosition(px, py, pz);
    if (movement) movement->stop(false);
    globalAnimator().stopPropertyAnimationsOf(this, &x);
    globalAnimator().stopPropertyAnimationsOf(this, &z);
}

void Game3DModel::snapToWalkable() {
    float p[3] = {x, y, z};
    resolveMoveTarget(p, true, true);
    setPosition(p[0], y, p[2]);
}

// --- Invisibility ---------------------------------------------------------------------

void Game3DModel::applyInvisibleLook(bool on) {
    IBattleWorld* world = currentBattleWorld();
    Game3DModel* viewer = world ? world->controlledCharacter() : nullptr;
    if (viewer && viewer->team == team) {
        // Its own side still sees it, as a dark shape.
        const auto look = [on](Model* m) {
            if (!m) return;
            m->setColorHex(on ? 0x000000 : 0xFFFFFF);
            m->setReflectionDisabled(on);
            m->setSpecularDisabled(on);
        };
        for (Model* part : parts) look(part);
        look(this);
        look(lowerBody);
    } else {
        alpha = on ? 0.0f : 1.0f;
    }
    setTargetable(on ? 2 : 1);
    for (Particle* blob : shadowBlobs) {
        if (blob) blob->alpha = on ? 0.0f : 0.75f;
    }
}

void Game3DModel::beginInvisibility() { beginTimedInvisibility(0.0f); }

void Game3DModel::beginTimedInvisibility(float seconds) {
    if (dead) return;
    if (invisibilityCount++ == 0) applyInvisibleLook(true);
    if (seconds > 0.0f) delayCall(SpecificFunctor(this, &Game3DModel::endInvisibility), nullptr, seconds);
}

void Game3DModel::endInvisibility() {
    if (!isInvisible()) return;
    if (--invisibilityCount > 0) return;
    applyInvisibleLook(false);
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::endInvisibility));
}

}  // namespace keld
