// Single particles against values worked out by hand: every type's set-up and
// its first updates, from the seeded local stream. The expected values come
// from the types' rules written out again below, drawing from a copy of the
// stream in the order the rules name their random values, so a changed rule,
// a changed factor or a changed order of draws shows as a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/SingleParticleEffects.h"

namespace {

using namespace keld;

constexpr int32_t kSeed = 4711;

// The local stream's values, drawn from a generator seeded alike.
struct Draws {
    RandomGenerator gen{kSeed};
    int32_t count = 0;
    double next() {
        ++count;
        return gen.next();
    }
    float rand(float a, float b) { return float(double(a) + (double(b) - double(a)) * next()); }
    int32_t randInt(int32_t a, int32_t b) {
        ++count;
        return gen.nextInt(a, b);
    }
    float sign() { return next() <= 0.5 ? -1.0f : 1.0f; }
    bool chance(float p) { return next() <= p; }
};

// What the effect's settings give the rules.
struct Setting {
    float f30 = 0.0f, step = 0.0f;
    int blendMode = 0;
    float intensity = 1.0f;
    float divisor() const { return std::max(intensity, 0.01f); }
};

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }
void colour(Particle& q, float r, float g, float b) { q.red = toByte(r), q.green = toByte(g), q.blue = toByte(b); }
void tint(Particle& q, float f) { colour(q, q.red * f, q.green * f, q.blue * f); }
void scaleRates(Particle& q, float v) { q.scaleRateX = q.scaleRateY = q.scaleRateZ = v; }
void timesScaleRates(Particle& q, float k) { q.scaleRateX *= k, q.scaleRateY *= k, q.scaleRateZ *= k; }
void timesVelocity(Particle& q, float k) { q.velocityX *= k, q.velocityY *= k, q.velocityZ *= k; }
void at(Particle& q, float x, float y, float z) { q.x = x, q.y = y, q.z = z; }

struct Row {
    uint32_t type;
    int32_t r, g, b;  // -1: no colour
    float size;
    float ex, ey, ez;
    int blendMode;
    float intensity;
};

constexpr float kX = 1.0f, kY = 2.0f, kZ = 3.0f;

