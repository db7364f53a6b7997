#include "game/effects/auras/FortifyEffects.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

FortifyEffects* FortifyEffects::current = nullptr;

namespace {

constexpr int32_t kBuildingModelType = 2;

bool finitePoint(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

FortifyEffects::FortifyEffects() : AuraEffect(1.0f) {
    className_ = "FortifyEffects";
    setColor1(255, 170, 0, 0.9f);
    play(0.0f);
    fortifyFrames = 0;
    const float s = size;
    width = 80.0f * s;
    height = 120.0f * s;
    depthSize = 80.0f * s;
    current = this;
}

FortifyEffects::~FortifyEffects() {
    if (current == this) current = nullptr;
}

int32_t FortifyEffects::framesFor(float seconds, float rate) {
    if (seconds < 0.0f) return kOpenEnded;
    const double frames = double(seconds) * double(rate);
    if (!(frames > 0.0)) return 0;
    if (frames >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(frames);
}

void FortifyEffects::fortifyFor(float seconds) { fortifyFrames = std::max(fortifyFrames, framesFor(seconds, frameRate())); }

void FortifyEffects::updateSystem() {
    if (!isRunning()) return;
    if (fortifyFrames >= 1) {
        --fortifyFrames;
        if (fortifyFrames % kWalkEvery == 0) walkBuildings();
    }
    AuraEffect::updateSystem();
}

void FortifyEffects::walkBuildings() {
    if (!Game3DModel::models) return;
    DataCollection* buildings = Game3DModel::models->filterByInt("modelType", kBuildingModelType);
    if (!buildings) return;
    const int drawn = renderFrameNumber();
    for (Object* o : *buildings) {
        auto* model = dynamic_cast<Model*>(o);
        if (!model || model->lastRenderFrame != drawn) continue;
        if (model->getIntProperty("shieldCount") == 0 || model->getIntProperty("targetable") == 0) continue;
        if (!outline(*model)) break;
    }
    building = nullptr;
}

bool FortifyEffects::outline(Model& target) {
    building = &target;
    // An empty answer (no model data) leaves these: no footprint.
    float low[3] = {1.0f, 1.0f, 1.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    target.getBounds(low, high);
    // No visible mesh: no footprint.
    if (low[0] > high[0] || low[2] > high[2]) return true;
    // World points (localToGlobalPoint would turn and scale them only).
    const Vector3 a = target.localToGlobal(nullptr, false, low[0], low[1], low[2]);
    const Vector3 b = target.localToGlobal(nullptr, false, high[0], high[1], high[2]);
    // A footprint that is not finite would never end its edges.
    if (!finitePoint(a) || !finitePoint(b)) return true;
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minZ = std::min(a.z, b.z), maxZ = std::max(a.z, b.z);
    const float y0 = target.y - kBelowBuilding;
    // Points i x step from the start: a float sum can stall on a long edge.
    edgeDirection = Vector3{0.0f, 0.0f, 1.0f};
    for (int64_t i = 0;; ++i) {
        const float x = minX - kEdgeMargin + float(i) * kEdgeStep;
        if (!(x < maxX + kEdgeMargin)) break;
        if (!sparkAt(x, y0, maxZ) || !sparkAt(x, y0, minZ)) return false;
    }
    edgeDirection = Vector3{1.0f, 0.0f, 0.0f};
    for (int64_t i = 0;; ++i) {
        const float z = minZ - kEdgeMargin + float(i) * kEdgeStep;
        if (!(z < maxZ + kEdgeMargin)) break;
        if (!sparkAt(maxX, y0, z) || !sparkAt(minX, y0, z)) return false;
    }
    return true;
}

bool FortifyEffects::sparkAt(float x, float y, float z) {
    emissionPoint = Vector3{x, y, z};
    return addParticle(7) != nullptr;
}

Particle* FortifyEffects::addParticle(int type) {
    if (type != 6 && type != 7 && type != 10) return AuraEffect::addParticle(type);
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    if (type == 6) setUpOutlineSheet(p);
    else setUpOutlineSpark(p, type);
    return p;
}

void FortifyEffects::setUpOutlineSpark(Particle* p, int type) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = 4;
    p->width = p->height = 14.0f * s * localRandomFloat(0.5f, 1.75f);
    p->x = emissionPoint.x;
    p->y = emissionPoint.y;
    p->z = emissionPoint.z;
    p->y += localRandomFloat(-0.1f, 0.1f) * H;
    // The start delay.
    p->age = -localRandomFloat(0.1f, 0.4f);
    p->alpha = 0.0f;
    p->velocityX = localRandomFloat(-0.01f, 0.01f) * W;
    p->velocityY = localRandomFloat(0.02f, 0.03f) * H;
    p->velocityZ = localRandomFloat(-0.01f, 0.01f) * D;
    if (type == 10) {
        p->y += H;
        p->velocityY = -p->velocityY;
    }
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-10.0f, 10.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float blue = localRandomFloat(0.9f, 1.0f);
    const float red = localRandomFloat(0.9f, 1.0f);
    const float green = localRandomFloat(0.75f, 1.2f);
    p->red = toChannel(color1.x * red);
    p->green = toChannel(color1.y * green);
    p->blue = toChannel(color1.z * blue);
}

void FortifyEffects::setUpOutlineSheet(Particle* p) {
    const float W = width, H = height;
    p->frame = 6;
    p->width = localRandomFloat(1.2f, 1.4f) * W;
    p->height = 2.0f * H;
    p->billboardMode = 0;
    p->x = emissionPoint.x;
    p->y = emissionPoint.y;
    p->z = emissionPoint.z;
    p->y += localRandomFloat(0.1f, 0.2f) * H;
    if (edgeDirection.x != 0.0f) p->rotationY = 90.0f;
    p->alpha = 0.0f;
    p->alphaRate = frameStep() / 0.2f;
    p->scaleY = localRandomFloat(1.0f, 1.2f);
    p->scaleRateX = localRandomFloat(0.06f, 0.08f);
    const float grow = localRandomFloat(0.02f, 0.03f);
    p->scaleRateY = grow * localRandomSign();
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void FortifyEffects::integrateParticle(Particle* p, int32_t index) {
    if (p->age < 0.0f) {
        p->age += frameStep();
        if (p->age < 0.0f) return;
        p->alpha = 1.0f;
    }
    AuraEffect::integrateParticle(p, index);
    if (p->type == 6) p->pivotZ = 0.0f;
}

}  // namespace keld
