#pragma once
// The fiery explosion of the battles: a ring of fireballs thrown outward
// that shrink and shed smoke, dark debris falling, yellow embers, a short
// flash, fire billows, a large shock ring, a flat glow disc and, on the
// ground, a black scorch mark. Fire is drawn additively and smoke normally:
// triggered in additive mode the explosion splits into a normal-blended host,
// which only gathers smoke, and an additive copy as its child (index 0),
// which emits the burst. It ends by fading (see GameEffect).
//
// Sources: ExplosionEffect.cpp (construction, trigger, frame, smoke, fade),
// ExplosionEffectParticles.cpp (each type's set-up and integration).

#include <cstdint>

#include "engine/core/object/Reference.h"
#include "game/effects/GameEffect.h"

namespace keld {

class ExplosionEffect : public GameEffect {
public:
    // Particle types.
    enum Type : uint16_t {
        kFlash = 0,
        kFireBillow = 1,
        kShockRing = 2,
        kFireball = 3,
        kSmoke = 4,
        kScorchMark = 5,
        kDebris = 6,
        kEmber = 7,
        kGlowDisc = 8,
    };
    static constexpr int kTypeCount = 9;

    // Every variant builds variant 0's recipe.
    ExplosionEffect(int32_t variant, float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    // Both recompute colorShiftRate with a new draw.
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    void setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    // A smoke particle made from a fireball; a copy forwards it to its host
    // and returns none (also, making none, when the host is gone).
    Particle* spawnSmoke(Particle* fireball);
    // Begins the end: fireballs of a host or lone explosion become smoke,
    // every particle fades, triggered is cleared.
    void beginFadeOut();
    // Makes this explosion the additive copy of `host`.
    void copySettingsFrom(ExplosionEffect* host);

    // The host of a copy; null for a host or lone explosion, and once the
    // host is gone.
    ExplosionEffect* host() const { return linkedParent.get(); }
    bool isCopy() const { return isCopy_; }

    float elapsed = 0.0f;
    bool hasAdditiveCopy = false;
    int32_t fireballIndex = 0;
    Vector3 colorShiftRate{0.0f, 0.0f, 0.0f};
    TypedReference<ExplosionEffect> linkedParent;
    int32_t variant = 0;
    int32_t fireballCount = 10;
    bool onGround = true;
    bool withGroundDisc = true;
    bool withScorch = true;
    bool withEmbers = true;
    bool withFlash = true;
    bool additiveSplit = true;

protected:
    void beginFrame() override;
    void afterParticles() override;

private:
    // The draw r of the last colour change.
    void drawShiftRate();
    void updateShiftRate();
    // The burst, in its order.
    void emitBurst();
    // Flash and billow colour: primary + n per channel, at most 254.
    void brightPrimary(Particle* p);

    void setUpFlash(Particle* p);
    void setUpBillow(Particle* p);
    void setUpShockRing(Particle* p);
    void setUpFireball(Particle* p);
    void setUpScorch(Particle* p);
    void setUpDebris(Particle* p);
    void setUpEmber(Particle* p);
    void setUpGlowDisc(Particle* p);

    float shiftDraw_ = 0.1f;
    bool isCopy_ = false;
};

}  // namespace keld
