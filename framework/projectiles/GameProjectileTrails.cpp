// The projectile's look: its trails, beam flashes, shadow and the particles
// that ride with it. Every draw here is on the local stream.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/projectiles/GameProjectile.h"

namespace keld {

namespace {

constexpr float kSparkSpacing = 6.0f;
constexpr int32_t kSparkPasses = 20;

int32_t colourByte(float v) { return int32_t(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

bool GameProjectile::usesAltTrailEffects(int32_t particleType) const {
    return (particleType >= 0 && particleType <= 5) || particleType == 15;
}

SingleParticleEffects* GameProjectile::trailEffectsFor(int32_t particleType) const {
    if (trailEffectsAlt && usesAltTrailEffects(particleType)) return trailEffectsAlt;
    return trailEffects;
}

void GameProjectile::createShadow() {
    if (!shadowParticles) return;
    Particle* p = shadowParticles->newParticle();
    if (!p) return;
    p->width = 0.0f;
    p->height = 0.0f;
    p->rotationX = 90.0f;
    p->alpha = 0.75f;
    shadow = p;
}

void GameProjectile::createBeamVisuals() {
    // The flashes and bursts at the muzzle; the bolts need the lightning
    // effects, which this engine does not have yet.
    if (beam.kind != 100 || !trailEffects) return;
    const float w = beam.width;
    const float mid[3] = {(beam.color[0] + beam.secondaryColor[0]) * 0.5f,
                          (beam.color[1] + beam.secondaryColor[1]) * 0.5f,
                          (beam.color[2] + beam.secondaryColor[2]) * 0.5f};
    const float* colours[3] = {beam.color, mid, beam.secondaryColor};
    const float sizes[3] = {w + 20.0f, w + 10.0f, w};
    for (int i = 0; i < 3; ++i) {
        trailEffects->spawnParticle(21, colourByte(colours[i][0]), colourByte(colours[i][1]),
                                    colourByte(colours[i][2]), sizes[i], x, y, z, 0.0f, 0.0f, 0.0f);
    }
    trailEffects->spawnExplosion(11, 10, colourByte(beam.color[0]), colourByte(beam.color[1]),
                                 colourByte(beam.color[2]), 0.75f * w, x, y, z, -4.0f, -4.0f, -4.0f, 0.0f, 4.0f, 4.0f,
                                 4.0f, 0.0f, 1.0f);
    trailEffects->spawnExplosion(11, 20, colourByte(beam.secondaryColor[0]), colourByte(beam.secondaryColor[1]),
                                 colourByte(beam.secondaryColor[2]), 0.5f * w, x, y, z, -5.0f, -5.0f, -5.0f, 0.0f,
                                 5.0f, 5.0f, 5.0f, 0.0f, 1.0f);
}

void GameProjectile::updateAttachments() {
    if (attachedParticle) {
        attachedParticle->x = x;
        attachedParticle->y = y;
        attachedParticle->z = z;
        attachedParticle->rotationX = rotationX;
        attachedParticle->rotationY = rotationY;
        attachedParticle->rotationZ = rotationZ;
        attachedParticle->alpha = alpha;
        attachedParticle->scaleX = scaleX;
        attachedParticle->scaleY = scaleY;
        attachedParticle->scaleZ = scaleZ;
    }
    for (Particle* p : attachedParticles) {
        if (!p) continue;
        p->x = x;
        p->y = y;
        p->z = z;
        p->alpha = alpha;
        p->scaleX = scaleX;
        p->scaleY = scaleY;
        p->scaleZ = scaleZ;
    }
    if (!shadow) return;
    float point[3];
    const float g = findGroundBelow(point, 0.0f) ? point[1] : -999999.0f;
    float f = 1.0f;
    if (y > g + shadowSize) {
        f = std::max(0.2f, 1.0f - (y - (g + shadowSize)) / (8.0f * shadowSize));
    } else if (y < g) {
        f = 0.0f;
    }
    shadow->x = x;
    shadow->y = g + shadowLift;
    shadow->z = z;
    shadow->width = shadowSize * f * scaleX;
    shadow->height = shadowSize * f * scaleZ;
}

void GameProjectile::updateTrails() {
    if (trails.empty()) return;
    const float p[3] = {x + trailOffset[0], y + trailOffset[1], z + trailOffset[2]};
    float u[3] = {0.0f, 0.0f, 0.0f};
    float length = 0.0f;
    if (hasPreviousPosition) {
        for (int k = 0; k < 3; ++k) u[k] = p[k] - previousPosition[k];
        length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (length > 0.0f) {
            for (float& c : u) c /= length;
        }
    }
    for (const GameProjectileTrail* trail : trails) {
        switch (trail->kind) {
            case 0:
            case 1:
            case 2:
                drawSparks(*trail, p, u, length);
                break;
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
                // Puffs, ribbons, bolts and lines need effect classes this
                // engine does not have yet.
                break;
            default:
                drawParticleTrail(*trail, p);
                break;
        }
    }
}

void GameProjectile::drawSparks(const GameProjectileTrail& trail, const float p[3], const float u[3],
                                float length) {
    if (!trailEffects) return;
    const float w = trail.width;
    const uint32_t type = trail.kind == 2 ? 0u : 11u;
    // A long step would make 20 x L / 6 of them: the count is held.
    int32_t made = 0;
    for (int32_t pass = 0; pass < kSparkPasses && made < kMaxTrailParticles; ++pass) {
        const float j = trail.kind == 1 ? 0.4f * w : localRandomFloat(0.0f, 0.4f * w);
        float o[3] = {u[0] * j, u[1] * j, u[2] * j};
        const bool wide = trail.kind == 1 || localRandomFloat(0.0f, 1.0f) < 0.25f;
        const float angle = wide ? localRandomFloat(-90.0f, 90.0f) : localRandomFloat(-30.0f, 30.0f);
        rotateVector2(o, angle);
        for (int32_t k = 0; made < kMaxTrailParticles && (k == 0 || kSparkSpacing * float(k) < length); ++k) {
            const float back = kSparkSpacing * float(k);
            const float* colour = trail.color;
            if (trail.hasSecondaryColor() && !(localRandomFloat(0.0f, 1.0f) < 0.5f)) colour = trail.secondaryColor;
            const float shade = localRandomFloat(0.8f, 1.0f);
            Particle* spark = trailEffects->spawnParticle(
                type, colourByte(colour[0] * shade), colourByte(colour[1] * shade), colourByte(colour[2] * shade),
                0.5f * w, p[0] + o[0] - u[0] * back, p[1] + o[1] - u[1] * back, p[2] + o[2] - u[2] * back, 0.0f,
                0.0f, 0.0f);
            ++made;
            if (!spark) continue;
            spark->userData[0] = spark->userData[1] = spark->userData[2] = 0.0f;
            spark->velocityX = -u[0];
            spark->velocityY = -u[1];
            spark->velocityZ = -u[2];
            const float shrink = -0.3f * localRandomFloat(0.25f, 1.0f);
            spark->scaleRateX = spark->scaleRateY = spark->scaleRateZ = shrink;
        }
    }
}

void GameProjectile::drawParticleTrail(const GameProjectileTrail& trail, const float p[3]) {
    SingleParticleEffects* effects = trailEffectsFor(trail.particleType);
    if (!effects || trail.particleType < 0) return;
    const auto type = uint32_t(trail.particleType);
    const int32_t r = colourByte(trail.color[0]), g = colourByte(trail.color[1]), b = colourByte(trail.color[2]);
    if (!hasPreviousPosition) {
        effects->spawnParticle(type, r, g, b, trail.width * localRandomFloat(0.9f, 1.1f), p[0], p[1], p[2], 0.0f,
                               0.0f, 0.0f);
        return;
    }
    // A streak from the last position to this one.
    effects->spawnParticle(type, r, g, b, trail.width, previousPosition[0], previousPosition[1], previousPosition[2],
                           p[0] - previousPosition[0], p[1] - previousPosition[1], p[2] - previousPosition[2]);
}

}  // namespace keld
