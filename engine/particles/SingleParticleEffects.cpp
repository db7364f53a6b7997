#include "engine/particles/SingleParticleEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kRadians = 1.0f / kDegrees;

float rnd(float a, float b) { return localRandomFloat(a, b); }

// The sign is drawn first: the operands of one expression have no order, and
// a seed must give the same particles whichever compiler built the game.
float signedRnd(float a, float b) {
    const float sign = localRandomSign();
    return sign * rnd(a, b);
}

// (x, y, z) plus rand(-reach, reach) on each axis, drawn x first.
Vector3 around(float x, float y, float z, float reach) {
    const float dx = rnd(-reach, reach);
    const float dy = rnd(-reach, reach);
    const float dz = rnd(-reach, reach);
    return {x + dx, y + dy, z + dz};
}

uint8_t byteOf(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

void scaleColour(Particle* p, float f) {
    p->red = byteOf(float(p->red) * f);
    p->green = byteOf(float(p->green) * f);
    p->blue = byteOf(float(p->blue) * f);
}

void setColour(Particle* p, float r, float g, float b) {
    p->red = byteOf(r);
    p->green = byteOf(g);
    p->blue = byteOf(b);
}

void setScaleRates(Particle* p, float v) { p->scaleRateX = p->scaleRateY = p->scaleRateZ = v; }
void multiplyScaleRates(Particle* p, float k) {
    p->scaleRateX *= k;
    p->scaleRateY *= k;
    p->scaleRateZ *= k;
}
void multiplyVelocity(Particle* p, float k) {
    p->velocityX *= k;
    p->velocityY *= k;
    p->velocityZ *= k;
}
void jitterPosition(Particle* p, float x, float y, float z, float reach) {
    p->x = x + rnd(-reach, reach);
    p->y = y + rnd(-reach, reach);
    p->z = z + rnd(-reach, reach);
}

// Width = height = size x rand(lo, hi).
void squareSize(Particle* p, float size, float lo, float hi) { p->width = p->height = size * rnd(lo, hi); }

// Turns (1, 0, 0) about y, then x, then z by random angles.
Vector3 randomDirection() {
    const float ay = rnd(0.0f, 360.0f) * kRadians;
    const float ax = rnd(0.0f, 360.0f) * kRadians;
    const float az = rnd(0.0f, 360.0f) * kRadians;
    // About y.
    float x = std::cos(ay), y = 0.0f, z = -std::sin(ay);
    // About x.
    const float y1 = y * std::cos(ax) - z * std::sin(ax);
    const float z1 = y * std::sin(ax) + z * std::cos(ax);
    y = y1;
    z = z1;
    // About z.
    const float x2 = x * std::cos(az) - y * std::sin(az);
    const float y2 = x * std::sin(az) + y * std::cos(az);
    return {x2, y2, z};
}

}  // namespace

bool SingleParticleEffects::sharedOptionFlag = false;

SingleParticleEffects::SingleParticleEffects() : Effect(0.5f, 1.0f) {
    className_ = "SingleParticleEffects";
    setTexture(kSingleParticlesSheet, float(kFrameSize), float(kFrameSize));
    setFrameLayout(16, 4, 4);
    setCullMode(1, false);
    setBillboardMode(2);
    setIgnoreLighting(true);
    setColor1(-1, -1, -1, 1.0f);
    releaseOnFinish = false;
    integrationMode = 2;
    play(0.0f);
}

float SingleParticleEffects::divisor() const { return intensity < 0.01f ? 0.01f : intensity; }

// --- Spawning ----------------------------------------------------------------------

