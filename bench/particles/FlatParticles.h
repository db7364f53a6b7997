#pragma once
// The particle benchmarks' flat peer: twelve values and twelve rates per
// record in one vector, integrated by one loop.
#include <cstddef>
#include <vector>

namespace keld::bench {

struct FlatParticle {
    float values[12];
    float rates[12];
    float age;
    unsigned char dead;
};

// `count` records, each moving at its own rates (alpha fading slowly).
inline std::vector<FlatParticle> makeFlatParticles(size_t count) {
    std::vector<FlatParticle> particles(count);
    for (size_t i = 0; i < particles.size(); ++i) {
        FlatParticle& p = particles[i];
        for (float& v : p.values) v = 0.0f;
        for (float& r : p.rates) r = 0.0f;
        p.values[2] = 1.0f;
        p.rates[3] = float(i % 7);
        p.rates[4] = 1.0f;
        p.rates[2] = -0.0001f;
        p.rates[8] = 30.0f;
        p.age = 0.0f;
        p.dead = 0;
    }
    return particles;
}

// One step of every record: age, values by their rates, alpha kept in 0..1.
inline void integrateFlatParticles(std::vector<FlatParticle>& particles, float step) {
    for (FlatParticle& p : particles) {
        p.age += step;
        for (int k = 0; k < 12; ++k) p.values[k] += p.rates[k] * step;
        if (p.values[2] < 0.0f) p.values[2] = 0.0f;
        else if (p.values[2] > 1.0f) p.values[2] = 1.0f;
    }
}

}  // namespace keld::bench
