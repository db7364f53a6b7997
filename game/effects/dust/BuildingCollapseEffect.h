#pragma once
// Dust and debris along the outline of a collapsing building. While the
// building exists (and the duration, when one is set, has not run out) it
// walks the four sides of the building's footprint every period, 24 units
// below the building, leaving tumbling dust that rises, slides along the
// walls, grows and fades; once the building is gone it finishes with its
// last particle. Lit by the scene, normal-blended, earth or snow coloured
// by the current land. It holds the building weakly.
//
// The period is 0.2 s with full effects ("effectsSetting" 1 or more), else
// 0.5 s; it stands in the effect's duration scale (its intensity). Rates
// apply once per frame.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/Effect.h"

namespace keld {

class Model;

class BuildingCollapseEffect : public Effect {
public:
    static constexpr int32_t kSnowTerrain = 4;
    static constexpr float kDefaultSize = 16.0f;
    // Below the building's y, the outline's height.
    static constexpr float kWalkDrop = 24.0f;
    // The walk starts this far before a side's first corner and steps along.
    static constexpr float kWalkMargin = 12.0f;
    static constexpr float kWalkStep = 15.0f;

    // Size -1 is 16 (no length of the dust scales with it).
    BuildingCollapseEffect(Model* building, float size);

    // Seconds of running after which the building is let go (0: never).
    virtual void setDuration(float seconds);

    // The dust set-up at emitPoint.
    Particle* newParticle() override;
    void integrateParticle(Particle* p, int32_t index) override;
    void updateSystem() override;

    // Frames between walks: int(frame rate x period), at least 1.
    int32_t walkFrames() const;
    // The sum of the steps of its updates.
    float runningTime() const { return runningTime_; }

    TypedReference<Model> collapsingBuilding;
    float collapseDuration = 0.0f;
    Vector3 emitPoint{};
    Vector3 emitDirection{0.0f, 0.0f, 1.0f};
    float dustSize = 24.0f;
    float dustGrowth = 0.01f;
    float dustFade = 0.01f;

private:
    // Both sides along x, then both along z; stops at the first refused
    // particle (a footprint from content may ask for millions).
    void walkOutline(Model& building);
    // One particle at the point; false when refused.
    bool dustAt(float x, float y, float z);

    float runningTime_ = 0.0f;
};

}  // namespace keld
