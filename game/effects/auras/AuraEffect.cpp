// The aura's records, its per-frame walk, placement and integration; the
// recipes are in AuraEffectRecipes.cpp.
#include "game/effects/auras/AuraEffect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/os/FrameClock.h"
#include "engine/core/math/Vector.h"

namespace keld {

namespace {

constexpr float kAuraRadiansPerDegree = 3.14159265f / 180.0f;

float auraFiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

AuraEffect::AuraEffect(float size) : GameEffect(size, "AuraEffect", End::Burst) {
    useSheet(kAuraParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.9f, 0.8f, 1.2f});
    // A combatant's aura outlives its auras; the spawn functions turn it on.
    releaseOnFinish = false;
    frameTime_ = frameStep();
    const float s = this->size;
    width = 50.0f * s;
    height = 80.0f * s;
    depthSize = 50.0f * s;
    setColor1(109, 255, 240, 1.0f);
    setColor2(255, 255, 255, 1.0f);
}

// --- Records ----------------------------------------------------------------------------

float AuraEffect::defaultInterval(uint32_t type) {
    switch (type) {
        case 0: case 1: case 2: case 3: case 6: case 25: case 26: case 27: case 38: return 0.1f;
        case 7: case 8: case 10: case 32: case 33: return 0.15f;
        case 9: case 11: return 0.06f;
        case 14: return 0.03f;
        case 22: case 23: case 24: case 28: case 29: case 30: case 31: case 35: case 39: return 0.25f;
        case 36: case 37: return 0.5f;
        default: return 0.0f;
    }
}

bool AuraEffect::isOneShot(uint32_t type) { return type == 4 || type == 5 || type == 12 || type == 13 || (type >= 15 && type <= 21); }

bool AuraEffect::emitsTwice(uint32_t type) { return type == 4 || type == 5 || type == 13; }

bool AuraEffect::hasAura(std::string_view name) const { return auras_.find(name) != auras_.end(); }

AuraRecord* AuraEffect::findAura(std::string_view name) {
    auto it = auras_.find(name);
    return it == auras_.end() ? nullptr : &it->second;
}

AuraRecord* AuraEffect::addAura(std::string_view name, int32_t type, int32_t r, int32_t g, int32_t b, float auraSize,
                                float duration, float interval, float strength) {
    auraSize = auraFiniteOrZero(auraSize);
    duration = auraFiniteOrZero(duration);
    interval = auraFiniteOrZero(interval);
    const auto kind = uint32_t(type);
    if (interval < 0.0f) interval = defaultInterval(kind);
    nextAuraId = nextAuraId >= kMaxAuraId ? -kMaxAuraId : nextAuraId + 1;
    if (auto it = auras_.find(name); it != auras_.end()) {
        AuraRecord& existing = it->second;
        if (countReferences) {
            if (existing.duration > 0.0f) {
                // Timed: the longer time, or permanent from now on.
                existing.duration = duration > 0.0f ? std::max(existing.duration, duration) : duration;
            } else if (duration <= 0.0f) {
                ++existing.refCount;
            }
            return &existing;
        }
        if (!replaceExisting) return &existing;
        eraseRecord(it);
    }
    AuraRecord record;
    record.type = kind;
    record.id = nextAuraId;
    record.duration = duration;
    record.size = auraSize;
    record.alphaTarget = -1.0f;
    record.color = Vector3{float(r), float(g), float(b)};
    record.secondColor = color2;
    record.thirdColor = color3;
    record.interval = interval;
    record.lastEmission = auraClock - interval;
    record.refCount = 1;
    record.strength = strength;
    return &auras_.emplace(std::string(name), record).first->second;
}

void AuraEffect::removeAura(std::string_view name) {
    auto it = auras_.find(name);
    if (it == auras_.end()) return;
    AuraRecord& record = it->second;
    if (countReferences && record.refCount-- > 1) return;
    eraseRecord(it);
}

void AuraEffect::eraseRecord(AuraMap::iterator it) {
    const AuraRecord& record = it->second;
    // A one-shot aura that has emitted takes its particles with it.
    if (auraClock + record.interval + 1.0f < record.lastEmission) {
        const auto stamp = uint16_t(record.id);
        for (ParticleLink* l = firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (p->userShort != stamp) continue;
            p->userShort = kFadingId;
            p->alphaRate = -0.1f;
        }
    }
    if (current_ == &it->second) current_ = nullptr;
    auras_.erase(it);
}

void AuraEffect::removeAllAuras() {
    while (!auras_.empty()) {
        // The name goes with the record.
        const std::string name = auras_.begin()->first;
        removeAura(name);
    }
}

// --- The frame ------------------------------------------------------------------------------

void AuraEffect::emitRecord(AuraRecord& record) {
    current_ = &record;
    size = record.size;
    emitStrength = record.strength;
    color1 = record.color;
    color2 = record.secondColor;
    color3 = record.thirdColor;
    addParticle(int(record.type));
    record.lastEmission = auraClock;
    if (isOneShot(record.type)) {
        record.lastEmission = kEmittedOnce;
        if (emitsTwice(record.type)) addParticle(int(record.type));
    }
    current_ = nullptr;
}

void AuraEffect::beginFrame() {
    frameTime_ = frameStep();
    const float step = stepTime();
    auraClock += step;
    if (stopping) {
        if (particleCount == 0) finish();
        return;
    }
    const float keptSize = size;
    const Vector3 kept1 = color1, kept2 = color2, kept3 = color3;
    // Each record once, in name order: one that runs out goes, the walk
    // goes on with the next.
    for (auto it = auras_.begin(); it != auras_.end();) {
        const auto next = std::next(it);
        AuraRecord& record = it->second;
        if (auraClock - record.lastEmission >= record.interval) emitRecord(record);
        if (record.duration > 0.0f) {
            record.duration -= step;
            if (record.duration <= 0.0f) removeAura(it->first);
        }
        it = next;
    }
    size = keptSize;
    color1 = kept1;
    color2 = kept2;
    color3 = kept3;
    emitStrength = 0.0f;
    if (releaseOnFinish && particleCount == 0 && auras_.empty()) finish();
}

void AuraEffect::cancelParentRotation(DisplayObject& effect) {
    const DisplayObject* parent = effect.parent;
    if (!parent) return;
    const float rx = -parent->rotationX, ry = -parent->rotationY, rz = -parent->rotationZ;
    if (effect.rotationOrder == 1 && effect.rotationX == rx && effect.rotationY == ry && effect.rotationZ == rz) return;
    effect.rotationOrder = 1;
    effect.setRotation(rx, ry, rz);
}

void AuraEffect::updateFollow() {
    if (keepUpright) cancelParentRotation(*this);
    applyFollow();
}

// --- Integration -----------------------------------------------------------------------------

void AuraEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    steer(p);
    finishIntegration(p);
}

