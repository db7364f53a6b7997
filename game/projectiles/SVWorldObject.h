#pragma once
// A short-lived object a shot, a skill or an ability leaves on the battle
// ground: a fire field, a poison cloud, a TNT charge, a mine, a snare trap, a
// black hole or a circle of protection (kinds 10000 to 10006, its "type").
// It works on a copy of the weapon that made it, taken when it is made: the
// copy is the object's own and goes with it, and holds its owner weakly, so
// the object keeps working (and a kill of it has no killer) once the
// creator is gone. It takes the creator's team.
//
// Simulation: its checks run on the interactive model's scan (targets in
// ascending unit number), its lifetime and the aura's end are delayed calls
// of its own, and its draws are synchronised: one damage draw per fire
// target, the black hole's kill roll and its second roll per target. The
// flame, the void, the aura, the countdown numbers and the poison's
// particles are looks and draw locally.

#include <cstdint>

#include "engine/core/object/Reference.h"
#include "framework/interaction/Game3DInteractiveModel.h"

namespace keld {

class DataCollection;
class Effect;
class GameWeapon;
class VoidExplosionEffect;

class SVWorldObject : public Game3DInteractiveModel {
public:
    static constexpr int32_t kFireField = 10000;
    static constexpr int32_t kPoisonCloud = 10001;
    static constexpr int32_t kTnt = 10002;
    static constexpr int32_t kMine = 10003;
    static constexpr int32_t kSnareTrap = 10004;
    static constexpr int32_t kBlackHole = 10005;
    static constexpr int32_t kCircleOfProtection = 10006;

    // The object, in the battle environment (IBattleServices::battleLayer);
    // null, and nothing made, without an environment, a weapon, or a weapon
    // whose owner is a fighter. A kind outside 10000-10006 is made but does
    // nothing and only goes when it expires.
    static SVWorldObject* create(int32_t kind, GameWeapon* weapon, float x, float y, float z);
    ~SVWorldObject() override;

    // --- Own fields ---------------------------------------------------------------
    int32_t kind = 0;
    // The object's weapon copy, owned: destroyed with the object.
    TypedReference<GameWeapon> sourceWeapon;
    // The black hole's void.
    TypedReference<VoidExplosionEffect> effect;
    // The creator's enemies at construction (TNT, mine, snare trap): what
    // the explosion hits. Tracked.
    DataCollection* enemyList = nullptr;
    int32_t creationRound = 0;
    // The TNT's countdown last shown; -1 before the first.
    int32_t lastCountdown = -1;

    // --- Overrides ------------------------------------------------------------------
    // The arena's expiry, the interactive update, then the kind's own step.
    void update() override;
    // Each target in range at a check: fire, poison, black hole and circle.
    void onModelInside(Game3DModel* target, bool newlyInside) override;
    // The first enemy in range sets off a mine or a snare trap.
    void onActivated() override;
    // Once: the explosion of TNT, mine and snare trap, then the object goes.
    void expire() override;

    // --- Operations -------------------------------------------------------------------
    // The circle's aura ends; nothing for other kinds.
    virtual void stopAura();
    // Cancels a pending expiry and expires after the delay (a delay that is
    // not above 0, or not a number: at the next frame).
    void expireAfter(float seconds);

    // The copy's owner while it lives, as a fighter; null without one.
    Game3DModel* copyOwner() const;

private:
    SVWorldObject(int32_t kind, GameWeapon* weapon, Game3DModel* owner, float x, float y, float z);

    // Construction step 5 for each kind.
    void setUpKind(Game3DModel* owner);
    // What needs the object in the environment: the circle's aura.
    void setUpInWorld();
    // A collection trigger only for a radius above 0: anything else
    // triggers nothing.
    void watchTargets(DataCollection* targets, float radius, float interval);

    void burnTarget(Game3DModel* target);
    void poisonTarget(Game3DModel* target);
    void pullTarget(Game3DModel* target);
    void protectTarget(Game3DModel* target);
    // The six animations toward the void, the last one's end handled by the
    // caller's choice.
    void drawIntoVoid(Game3DModel* target, bool killed);

    void emitPoisonParticle();
    void showCountdown();
    void checkWalledArea();

    bool expired_ = false;
};

}  // namespace keld
