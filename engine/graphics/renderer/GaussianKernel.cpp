#include "engine/graphics/renderer/GaussianKernel.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

// Pi as the single-precision value the weights have always been made with.
constexpr double kPi = double(3.14159274f);
constexpr float kMinOuterWeight = 0.02f;
constexpr float kSigmaStep = 0.5f;
constexpr float kMaxSigma = 20.0f;
constexpr float kMinPairWeight = 0.0001f;

}  // namespace

void GaussianKernel::setRadius(float r) {
    requestedRadius = r;
    int32_t n = std::isfinite(r) ? int32_t(std::clamp(std::trunc(r), -1e6f, 1e6f)) : 0;
    if (n <= 0) n = std::isfinite(r) ? int32_t(std::clamp(std::round(r), -1e6f, 1e6f)) : 0;
    const int32_t clamped = n < 1 ? 0 : std::min(n, kMaxRadius);
    if (clamped == radius) return;
    radius = clamped;
    weights.clear();
    offsets.clear();
    if (clamped < 1) return;
    const int taps = 2 * clamped + 1;
    float sigma = 1.0f;
    for (;;) {
        buildTaps(taps, sigma);
        if (weights[0] >= kMinOuterWeight) break;
        sigma += kSigmaStep;
        if (sigma >= kMaxSigma) break;
    }
    mergeLinearTaps();
}

void GaussianKernel::buildTaps(int taps, float s) {
    weights.clear();
    offsets.clear();
    const int half = taps / 2;
    const double scale = 1.0 / std::sqrt(2.0 * kPi * double(s) * double(s));
    float sum = 0.0f;
    for (int i = 0; i < taps; ++i) {
        const float x = float(i - half);
        const float x2 = x * x;
        const float weight = float(scale * std::exp(-double(x2) / (2.0 * double(s) * double(s))));
        weights.push_back(weight);
        offsets.push_back(x);
        sum += weight;
    }
    for (float& w : weights) w /= sum;
}

void GaussianKernel::mergeLinearTaps() {
    const size_t m = weights.size();
    if (m < 3) return;
    if (m == 3) {
        weights.erase(weights.begin());
        offsets.erase(offsets.begin());
        return;
    }
    const size_t h = m / 2;
    size_t out = 0;
    weights[out] = weights[h];
    offsets[out] = 0.0f;
    ++out;
    size_t i = h + 1;
    for (; i + 1 < m; i += 2) {
        const float a = weights[i];
        const float b = weights[i + 1];
        const float w = a + b;
        if (w < kMinPairWeight) continue;
        const float offset = (a * offsets[i] + b * offsets[i + 1]) / w;
        weights[out] = w;
        offsets[out] = offset;
        ++out;
    }
    if (i == m - 1) {
        weights[out] = weights[i];
        offsets[out] = offsets[i];
        ++out;
    }
    weights.resize(out);
    offsets.resize(out);
}

}  // namespace keld