Particle* SingleParticleEffects::spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x,
                                               float y, float z, float ex, float ey, float ez) {
    crossedQuad_ = nullptr;
    Particle* p = newParticle();
    if (!p) return nullptr;
    p->type = uint16_t(type);
    bool coloured = true;
    if (r >= 0 && g >= 0 && b >= 0) setColour(p, float(r), float(g), float(b));
    else if (color1.x >= 0.0f && color1.y >= 0.0f && color1.z >= 0.0f) setColour(p, color1.x, color1.y, color1.z);
    else coloured = false;
    const float div = divisor();
    const float f30 = frameFactor();
    bool addExtra = true;

    switch (type) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 8: case 9: {
        if (type == 0 || type == 2 || type == 6) p->frame = uint16_t(localRandomInt(0, 2));
        else if (type == 8 || type == 9) p->frame = 8;
        else p->frame = 3;
        squareSize(p, size, 0.9f, 1.0f);
        p->rotationZ = rnd(0.0f, 360.0f);
        if (!coloured && type <= 1) {
            // Uncoloured flames are orange.
            const float k = float(localRandomInt(0, 51));
            const float f = rnd(0.9f, 1.0f);
            setColour(p, (204.0f + k) * f, (102.0f + k) * f, 0.0f);
        } else {
            // White too: every glow of a burst a slightly different shade.
            scaleColour(p, rnd(0.9f, 1.0f));
        }
        jitterPosition(p, x, y, z, 0.1f * size);
        p->velocityX = rnd(-0.01f, 0.01f) * size;
        p->velocityY = rnd(0.0f, 0.01f) * size;
        p->velocityZ = rnd(-0.01f, 0.01f) * size;
        const bool fadesIn = type == 1 || type == 6 || type == 7 || type == 8;
        float rate = (type == 1 || type == 4) ? 0.02f : 0.04f;
        if (type >= 6 && type <= 8) rate *= 5.0f;
        setScaleRates(p, rate);
        p->rotationRateZ = signedRnd(0.5f, 2.5f);
        p->alpha = fadesIn ? 0.0f : 1.0f;
        p->alphaRate = fadesIn ? 0.15f : -rnd(0.02f, 0.03f) / div;
        if (type <= 1 && blendMode != 1) {
            const float k = rnd(0.05f, 0.08f);
            p->userData[0] = (51.0f - float(p->red)) * k;
            p->userData[1] = (51.0f - float(p->green)) * k;
            p->userData[2] = (51.0f - float(p->blue)) * k;
        } else {
            p->userData[0] = 1.0f;
        }
        break;
    }
    case 10:
        p->frame = 4;
        squareSize(p, size, 1.9f, 2.0f);
        jitterPosition(p, x, y, z, 0.2f * size);
        if (!coloured) setColour(p, 140.0f, 174.0f, 185.0f);
        scaleColour(p, rnd(0.9f, 1.0f));
        p->velocityX = rnd(-0.05f, 0.05f) * size;
        p->velocityY = rnd(0.0f, 0.1f) * size;
        p->velocityZ = rnd(-0.05f, 0.05f) * size;
        p->alpha = 0.0f;
        p->alphaRate = 0.35f;
        p->userData[0] = rnd(0.0f, 0.1f) * size;
        p->userData[1] = 1.0f;
        break;
    case 11: case 12: case 13:
        p->frame = type == 11 ? 6 : type == 12 ? 5 : 14;
        squareSize(p, size, 0.9f, 1.2f);
        p->x = x, p->y = y, p->z = z;
        p->rotationZ = rnd(0.0f, 360.0f);
        p->pivotX = rnd(-size, size);
        p->rotationRateZ = rnd(-10.0f, 10.0f);
        if (!coloured) setColour(p, 140.0f, 174.0f, 185.0f);
        scaleColour(p, rnd(0.85f, 1.0f));
        p->velocityX = rnd(-0.15f * size, 0.15f * size);
        p->velocityY = rnd(-0.15f * size, 0.15f * size);
        p->velocityZ = rnd(-0.15f * size, 0.15f * size);
        p->alpha = 1.0f;
        p->alphaRate = -rnd(0.04f, 0.05f) / div;
        break;
    case 14: {
        addExtra = false;
        p->frame = 9;
        p->billboardMode = 0;
        p->x = x, p->y = y, p->z = z;
        p->width = size * rnd(30.0f, 60.0f);
        p->height = size * rnd(8.0f, 10.0f);
        p->pivotX = -p->width / 2.0f;
        p->widthRate = -p->width * rnd(0.075f, 0.1f);
        p->heightRate = -p->height * rnd(0.05f, 0.06f);
        p->alphaRate = -rnd(0.075f, 0.15f);
        Vector3 d{ex, ey, ez};
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
            d.x = signedRnd(0.1f, 1.0f);
            d.y = signedRnd(0.1f, 1.0f);
            d.z = signedRnd(0.1f, 1.0f);
        }
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float yaw = std::atan2(d.x, d.z) * kDegrees - 90.0f;
        const float pitch = std::asin(std::clamp(d.y / length, -1.0f, 1.0f)) * kDegrees;
        p->rotationX = 0.0f;
        p->rotationY = yaw;
        p->rotationZ = pitch;
        scaleColour(p, rnd(0.8f, 1.0f));
        p->userData[0] = -p->width * rnd(0.1f, 0.15f);
        if (Particle* cross = cloneParticle(p, false)) {
            cross->rotationOrder = 1;
            cross->rotationX = -90.0f;
            cross->rotationY = -pitch;
            cross->rotationZ = yaw;
            crossedQuad_ = cross;
        }
        break;
    }
    case 15:
        p->frame = 7;
        squareSize(p, size, 0.9f, 1.0f);
        p->x = x, p->y = y, p->z = z;
        p->velocityX = rnd(-0.075f, 0.075f) * size;
        p->velocityY = -rnd(0.075f, 0.15f) * size;
        p->velocityZ = rnd(-0.075f, 0.075f) * size;
        p->pivotY = rnd(0.0f, 4.0f) * p->height;
        p->rotationZ = rnd(0.0f, 360.0f);
        p->rotationRateZ = rnd(-4.0f, 4.0f);
        p->alpha = 0.0f;
        p->alphaRate = rnd(0.2f, 0.3f);
        p->userData[0] = rnd(0.5f, 1.65f);
        if (!coloured) {
            const float grey = 255.0f * rnd(0.95f, 1.0f);
            setColour(p, grey, grey, grey);
        }
        break;
    case 3: case 16: case 17: case 18: case 20: case 21: case 22:
        p->frame = type == 3 ? 0 : (type == 18 || type == 21) ? 6 : type == 22 ? 7 : 5;
        squareSize(p, size, 0.9f, 1.0f);
        p->x = x, p->y = y, p->z = z;
        p->billboardMode = 2;
        p->rotationZ = rnd(0.0f, 360.0f);
        p->scaleX = p->scaleY = 0.3f;
        p->scaleZ = 1.0f;
        setScaleRates(p, 0.25f);
        p->alpha = 0.0f;
        p->alphaRate = 0.35f;
        scaleColour(p, rnd(0.9f, 1.0f));
        if (type == 3) {
            multiplyScaleRates(p, 8.0f);
            p->scaleX *= 0.1f, p->scaleY *= 0.1f, p->scaleZ *= 0.1f;
            p->userData[0] = 0.0f;
        } else if (type == 17) {
            p->userData[0] = 0.05f * intensity;
        } else if (type == 20 || type == 21) {
            multiplyScaleRates(p, 2.5f);
            p->userData[0] = 0.03f * intensity;
        } else {
            p->userData[0] = 0.25f * intensity;
        }
        break;
    case 23: case 24: case 31:
        p->frame = 10;
        p->billboardMode = 0;
        squareSize(p, size, 0.9f, 1.0f);
        p->x = x, p->y = y, p->z = z;
        if (type != 31) p->rotationX = 90.0f;
        p->rotationZ = rnd(0.0f, 360.0f);
        p->scaleX = p->scaleY = 0.3f;
        p->scaleZ = 1.0f;
        setScaleRates(p, 0.1f);
        scaleColour(p, rnd(0.9f, 1.0f));
        p->alpha = 0.0f;
        p->alphaRate = type == 23 ? 0.3f : 0.02f;
        if (type == 23) {
            p->userData[0] = 0.6f, p->userData[1] = 0.6f;
        } else {
            p->userData[0] = rnd(0.1f, 0.15f), p->userData[1] = 0.4f;
        }
        p->userData[2] = 0.95f;
        break;
    case 25: {
        p->frame = 12;
        p->billboardMode = 2;
        p->x = x, p->y = y, p->z = z;
        p->width = size * rnd(0.98f, 1.0f);
        p->height = size * rnd(0.11f, 0.12f) * flashHeightScale;
        p->pivotX = p->width;
        p->scaleX = 0.2f;
        p->scaleRateX = 0.1f;
        p->alphaRate = 0.0f;
        float angle = ez;
        if (angle == 0.0f) {
            angle = signedRnd(10.0f, 45.0f);
            if (localRandomChance(0.5f)) angle += 180.0f;
        }
        p->rotationZ = angle;
        p->userData[0] = intensity;
        return p;
    }
    case 26: case 28:
        p->frame = 11;
        squareSize(p, size, 0.9f, 1.2f);
        p->x = x, p->y = y, p->z = z;
        if (type == 26) {
            p->velocityX = rnd(-0.075f, 0.075f) * size;
            p->velocityY = rnd(0.075f, 0.15f) * size;
            p->velocityZ = rnd(-0.075f, 0.075f) * size;
            p->pivotY = rnd(0.0f, 3.0f) * p->height;
        }
        p->rotationZ = rnd(0.0f, 360.0f);
        p->rotationRateZ = rnd(-4.0f, 4.0f);
        p->alpha = 0.0f;
        p->alphaRate = rnd(0.2f, 0.3f);
        p->userData[0] = p->width * 0.01f * f30;
        p->userData[1] = 0.01f * f30;
        p->userData[2] = 1.0f;
        if (!coloured) {
            const float grey = 255.0f * rnd(0.95f, 1.0f);
            setColour(p, grey, grey, grey);
        }
        break;
    case 27:
        p->frame = 7;
        squareSize(p, size, 0.9f, 1.0f);
        p->x = x, p->y = y, p->z = z;
        p->billboardMode = 2;
        p->rotationZ = rnd(0.0f, 360.0f);
        scaleColour(p, rnd(0.95f, 1.0f));
        p->alpha = 0.01f;
        p->userData[0] = 0.8f, p->userData[1] = 0.1f, p->userData[2] = 0.3f;
        break;
    case 29: case 30:
        p->frame = 13;
        p->width = size * rnd(0.9f, 1.2f) * (type == 30 ? 1.3f : 1.0f);
        p->height = size * rnd(0.9f, 1.2f);
        p->x = x, p->y = y, p->z = z;
        p->billboardMode = 0;
        p->rotationX = rnd(0.0f, 360.0f);
        p->rotationY = rnd(0.0f, 360.0f);
        p->rotationZ = rnd(0.0f, 360.0f);
        p->rotationRateX = rnd(-18.0f, 18.0f);
        p->rotationRateY = rnd(-18.0f, 18.0f);
        p->rotationRateZ = rnd(-18.0f, 18.0f);
        if (!coloured) {
            const float grey = 153.0f * rnd(0.85f, 1.0f);
            setColour(p, grey, grey, grey);
        }
        p->velocityX = rnd(-0.15f * size, 0.15f * size);
        p->velocityY = rnd(-0.15f * size, 0.15f * size);
        p->velocityZ = rnd(-0.15f * size, 0.15f * size);
        p->alpha = 1.0f;
        p->userData[0] = 0.1f;
        p->userData[1] = -rnd(0.05f, 0.06f) / div;
        break;
    default:  // 5, 19 and past 31: a bare particle
        break;
    }

    if (addExtra) {
        p->velocityX += ex;
        p->velocityY += ey;
        p->velocityZ += ez;
    }
    if (!spawning) addGlowCompanion(p);
    return p;
}

