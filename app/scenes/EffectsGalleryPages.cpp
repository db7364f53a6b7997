// The gallery's pages: "effects-explosions", the fire explosion (on the
// ground, in the air, normal-blended) and the spark burst (its own colour and
// blue), each at 0.1, 0.5 and 1.5 s.
#include <cstdio>
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/display/Layer3D.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"

namespace keld::app {

namespace {

// Small enough that a station's ring stays near its cell.
constexpr float kGalleryExplosionSize = 0.35f;
constexpr float kGallerySparkSize = 0.8f;
constexpr float kAirHeight = 70.0f;
constexpr uint32_t kBlueSparks = 0x3366FF;
constexpr float kGalleryAges[3] = {0.1f, 0.5f, 1.5f};

template <class E>
E* placed(E* effect, Layer3D& layer, const Vector3& at) {
    effect->setPositionVec(at);
    effect->play(0.0f);
    layer.addChild(effect);
    return effect;
}

Effect* fireOnGround(Layer3D& layer, const Vector3& at) {
    return placed(new ExplosionEffect(0, kGalleryExplosionSize), layer, at);
}

Effect* fireInTheAir(Layer3D& layer, const Vector3& at) {
    auto* e = new ExplosionEffect(0, kGalleryExplosionSize);
    e->onGround = false;
    return placed(e, layer, Vector3{at.x, at.y + kAirHeight, at.z});
}

Effect* fireNormalBlended(Layer3D& layer, const Vector3& at) {
    auto* e = new ExplosionEffect(0, kGalleryExplosionSize);
    e->setBlendMode(0);
    return placed(e, layer, at);
}

Effect* sparkBurst(Layer3D& layer, const Vector3& at) {
    return placed(new SparkExplosionEffect(kGallerySparkSize), layer, Vector3{at.x, at.y + 25.0f, at.z});
}

Effect* blueSparkBurst(Layer3D& layer, const Vector3& at) {
    auto* e = new SparkExplosionEffect(kGallerySparkSize);
    e->setColor1Packed(kBlueSparks, 1.0f);
    return placed(e, layer, Vector3{at.x, at.y + 25.0f, at.z});
}

std::vector<EffectsStation> explosionStations() {
    struct Kind {
        const char* name;
        Effect* (*spawn)(Layer3D&, const Vector3&);
        float period;
    };
    const Kind kinds[] = {{"fire", &fireOnGround, 2.5f},
                          {"fire air", &fireInTheAir, 2.5f},
                          {"fire normal", &fireNormalBlended, 2.5f},
                          {"sparks", &sparkBurst, 2.0f},
                          {"sparks blue", &blueSparkBurst, 2.0f}};
    std::vector<EffectsStation> stations;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 3; ++row) {
            EffectsStation s;
            char age[16];
            std::snprintf(age, sizeof age, "%.1f", double(kGalleryAges[row]));
            s.label = std::string(kinds[column].name) + " " + age + " s";
            s.point = effectsGridPoint(column, row, 5, 3);
            s.spawn = kinds[column].spawn;
            s.period = kinds[column].period;
            s.ageAtFrame60 = kGalleryAges[row];
            // A spark burst is gone after about 1.45 s.
            s.endedAtFrame60 = column >= 3 && row == 2;
            stations.push_back(std::move(s));
        }
    }
    return stations;
}

}  // namespace

void registerEffectsPages() {
    if (!findEffectsPage("explosions")) {
        registerEffectsPage("explosions", "fire explosions and spark bursts at 0.1, 0.5 and 1.5 s", explosionStations());
    }
    registerBurstsPage();
    registerShotsPage();
    registerSkyPage();
    registerWeatherPage();
    registerFirePage();
    registerAurasPages();
    registerSpawnedPage();
    registerCombatantsPage();
}

}  // namespace keld::app
