// The gallery's page "effects-bursts": the void, the dirt burst (with and
// without spikes), the snow burst, the energy burst (with and without flame
// tongues), the light burst, the shockwave (with and without sparks and
// plumes) and the energy sphere, each at 0.2 and 0.9 s (the void at 0.5 and
// 3.2 s, while it streams and as it collapses). Ten kinds in two bands of
// five columns; each kind's two ages stand one behind the other. The page is
// looked at after 2 s, so the void's collapse is shown by a void that holds
// 1.2 s instead of 3 s, at 1.4 s: the phase of the default one at 3.2 s.
#include <cstdio>
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/display/Layer3D.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/VoidExplosionEffect.h"

namespace keld::app {

namespace {

// Small enough that each burst stays near its cell.
constexpr float kBurstVoidSize = 0.3f;
constexpr float kBurstGroundSize = 0.5f;
constexpr float kBurstEnergySize = 0.4f;
constexpr float kBurstBeamSize = 0.15f;
constexpr float kBurstShockwaveSize = 0.3f;
constexpr float kBurstOrbSize = 0.35f;
constexpr float kBurstLift = 30.0f;

template <class E>
E* shown(E* effect, Layer3D& layer, const Vector3& at, float lift = 0.0f) {
    effect->setPosition(at.x, at.y + lift, at.z);
    effect->play(0.0f);
    layer.addChild(effect);
    return effect;
}

Effect* voidBurst(Layer3D& layer, const Vector3& at) {
    return shown(new VoidExplosionEffect(kBurstVoidSize), layer, at, kBurstLift);
}
// Holds 1.8 s less than the default void: at 1.4 s it is where that one is at 3.2 s.
Effect* shortVoid(Layer3D& layer, const Vector3& at) {
    auto* e = new VoidExplosionEffect(kBurstVoidSize);
    e->duration = 1.2f;
    return shown(e, layer, at, kBurstLift);
}
Effect* dirtBurst(Layer3D& layer, const Vector3& at) {
    return shown(new DirtExplosionEffect(kBurstGroundSize), layer, at);
}
Effect* dirtSpikes(Layer3D& layer, const Vector3& at) {
    auto* e = new DirtExplosionEffect(kBurstGroundSize);
    e->withSpikes = true;
    return shown(e, layer, at);
}
Effect* snowBurst(Layer3D& layer, const Vector3& at) {
    return shown(new SnowExplosionEffect(kBurstGroundSize), layer, at, 10.0f);
}
Effect* energyBurst(Layer3D& layer, const Vector3& at) {
    return shown(new EnergyExplosionEffect(kBurstEnergySize), layer, at);
}
Effect* energyNoRays(Layer3D& layer, const Vector3& at) {
    auto* e = new EnergyExplosionEffect(kBurstEnergySize);
    e->withRays = false;
    return shown(e, layer, at);
}
Effect* lightBeam(Layer3D& layer, const Vector3& at) {
    auto* e = new LightBeamExplosionEffect(kBurstBeamSize);
    e->setColor1Packed(0xFFE9A0, 1.0f);
    e->setDuration(1.5f);
    return shown(e, layer, at, kBurstLift);
}
Effect* shockwave(Layer3D& layer, const Vector3& at) {
    return shown(new ShockwaveExplosionEffect(kBurstShockwaveSize), layer, at);
}
Effect* shockwaveBare(Layer3D& layer, const Vector3& at) {
    auto* e = new ShockwaveExplosionEffect(kBurstShockwaveSize);
    e->withSparks = e->withPlumes = false;
    return shown(e, layer, at);
}
Effect* energySphere(Layer3D& layer, const Vector3& at) {
    return shown(new EnergySphereExplosionEffect(kBurstOrbSize), layer, at, kBurstLift);
}

std::vector<EffectsStation> burstStations() {
    struct Kind {
        const char* name;
        Effect* (*spawn)(Layer3D&, const Vector3&);
        float period;
        float ages[2];
        // The later age's own spawn (null: the same).
        Effect* (*lateSpawn)(Layer3D&, const Vector3&) = nullptr;
        float lateAge = 0.0f;
    };
    const Kind kinds[] = {{"void", &voidBurst, 4.0f, {0.5f, 3.2f}, &shortVoid, 1.4f},
                          {"dirt", &dirtBurst, 2.5f, {0.2f, 0.9f}},
                          {"dirt spikes", &dirtSpikes, 2.5f, {0.2f, 0.9f}},
                          {"snow", &snowBurst, 4.0f, {0.2f, 0.9f}},
                          {"energy", &energyBurst, 2.0f, {0.2f, 0.9f}},
                          {"energy no rays", &energyNoRays, 2.0f, {0.2f, 0.9f}},
                          {"light beam", &lightBeam, 2.5f, {0.2f, 0.9f}},
                          {"shockwave", &shockwave, 2.0f, {0.2f, 0.9f}},
                          {"shockwave bare", &shockwaveBare, 2.0f, {0.2f, 0.9f}},
                          {"energy sphere", &energySphere, 2.0f, {0.2f, 0.9f}}};
    std::vector<EffectsStation> stations;
    for (int k = 0; k < 10; ++k) {
        for (int a = 0; a < 2; ++a) {
            EffectsStation s;
            char age[16];
            std::snprintf(age, sizeof age, "%.1f", double(kinds[k].ages[a]));
            s.label = std::string(kinds[k].name) + " " + age + " s";
            s.point = effectsGridPoint(k % 5, (k / 5) * 2 + a, 5, 4);
            s.spawn = kinds[k].spawn;
            s.period = kinds[k].period;
            s.ageAtFrame60 = kinds[k].ages[a];
            if (a == 1 && kinds[k].lateSpawn) {
                s.spawn = kinds[k].lateSpawn;
                s.ageAtFrame60 = kinds[k].lateAge;
            }
            stations.push_back(std::move(s));
        }
    }
    return stations;
}

}  // namespace

void registerBurstsPage() {
    if (findEffectsPage("bursts")) return;
    registerEffectsPage("bursts",
                        "void, dirt, snow, energy, light-beam, shockwave and energy-sphere bursts at 0.2 and 0.9 s",
                        burstStations());
}

}  // namespace keld::app
