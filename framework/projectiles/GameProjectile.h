#pragma once
// The generic projectile: one shot of a weapon flying through the battle
// world as a behaviour of update group 1000, so the registry moves it once
// per lockstep step. It flies homing (1), straight (2), riding on a target
// (3), animated (4) or along with its shooter (5), follows or ends on the
// ground, counts hits per fighter with a pierce limit, hops as a chain, draws
// trails and a shadow, plays its sounds and ends exactly once (finish). The
// hit test, the chain hop, the explosion and the launch and flight effects
// are empty hooks here; the 3D projectile and the game fill them. It works
// on a copy of the firing weapon as it was at the launch, shared with the
// weapon's other shots while the weapon stays the same
// (GameWeapon::takeShotCopy); ownWeapon makes it its own.
//
// speed and turnRate are Movable's moveSpeed and rotationSpeed; target (a
// watched fighter) hides Movable's moved object, which stays null.
//
// Sources: GameProjectile.cpp (life, launch, the flight step, ground, hits,
// finish), GameProjectileTrails.cpp (trails, beam, shadow).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/movement/Movable.h"
#include "framework/projectiles/GameProjectileTrail.h"
#include "framework/stats/Stats.h"

namespace keld {

class Animation;
class DataCollection;
class Effect;
class Game3DModel;
class GameWeapon;
class Model;
class ParticleSystem;
class SingleParticleEffects;
class Sound;
struct Particle;

using GameProjectileBase = Movable<Stats<Destructable<GameBehavior<DisplayObject>>>>;

class GameProjectile : public GameProjectileBase {
public:
    static constexpr int32_t kNoTeam = -1000;
    static constexpr int32_t kUpdateGroup = 1000;
    enum FlightMode : int32_t { kNone = 0, kHoming = 1, kStraight = 2, kRiding = 3, kAnimated = 4, kWithShooter = 5 };
    // The most particles one trail draws in a step.
    static constexpr int32_t kMaxTrailParticles = 64;

    // Every live projectile.
    static DataCollection* projectiles;
    // Null = flat ground at height 0.
    static Model* groundModel;
    // Each may be null: nothing of that system is drawn.
    static ParticleSystem* shadowParticles;
    static SingleParticleEffects* trailEffects;
    static SingleParticleEffects* trailEffectsAlt;
    // The shot effect that draws lightning bolts (IFighterEffects::makeShootingEffects).
    static Effect* beamEffects;
    // The next projectile is number 1 again (the battle world's reset).
    static void resetProjectileNumbers();

    ~GameProjectile() override;

    // --- Own fields, in order -------------------------------------------------
    int32_t groundHintIndex = -1;
    void* groundHint = nullptr;
    bool hitGround = false;
    float groundPointCache[3] = {0.0f, 0.0f, 0.0f};
    float trailOffset[3] = {0.0f, 0.0f, 0.0f};
    // Owned, in the order added.
    std::vector<GameProjectileTrail*> trails;
    GameProjectileTrail beam;
    Reference ribbonEffect;
    bool finished = false;
    bool destroyOnFinish = true;
    bool followGround = false;
    bool collideWithGround = false;
    bool faceDirection = false;
    bool hasPreviousPosition = false;
    bool hitTestEnabled = true;
    bool flatHitTest = false;
    bool useGroundHint = true;
    bool hasShadow = true;
    bool chainTargetOnly = true;
    // Bound to the int property "team".
    int32_t team = kNoTeam;
    int32_t flightMode = kNone;
    // Below 0 never reaches 0 (unlimited).
    int32_t hitsLeft = 1;
    float flightDuration = 0.0f;
    float range = 999999.0f;
    float shadowSize = 18.0f;
    float radius = 1.0f;
    float shadowLift = 0.03f;
    float groundOffset = 0.0f;
    float distanceTravelled = 0.0f;
    std::vector<std::string> hitSounds;
    std::string flightSound;
    std::string impactSound;
    Particle* attachedParticle = nullptr;
    std::vector<Particle*> attachedParticles;
    Particle* shadow = nullptr;
    // The firing weapon's copy: shared between shots (read only) or owned.
    GameWeapon* weapon = nullptr;
    // Watched.
    Object* source = nullptr;
    Sound* flightSoundInstance = nullptr;
    Reference light;
    float direction[3] = {0.0f, 0.0f, 0.0f};
    float previousPosition[3] = {0.0f, 0.0f, 0.0f};
    std::map<std::string, Vector3> displacementOffsets;
    std::map<std::string, Vector3> displacementScales;
    std::map<std::string, Vector3> directionOffsets;
    std::map<std::string, Vector3> directionScales;
    // By the fighter's serial id.
    std::map<int32_t, int32_t> hitCounts;
    bool chainAllowsRehit = false;
    float chainJumpDuration = 1.0f;
    int32_t chainHopsLeft = 1;
    DataCollection* chainCandidates = nullptr;
    // Watched.
    Game3DModel* target = nullptr;
    float aimOffset[3] = {0.0f, 0.0f, 0.0f};
    DataCollection* hitCandidates = nullptr;
    // 1, 2, ... in creation order; the trace names it (serial ids differ
    // between peers).
    int32_t projectileNumber = 0;