Particle* SingleParticleEffects::addGlowCompanion(Particle* p) {
    if (!glowCompanions || !p) return nullptr;
    switch (p->type) {
    case 11: case 12: case 13: case 18: case 20: case 21: case 22: break;
    default: return nullptr;
    }
    Particle* glow = cloneParticle(p, false);
    if (!glow) return nullptr;
    glow->frame = 7;
    if (p->type != 13) {
        glow->width *= 0.7f;
        glow->height *= 0.7f;
    }
    if (blendMode != 1) scaleColour(glow, 2.0f);
    return glow;
}

void SingleParticleEffects::setParticleStrength(Particle* p, float value) {
    if (!p) return;
    switch (p->type) {
    case 2: case 4: case 6: case 7: case 8: case 9:
        if (p->alpha > 0.0f) p->alpha = value;
        p->userData[0] = value;
        break;
    case 10:
        if (p->alpha > 0.0f) p->alpha = value;
        p->alphaRate = 0.35f * value;
        p->userData[1] = value;
        break;
    default:
        p->alpha = value;
        break;
    }
}

void SingleParticleEffects::spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                       float x, float y, float z, float spread, float ex, float ey, float ez,
                                       float strength) {
    spawning = true;
    float angle = ez;
    if (type == 25 && angle == 0.0f) {
        angle = signedRnd(10.0f, 45.0f);
        if (localRandomChance(0.5f)) angle += 180.0f;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float sz = size * rnd(0.8f, 1.2f);
        Particle* p = nullptr;
        if (type == 14) {
            p = spawnParticle(type, r, g, b, sz, x, y, z, 0.0f, 0.0f, 0.0f);
            if (!p) break;
            const float cut = rnd(spread / 2.0f, spread);
            p->pivotX -= cut;
            if (crossedQuad_) crossedQuad_->pivotX -= cut;
            setParticleStrength(p, strength);
            if (crossedQuad_) setParticleStrength(crossedQuad_, strength);
        } else if (type == 25) {
            p = spawnParticle(type, r, g, b, sz, x, y, z, ex, ey, angle);
            if (!p) break;
            if (i >= 1) {
                const float o = float((i + 1) / 2) * (i % 2 == 1 ? 1.0f : -1.0f);
                p->pivotY = o * spread;
            }
            setParticleStrength(p, strength);
        } else {
            const Vector3 at = around(x, y, z, spread);
            p = spawnParticle(type, r, g, b, sz, at.x, at.y, at.z, ex, ey, ez);
            if (!p) break;
            setParticleStrength(p, strength);
            addGlowCompanion(p);
        }
    }
    spawning = false;
}

