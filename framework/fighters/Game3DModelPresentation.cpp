// Per-frame presentation of the fighter: blob shadows from the battle's
// shared system, the legs of two-part bodies, stars over a stunned fighter
// and the floating health bar. None of it changes the battle; it draws only
// from the local random stream.

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

ParticleSystem* Game3DModel::sharedShadowSystem = nullptr;
Effect* Game3DModel::sharedBloodEffects = nullptr;
SingleParticleEffects* Game3DModel::sharedSparkEffects = nullptr;
std::string Game3DModel::floatingTextStyle;

namespace {

constexpr int32_t kWalkingState = 101;
constexpr float kHiddenBlobHeight = -1000000.0f;
constexpr float kBarFadeSeconds = 0.25f;
constexpr double kStarPeriodSeconds = 0.0333 * 8;

int32_t packColour(const HealthColor& c) {
    const auto byte = [](float v) { return int32_t(std::clamp(v, 0.0f, 255.0f)); };
    return (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
}

// The object and every descendant.
void ignoreLightingBelow(DisplayObject* object) {
    object->setIgnoreLighting(true);
    for (int32_t i = 0; i < object->getNumChildren(); ++i) ignoreLightingBelow(object->getChildAt(i));
}

// Bit for bit: a NaN that stays is no change, -0 after 0 is one.
bool differs(float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); }

}  // namespace

// --- Blob shadows ------------------------------------------------------------

bool Game3DModel::addShadowBlob() {
    ParticleSystem* shared = sharedShadowSystem;
    if (!shared) return false;
    if (shadowSystem != shared) {
        if (shadowSystem) shadowSystem->removePropertyListenersOf(this);
        shadowSystem = shared;
        shared->addPropertyListener("deleted", SpecificFunctor(this, &Game3DModel::clearShadowBlobs));
    }
    // A full system gives none; a null blob must never enter the list.
    Particle* blob = shared->newParticle();
    if (!blob) return false;
    const float n = float(shadowBlobs.size());
    shadowLift = localRandomFloat(0.1f * (n + 1.0f), 0.1f * (n + 2.0f));
    blob->width = shadowSize;
    blob->height = shadowSize;
    blob->y = groundHeight + shadowHeight + shadowLift;
    blob->rotationX = 90.0f;
    blob->alpha = 0.75f;
    shadowBlobs.push_back(blob);
    return true;
}

void Game3DModel::clearShadowBlobs() {
    shadowSystem = nullptr;
    shadowBlobs.clear();
}

void Game3DModel::hideShadowBlobs() {
    if (shadowSystem) {
        for (Particle* blob : shadowBlobs) blob->dead = 1;
    }
    shadowBlobs.clear();
}

void Game3DModel::updateShadowBlobs() {
    const FrameState* frame = frameState();
    const int32_t mode = frame ? frame->shadowsMode : -1;
    if (frame && frame->shadowsMode != 0 && castsShadows && !keepBlobShadows) {
        hideShadowBlobs();
        return;
    }
    if (shadowSize < 0.0f) shadowSize = radius > 0.0f ? 2.0f * radius : 0.75f * std::max(width, depthSize);
    if (shadowOffsets.empty()) shadowOffsets.push_back({});
    if (walkShadowOffsets.empty()) walkShadowOffsets.push_back({});

    // A standing fighter with one blob in place rewrites nothing. A walking
    // one sways its blob with the cycle; more blobs are always written.
    const bool oneStill = animationState != kWalkingState && shadowOffsets.size() == 1 && shadowBlobs.size() == 1;
    if (oneStill) {
        BlobsShown& k = blobsShown_;
        const ShadowOffset& o = shadowOffsets.front();
        const int32_t casts = castsShadows ? 1 : 0;
        const bool changed = differs(k.x, x) || differs(k.y, y) || differs(k.z, z) || differs(k.scaleX, scaleX) ||
                             differs(k.scaleZ, scaleZ) || differs(k.groundHeight, groundHeight) ||
                             differs(k.shadowHeight, shadowHeight) || differs(k.shadowLift, shadowLift) ||
                             differs(k.shadowSize, shadowSize) || differs(k.radius, radius) ||
                             differs(k.digTime, digTime) || differs(k.offsetX, o.x) || differs(k.offsetZ, o.z) ||
                             (k.blob != shadowBlobs.front()) || (k.shadowsMode != mode) ||
                             (k.castsShadows != casts) || (k.keepBlobShadows != keepBlobShadows);
        if (!changed) return;
        k = {x, y, z, scaleX, scaleZ, groundHeight, shadowHeight, shadowLift, shadowSize, radius, digTime, o.x, o.z,
             shadowBlobs.front(), mode, uint8_t(casts), keepBlobShadows};
    } else {
        blobsShown_.blob = nullptr;
    }

    float fade = 1.0f;
    if (y > groundHeight) fade = std::max(0.2f, 1.0f - (y - groundHeight) / (8.0f * radius));
    const float size = shadowSize * fade;

    // The walk cycle's position folded to 0 .. 0.5 .. 0; skeletal clips
    // have no frame to read (both frames count as -1).
    float cycle = 0.0f;
    const bool walking = animationState == kWalkingState;
    if (walking && !hasSkeletalAnimation()) {
        const float span = std::fabs(float(lastFrame) - float(firstFrame));
        if (span > 0.0f) cycle = (frameTime - float(firstFrame)) / span;
        if (cycle > 0.5f) cycle = 1.0f - cycle;
    }
    Vector3 forward{0.0f, 0.0f, 1.0f};
    if (walking) forward = getForwardVector();

    for (size_t i = 0; i < shadowOffsets.size(); ++i) {
        if (i >= shadowBlobs.size() && !addShadowBlob()) break;
        Particle* blob = shadowBlobs[i];
        blob->x = x;
        blob->z = z;
        blob->y = digTime != -1.0f ? kHiddenBlobHeight : groundHeight + shadowHeight + shadowLift;
        blob->width = size * scaleX;
        blob->height = size * scaleZ;
        const ShadowOffset base = shadowOffsets[i];
        const ShadowOffset walk = i < walkShadowOffsets.size() ? walkShadowOffsets[i] : base;
        if (walking && (walk.x != base.x || walk.z != base.z)) {
            const float ox = base.x + (walk.x - base.x) * cycle;
            const float oz = base.z + (walk.z - base.z) * cycle;
            blob->x += ox * -forward.z + oz * forward.x;
            blob->z += ox * forward.x + oz * forward.z;
        } else {
            blob->x += base.x;
            blob->z += base.z;
        }
    }
}

