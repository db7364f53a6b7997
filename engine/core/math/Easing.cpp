#include "engine/core/math/Easing.h"

namespace keld {
namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootInOut = 1.70158f * 1.525f;

float bounceOut(float t, float b, float c, float d) {
    t /= d;
    if (t < 1.0f / 2.75f) return c * (7.5625f * t * t) + b;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float bounceIn(float t, float b, float c, float d) { return c - bounceOut(d - t, 0.0f, c, d) + b; }

float power(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// t^n in, out and in-out, for n = 2, 4, 5.
float powerIn(int n, float t, float b, float c, float d) {
    t /= d;
    return c * power(t, n) + b;
}

float powerOut(int n, float t, float b, float c, float d) {
    t = t / d - 1.0f;
    // 1 - (1 - p)^n, written with the sign of the odd or even power.
    return (n % 2 == 0) ? -c * (power(t, n) - 1.0f) + b : c * (power(t, n) + 1.0f) + b;
}

float powerInOut(int n, float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * power(t, n) + b;
    t -= 2.0f;
    return (n % 2 == 0) ? -c / 2.0f * (power(t, n) - 2.0f) + b : c / 2.0f * (power(t, n) + 2.0f) + b;
}

}  // namespace

float ease(int easing, float t, float b, float c, float d) {
    if (!(d > 0.0f)) return b + c;
    switch (easing) {
        case kEaseRegularIn:
        case kEaseQuadIn: return powerIn(2, t, b, c, d);
        case kEaseRegularOut:
        case kEaseQuadOut: {
            t /= d;
            return -c * t * (t - 2.0f) + b;
        }
        case kEaseRegularInOut:
        case kEaseQuadInOut: {
            t /= d / 2.0f;
            if (t < 1.0f) return c / 2.0f * t * t + b;
            t -= 1.0f;
            return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + b;
        }
        case kEaseStrongIn:
        case kEaseQuintIn: return powerIn(5, t, b, c, d);
        case kEaseStrongOut:
        case kEaseQuintOut: return powerOut(5, t, b, c, d);
        case kEaseStrongInOut:
        case kEaseQuintInOut: return powerInOut(5, t, b, c, d);
        case kEaseQuartIn: return powerIn(4, t, b, c, d);
        case kEaseQuartOut: return powerOut(4, t, b, c, d);
        case kEaseQuartInOut: return powerInOut(4, t, b, c, d);
        case kEaseBounceIn: return bounceIn(t, b, c, d);
        case kEaseBounceOut: return bounceOut(t, b, c, d);
        case kEaseBounceInOut:
            if (t < d / 2.0f) return bounceIn(t * 2.0f, 0.0f, c, d) * 0.5f + b;
            return bounceOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
        case kEaseBackIn: {
            const float s = kBackOvershoot;
            t /= d;
            return c * t * t * ((s + 1.0f) * t - s) + b;
        }
        case kEaseBackOut: {
            const float s = kBackOvershoot;
            t = t / d - 1.0f;
            return c * (t * t * ((s + 1.0f) * t + s) + 1.0f) + b;
        }
        case kEaseBackInOut: {
            const float s = kBackOvershootInOut;
            t /= d / 2.0f;
            if (t < 1.0f) return c / 2.0f * (t * t * ((s + 1.0f) * t - s)) + b;
            t -= 2.0f;
            return c / 2.0f * (t * t * ((s + 1.0f) * t + s) + 2.0f) + b;
        }
        default: return c * t / d + b;
    }
}

namespace {

struct EasingSamples {
    float values[kEasingTableCurves * kEasingTableSamples];

    EasingSamples() {
        for (int curve = 0; curve < kEasingTableCurves; ++curve) {
            for (int i = 0; i < kEasingTableSamples; ++i) {
                float p = static_cast<float>(i) / 4094.0f;
                if (p > 1.0f) p = 1.0f;
                values[curve * kEasingTableSamples + i] = easeProgress(curve, p);
            }
        }
    }
};

}  // namespace

const float* easingTable() {
    static const EasingSamples* samples = new EasingSamples();
    return samples->values;
}

}  // namespace keld