// The set-up rules; the streak's crossed quad comes second.
std::vector<Particle> expectedSpawn(const Row& row, Draws& d, const Particle& fresh, const Setting& s) {
    Particle q = fresh;
    const uint32_t t = row.type;
    const float size = row.size;
    q.type = uint16_t(t);
    bool coloured = row.r >= 0 && row.g >= 0 && row.b >= 0;
    if (coloured) colour(q, float(row.r), float(row.g), float(row.b));
    at(q, 0.0f, 0.0f, 0.0f);
    std::vector<Particle> out;
    bool extra = true;
    const float div = s.divisor();
    switch (t) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 8: case 9: {
        const bool anyFrame = t == 0 || t == 2 || t == 6;
        q.frame = uint16_t(anyFrame ? d.randInt(0, 2) : (t == 8 || t == 9) ? 8 : 3);
        q.width = q.height = size * d.rand(0.9f, 1.0f);
        q.rotationX = q.rotationY = 0.0f;
        q.rotationZ = d.rand(0.0f, 360.0f);
        if (t <= 1 && !coloured) {
            const float k = float(d.randInt(0, 51));
            const float f = d.rand(0.9f, 1.0f);
            colour(q, (204 + k) * f, (102 + k) * f, 0.0f);
        } else {
            tint(q, d.rand(0.9f, 1.0f));
        }
        q.x = kX + d.rand(-0.1f * size, 0.1f * size);
        q.y = kY + d.rand(-0.1f * size, 0.1f * size);
        q.z = kZ + d.rand(-0.1f * size, 0.1f * size);
        q.velocityX = d.rand(-0.01f, 0.01f) * size;
        q.velocityY = d.rand(0.0f, 0.01f) * size;
        q.velocityZ = d.rand(-0.01f, 0.01f) * size;
        float rate = (t == 1 || t == 4) ? 0.02f : 0.04f;
        if (t == 6 || t == 7 || t == 8) rate *= 5.0f;
        scaleRates(q, rate);
        const float sign = d.sign();
        q.rotationRateZ = sign * d.rand(0.5f, 2.5f);
        const bool fadesIn = t == 1 || t == 6 || t == 7 || t == 8;
        q.alpha = fadesIn ? 0.0f : 1.0f;
        q.alphaRate = fadesIn ? 0.15f : -d.rand(0.02f, 0.03f) / div;
        if (t <= 1 && s.blendMode != 1) {
            const float f = d.rand(0.05f, 0.08f);
            q.userData[0] = (51.0f - q.red) * f;
            q.userData[1] = (51.0f - q.green) * f;
            q.userData[2] = (51.0f - q.blue) * f;
        } else {
            q.userData[0] = 1.0f;
        }
        break;
    }
    case 10:
        q.frame = 4;
        q.width = q.height = size * d.rand(1.9f, 2.0f);
        q.x = kX + d.rand(-0.2f * size, 0.2f * size);
        q.y = kY + d.rand(-0.2f * size, 0.2f * size);
        q.z = kZ + d.rand(-0.2f * size, 0.2f * size);
        if (!coloured) colour(q, 140, 174, 185);
        tint(q, d.rand(0.9f, 1.0f));
        q.velocityX = d.rand(-0.05f, 0.05f) * size;
        q.velocityY = d.rand(0.0f, 0.1f) * size;
        q.velocityZ = d.rand(-0.05f, 0.05f) * size;
        q.alpha = 0.0f;
        q.alphaRate = 0.35f;
        q.userData[0] = d.rand(0.0f, 0.1f) * size;
        q.userData[1] = 1.0f;
        break;
    case 11: case 12: case 13:
        q.frame = t == 11 ? 6 : t == 12 ? 5 : 14;
        at(q, kX, kY, kZ);
        q.width = q.height = size * d.rand(0.9f, 1.2f);
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.pivotX = d.rand(-size, size);
        q.rotationRateZ = d.rand(-10.0f, 10.0f);
        if (!coloured) colour(q, 140, 174, 185);
        tint(q, d.rand(0.85f, 1.0f));
        q.velocityX = d.rand(-0.15f * size, 0.15f * size);
        q.velocityY = d.rand(-0.15f * size, 0.15f * size);
        q.velocityZ = d.rand(-0.15f * size, 0.15f * size);
        q.alpha = 1.0f;
        q.alphaRate = -d.rand(0.04f, 0.05f) / div;
        break;
    case 14: {
        // The direction is the extra velocity's use here.
        extra = false;
        q.frame = 9;
        at(q, kX, kY, kZ);
        q.billboardMode = 0;
        q.width = size * d.rand(30.0f, 60.0f);
        q.height = size * d.rand(8.0f, 10.0f);
        q.pivotX = -q.width / 2.0f;
        q.widthRate = -q.width * d.rand(0.075f, 0.1f);
        q.heightRate = -q.height * d.rand(0.05f, 0.06f);
        q.alphaRate = -d.rand(0.075f, 0.15f);
        float dir[3] = {row.ex, row.ey, row.ez};
        if (dir[0] == 0.0f && dir[1] == 0.0f && dir[2] == 0.0f) {
            for (float& c : dir) {
                const float sign = d.sign();
                c = sign * d.rand(0.1f, 1.0f);
            }
        }
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        const float yaw = std::atan2(dir[0], dir[2]) * 57.29578f - 90.0f;
        const float pitch = std::asin(dir[1] / length) * 57.29578f;
        q.rotationX = 0.0f, q.rotationY = yaw, q.rotationZ = pitch;
        tint(q, d.rand(0.8f, 1.0f));
        q.userData[0] = -q.width * d.rand(0.1f, 0.15f);
        Particle cross = q;
        cross.rotationOrder = 1;
        cross.rotationX = -90.0f, cross.rotationY = -pitch, cross.rotationZ = yaw;
        out.push_back(q);
        out.push_back(cross);
        return out;
    }
    case 15:
        q.frame = 7;
        at(q, kX, kY, kZ);
        q.width = q.height = size * d.rand(0.9f, 1.0f);
        q.velocityX = d.rand(-0.075f, 0.075f) * size;
        q.velocityY = -d.rand(0.075f, 0.15f) * size;
        q.velocityZ = d.rand(-0.075f, 0.075f) * size;
        q.pivotY = d.rand(0.0f, 4.0f) * q.height;
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.rotationRateZ = d.rand(-4.0f, 4.0f);
        q.alpha = 0.0f;
        q.alphaRate = d.rand(0.2f, 0.3f);
        q.userData[0] = d.rand(0.5f, 1.65f);
        if (!coloured) {
            const float grey = 255.0f * d.rand(0.95f, 1.0f);
            colour(q, grey, grey, grey);
        }
        break;
    case 3: case 16: case 17: case 18: case 20: case 21: case 22:
        q.frame = t == 3 ? 0 : (t == 18 || t == 21) ? 6 : t == 22 ? 7 : 5;
        at(q, kX, kY, kZ);
        q.width = q.height = size * d.rand(0.9f, 1.0f);
        q.billboardMode = 2;
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.scaleX = q.scaleY = 0.3f, q.scaleZ = 1.0f;
        scaleRates(q, 0.25f);
        q.alpha = 0.0f, q.alphaRate = 0.35f;
        tint(q, d.rand(0.9f, 1.0f));
        if (t == 3) {
            scaleRates(q, 2.0f);
            q.scaleX = q.scaleY = 0.03f, q.scaleZ = 0.1f;
            q.userData[0] = 0.0f;
        } else if (t == 17) {
            q.userData[0] = 0.05f * s.intensity;
        } else if (t == 20 || t == 21) {
            scaleRates(q, 0.625f);
            q.userData[0] = 0.03f * s.intensity;
        } else {
            q.userData[0] = 0.25f * s.intensity;
        }
        break;
    case 23: case 24: case 31:
        q.frame = 10;
        at(q, kX, kY, kZ);
        q.billboardMode = 0;
        q.width = q.height = size * d.rand(0.9f, 1.0f);
        q.rotationX = t == 31 ? 0.0f : 90.0f;
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.scaleX = q.scaleY = 0.3f, q.scaleZ = 1.0f;
        scaleRates(q, 0.1f);
        tint(q, d.rand(0.9f, 1.0f));
        q.alpha = 0.0f;
        q.alphaRate = t == 23 ? 0.3f : 0.02f;
        if (t == 23) {
            q.userData[0] = 0.6f, q.userData[1] = 0.6f;
        } else {
            q.userData[0] = d.rand(0.1f, 0.15f), q.userData[1] = 0.4f;
        }
        q.userData[2] = 0.95f;
        break;
    case 25: {
        q.frame = 12;
        at(q, kX, kY, kZ);
        q.billboardMode = 2;
        q.width = size * d.rand(0.98f, 1.0f);
        q.height = size * d.rand(0.11f, 0.12f);
        q.pivotX = q.width;
        q.scaleX = 0.2f;
        q.scaleRateX = 0.1f;
        q.alphaRate = 0.0f;
        float angle = row.ez;
        if (angle == 0.0f) {
            const float sign = d.sign();
            angle = sign * d.rand(10.0f, 45.0f);
            if (d.chance(0.5f)) angle += 180.0f;
        }
        q.rotationZ = angle;
        q.userData[0] = s.intensity;
        out.push_back(q);
        return out;
    }
    case 26: case 28:
        q.frame = 11;
        at(q, kX, kY, kZ);
        q.width = q.height = size * d.rand(0.9f, 1.2f);
        if (t == 26) {
            q.velocityX = d.rand(-0.075f, 0.075f) * size;
            q.velocityY = d.rand(0.075f, 0.15f) * size;
            q.velocityZ = d.rand(-0.075f, 0.075f) * size;
            q.pivotY = d.rand(0.0f, 3.0f) * q.height;
        }
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.rotationRateZ = d.rand(-4.0f, 4.0f);
        q.alpha = 0.0f;
        q.alphaRate = d.rand(0.2f, 0.3f);
        q.userData[0] = q.width * 0.01f * s.f30;
        q.userData[1] = 0.01f * s.f30;
        q.userData[2] = 1.0f;
        if (!coloured) {
            const float grey = 255.0f * d.rand(0.95f, 1.0f);
            colour(q, grey, grey, grey);
        }
        break;
    case 27:
        q.frame = 7;
        at(q, kX, kY, kZ);
        q.width = q.height = size * d.rand(0.9f, 1.0f);
        q.billboardMode = 2;
        q.rotationZ = d.rand(0.0f, 360.0f);
        tint(q, d.rand(0.95f, 1.0f));
        q.alpha = 0.01f;
        q.userData[0] = 0.8f, q.userData[1] = 0.1f, q.userData[2] = 0.3f;
        break;
    case 29: case 30:
        q.frame = 13;
        at(q, kX, kY, kZ);
        q.width = size * d.rand(0.9f, 1.2f) * (t == 30 ? 1.3f : 1.0f);
        q.height = size * d.rand(0.9f, 1.2f);
        q.billboardMode = 0;
        q.rotationX = d.rand(0.0f, 360.0f);
        q.rotationY = d.rand(0.0f, 360.0f);
        q.rotationZ = d.rand(0.0f, 360.0f);
        q.rotationRateX = d.rand(-18.0f, 18.0f);
        q.rotationRateY = d.rand(-18.0f, 18.0f);
        q.rotationRateZ = d.rand(-18.0f, 18.0f);
        if (!coloured) {
            const float grey = 153.0f * d.rand(0.85f, 1.0f);
            colour(q, grey, grey, grey);
        }
        q.velocityX = d.rand(-0.15f * size, 0.15f * size);
        q.velocityY = d.rand(-0.15f * size, 0.15f * size);
        q.velocityZ = d.rand(-0.15f * size, 0.15f * size);
        q.alpha = 1.0f;
        q.userData[0] = 0.1f;
        q.userData[1] = -d.rand(0.05f, 0.06f) / div;
        break;
    default:
        break;
    }
    if (extra) q.velocityX += row.ex, q.velocityY += row.ey, q.velocityZ += row.ez;
    out.push_back(q);
    return out;
}

