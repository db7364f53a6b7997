#pragma once
// A combatant's aura: one particle system at its feet that moves with it and
// carries any number of named auras. Each aura (an AuraRecord) emits the
// particles of one numbered recipe, its type 0 to 39, in its colour at its
// interval for its duration (0 or less: until removed). Types 4, 5, 12, 13
// and 15 to 21 emit once and keep their particles until the aura goes (then
// they fade at -0.1 a tick); types 36 to 38 make spinning energy rings
// (tubes named "energy") instead of particles; a type outside 0-39 makes
// nothing visible.
//
// Once a frame the records are walked in name order, each visited once:
// while a record emits the effect takes its size, strength and colours, and
// gives them back after the walk; a record whose duration runs out goes in
// the same frame, the ones after it are still visited. A refused particle
// (the system's limit) is skipped; the record's clock still moves.
//
// The effect is not started by its constructor and is kept when it finishes
// (release-when-finished off). With a parent and keepUpright the placement
// cancels the parent's rotation. Presentation only: local draws.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "game/effects/GameEffect.h"

namespace keld {

struct AuraRecord {
    uint32_t type = 0;
    // Stamped, as 16 bits, on the aura's particles.
    int32_t id = 0;
    // Seconds left; 0 or less: until removed.
    float duration = 0.0f;
    // The effect's size while this aura emits.
    float size = 1.0f;
    // Above 0: the peak alpha of types 4, 5, 12, 13, 21, 32 and 36 to 38.
    float alphaTarget = -1.0f;
    Vector3 color{255.0f, 255.0f, 255.0f};
    Vector3 secondColor{255.0f, 255.0f, 255.0f};
    Vector3 thirdColor{255.0f, 255.0f, 255.0f};
    // Seconds between emissions (0: every frame).
    float interval = 0.0f;
    // auraClock at the last emission; 1e9 once a one-shot type has emitted.
    float lastEmission = 0.0f;
    int32_t refCount = 1;
    // Spread and speed multiplier of the recipes (0: each recipe's default).
    float strength = 0.0f;
};

class AuraEffect : public GameEffect {
public:
    using AuraMap = std::map<std::string, AuraRecord, std::less<>>;

    static constexpr uint32_t kTypeCount = 40;
    static constexpr int32_t kMaxAuraId = 32000;
    // The id a removed one-shot aura's particles take.
    static constexpr uint16_t kFadingId = 0xFFFF;
    // lastEmission of a one-shot aura that has emitted.
    static constexpr float kEmittedOnce = 1e9f;

    explicit AuraEffect(float size);

    bool hasAura(std::string_view name) const;
    AuraRecord* findAura(std::string_view name);
    // The new or merged record. A negative interval is the type's default;
    // a size, duration or interval that is not finite counts as 0.
    AuraRecord* addAura(std::string_view name, int32_t type, int32_t r, int32_t g, int32_t b, float size, float duration,
                        float interval, float strength);
    // Nothing for a name that is not present.
    void removeAura(std::string_view name);
    void removeAllAuras();
    int32_t auraCount() const { return int32_t(auras_.size()); }
    const AuraMap& auras() const { return auras_; }
    // A charging orb's latch: set when it burst at full charge, cleared
    // while it charges.
    bool chargeBurst = false;

    // The interval a negative one stands for.
    static float defaultInterval(uint32_t type);
    // Types 4, 5, 12, 13 and 15 to 21.
    static bool isOneShot(uint32_t type);
    // Types 4, 5 and 13 emit a second particle at their single emission.
    static bool emitsTwice(uint32_t type);
    // With a parent: rotation order 1 and the parent's rotation negated
    // (written only when it changed), so the effect stays upright on a
    // turning parent.
    static void cancelParentRotation(DisplayObject& effect);

    // The recipe of the type; null for the energy rings (36 to 38), for a
    // refused particle and for a type outside 0-39 (whose particle is
    // released at once). While an aura emits its id is stamped on it.
    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    // Nothing: no sound, lights or child effects.
    void trigger() override {}
    // With a parent and keepUpright: rotation order 1 and the parent's
    // rotation negated; then the target is followed.
    void updateFollow() override;

    // The record emitting now, or null.
    const AuraRecord* currentAura() const { return current_; }
    // The current aura's strength above 0, else 1 (X1); not 0, else 1 (X0).
    float strengthAbove0() const { return emitStrength > 0.0f ? emitStrength : 1.0f; }
    float strengthNot0() const { return emitStrength != 0.0f ? emitStrength : 1.0f; }

    float auraClock = 0.0f;
    // The strength of the aura emitting now (0 otherwise).
    float emitStrength = 0.0f;
    int32_t nextAuraId = 0;
    uint8_t keepUpright = 1;
    uint8_t countReferences = 1;
    uint8_t replaceExisting = 1;
    uint8_t groundLayer = 1;

protected:
    // The record walk (or, once stopped, the wait for the last particle).
    void beginFrame() override;

private:
    enum AuraDamping { kD09 = 0, kD08 = 1, kD12 = 2 };

    void emitRecord(AuraRecord& record);
    void eraseRecord(AuraMap::iterator it);
    // A new particle of the type with the current aura's id, or null.
    Particle* stampedParticle(int type);
    void steer(Particle* p);
    // The steps every type takes after its own.
    void finishIntegration(Particle* p);

    // The recipes, by family.
    Particle* addMotes(int type);
    void setUpMote(Particle* p, int type, bool flat);
    void setUpFlameSheet(Particle* p);
    void setUpRisingSpark(Particle* p, int type);
    void setUpSparkTail(Particle* p);
    void setUpOrbitingSpark(Particle* p, int type);
    void setUpSparkBurst(Particle* p);
    void setUpChargeSpark(Particle* p);
    void setUpWisp(Particle* p);
    void setUpHalo(Particle* p, int type);
    void setUpGroundRing(Particle* p, int type);
    void setUpMovingRing(Particle* p, int type);
    void setUpShell(Particle* p);
    void setUpGlint(Particle* p);
    void setUpDriftingMote(Particle* p);
    void setUpEmber(Particle* p);
    void setUpExpandingRing(Particle* p);
    void addEnergyRing(int type);

    // The current aura's peak alpha when it sets one (above 0), else 0.
    float alphaTarget() const;

    AuraMap auras_;
    AuraRecord* current_ = nullptr;
    // T, the frame time, read once a frame for the steering.
    float frameTime_ = 1.0f / 30.0f;
};

}  // namespace keld