void SingleParticleEffects::spawnRow(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x0, float y0,
                                     float z0, float x1, float y1, float z1, float spacing, float spacingJitter,
                                     float positionJitter, float ex, float ey, float ez, float strength) {
    spawning = true;
    float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) dx /= length, dy /= length, dz /= length;
    float d = rnd(0.0f, spacingJitter);
    for (int32_t index = 0;; ++index) {
        const float sz = size * rnd(0.8f, 1.2f);
        const Vector3 at = around(x0 + dx * d, y0 + dy * d, z0 + dz * d, positionJitter);
        Particle* p = spawnParticle(type, r, g, b, sz, at.x, at.y, at.z, ex, ey, ez);
        // At the limit the row ends.
        if (!p) break;
        setParticleStrength(p, strength);
        p->age = -rowDelay * float(index);
        if (p->age < 0.0f) p->alpha -= 5.0f;
        addGlowCompanion(p);
        const float step = std::fabs(spacing) + rnd(-spacingJitter, spacingJitter);
        // A step that does not advance would never reach B.
        if (!(step > 0.0f)) break;
        d += step;
        if (d >= length) break;
    }
    spawning = false;
}

void SingleParticleEffects::explode(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                    float x, float y, float z, const float vMin[3], const float vMax[3],
                                    float spread, float strength, bool inward) {
    float lo[3] = {vMin[0], vMin[1], vMin[2]};
    float hi[3] = {vMax[0], vMax[1], vMax[2]};
    if (lo[0] == 0.0f && lo[1] == 0.0f && lo[2] == 0.0f && hi[0] == 0.0f && hi[1] == 0.0f && hi[2] == 0.0f) {
        for (int i = 0; i < 3; ++i) lo[i] = -0.3f * size, hi[i] = 0.3f * size;
    }
    const uint16_t mode = inward ? 2 : 1;
    spawning = true;
    for (int32_t i = 0; i < count; ++i) {
        const float sz = size * rnd(0.8f, 1.2f);
        if (type == 14) {
            Particle* p = spawnParticle(type, r, g, b, sz, x, y, z, 0.0f, 0.0f, 0.0f);
            if (!p) break;
            Particle* cross = crossedQuad_;
            const float cut = rnd(0.0f, spread);
            const float pace = inward ? rnd(0.0f, 1.0f) : 1.0f;
            for (Particle* q : {p, cross}) {
                if (!q) continue;
                q->userShort = mode;
                q->pivotX -= cut;
                q->userData[0] *= pace;
                setParticleStrength(q, strength);
            }
            continue;
        }
        const Vector3 at = around(x, y, z, spread);
        Particle* p = spawnParticle(type, r, g, b, sz, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f);
        if (!p) break;
        p->userShort = mode;
        const float vx = rnd(lo[0], hi[0]), vy = rnd(lo[1], hi[1]), vz = rnd(lo[2], hi[2]);
        const float sign = inward ? -1.0f : 1.0f;
        p->velocityX += sign * vx;
        p->velocityY += sign * vy;
        p->velocityZ += sign * vz;
        setParticleStrength(p, strength);
        addGlowCompanion(p);
    }
    spawning = false;
}