void Game3DModel::presentFighters(FighterTable& table) {
    // By index: a bar made here joins the scene, never the table.
    const size_t n = table.size();
    for (size_t i = 0; i < n && i < table.size(); ++i) {
        // Fighters are large and apart: the lines the next but one reads
        // are asked for while this one is written.
        if (i + 2 < n) table.fighter[i + 2]->prefetchPresentation();
        Game3DModel* f = table.fighter[i];
        if (!f->parent || f->isReleased()) continue;
        if (f->showShadow && (f->flags & kFlagIn3DLayer)) f->updateShadowBlobs();
        f->updateHealthBar();
    }
}

void Game3DModel::prefetchPresentation() const {
    // Only lines at fixed offsets: a field of a virtual base would need the
    // object's first line to find.
    __builtin_prefetch(this);
    __builtin_prefetch(&showShadow);
    __builtin_prefetch(&shadowSize);
    __builtin_prefetch(&healthBarHolder);
    __builtin_prefetch(&blobsShown_);
    __builtin_prefetch(&barShown_);
}

// --- Lower body --------------------------------------------------------------

void Game3DModel::updateLowerBody() {
    Model* legs = lowerBody;
    if (!legs) return;
    const float dx = x - previousPosition[0], dy = y - previousPosition[1], dz = z - previousPosition[2];
    const bool still = dx == 0.0f && dy == 0.0f && dz == 0.0f;
    if (dashing || (attackingWeapon && attackingWeapon->lockLegs) || still) {
        legsSynced_ = 1;
        legs->setFrame(hasSkeletalAnimation() ? -1.0f : frameTime);
        legs->playbackSpeed = playbackSpeed;
        legs->play();
        return;
    }
    // Skeletal legs that follow the body's skeleton would play their clip
    // on the body's controllers once drawn: a drawn device would then see
    // another body clip than a headless one. They copy the body only.
    if (legs->hasSkeletalAnimation() && legs->followAncestorLevel > 0) return;
    if (!legsSynced_ && !legs->isAnimationComplete()) return;
    legsSynced_ = 0;
    const Vector3 forward = getForwardVector();
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float along = std::clamp((forward.x * dx + forward.y * dy + forward.z * dz) / length, -1.0f, 1.0f);
    const float angle = std::acos(along) * 57.29578f;
    const float side = dx * -forward.z + dz * forward.x;
    const std::string* name = &legsWalkAnimationName;
    float speed = playbackSpeed;
    if (angle > 120.0f) {
        speed = -playbackSpeed;
    } else if (angle > 60.0f) {
        name = &legsWalkRightAnimationName;
        if (side < 0.0f) speed = -playbackSpeed;
        if (side == 0.0f) {
            // Straight up or down: the legs keep what they play.
            legs->play();
            return;
        }
    }
    legs->playbackSpeed = speed;
    legs->playAnimation(*name, 0.0f);
    legs->play();
    if (speed < 0.0f) legs->setFrame(legs->hasSkeletalAnimation() ? -1.0f : float(legs->lastFrame));
}

