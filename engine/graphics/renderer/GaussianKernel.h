#pragma once
// A one-sided Gaussian blur kernel merged into linear-filtered taps: element
// 0 is the centre tap at offset 0; each further element is sampled at +offset
// and -offset with its weight, so that the centre weight plus twice the
// others is 1. Built for an integer radius of at most 22 texels.

#include <cstdint>
#include <vector>

namespace keld {

struct GaussianKernel {
    static constexpr int kMaxRadius = 22;

    // The radius as last given.
    float requestedRadius = 0.0f;
    std::vector<float> weights;
    std::vector<float> offsets;
    // The clamped radius the arrays were built for; 0 when empty.
    int32_t radius = 0;

    // Truncated (rounded half away from zero when that is not positive),
    // held to 22; a radius below 1 leaves the kernel empty. Nothing is
    // rebuilt for the radius built last. Sigma starts at 1 and grows by 0.5
    // until the outermost normalised weight reaches 0.02 (or sigma 20).
    void setRadius(float r);
    // `taps` weights (normalised to a sum of 1) and offsets for sigma `s`,
    // centred on tap taps / 2.
    void buildTaps(int taps, float sigma);
    // The centre and the positive side merged in pairs into linear taps;
    // pairs weighing less than 0.0001 are dropped.
    void mergeLinearTaps();
};

}  // namespace keld