// One update of a particle by the rules; false once it is dead.
bool expectedUpdate(Particle& q, Draws& d, const Setting& s) {
    // The system's integration: every rate per thirtieth of a second.
    q.age += s.step;
    float* values[Particle::kValueCount] = {&q.width, &q.height, &q.alpha, &q.x, &q.y, &q.z,
                                            &q.rotationX, &q.rotationY, &q.rotationZ, &q.scaleX, &q.scaleY, &q.scaleZ};
    const float rates[Particle::kValueCount] = {q.widthRate, q.heightRate, q.alphaRate, q.velocityX, q.velocityY,
                                                q.velocityZ, q.rotationRateX, q.rotationRateY, q.rotationRateZ,
                                                q.scaleRateX, q.scaleRateY, q.scaleRateZ};
    for (int i = 0; i < Particle::kValueCount; ++i) *values[i] += rates[i] * s.f30;
    q.alpha = std::clamp(q.alpha, 0.0f, 1.0f);
    const float f = s.f30, div = s.divisor();
    switch (q.type) {
    case 0: case 1:
        if (s.blendMode != 1) {
            uint8_t* bytes[3] = {&q.red, &q.green, &q.blue};
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(float(*bytes[i]) - 51.0f) >= std::fabs(q.userData[i]))
                    *bytes[i] = toByte(float(*bytes[i]) + f * q.userData[i]);
            }
        }
        if (q.type == 1 && q.alphaRate >= 0.0f && q.alpha >= 1.0f) q.alphaRate = -d.rand(0.025f, 0.035f) / div;
        break;
    case 6: case 7: case 8: case 2: case 4: case 9:
        if (q.type >= 6 && q.type <= 8) timesScaleRates(q, std::pow(0.8f, f));
        if (q.alphaRate >= 0.0f && q.alpha >= q.userData[0])
            q.alphaRate = -d.rand(0.025f, 0.035f) * q.userData[0] / div;
        break;
    case 10:
        if (q.alpha >= q.userData[1] && q.alphaRate > 0.0f) {
            scaleRates(q, -0.15f);
            q.alphaRate = -0.018f / div;
        }
        q.velocityY -= f * q.userData[0];
        timesScaleRates(q, std::pow(0.9f, f));
        break;
    case 11: case 12: case 13:
        if (q.userShort != 1) timesVelocity(q, std::pow(0.95f, f));
        break;
    case 14:
        if (q.userShort == 2) {
            q.pivotX -= f * q.userData[0];
            q.userData[0] *= std::pow(1.05f, f);
        } else {
            q.pivotX += f * q.userData[0];
            q.userData[0] *= std::pow(0.95f, f);
        }
        break;
    case 15:
        if (q.alphaRate >= 0.0f && q.age >= q.userData[0]) q.alphaRate = -0.075f / div;
        break;
    case 16: case 17: case 18: case 22:
        if (q.alphaRate >= 0.0f && q.age >= q.userData[0]) {
            q.alphaRate = -0.06f * f / div;
            timesScaleRates(q, std::pow(0.8f, f));
        }
        timesScaleRates(q, std::pow(0.8f, f));
        break;
    case 3: case 20: case 21: {
        if (q.userData[1] > 0.0f) {
            q.userData[1] -= s.step;
            break;
        }
        const float rate = q.scaleRateX;
        if (q.type == 3) {
            if (q.age < 0.2f || rate > 0.0f) scaleRates(q, rate - 0.2f * f / div);
            timesScaleRates(q, std::pow(0.4f, f));
            if (q.scaleRateX < 0.0f) q.alphaRate = -0.05f;
        } else {
            scaleRates(q, rate - 0.12f * f / div);
        }
        if (rate > 0.0f && q.scaleRateX <= 0.0f) {
            q.userData[1] = q.userData[0];
            if (q.userData[1] > 0.0f) scaleRates(q, 0.0f);
        }
        break;
    }
    case 23: {
        const float k = std::pow(q.userData[2], f);
        timesScaleRates(q, k);
        timesVelocity(q, k);
        if (q.alphaRate >= 0.0f) {
            if (q.alpha >= q.userData[0]) q.alphaRate = 0.0f;
            if (q.age >= q.userData[1]) q.alphaRate = -0.05f / div;
        }
        break;
    }
    case 24: case 31:
        timesScaleRates(q, std::pow(q.userData[2], f));
        if (q.alphaRate > 0.0f && q.alpha >= q.userData[0]) q.alphaRate = 0.0f;
        if (q.age >= q.userData[1]) q.alphaRate = (q.type == 31 ? -0.04f : -0.01f) / div;
        break;
    case 25: {
        const float u = q.userData[0];
        q.pivotX -= q.width * s.step * 3.0f / div * u;
        q.scaleRateX -= 0.01f * f / div * u;
        if (q.age >= 0.3f / u) {
            q.alphaRate = -0.2f / div * u;
            if (q.scaleRateX < 0.0f) q.scaleRateX *= std::pow(1.1f, f) * u;
        }
        break;
    }
    case 26: case 28:
        q.scaleRateX = q.scaleRateY = q.scaleRateX - q.userData[1];
        q.velocityX *= q.userData[2];
        q.velocityZ *= q.userData[2];
        q.velocityY = (q.velocityY - q.userData[0]) * q.userData[2];
        break;
    case 27:
        if (q.age < 0.1f) q.alpha = 0.2f * q.age / 0.1f;
        else if (q.age < 0.3f) q.alpha = 0.2f;
        else q.alpha = 0.2f * (0.8f - q.age) / 0.5f;
        if (q.age > 0.8f) return false;
        break;
    case 29: case 30:
        if (q.age >= q.userData[0]) q.alphaRate = q.userData[1];
        break;
    default:
        break;
    }
    if (q.userShort == 2) timesVelocity(q, std::pow(1.05f, f));
    else if (q.userShort == 1) timesVelocity(q, std::pow(q.type == 29 || q.type == 30 ? 0.92f : 0.9f, f));
    return q.alpha > 0.0f && q.scaleX > 0.0f;
}

