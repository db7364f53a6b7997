#pragma once
// The battle's outline of shielded buildings: an AuraEffect of which the
// battle world keeps one (FortifyEffects::current, the one made last). While
// its display runs (fortifyFrames above 0, one less each update) it sends,
// on every sixth frame left, rising orange sparks along the footprint of
// each building ("modelType" 2 among the fighters) that was drawn in the
// frame before, whose "shieldCount" is not 0 and that is targetable. A spark
// waits out its start delay (a negative age) unseen. It uses the aura's
// recipes but none of its named auras; it stands at the world's origin and
// its sparks at world points.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "game/effects/auras/AuraEffect.h"

namespace keld {

class Model;

class FortifyEffects : public AuraEffect {
public:
    // The frames of an open-ended display (fortifyFor with a negative time).
    static constexpr int32_t kOpenEnded = 999999;
    static constexpr int32_t kWalkEvery = 6;
    // The outline: this far outside the footprint, sparks this far apart,
    // starting this far below the building's origin.
    static constexpr float kEdgeMargin = 12.0f;
    static constexpr float kEdgeStep = 15.0f;
    static constexpr float kBelowBuilding = 12.0f;

    // The one made last; cleared when it goes.
    static FortifyEffects* current;

    // Started at once, size 1.
    FortifyEffects();
    ~FortifyEffects() override;

    void stopFortify() { fortifyFrames = 0; }
    // fortifyFrames = max(fortifyFrames, framesFor(seconds, frame rate)).
    void fortifyFor(float seconds);
    // seconds x rate as whole frames, held to the int range (NaN 0); a
    // negative time is open-ended.
    static int32_t framesFor(float seconds, float rate);

    // Types 6, 7 and 10 get the outline's recipes, the others the aura's.
    Particle* addParticle(int type) override;
    // A waiting spark only ages; it shows and moves from its start.
    void integrateParticle(Particle* p, int32_t index) override;
    // Inactive: nothing at all. Otherwise the count, the walk on every sixth
    // frame left, then the aura's frame.
    void updateSystem() override;
    // Sparks along one building's footprint; false once the particle limit
    // refuses one (the walk ends for the frame).
    bool outline(Model& building);

    int32_t fortifyFrames = 0;
    Vector3 edgeDirection{0.0f, 0.0f, 0.0f};
    Vector3 emissionPoint{0.0f, 0.0f, 0.0f};
    TypedReference<Model> building;

private:
    void walkBuildings();
    // One spark (type 7) at the point; false when refused.
    bool sparkAt(float x, float y, float z);
    void setUpOutlineSpark(Particle* p, int type);
    void setUpOutlineSheet(Particle* p);
};

}  // namespace keld
