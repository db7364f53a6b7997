#pragma once
// Motes that drift into a menu window from its y = 0 edge: while
// `emitting` is set, one a frame at a random point across the stage's
// width, fading in, visible 2 to 4 s, never brighter than its own cap, then
// fading out. The owner (the interface's top layer) moves it into the
// window and switches it; it never finishes by itself.

#include <cstdint>

#include "engine/particles/SingleParticleEffects.h"

namespace keld {

class MenuEffect : public SingleParticleEffects {
public:
    static constexpr uint32_t kMoteType = 15;

    MenuEffect();

    // A mote (type 15) is visible 2 to 4 s and gets its alpha cap.
    Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                            float ex, float ey, float ez) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void updateSystem() override;

    uint8_t emitting = 0;
};

}  // namespace keld