// Every value of the record, named, for the comparison.
std::vector<std::pair<const char*, float>> valuesOf(const Particle& p) {
    return {{"width", p.width}, {"height", p.height}, {"alpha", p.alpha}, {"x", p.x}, {"y", p.y}, {"z", p.z},
            {"rotationX", p.rotationX}, {"rotationY", p.rotationY}, {"rotationZ", p.rotationZ},
            {"scaleX", p.scaleX}, {"scaleY", p.scaleY}, {"scaleZ", p.scaleZ},
            {"red", float(p.red)}, {"green", float(p.green)}, {"blue", float(p.blue)},
            {"billboardMode", float(p.billboardMode)}, {"rotationOrder", float(p.rotationOrder)},
            {"type", float(p.type)}, {"userShort", float(p.userShort)}, {"frame", float(p.frame)},
            {"age", p.age}, {"pivotX", p.pivotX}, {"pivotY", p.pivotY}, {"pivotZ", p.pivotZ},
            {"userData0", p.userData[0]}, {"userData1", p.userData[1]}, {"userData2", p.userData[2]},
            {"widthRate", p.widthRate}, {"heightRate", p.heightRate}, {"alphaRate", p.alphaRate},
            {"velocityX", p.velocityX}, {"velocityY", p.velocityY}, {"velocityZ", p.velocityZ},
            {"rotationRateX", p.rotationRateX}, {"rotationRateY", p.rotationRateY},
            {"rotationRateZ", p.rotationRateZ}, {"scaleRateX", p.scaleRateX}, {"scaleRateY", p.scaleRateY},
            {"scaleRateZ", p.scaleRateZ}};
}

