// The sun's per-frame steps: its place by the time of day, whether it is on
// screen, the flare chain built and faded, the screen layout, the alpha
// easing toward its target and the overlay's alpha.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/GameEffect.h"
#include "game/effects/sky/ScreenGlow.h"
#include "game/effects/sky/SunEffect.h"

namespace keld {

namespace {

constexpr float kSunRadiansPerDegree = 3.14159265f / 180.0f;
constexpr float kFlareSide = 250.0f;
// The glare shows within this many UI units of the screen centre.
constexpr float kGlareReach = 150.0f;
// The flare axis is this multiple of the sun's offset from the centre.
constexpr float kFlareAxis = 2.4f;

}  // namespace

void SunEffect::updateSystem() {
    if (Camera* camera = glowCamera3D()) {
        ++frameCounter;
        placeSun();
        const Vector3 w = sunWorldPoint();
        camera->updateMatrices();
        const bool onScreen = visibilityCounter >= 1 && camera->isPointInViewXY(w.x, w.y, w.z);
        if (onScreen && !flareOnScreen) {
            flareOnScreen = 1;
            if (withFlareChain && overlay) buildFlareChain();
        } else if (!onScreen && flareOnScreen) {
            flareOnScreen = 0;
            fadeFlareChainOut();
        }
        if (flareOnScreen || !flareSprites.empty()) layOut(w, *camera);
        easeAlpha();
        showOverlay(w, *camera);
    }
    // The halo; nothing gates, emits or finishes the sun.
    ParticleSystem::updateSystem();
}

void SunEffect::placeSun() {
    const float a = (finiteOrZero(hour) / 24.0f * 360.0f - 90.0f) * kSunRadiansPerDegree;
    const float d = finiteOrZero(distance);
    sunOffset.y = std::sin(a) * d;
    sunOffset.z = std::cos(a) * d;
}

Vector3 SunEffect::sunWorldPoint() { return localToGlobal(nullptr, false, sunOffset.x, sunOffset.y, sunOffset.z); }

Sprite* SunEffect::makeFlare(int index) {
    DisplayObject* o = overlay.get();
    if (!o) return nullptr;
    Sprite* flare = sheetSprite(flareStyle == 1 ? 3 : 1);
    if (withTintedFlares && localRandomChance(0.75f)) {
        const int32_t kind = localRandomInt(0, 2);
        int32_t r = 170, b = 170;
        if (kind == 0 || kind == 1) r = localRandomInt(221, 255);
        if (kind == 1 || kind == 2) b = localRandomInt(221, 255);
        flare->setColor(r, 170, b);
    } else {
        flare->setColor(int32_t(GameEffect::toChannel(color1.x)), int32_t(GameEffect::toChannel(color1.y)),
                        int32_t(GameEffect::toChannel(color1.z)));
    }
    const float side = kFlareSide * flareSpriteScale;
    flare->setDimensions(side, side);
    float scale = 0.0f;
    if (index == 3 || index == 5 || index == 8) {
        scale = 1.0f - 0.07f * float(index) + localRandomFloat(-0.2f, 0.2f);
        if (index == 5) scale *= 1.2f;
    } else {
        scale = localRandomFloat(0.05f, 0.2f);
    }
    flare->setScale(scale, scale, 1.0f);
    flare->setPivotAlign(6, 6);
    o->addChild(flare);
    flareSprites.emplace_back(flare);
    flareJitter.push_back(localRandomFloat(-0.2f, 0.2f));
    flare->alpha = 0.0f;
    return flare;
}

void SunEffect::buildFlareChain() {
    for (int i = 0; i < kFlareCount; ++i) {
        Sprite* flare = nullptr;
        if (size_t(i) < flareSprites.size()) {
            flare = flareSprites[size_t(i)].get();
            // An index whose sprite has gone is skipped.
            if (!flare) continue;
            stopAnimationsOf(flare);
        } else {
            flare = makeFlare(i);
            if (!flare) continue;
        }
        animateObjectAlpha(flare, localRandomFloat(0.2f, 0.6f) * durationScale, 0.2f, kEaseLinear, 0.0f);
    }
}

void SunEffect::fadeFlareChainOut() {
    const float seconds = visibilityCounter >= 1 ? 0.3f : 0.1f;
    Animation* last = nullptr;
    for (TypedReference<Sprite>& flare : flareSprites) {
        if (Animation* fade = fadeFlareOut(flare.get(), seconds)) last = fade;
    }
    // The lists empty when the last fade ends; at once when nothing fades.
    if (last) last->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor(this, &SunEffect::onFlareFadeDone));
    else clearFlareLists();
}

void SunEffect::layOut(const Vector3& world, Camera& camera) {
    const Vector2 p = camera.worldToScreen(true, world.x, world.y, world.z);
    const Vector2 screen = uiScreenSize();
    const float dx = p.x - screen.x * 0.5f, dy = p.y - screen.y * 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);

    // From the point mirrored beyond the centre (t = 0) toward the sun (t = 1).
    const float axisX = kFlareAxis * dx, axisY = kFlareAxis * dy;
    const float startX = p.x - axisX, startY = p.y - axisY;
    const float n = float(flareSprites.size());
    for (size_t i = 0; i < flareSprites.size(); ++i) {
        Sprite* flare = flareSprites[i].get();
        if (!flare) continue;
        const float t = (float(i) + flareJitter[i]) / n;
        setGlowPosition(*flare, startX + axisX * t, startY + axisY * t);
    }

    if (Sprite* glare = glareSprite.get()) {
        setGlowPosition(*glare, p.x, p.y);
        const float f = 1.0f - r / kGlareReach;
        setGlowScale(*glare, f > 0.0f ? f * glareScale : 0.0f);
        setGlowAlpha(*glare, f > 0.0f ? std::min(1.0f, 1.5f * f) : 0.0f);
    }
    if (Sprite* halo = haloSprite.get()) {
        keepCentred(*halo);
        setGlowPosition(*halo, p.x, p.y);
        const float side = 0.25f * std::min(screen.x, screen.y);
        const float d = side > 0.0f ? r / side : 0.0f;
        setGlowScale(*halo, haloScale * size * 1.5f * std::max(0.2f, d));
        setGlowAlpha(*halo, glowAlphaAt(d, 0.07f, 0.25f));
    }
}

void SunEffect::easeAlpha() {
    const float eased = alpha + (targetAlpha - alpha) * frameFactor() * alphaRate;
    setGlowAlpha(*this, eased);
}

void SunEffect::showOverlay(const Vector3& world, Camera& camera) {
    DisplayObject* o = overlay.get();
    if (!o) return;
    float shown = 0.0f;
    if (flareOnScreen) {
        shown = alpha;
    } else if (!flareSprites.empty()) {
        // A chain fading out stays while the sun is ahead, not mirrored
        // onto the screen from behind.
        const Vector3 forward = camera.getForwardVector();
        const Vector3 eye = camera.getPosition();
        const float ahead = forward.x * (world.x - eye.x) + forward.y * (world.y - eye.y) + forward.z * (world.z - eye.z);
        shown = ahead >= 0.0f ? alpha : 0.0f;
    }
    setGlowAlpha(*o, shown);
    o->setVisible(visibilityCounter);
}

}  // namespace keld