void AuraEffect::finishIntegration(Particle* p) {
    const uint16_t type = p->type;
    if (type == 16 || type == 23) p->rotationZ = auraClock * 150.0f;
    if (type >= 15 && type <= 17) p->width = p->height = std::max(width, depthSize) * 1.5f * p->userData[0];
    if (stopping && p->alphaRate >= 0.0f) p->alphaRate = -0.1f;
    if (p->alpha <= 0.0f && p->alphaRate < 0.0f) p->dead = 1;
}

void AuraEffect::steer(Particle* p) {
    const float k = tick();
    const float T = frameTime_;
    const float W = width, H = height;
    const uint16_t type = p->type;
    switch (type) {
        case 0: case 1: case 2: case 3: {
            const bool bright = type < 2;
            const bool flat = p->billboardMode == 0;
            const float peak = bright ? (flat ? 0.1f : 0.3f) : (flat ? 0.05f : 0.12f);
            if (p->alphaRate > 0.0f && p->alpha >= peak) {
                p->alpha = peak;
                p->alphaRate = 0.0f;
            }
            if (p->alphaRate >= 0.0f && p->age > (bright ? 1.0f : 0.8f)) p->alphaRate = bright ? -0.03f : -0.01f;
            if (p->alphaRate <= 0.0f) {
                p->red = toChannel(float(p->red) + (p->userData[0] - float(p->red)) * 0.6f * k);
                p->green = toChannel(float(p->green) + (p->userData[1] - float(p->green)) * 0.6f * k);
                p->blue = toChannel(float(p->blue) + (p->userData[2] - float(p->blue)) * 0.6f * k);
            }
            break;
        }
        case 6:
            p->pivotZ -= k * W * 0.008f;
            if (p->alphaRate >= 0.0f && p->age >= 0.6f) p->alphaRate = -T / 0.2f;
            break;
        case 8: case 39: {
            // The library's sine: the table's random look-ups miss the cache
            // and cost more.
            const float a = p->rotationY * kAuraRadiansPerDegree;
            p->x = p->userData[0] + std::cos(a) * p->userData[2];
            p->z = p->userData[1] + std::sin(a) * p->userData[2];
            if (type == 8) p->userData[2] -= k * W * 0.01f;
            break;
        }
        case 9: {
            const float d = dampingPower(kD09);
            p->velocityX *= d;
            p->velocityY *= d;
            p->velocityZ *= d;
            break;
        }
        case 11: {
            const float d = dampingPower(kD08);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            p->scaleRateZ *= d;
            if (p->alpha >= 1.0f && p->alphaRate > 0.0f) p->alphaRate = -0.08f;
            break;
        }
        case 14: {
            const float a = (90.0f - p->rotationY) * kAuraRadiansPerDegree;
            p->x = std::cos(a) * p->userData[1];
            p->z = std::sin(a) * p->userData[1];
            p->userData[1] += k * p->userData[0];
            p->userData[0] *= dampingPower(kD09);
            if (p->alphaRate >= 0.0f && p->age >= 0.6f) p->alphaRate = -T / 0.6f;
            break;
        }
        case 4: case 5: case 12: case 13: case 21:
            p->width = p->height = W * p->userData[1];
            if (p->alphaRate > 0.0f && p->alpha >= p->userData[0]) {
                p->alpha = p->userData[0];
                p->alphaRate = 0.0f;
            }
            break;
        case 22: case 23: case 24:
            if (p->age > 0.3f) p->velocityY = p->userData[0];
            if (p->alphaRate >= 0.0f && p->age > 0.4f) p->alphaRate = -0.035f;
            break;
        case 25: case 26: case 27:
            if (p->velocityY == 0.0f) {
                if (p->age > 0.1f) p->velocityY = p->userData[0];
            } else {
                p->velocityY *= dampingPower(kD12);
            }
            if (p->alphaRate >= 0.0f && p->age > 0.1f) p->alphaRate = -0.03f;
            break;
        case 29: case 30: case 31:
            if (p->alphaRate >= 0.0f && p->age > 0.4f) p->alphaRate = -0.035f;
            break;
        case 28:
            if (p->alphaRate >= 0.0f && p->alpha >= 0.65f) p->alphaRate = -0.02f;
            break;
        case 32: {
            Vector3 at{0.0f, p->userData[0], 0.0f};
            rotateAboutX(at, p->rotationX);
            rotateAboutY(at, p->rotationY);
            p->x = at.x;
            p->y = at.y + 0.5f * H;
            p->z = at.z;
            if (p->alphaRate > 0.0f && p->alpha >= p->userData[1]) p->alphaRate = -0.1f;
            break;
        }
        case 33:
            if (p->alphaRate > 0.0f && p->alpha >= p->userData[0]) {
                p->alpha = p->userData[0];
                p->alphaRate = 0.0f;
            }
            if (p->alphaRate >= 0.0f && p->age > 1.0f) p->alphaRate = -0.05f;
            break;
        case 35: {
            // custom0 holds the recipe's 0.9.
            const float d = dampingPower(kD09);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            p->scaleRateZ *= d;
            break;
        }
        default: break;
    }
}

}  // namespace keld