void expectSame(const Particle& got, const Particle& want, const std::string& where) {
    const auto g = valuesOf(got), w = valuesOf(want);
    for (size_t i = 0; i < g.size(); ++i) {
        const bool byte = i >= 12 && i <= 14;
        // Bytes may land one off where a product sits on a whole number.
        const float tolerance = byte ? 1.0f : 1e-4f + 1e-4f * std::fabs(w[i].second);
        EXPECT_NEAR(g[i].second, w[i].second, tolerance) << where << " " << g[i].first;
    }
}

class SingleParticleValuesTest : public keld::testing::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    }
    void TearDown() override {
        EffectTest::TearDown();
        File::setResourceRoot("");
    }
};

TEST_F(SingleParticleValuesTest, EveryTypeSetsUpAndUpdatesByItsRules) {
    const Row rows[] = {
        // type, colour, size, extra velocity, blend mode, intensity
        {0, -1, -1, -1, 10.0f, 0, 0, 0, 0, 1.0f},
        {0, 230, 120, 40, 10.0f, 0, 0, 0, 1, 1.0f},
        {1, -1, -1, -1, 8.0f, 0.5f, 0, 0, 0, 1.0f},
        {1, 200, 150, 100, 8.0f, 0, 0, 0, 1, 2.0f},
        {2, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {2, -1, -1, -1, 10.0f, 0, 0, 0, 0, 0.0f},
        {4, 200, 150, 100, 10.0f, 0, 0.25f, 0, 0, 1.0f},
        {6, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {7, -1, -1, -1, 10.0f, 0, 0, 0, 1, 1.0f},
        {8, 90, 200, 250, 10.0f, 0, 0, 0, 0, 1.0f},
        {9, 200, 150, 100, 10.0f, 0, 0, 0, 0, 0.5f},
        {10, -1, -1, -1, 6.0f, 0, 0, 0, 0, 1.0f},
        {10, 250, 250, 250, 6.0f, 0, 0, 0, 0, 2.0f},
        {11, -1, -1, -1, 5.0f, 0, 0, 0, 0, 1.0f},
        {12, 200, 150, 100, 5.0f, 0, 0, 0, 0, 1.0f},
        {13, -1, -1, -1, 5.0f, 0, 0, 0, 1, 1.0f},
        {14, 200, 150, 100, 0.5f, 0, 0, 0, 0, 1.0f},
        {14, -1, -1, -1, 0.5f, 1.0f, 2.0f, -2.0f, 0, 1.0f},
        {15, -1, -1, -1, 4.0f, 0, 0, 0, 0, 1.0f},
        {15, 30, 60, 90, 4.0f, 0, 0, 0, 0, 1.0f},
        {3, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {16, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {17, 200, 150, 100, 10.0f, 0, 0, 0, 0, 0.5f},
        {18, -1, -1, -1, 10.0f, 0, 0, 0, 0, 1.0f},
        {20, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {21, 200, 150, 100, 10.0f, 0, 0, 0, 0, 4.0f},
        {22, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {23, 200, 150, 100, 10.0f, 0, 0.1f, 0, 0, 1.0f},
        {24, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {31, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {25, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {25, 200, 150, 100, 10.0f, 0, 0, 30.0f, 0, 2.0f},
        {26, -1, -1, -1, 3.0f, 0, 0, 0, 0, 1.0f},
        {28, 200, 150, 100, 3.0f, 0, 0, 0, 0, 1.0f},
        {27, 200, 150, 100, 10.0f, 0, 0, 0, 0, 1.0f},
        {29, -1, -1, -1, 2.0f, 0, 0, 0, 0, 1.0f},
        {30, 200, 150, 100, 2.0f, 0.1f, 0, 0, 0, 0.5f},
        {5, 200, 150, 100, 10.0f, 0.1f, 0.2f, 0.3f, 0, 1.0f},
        {19, -1, -1, -1, 10.0f, 0, 0, 0, 0, 1.0f},
        {32, 200, 150, 100, 10.0f, 0, 1.0f, 0, 0, 1.0f},
    };
    // A second and a half at 60 frames a second: fade-ins end, holds run
    // out, and the short-lived types die.
    constexpr int kUpdates = 90;
    for (const Row& row : rows) {
        auto* fx = effect<SingleParticleEffects>();
        fx->setBlendMode(row.blendMode);
        fx->intensity = row.intensity;
        Setting s;
        s.f30 = frameFactor();
        s.step = fx->stepTime();
        s.blendMode = row.blendMode;
        s.intensity = row.intensity;
        ASSERT_FLOAT_EQ(s.f30, 0.5f);
        const Particle fresh = *fx->newParticle();
        fx->clearParticles();

        seedLocalRandom(kSeed);
        Draws draws;
        Particle* made = fx->spawnParticle(row.type, row.r, row.g, row.b, row.size, kX, kY, kZ, row.ex, row.ey, row.ez);
        ASSERT_NE(made, nullptr);
        std::vector<Particle> want = expectedSpawn(row, draws, fresh, s);
        const std::string name = "type " + std::to_string(row.type) + " colour " + std::to_string(row.r) +
                                 " intensity " + std::to_string(row.intensity);
        ASSERT_EQ(fx->getParticleCount(), int32_t(want.size())) << name;
        std::vector<bool> alive(want.size(), true);
        for (int frame = 0; frame <= kUpdates; ++frame) {
            if (frame > 0) {
                fx->updateSystem();
                for (size_t i = 0; i < want.size(); ++i) {
                    if (alive[i]) alive[i] = expectedUpdate(want[i], draws, s);
                }
            }
            std::vector<Particle*> got;
            for (ParticleLink* l = fx->firstParticle; l; l = l->next) got.push_back(static_cast<Particle*>(l));
            size_t k = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                if (!alive[i]) continue;
                ASSERT_LT(k, got.size()) << name << " frame " << frame << " particle " << i << " died early";
                expectSame(*got[k++], want[i], name + " frame " + std::to_string(frame));
            }
            ASSERT_EQ(k, got.size()) << name << " frame " << frame << ": lives too long";
            // The same number of values drawn, so the next particle would
            // start from the same place in the stream.
            ASSERT_EQ(localRandomDrawCount(), draws.count) << name << " frame " << frame;
            if (HasFailure()) return;
        }
    }
}

TEST_F(SingleParticleValuesTest, SlowingFollowsAChangeOfFrameRate) {
    auto* fx = effect<SingleParticleEffects>();
    Particle* p = fx->spawnParticle(11, 200, 150, 100, 5.0f, kX, kY, kZ, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    const float before = p->velocityX;
    ASSERT_NE(before, 0.0f);
    fx->updateSystem();
    EXPECT_NEAR(p->velocityX, before * std::pow(0.95f, 0.5f), 1e-6f);
    setFrameRate(30.0f);
    const float at30 = p->velocityX;
    fx->updateSystem();
    EXPECT_NEAR(p->velocityX, at30 * 0.95f, 1e-6f);
}

}  // namespace