// --- Stun stars --------------------------------------------------------------

void Game3DModel::showStunEffect() {
    if (!stunShown || dead || stunTime <= 0.5f || stunStarsScale <= 0.0f) return;
    if (actionState == ACTION_KNOCKED_BACK || actionState == ACTION_KNOCKED_DOWN ||
        actionState == ACTION_GETTING_UP) {
        return;
    }
    if (stunEffectTimer.active && !stunEffectTimer.expired()) return;
    if (Effect* ring = getAuraEffect()) {
        if (Particle* star = ring->addParticle(8)) {
            const float size = 12.0f * localRandomFloat(1.3f, 1.5f) * stunStarsScale;
            star->width = size;
            star->height = size;
            // Orbit: angle 0 (about y) at the fighter's radius.
            star->rotationY = 0.0f;
            star->pivotX = radius;
            star->x = radius * std::cos(0.0f);
            star->y = centerOffset[1] * stunStarsHeight;
            star->z = radius * std::sin(0.0f);
            star->userShort = 0xFFFF;
            star->userByte = 0;
            star->userData[0] = star->userData[1] = star->userData[2] = 0.0f;
            star->alphaRate = -0.02f;
            star->frame = 12;
        }
    }
    stunEffectTimer.start(kStarPeriodSeconds);
}

// --- Health bar --------------------------------------------------------------

void Game3DModel::updateHealthBar() {
    const ReferenceObject* held = healthBarHolder.get();
    const ReferenceObject* made = barLayout_;
    auto* holder = held && held == made ? barLayout_ : healthBarHolder.as<Layout>();
    // The holder takes its bar along when something else destroys it.
    if (!holder) healthBar = nullptr;
    if (showHealthBar && !holder && !healthBar) {
        holder = new Layout(0, 5.0f, 0.0f);
        healthBarHolder = holder;
        barLayout_ = holder;
        holder->alpha = 0.0f;
        holder->alignCode = 9;
        holder->setBillboardMode(2);
        holder->setInputEnabled(false);
        if (KeldApplication* app = KeldApplication::current()) {
            if (auto* layer = dynamic_cast<Layer*>(app->sceneLayer3D())) layer->addChild(holder);
        }
        healthBar = new ProgressBar(0x00ff00, radius, 0.1f * radius, 0.0, double(maxHp), double(hp));
        healthBar->setOnTop(true);
        if (DisplayObject* back = healthBar->getChildById(UIComponent::kBackgroundId)) back->alpha = 0.5f;
        holder->addChild(healthBar);
        holder->setPivotAlign(6, 6);
    }
    if (!healthBar || !holder) return;

    // What did not change is not written again: a bar that only moved
    // moves its holder.
    BarShown& k = barShown_;
    const float lift = centerOffset[1];
    const bool shownChanged = differs(k.hp, hp) || differs(k.maxHp, maxHp) || (k.holder != holder) ||
                              (k.bar != healthBar) || (k.dead != dead) || (k.showHealthBar != showHealthBar);
    const bool moved = differs(k.x, x) || differs(k.y, y) || differs(k.z, z) || differs(k.lift, lift);
    if (!shownChanged && !moved) return;
    k = {hp, maxHp, x, y, z, lift, holder, healthBar, dead, showHealthBar};
    const Vector3 at{x, y + 2.0f * lift, z};
    if (!shownChanged) {
        holder->setPosition(at.x, at.y, at.z);
        return;
    }

    // A new range builds new segments.
    const bool rebuilt = healthBar->getRange() != double(maxHp);
    if (rebuilt) healthBar->setRange(0.0, double(maxHp));
    healthBar->setValue(false, double(hp));
    healthBar->setBarColor(packColour(getHealthColor()));
    healthBar->alpha = showHealthBar ? 1.0f : 0.0f;
    holder->setPosition(at.x, at.y, at.z);

    // Input enabled is the "shown" mark.
    const bool hurt = !dead && hp < maxHp;
    // While shown the holder ignores lighting, and the bar with it: lit, it
    // would take the scene's shade. The flag stays; only new segments need it.
    if (holder->isInputEnabled()) {
        if (rebuilt) ignoreLightingBelow(holder);
        if (!hurt) {
            animateAlpha(holder, 0, 1, kBarFadeSeconds, 0.0f, 0.0f);
            holder->setInputEnabled(false);
        }
    } else if (hurt) {
        ignoreLightingBelow(holder);
        animateAlpha(holder, 0, 1, kBarFadeSeconds, 1.0f, 0.0f);
        holder->setInputEnabled(true);
    }
}

}  // namespace keld