void SingleParticleEffects::spawnExplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                           float x, float y, float z, float vxMin, float vyMin, float vzMin, float,
                                           float vxMax, float vyMax, float vzMax, float spread, float strength) {
    const float lo[3] = {vxMin, vyMin, vzMin};
    const float hi[3] = {vxMax, vyMax, vzMax};
    explode(type, count, r, g, b, size, x, y, z, lo, hi, spread, strength, false);
}

void SingleParticleEffects::spawnImplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                           float x, float y, float z, float vxMin, float vyMin, float vzMin, float,
                                           float vxMax, float vyMax, float vzMax, float spread, float strength) {
    const float lo[3] = {vxMin, vyMin, vzMin};
    const float hi[3] = {vxMax, vyMax, vzMax};
    explode(type, count, r, g, b, size, x, y, z, lo, hi, spread, strength, true);
}

void SingleParticleEffects::sphere(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                   float x, float y, float z, float speedMin, float speedMax, float radius,
                                   float strength, bool inward) {
    // Made while the effect does not run, a particle waits for its first
    // running frame.
    const bool waits = !inward && !isRunning();
    const uint16_t mode = inward ? 2 : 1;
    spawning = true;
    for (int32_t i = 0; i < count; ++i) {
        const float sz = size * rnd(0.8f, 1.2f);
        if (type == 14) {
            Particle* p = spawnParticle(type, r, g, b, sz, x, y, z, 0.0f, 0.0f, 0.0f);
            if (!p) break;
            Particle* cross = crossedQuad_;
            const float pace = inward ? rnd(speedMin, speedMax) : 1.0f;
            for (Particle* q : {p, cross}) {
                if (!q) continue;
                q->pivotX -= radius;
                q->userData[0] *= pace;
                setParticleStrength(q, strength);
                if (waits) q->age = -frameStep(), q->alpha -= 5.0f;
            }
            continue;
        }
        Particle* p = spawnParticle(type, r, g, b, sz, x, y, z, 0.0f, 0.0f, 0.0f);
        if (!p) break;
        const Vector3 d = randomDirection();
        p->x = x + d.x * radius;
        p->y = y + d.y * radius;
        p->z = z + d.z * radius;
        p->userShort = mode;
        const float speed = rnd(speedMin, speedMax) * (inward ? -1.0f : 1.0f);
        p->velocityX = d.x * speed;
        p->velocityY = d.y * speed;
        p->velocityZ = d.z * speed;
        setParticleStrength(p, strength);
        if (waits) p->age = -frameStep(), p->alpha -= 5.0f;
        addGlowCompanion(p);
    }
    spawning = false;
}

