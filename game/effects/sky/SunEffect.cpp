#include "game/effects/sky/SunEffect.h"

#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer.h"
#include "engine/display/sprite/Sprite.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/GameEffect.h"
#include "game/effects/sky/ScreenGlow.h"

namespace keld {

namespace {

constexpr const char* kSunHaloTexture = "sunHalo.pvr";
constexpr const char* kSunGlowTexture = "gradient_radial.png";
constexpr float kSunSheetSide = 128.0f;
constexpr int kSunCentre = 6;
constexpr float kGlareSide = 420.0f;
constexpr float kCoreShare = 0.6f;
constexpr float kGlowSide = 800.0f;
constexpr float kGlowAlpha = 0.3f;
constexpr float kStreakLength = 20000.0f;
constexpr float kStreakHeight = 20.0f;
// Degrees a 1/30 s tick the glare turns when it has no streak.
constexpr float kGlareSpin = 0.75f;
constexpr float kHaloSide = 2000.0f;
constexpr float kSparkleSide = 800.0f;
constexpr float kSunSortDistance = 100.0f;

void sunTint(Sprite& s, const Vector3& colour) {
    s.setColor(int32_t(GameEffect::toChannel(colour.x)), int32_t(GameEffect::toChannel(colour.y)),
               int32_t(GameEffect::toChannel(colour.z)));
}

void scaleRates(Particle* p, float f) {
    p->rotationRateX *= f;
    p->rotationRateY *= f;
    p->rotationRateZ *= f;
}

void scaleSizes(Particle* p, float f) {
    p->scaleX *= f;
    p->scaleY *= f;
    p->scaleZ *= f;
}

}  // namespace

SunEffect::SunEffect(float size, float intensity) : Effect(GameEffect::validSize(size), finiteOrZero(intensity)) {
    className_ = "SunEffect";
    setTexture(kSunParticlesSheet, kSunSheetSide, kSunSheetSide);
    setFrameLayout(4, 2, 2);
    setOnTop(true);
    setIgnoreLighting(true);
    // The effect itself, not what hangs below it.
    setIgnoreFogRecursive(true, false);
    setBillboardMode(2);
    setCullMode(1, true);
    // Mode 4 is taken as 2: rates per 1/30 s tick.
    integrationMode = 4;
    setColor1(255, 255, 221, 0.9f);
    setColor2(255, 255, 255, 0.9f);
}

SunEffect::~SunEffect() {
    dropOverlay();
    flareSprites.clear();
    flareJitter.clear();
}

// --- Trigger ---------------------------------------------------------------------------------

void SunEffect::trigger() {
    Effect::trigger();
    makeOverlay();
    // The world halo: three layers, each turning its own way.
    addParticlesOfType(1, kHalo);
    if (Particle* second = addParticle(kHalo)) {
        scaleSizes(second, 0.75f);
        second->red = GameEffect::toChannel(float(second->red) + (color2.x - float(second->red)) * 0.5f);
        second->green = GameEffect::toChannel(float(second->green) + (color2.y - float(second->green)) * 0.5f);
        second->blue = GameEffect::toChannel(float(second->blue) + (color2.z - float(second->blue)) * 0.5f);
        scaleRates(second, 0.8f);
    }
    if (Particle* third = addParticle(kHalo)) {
        scaleSizes(third, 0.5f);
        GameEffect::setScaledColor(third, color2, 1.0f);
        scaleRates(third, 0.6f);
    }
}

void SunEffect::dropOverlay() {
    DisplayObject* old = overlay.get();
    overlay.reset();
    if (!old) return;
    old->removePropertyListenersOf(this);
    if (DisplayObject* parent = old->parent) parent->destroyChild(old);
    else old->destroy(true);
}

void SunEffect::makeOverlay() {
    if (Layer* layer = glowLayer2D()) {
        // A second trigger replaces the overlay: the first goes with its
        // sprites instead of staying on screen as it was.
        if (overlay) {
            dropOverlay();
            clearFlareLists();
            flareOnScreen = 0;
        }
        auto* o = new DisplayObject();
        overlay.reset(o);
        o->addPropertyListener("deleted", SpecificFunctor(this, &SunEffect::onOverlayDeleted));
        layer->addChildAt(o, 0);
    }
    DisplayObject* o = overlay.get();
    if (!o) return;
    if (withGlare || withStreak || withGlow) makeGlare(*o);
    if (withHaloSprite) {
        auto* halo = new Sprite(kSunHaloTexture, 0.0f, 0.0f);
        halo->alpha = 0.0f;
        halo->setPivotAlign(kSunCentre, kSunCentre);
        halo->sortDepthFixed = kSunSortDistance;
        halo->setIgnoreLighting(true);
        o->addChildAt(halo, 0);
        haloSprite.reset(halo);
    }
}

Sprite* SunEffect::sheetSprite(int cell) {
    auto* s = new Sprite(kSunParticlesSheet, kSunSheetSide, kSunSheetSide);
    s->setFrameLayout(4, 2, 2);
    s->setFrame(float(cell));
    return s;
}

void SunEffect::makeGlare(DisplayObject& container) {
    Sprite* glare = sheetSprite(2);
    glare->alpha = 0.0f;
    sunTint(*glare, color1);
    glare->setDimensions(kGlareSide, kGlareSide);
    glare->setPivotAlign(kSunCentre, kSunCentre);
    if (!withStreak) {
        auto* spin = AnimationTemplated<FloatRotationTransform>::allocate();
        spin->setAnimationTarget(glare);
        spin->setValueAddress(&glare->rotationZ);
        spin->setContinuous(kGlareSpin);
        globalAnimator().addAnimation(spin, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
    }
    container.addChild(glare);
    glareSprite.reset(glare);

    // The glare's pivot applies to its children too: they are placed from
    // its corner, at its centre.
    const float midX = glare->width / 2.0f, midY = glare->height / 2.0f;
    Sprite* core = sheetSprite(2);
    sunTint(*core, color2);
    const float coreSide = kCoreShare * glare->height;
    core->setDimensions(coreSide, coreSide);
    core->setPivotAlign(kSunCentre, kSunCentre);
    core->setPosition(midX, midY, 0.0f);
    glare->addChild(core);
    glareCore.reset(core);

    if (withGlow) {
        auto* glow = new Sprite(kSunGlowTexture, 0.0f, 0.0f);
        glow->alpha = kGlowAlpha;
        sunTint(*glow, color1);
        glow->setDimensions(kGlowSide, kGlowSide);
        glow->setPivotAlign(kSunCentre, kSunCentre);
        glow->setPosition(midX, midY, 0.0f);
        glare->addChildAt(glow, 0);
    }
    if (withStreak) {
        Sprite* streak = sheetSprite(0);
        streak->alpha = kGlowAlpha;
        sunTint(*streak, color1);
        streak->setDimensions(kStreakLength * size, kStreakHeight * size);
        streak->setPivotAlign(kSunCentre, kSunCentre);
        streak->setPosition(midX, midY, 0.0f);
        glare->addChildAt(streak, 0);
    }
}

// --- Particles -------------------------------------------------------------------------------

Particle* SunEffect::addParticle(int type) {
    Particle* p = Effect::addParticle(type);
    if (!p) return nullptr;
    GameEffect::setScaledColor(p, color1, 1.0f);
    switch (type) {
    case kHalo:
        p->frame = 0;
        p->width = p->height = kHaloSide * size;
        // Counted with this particle: odd turns one way, even the other.
        p->rotationRateZ = particleCount % 2 == 1 ? 1.0f : -1.0f;
        break;
    case kSparkle:
        p->frame = 1;
        p->width = p->height = kSparkleSide * size * localRandomFloat(0.8f, 1.2f);
        p->rotationZ = localRandomFloat(-5.0f, 5.0f);
        p->alpha = localRandomFloat(0.3f, 0.75f);
        break;
    default: break;
    }
    return p;
}

void SunEffect::integrateParticle(Particle* p, int32_t index) {
    Effect::integrateParticle(p, index);
    if (p->type == kHalo) {
        p->x = sunOffset.x;
        p->y = sunOffset.y;
        p->z = sunOffset.z;
    }
    if (p->dead) return;
    if (p->alphaRate < 0.0f && p->alpha <= 0.0f) p->dead = 1;
}

// --- Operations ------------------------------------------------------------------------------

void SunEffect::setOccluded(bool on) {
    if (uint8_t(on) == occluded) return;
    occluded = uint8_t(on);
    targetAlpha = on ? 0.0f : 1.0f;
}

Vector3 SunEffect::getSunPosition(bool world) {
    if (finiteOrZero(distance) == 0.0f) return localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
    return world ? sunWorldPoint() : sunOffset;
}

void SunEffect::setFlareStyle(int32_t style) {
    if (style == flareStyle) return;
    flareStyle = style;
    for (TypedReference<Sprite>& flare : flareSprites) fadeFlareOut(flare.get(), 0.1f);
    clearFlareLists();
}

void SunEffect::clearFlareLists() {
    flareSprites.clear();
    flareJitter.clear();
}

void SunEffect::onOverlayDeleted(int32_t) {
    DisplayObject* o = overlay.get();
    if (!o || !isReleased()) return;
    o->removePropertyListenersOf(this);
    overlay.reset();
}

Animation* SunEffect::fadeFlareOut(Sprite* flare, float seconds) {
    Animation* fade = animateObjectAlpha(flare, 0.0f, seconds, kEaseLinear, 0.0f);
    if (fade) fade->setRemoveTargetWhenDone(true);
    return fade;
}

void SunEffect::onFlareFadeDone(Event*) { clearFlareLists(); }

}  // namespace keld
