#include "game/effects/dust/BuildingCollapseEffect.h"

#include <algorithm>
#include <utility>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/model/Model.h"
#include "game/effects/GameEffect.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr float kCollapseFullEffectsPeriod = 0.2f;
constexpr float kReducedEffectsPeriod = 0.5f;
constexpr float kSlowUntilAge = 30.0f;

}  // namespace

BuildingCollapseEffect::BuildingCollapseEffect(Model* building, float size) : Effect(0.5f, 1.0f) {
    className_ = "BuildingCollapseEffect";
    collapsingBuilding.reset(building);
    this->size = size == -1.0f ? kDefaultSize : size;
    setLit();
    setIgnoreLighting(false);
    clearInvisibleParticles = 1;
    setBlendMode(0);
    setTexture(kSingleParticlesSheet, 128.0f, 128.0f);
    setFrameLayout(16, 4, 4);
    durationScale = gameState().profileInt("effectsSetting") >= 1 ? kCollapseFullEffectsPeriod : kReducedEffectsPeriod;
    setColor1Packed(0x644B3C, 0.9f);
    setColor2Packed(0x6F5342, 0.9f);
    setColor3Packed(0xA8A47F, 0.9f);
    if (gameState().currentTerrainType() == kSnowTerrain) {
        setColor1Packed(0xAAAAAA, 0.9f);
        setColor2Packed(0xEEEEEE, 0.9f);
        setColor3Packed(0xFFFFFF, 0.9f);
    }
    setBillboardMode(2);
}

void BuildingCollapseEffect::setDuration(float seconds) { collapseDuration = seconds; }

int32_t BuildingCollapseEffect::walkFrames() const {
    // Below one frame (an unpaced clock, a tiny period) every frame walks.
    const float frames = frameRate() * durationScale;
    if (!(frames >= 1.0f)) return 1;
    return int32_t(std::min(frames, 1.0e9f));
}

// --- The walk ------------------------------------------------------------------------------

bool BuildingCollapseEffect::dustAt(float x, float y, float z) {
    emitPoint = Vector3{x, y, z};
    return addParticles(1) != nullptr;
}

void BuildingCollapseEffect::walkOutline(Model& building) {
    const float y0 = building.y - kWalkDrop;
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
    building.getBounds(lo, hi);
    const Vector3 a = building.localToGlobal(nullptr, false, lo[0], lo[1], lo[2]);
    const Vector3 b = building.localToGlobal(nullptr, false, hi[0], hi[1], hi[2]);
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minZ = std::min(a.z, b.z), maxZ = std::max(a.z, b.z);
    // Points by index: a step added to a large start would not move it.
    emitDirection = Vector3{0.0f, 0.0f, 1.0f};
    for (int32_t i = 0;; ++i) {
        const float x = minX - kWalkMargin + kWalkStep * float(i);
        if (!(x < maxX + kWalkMargin)) break;
        if (!dustAt(x, y0, maxZ) || !dustAt(x, y0, minZ)) return;
    }
    emitDirection = Vector3{1.0f, 0.0f, 0.0f};
    for (int32_t i = 0;; ++i) {
        const float z = minZ - kWalkMargin + kWalkStep * float(i);
        if (!(z < maxZ + kWalkMargin)) break;
        if (!dustAt(maxX, y0, z) || !dustAt(minX, y0, z)) return;
    }
}

// --- Particles --------------------------------------------------------------------------------

Particle* BuildingCollapseEffect::newParticle() {
    Particle* p = Effect::newParticle();
    if (!p) return nullptr;
    const float a = localRandomFloat(0.6f, 1.6f);
    p->width = p->height = dustSize * a;
    p->x = emitPoint.x + localRandomFloat(-3.0f, 3.0f);
    p->y = emitPoint.y + localRandomFloat(-3.0f, 3.0f);
    p->z = emitPoint.z + localRandomFloat(-3.0f, 3.0f);
    p->rotationX = p->rotationY = 0.0f;
    p->rotationZ = float(localRandomInt(0, 360));
    p->scaleX = p->scaleY = 1.0f;
    p->frame = uint16_t(localRandomInt(0, 2));
    const int32_t pick = localRandomInt(0, 2);
    const Vector3& colour = pick == 0 ? color1 : pick == 1 ? color2 : color3;
    GameEffect::setScaledColor(p, colour, localRandomFloat(0.8f, 1.2f));
    p->alpha = localRandomFloat(0.6f, 0.8f);
    // Along the side either way, up, and a little across it.
    const Vector3 d = emitDirection;
    const Vector3 e{-d.z, 0.0f, d.x};
    const float u = localRandomFloat(-2.0f, 2.0f);
    const float rise = localRandomFloat(1.0f, 3.5f);
    const float across = localRandomFloat(-0.1f, 0.1f);
    const Vector3 v = (e * u + Vector3{0.0f, rise, 0.0f} + d * across) * localRandomFloat(0.9f, 1.1f);
    p->velocityX = v.x, p->velocityY = v.y, p->velocityZ = v.z;
    p->rotationRateZ = float(localRandomInt(10, 20));
    p->rotationRateZ *= localRandomSign();
    p->scaleRateX = p->scaleRateY = dustGrowth * a;
    p->alphaRate = -dustFade * a;
    return p;
}

void BuildingCollapseEffect::integrateParticle(Particle* p, int32_t index) {
    Effect::integrateParticle(p, index);
    p->velocityY += 0.01f;
    if (p->age < kSlowUntilAge) {
        p->velocityX *= 0.95f;
        p->velocityY *= 0.95f;
        p->velocityZ *= 0.95f;
    }
    p->rotationRateX *= 0.85f;
    p->rotationRateY *= 0.85f;
    p->rotationRateZ *= 0.85f;
}

// --- The frame ---------------------------------------------------------------------------------

void BuildingCollapseEffect::updateSystem() {
    if (!isRunning()) {
        advanceTimers();
        return;
    }
    if (collapseDuration > 0.0f && runningTime_ >= collapseDuration) collapsingBuilding.reset();
    if (Model* building = collapsingBuilding.get()) {
        if (frameCounter() % uint32_t(walkFrames()) == 0) walkOutline(*building);
    } else if (particleCount == 0) {
        // Tested before this frame's particles move.
        finish();
        return;
    }
    Effect::updateSystem();
    runningTime_ += stepTime();
}

}  // namespace keld