void SingleParticleEffects::spawnSphere(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                        float x, float y, float z, float speedMin, float speedMax, float radius,
                                        float strength) {
    sphere(type, count, r, g, b, size, x, y, z, speedMin, speedMax, radius, strength, false);
}

void SingleParticleEffects::spawnSphereInward(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b,
                                              float size, float x, float y, float z, float speedMin, float speedMax,
                                              float radius, float strength) {
    sphere(type, count, r, g, b, size, x, y, z, speedMin, speedMax, radius, strength, true);
}

void SingleParticleEffects::spawnRing(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                      float x, float y, float z, float speed, float strength) {
    if (count <= 0) return;
    if (speed < 0.0f) speed = 0.5f * size;
    const float turn = 360.0f / float(count) * kRadians;
    spawning = true;
    for (int32_t i = 0; i < count; ++i) {
        // (0, 0, -1) turned about y by i turns.
        const float a = turn * float(i);
        const float dx = -std::sin(a), dz = -std::cos(a);
        const float sz = size * rnd(0.8f, 1.2f);
        const float reach = size * rnd(0.9f, 1.1f);
        Particle* p = spawnParticle(type, r, g, b, sz, x + dx * reach, y, z + dz * reach, 0.0f, 0.0f, 0.0f);
        if (!p) break;
        p->x = x + dx * reach;
        p->y = y;
        p->z = z + dz * reach;
        p->userShort = 1;
        const float v = speed * rnd(0.9f, 1.1f);
        p->velocityX = dx * v;
        p->velocityZ = dz * v;
        p->velocityY = 0.4f * speed * rnd(0.9f, 1.1f);
        setParticleStrength(p, strength);
        addGlowCompanion(p);
    }
    spawning = false;
}