    // --- Overrides, in slot order ---------------------------------------------
    void destroy(bool deferred = false) override;
    Vector3 getPosition() const override;
    void setTimeScale(float scale) override;
    void pause() override;
    void resume() override;
    using GameProjectileBase::resume;
    void update() override;
    void die() override;

    // --- Added operations, in slot order ----------------------------------------
    // This step in thirtieths of a second, times the time scale.
    virtual float getTimeStep();
    virtual void setSource(Object* object);
    virtual void removeAllTrails();
    virtual GameProjectileTrail* addParticleTrail(int32_t particleType, float red, float green, float blue,
                                                  float width, float spacing, float extra);
    virtual GameProjectileTrail* addParticleTrail(int32_t particleType, int32_t red, int32_t green, int32_t blue,
                                                  float width, float spacing, float extra);
    virtual GameProjectileTrail* addTrail(int32_t kind, float red, float green, float blue, float width);
    // Colour components -1 and width -1 take the kind's defaults.
    virtual GameProjectileTrail* addTrail(int32_t kind, int32_t red, int32_t green, int32_t blue, float width);
    // Colours 0xRRGGBB; -1 and width -1 take the type's defaults.
    virtual GameProjectileTrail* setBeam(int32_t type, int32_t color1, int32_t color2, float width);
    virtual void setWeapon(GameWeapon* newWeapon);
    // The weapon, made this projectile's own first when it is shared: what
    // writes into it calls this (copy on write).
    GameWeapon* ownWeapon();
    virtual void setTarget(Game3DModel* fighter);
    // The moved object stays null: another fighter becomes the target, any
    // other object clears it.
    void setTarget(Object3D* object) override;
    virtual void updateAttachments();
    // The ground under the projectile into point; false on a ray miss.
    virtual bool findGroundBelow(float point[3], float lift);
    virtual void fireAtTarget(Game3DModel* fighter, float aimX, float aimY, float aimZ);
    // Rides to the fighter's position plus the offset over the seconds.
    virtual Animation* flyTo(Game3DModel* fighter, int32_t easing, float duration, float offsetX, float offsetY,
                             float offsetZ);
    virtual void fireAtTarget(Game3DModel* fighter, float newSpeed, float aimX, float aimY, float aimZ);
    virtual void fireInDirection(float dx, float dy, float dz);
    virtual void fireInDirectionTimed(float dx, float dy, float dz, float seconds);
    virtual void fireInDirection(float dx, float dy, float dz, float newSpeed);
    virtual void setChain(DataCollection* candidates, int32_t hops, bool allowRehit, float jumpDuration);
    virtual void rememberPosition();
    virtual void onTargetLost();
    virtual void updateChain() {}
    virtual void testHits() {}
    // A subclass's look at the launch (the first update) and along the
    // flight (every update, after the move); nothing here.
    virtual void launchEffect() {}
    virtual void flightEffect() {}
    virtual void createShadow();
    virtual void createBeamVisuals();
    virtual void updateTrails();
    virtual bool hasHit(Game3DModel* fighter) const;
    virtual void registerHit(Game3DModel* fighter);
    // True when this call finished it.
    virtual bool finish(Game3DModel* fighter);
    virtual void onFinish(Game3DModel* fighter) {}
    virtual bool usesAltTrailEffects(int32_t particleType) const;
    virtual SingleParticleEffects* trailEffectsFor(int32_t particleType) const;

    // speed and turnRate under the names of the design.
    float& speed() { return moveSpeed; }
    float& turnRate() { return rotationSpeed; }

protected:
    // Only as the base of a complete projectile.
    explicit GameProjectile(GameWeapon* firing);

private:
    void drawSparks(const GameProjectileTrail& trail, const float p[3], const float u[3], float length);
    void drawParticleTrail(const GameProjectileTrail& trail, const float p[3]);
    void drawPuffs(const GameProjectileTrail& trail);
    void drawBolts(const GameProjectileTrail& trail, const float from[3], const float to[3]);
    // withFrame: the beam's flashes, which take a frame value under the
    // effects' shared option.
    void drawFlashes(const GameProjectileTrail& trail, const float at[3], bool withFrame);
    void drawLine(const GameProjectileTrail& trail, const float p[3]);
    void drawRibbon(const GameProjectileTrail& trail, const float p[3], float length);
    Effect* ribbon(const GameProjectileTrail& trail);
};

}  // namespace keld
