#include "game/effects/dust/MenuEffect.h"

#include <algorithm>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"

namespace keld {

MenuEffect::MenuEffect() { className_ = "MenuEffect"; }

Particle* MenuEffect::spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                                    float z, float ex, float ey, float ez) {
    Particle* p = SingleParticleEffects::spawnParticle(type, r, g, b, size, x, y, z, ex, ey, ez);
    if (p && type == kMoteType) {
        // Its fade-out starts at this age; its alpha is held to the cap.
        p->userData[0] = localRandomFloat(2.0f, 4.0f);
        p->userData[1] = localRandomFloat(0.4f, 1.0f);
    }
    return p;
}

void MenuEffect::integrateParticle(Particle* p, int32_t index) {
    SingleParticleEffects::integrateParticle(p, index);
    if (p->type == kMoteType) p->alpha = std::min(p->alpha, p->userData[1]);
}

void MenuEffect::updateSystem() {
    SingleParticleEffects::updateSystem();
    if (!isRunning() || !emitting) return;
    const float x = localRandomFloat(0.0f, stageWidth());
    const float y = -localRandomFloat(2.0f, 12.0f);
    const float vx = localRandomFloat(0.25f, 1.5f);
    const float vy = localRandomFloat(0.5f, 4.0f);
    const float moteSize = localRandomFloat(4.0f, 10.0f);
    // The type's own colour (near-white unless a primary colour is set): a
    // black mote would add nothing.
    spawnParticle(kMoteType, -1, -1, -1, moteSize, x, y, 0.0f, vx, vy, 0.0f);
}

}  // namespace keld