// --- The per-type update ------------------------------------------------------------------

void SingleParticleEffects::integrateParticle(Particle* p, int32_t index) {
    if (!isRunning()) return;
    const float step = stepTime();
    if (p->age < 0.0f) {
        p->age += step;
        if (p->age >= 0.0f) p->alpha += 5.0f;
        return;
    }
    Effect::integrateParticle(p, index);
    const float f30 = frameFactor();
    p->x += drift.x * f30;
    p->y += drift.y * f30;
    p->z += drift.z * f30;
    const float div = divisor();

    switch (p->type) {
    case 0: case 1:
        if (blendMode != 1) {
            uint8_t* bytes[3] = {&p->red, &p->green, &p->blue};
            for (int i = 0; i < 3; ++i) {
                const float c = float(*bytes[i]);
                const float rate = p->userData[i];
                if (std::fabs(c - 51.0f) >= std::fabs(rate)) *bytes[i] = byteOf(c + f30 * rate);
            }
        }
        if (p->type == 1 && p->alphaRate >= 0.0f && p->alpha >= 1.0f) p->alphaRate = -rnd(0.025f, 0.035f) / div;
        break;
    case 6: case 7: case 8: case 2: case 4: case 9:
        if (p->type >= 6 && p->type <= 8) multiplyScaleRates(p, std::pow(0.8f, f30));
        if (p->alphaRate >= 0.0f && p->alpha >= p->userData[0])
            p->alphaRate = -rnd(0.025f, 0.035f) * p->userData[0] / div;
        break;
    case 10:
        if (p->alphaRate > 0.0f && p->alpha >= p->userData[1]) {
            setScaleRates(p, -0.15f);
            p->alphaRate = -0.018f / div;
        }
        p->velocityY -= f30 * p->userData[0];
        multiplyScaleRates(p, std::pow(0.9f, f30));
        break;
    case 11: case 12: case 13:
        if (p->userShort != 1) multiplyVelocity(p, std::pow(0.95f, f30));
        break;
    case 14:
        if (p->userShort == 2) {
            p->pivotX -= f30 * p->userData[0];
            p->userData[0] *= std::pow(1.05f, f30);
        } else {
            p->pivotX += f30 * p->userData[0];
            p->userData[0] *= std::pow(0.95f, f30);
        }
        break;
    case 15:
        if (p->alphaRate >= 0.0f && p->age >= p->userData[0]) p->alphaRate = -0.075f / div;
        break;
    case 16: case 17: case 18: case 22:
        if (p->alphaRate >= 0.0f && p->age >= p->userData[0]) {
            p->alphaRate = -0.06f * f30 / div;
            multiplyScaleRates(p, std::pow(0.8f, f30));
        }
        multiplyScaleRates(p, std::pow(0.8f, f30));
        break;
    case 3: case 20: case 21: {
        if (p->userData[1] > 0.0f) {
            p->userData[1] -= step;
            break;
        }
        const float q = p->scaleRateX;
        if (p->type == 3) {
            if (p->age < 0.2f || q > 0.0f) setScaleRates(p, q - 0.2f * f30 / div);
            multiplyScaleRates(p, std::pow(0.4f, f30));
            if (p->scaleRateX < 0.0f) p->alphaRate = -0.05f;
        } else {
            setScaleRates(p, q - 0.12f * f30 / div);
        }
        if (q > 0.0f && p->scaleRateX <= 0.0f) {
            p->userData[1] = p->userData[0];
            if (p->userData[1] > 0.0f) setScaleRates(p, 0.0f);
        }
        break;
    }
    case 23: {
        const float k = std::pow(p->userData[2], f30);
        multiplyScaleRates(p, k);
        multiplyVelocity(p, k);
        if (p->alphaRate >= 0.0f) {
            if (p->alpha >= p->userData[0]) p->alphaRate = 0.0f;
            if (p->age >= p->userData[1]) p->alphaRate = -0.05f / div;
        }
        break;
    }
    case 24: case 31:
        multiplyScaleRates(p, std::pow(p->userData[2], f30));
        if (p->alphaRate > 0.0f && p->alpha >= p->userData[0]) p->alphaRate = 0.0f;
        if (p->age >= p->userData[1]) p->alphaRate = (p->type == 31 ? -0.04f : -0.01f) / div;
        break;
    case 25: {
        const float u = p->userData[0];
        p->pivotX -= p->width * step * 3.0f / div * u;
        p->scaleRateX -= 0.01f * f30 / div * u;
        if (u > 0.0f && p->age >= 0.3f / u) {
            p->alphaRate = -0.2f / div * u;
            if (p->scaleRateX < 0.0f) p->scaleRateX *= std::pow(1.1f, f30) * u;
        }
        break;
    }
    case 26: case 28:
        p->scaleRateX = p->scaleRateY = p->scaleRateX - p->userData[1];
        p->velocityX *= p->userData[2];
        p->velocityZ *= p->userData[2];
        p->velocityY = (p->velocityY - p->userData[0]) * p->userData[2];
        break;
    case 27: {
        const float end = p->userData[0], fadeInEnd = p->userData[1], fadeOutStart = p->userData[2];
        if (p->age < fadeInEnd) p->alpha = 0.2f * p->age / fadeInEnd;
        else if (p->age < fadeOutStart) p->alpha = 0.2f;
        else p->alpha = 0.2f * (end - p->age) / (end - fadeOutStart);
        if (p->age > end) p->dead = 1;
        break;
    }
    case 29: case 30:
        if (p->age >= p->userData[0]) p->alphaRate = p->userData[1];
        break;
    default:
        break;
    }

    if (p->userShort == 2) multiplyVelocity(p, std::pow(1.05f, f30));
    else if (p->userShort == 1) multiplyVelocity(p, std::pow(p->type == 29 || p->type == 30 ? 0.92f : 0.9f, f30));
    if (p->alpha <= 0.0f || p->scaleX <= 0.0f) p->dead = 1;
}

}  // namespace keld
