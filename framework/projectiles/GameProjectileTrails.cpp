// The projectile's look: its trails, beam flashes, shadow and the particles
// that ride with it. Every draw here is on the local stream.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/Usable.h"

namespace keld {

namespace {

constexpr float kSparkSpacing = 6.0f;
constexpr int32_t kSparkPasses = 20;

int32_t colourByte(float v) { return int32_t(std::clamp(v, 0.0f, 255.0f)); }

uint32_t packed(const float c[3]) {
    return packRgb(uint8_t(colourByte(c[0])), uint8_t(colourByte(c[1])), uint8_t(colourByte(c[2])));
}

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
    const float w = beam.width;
    if (beam.kind == 101) {
        IFighterEffects& effects = fighterEffects();
        for (int i = 0; i < 2; ++i) {
            Effect* bolt = effects.makeLightningEffect(0.0f, 0.0f, -w / 2.0f, 0.0f, 0.0f, w / 2.0f, w);
            if (!bolt) continue;
            addChild(bolt);
            bolt->alpha = 1.0f;
            bolt->setIgnoreLighting(true);
            effects.setLightningLook(bolt, packed(beam.color), packed(beam.secondaryColor), 0.9f, 2.0f, w * 0.45f,
                                     1.0f, 999999.0f, 0.1f);
        }
        effects.spawnEnergyExplosion(packed(beam.color), packed(beam.secondaryColor), x, y, z, radius * 0.01f, 0.0f);
        return;
    }
    if (beam.kind != 100) return;
    const float from[3] = {x, y, z};
    const float to[3] = {x + direction[0] * range, y + direction[1] * range, z + direction[2] * range};
    drawBolts(beam, from, to);
    drawFlashes(beam, from, true);
    if (trailEffects) {
        trailEffects->spawnParticle(11, colourByte(beam.color[0]), colourByte(beam.color[1]),
                                    colourByte(beam.color[2]), 0.33f * w, from[0], from[1], from[2],
                                    to[0] - from[0], to[1] - from[1], to[2] - from[2]);
    }
}

void GameProjectile::drawBolts(const GameProjectileTrail& trail, const float from[3], const float to[3]) {
    if (!beamEffects) return;
    const float w = trail.width;
    const float mid[3] = {(trail.color[0] + trail.secondaryColor[0]) * 0.5f,
                          (trail.color[1] + trail.secondaryColor[1]) * 0.5f,
                          (trail.color[2] + trail.secondaryColor[2]) * 0.5f};
    const float* colours[3] = {trail.color, mid, trail.secondaryColor};
    const float widths[3] = {w, 0.66f * w, 0.33f * w};
    for (int i = 0; i < 3; ++i) {
        fighterEffects().addBolt(beamEffects, colours[i][0], colours[i][1], colours[i][2], from[0], from[1], from[2],
                                 to[0], to[1], to[2], widths[i], 1.0f, 0.3f);
    }
}

void GameProjectile::drawFlashes(const GameProjectileTrail& trail, const float at[3], bool withFrame) {
    if (!trailEffects) return;
    const float w = trail.width;
    const float mid[3] = {(trail.color[0] + trail.secondaryColor[0]) * 0.5f,
                          (trail.color[1] + trail.secondaryColor[1]) * 0.5f,
                          (trail.color[2] + trail.secondaryColor[2]) * 0.5f};
    const float* colours[3] = {trail.color, mid, trail.secondaryColor};
    const float sizes[3] = {w + 20.0f, w + 10.0f, w};
    for (int i = 0; i < 3; ++i) {
        Particle* flash = trailEffects->spawnParticle(21, colourByte(colours[i][0]), colourByte(colours[i][1]),
                                                      colourByte(colours[i][2]), sizes[i], at[0], at[1], at[2], 0.0f,
                                                      0.0f, 0.0f);
        if (!flash) continue;
        // The glow holds at full size this long before it fades.
        flash->userData[0] = 0.2f;
        if (withFrame && SingleParticleEffects::sharedOptionFlag) flash->frame = 15;
    }
    trailEffects->spawnExplosion(11, 10, colourByte(trail.color[0]), colourByte(trail.color[1]),
                                 colourByte(trail.color[2]), 0.75f * w, at[0], at[1], at[2], -4.0f, -4.0f, -4.0f,
                                 0.0f, 4.0f, 4.0f, 4.0f, 0.0f, 1.0f);
    trailEffects->spawnExplosion(11, 20, colourByte(trail.secondaryColor[0]), colourByte(trail.secondaryColor[1]),
                                 colourByte(trail.secondaryColor[2]), 0.5f * w, at[0], at[1], at[2], -5.0f, -5.0f,
                                 -5.0f, 0.0f, 5.0f, 5.0f, 5.0f, 0.0f, 1.0f);
}

void GameProjectile::drawPuffs(const GameProjectileTrail& trail) {
    if (!parent || !(moveSpeed > 0.0f)) return;
    IFighterEffects& effects = fighterEffects();
    // A fast shot would make speed / 6 of them each step: the count is held.
    const int32_t n = std::min(countToInt(double(moveSpeed) / 6.0), kMaxTrailParticles);
    const float w = trail.width;
    const float fadeAfter = (50.0f / moveSpeed) * 0.08f;
    float at[3] = {previousPosition[0], previousPosition[1], previousPosition[2]};
    for (int32_t i = 0; i < n; ++i) {
        Effect* puff = effects.makeSwirlingEnergyEffect(w * localRandomFloat(0.95f, 1.05f), 0.1f);
        if (puff) {
            puff->setRotation(0.0f, 0.0f, 90.0f);
            puff->alpha = 0.5f;
            puff->setPosition(at[0], at[1] + localRandomFloat(-0.1f * w, 0.1f * w), at[2]);
            effects.fadeOutAfter(puff, fadeAfter);
            parent->addChild(puff);
            auto* sx = AnimationTemplated<FloatScaleTransform>::allocate();
            sx->setAnimationTarget(puff);
            sx->setValueAddress(puff->animatedScale(0));
            globalAnimator().addAnimation(sx, trail.kind == 4 ? 1 : 2, 1, fadeAfter, 0.0f, 0.0f);
            auto* sz = AnimationTemplated<FloatScaleTransform>::allocate();
            sz->setAnimationTarget(puff);
            sz->setValueAddress(puff->animatedScale(2));
            globalAnimator().addAnimation(sz, trail.kind == 4 ? 1 : 2, 1, fadeAfter, 0.0f, 0.0f);
        }
        for (int k = 0; k < 3; ++k) at[k] += direction[k] * 6.0f;
    }
}

void GameProjectile::drawLine(const GameProjectileTrail& trail, const float p[3]) {
    if (!parent) return;
    IFighterEffects& effects = fighterEffects();
    Effect* line = effects.makeLightningEffect(previousPosition[0], previousPosition[1], previousPosition[2], p[0],
                                               p[1], p[2], trail.width);
    if (!line) return;
    line->setIgnoreLighting(true);
    effects.setLightningLook(line, packed(trail.color), packed(trail.secondaryColor), 0.9f, trail.spacing, 8.0f,
                             0.0f, 0.0f, 0.0f);
    parent->addChild(line);
}

Effect* GameProjectile::ribbon(const GameProjectileTrail& trail) {
    if (auto* made = dynamic_cast<Effect*>(ribbonEffect.get())) return made;
    auto* effect = new Effect(0.5f, 1.0f);
    effect->setIgnoreLighting(true);
    parent->addChild(effect);
    if (trail.texture.empty()) {
        effect->setTexture(kAuraParticlesSheet, 128.0f, 128.0f);
        effect->setFrameLayout(16, 4, 4);
    } else {
        effect->setTexture(trail.texture);
    }
    // Played, so its update frees the records the animations mark dead.
    effect->play(0.0f);
    ribbonEffect = effect;
    return effect;
}

void GameProjectile::drawRibbon(const GameProjectileTrail& trail, const float p[3], float length) {
    if (!parent) return;
    Effect* effect = ribbon(trail);
    const bool defaultTexture = trail.texture.empty();
    const float frameW = defaultTexture ? 128.0f : effect->textureWidth;
    const float frameH = defaultTexture ? 128.0f : effect->textureHeight;
    const float w = trail.width;
    const bool twoColours = trail.hasSecondaryColor();
    const int32_t perPoint = twoColours ? 4 : 2;
    const std::string name = getIdString();
    const float* from = hasPreviousPosition ? previousPosition : p;
    float u[3] = {0.0f, 0.0f, 0.0f};
    if (length > 0.0f) {
        for (int k = 0; k < 3; ++k) u[k] = (p[k] - from[k]) / length;
    }
    const float lead[3] = {direction[0] * moveSpeed * 6.0f, direction[1] * moveSpeed * 6.0f,
                           direction[2] * moveSpeed * 6.0f};
    // A zero or broken spacing would never leave the step: one point then,
    // and never more particles than a trail may make in a step.
    const float spacing = trail.spacing > 0.0f && std::isfinite(trail.spacing) ? trail.spacing : length + 1.0f;
    int32_t made = 0;
    for (int32_t k = 0; made + perPoint <= kMaxTrailParticles && (k == 0 || spacing * float(k) < length); ++k) {
        const float along = spacing * float(k);
        const float a = localRandomFloat(0.0f, 5.0f) * (localRandomChance(0.5f) ? 1.0f : -1.0f);
        for (int32_t i = 0; i < perPoint; ++i) {
            Particle* q = effect->newParticle();
            if (!q) return;
            ++made;
            const float* c = i < 2 ? trail.color : trail.secondaryColor;
            q->x = from[0] + u[0] * along + lead[0];
            q->y = from[1] + u[1] * along + lead[1];
            q->z = from[2] + u[2] * along + lead[2];
            q->width = frameW;
            q->height = frameH;
            if (defaultTexture) q->frame = 8;
            q->red = uint8_t(colourByte(c[0]));
            q->green = uint8_t(colourByte(c[1]));
            q->blue = uint8_t(colourByte(c[2]));
            q->alpha = alpha;
            q->scaleX = q->scaleY = q->scaleZ = 0.05f * w;
            q->userData[1] += frameH * 0.5f;
            q->userByte = 1;
            q->rotationX = a;
            q->rotationZ = a + 180.0f;
            if (i % 2 == 1) q->rotationY = 90.0f;
            // On the animator's clock, named for the projectile: its pause
            // and resume reach them. They go with the ribbon if it goes first.
            q->scaleY = 0.0f;
            auto* grow = AnimationTemplated<FloatValue>::allocate(effect, &q->scaleY);
            grow->setName(name);
            globalAnimator().addAnimation(grow, 2, 1, 0.2f, (i < 2 ? 0.075f : 0.05f) * w, 0.0f);
            auto* shrink = AnimationTemplated<FloatValue>::allocate(effect, &q->scaleY);
            shrink->setName(name);
            globalAnimator().addAnimation(shrink, 5, 0, 0.8f, 0.0f, 0.2f);
            auto* fade = AnimationTemplated<FloatValue>::allocate(effect, &q->alpha);
            fade->setName(name);
            globalAnimator().addAnimation(fade, 2, 1, 0.8f, 0.0f, 0.2f);
            // The record goes back to its pool only once nothing writes it.
            auto* release = AnimationTemplated<ByteValue>::allocate(effect, &q->dead);
            release->setName(name);
            globalAnimator().addAnimation(release, 0, 0, 0.01f, 1.0f, 1.05f);
        }
    }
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
    for (GameProjectileTrail* trail : trails) {
        switch (trail->kind) {
            case 0:
            case 1:
            case 2:
                drawSparks(*trail, p, u, length);
                break;
            case 3:
            case 4:
                drawPuffs(*trail);
                break;
            case 5:
                drawRibbon(*trail, p, length);
                break;
            case 6: {
                drawBolts(*trail, previousPosition, p);
                if (trailEffects) {
                    trailEffects->spawnParticle(11, colourByte(trail->color[0]), colourByte(trail->color[1]),
                                                colourByte(trail->color[2]), 0.33f * trail->width,
                                                previousPosition[0], previousPosition[1], previousPosition[2],
                                                p[0] - previousPosition[0], p[1] - previousPosition[1],
                                                p[2] - previousPosition[2]);
                }
                if (trail->particleType == -1) {
                    drawFlashes(*trail, previousPosition, false);
                    trail->particleType = 0;
                }
                break;
            }
            case 7:
                drawLine(*trail, p);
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
    // A colour of -1 stays -1: the particle type then takes its own colour.
    auto channel = [](float v) { return v < 0.0f ? -1 : colourByte(v); };
    const int32_t r = channel(trail.color[0]), g = channel(trail.color[1]), b = channel(trail.color[2]);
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
