// The gallery page "effects-shots": the battle's shots, fired left to right
// across their cells every 0.5 s (one shared shooting effect, as in a
// battle), musket smoke, and blood every 0.6 s: bleeding with landing on,
// with it off (the battle's setting), with ground sprites, and the extra
// blood spray.
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer3D.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/blood/ExtraBloodEffect.h"
#include "game/effects/shots/MusketSmokeEffect.h"
#include "game/effects/shots/ShootingEffects.h"

namespace keld::app {

namespace {

constexpr float kShotPeriod = 0.5f;
constexpr float kBloodPeriod = 0.6f;
// Shots run this far either side of the station's point, this high.
constexpr float kShotHalfSpan = 60.0f;
constexpr float kShotHeight = 35.0f;
constexpr float kBleedHeight = 45.0f;

// The long-lived effects of the page's world, made on first use; a new
// world (a new gallery) gets its own.
template <class E>
E* sharedIn(TypedReference<E>& ref, Layer3D& layer, E* (*make)()) {
    E* e = ref.get();
    if (e && e->parent == &layer) return e;
    e = make();
    layer.addChild(e);
    ref.reset(e);
    return e;
}

TypedReference<ShootingEffects> gShots;
TypedReference<BloodEffects> gBloodLanding, gBloodFalling, gBloodSprites;

ShootingEffects* shots(Layer3D& layer) {
    return sharedIn<ShootingEffects>(gShots, layer, [] { return new ShootingEffects(1.0f); });
}

BloodEffects* blood(Layer3D& layer, TypedReference<BloodEffects>& ref, bool landing, bool sprites) {
    BloodEffects* b = sharedIn<BloodEffects>(ref, layer, [] { return new BloodEffects(); });
    b->landing = landing;
    b->withGroundSprites = sprites;
    return b;
}

Vector3 left(const Vector3& at) { return Vector3{at.x - kShotHalfSpan, at.y + kShotHeight, at.z}; }
Vector3 right(const Vector3& at) { return Vector3{at.x + kShotHalfSpan, at.y + kShotHeight, at.z}; }

struct Station {
    const char* label;
    float period;
    float age;
    Effect* (*spawn)(Layer3D&, const Vector3&);
};

// Rows: blood and gun smoke farthest, plain shots, then the shots with
// lights nearest (their lights stay off the blood's cells).
const Station kStations[] = {
    {"bleed", kBloodPeriod, 0.3f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         BloodEffects* b = blood(l, gBloodLanding, true, false);
         b->bleed(10, at.x, at.y + kBleedHeight, at.z, 4.0f, 190, 0, 0, 1.5f, -1.0f);
         return b;
     }},
    {"bleed no landing", kBloodPeriod, 0.3f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         BloodEffects* b = blood(l, gBloodFalling, false, false);
         b->bleed(10, at.x, at.y + kBleedHeight, at.z, 4.0f, 190, 0, 0, 1.5f, -1.0f);
         return b;
     }},
    {"bleed ground", kBloodPeriod, 0.4f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         BloodEffects* b = blood(l, gBloodSprites, true, true);
         b->bleed(10, at.x, at.y + kBleedHeight, at.z, 4.0f, 190, 0, 0, 1.5f, -1.0f);
         return b;
     }},
    {"extra blood", kBloodPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         auto* e = new ExtraBloodEffect(6.0f);
         e->setPositionVec(Vector3{at.x, at.y + kBleedHeight, at.z});
         e->play(0.0f);
         l.addChild(e);
         return e;
     }},
    {"musket smoke", kShotPeriod, 0.3f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         auto* e = new MusketSmokeEffect(-1, 1.0f, 0.0f, 0.0f, 30.0f, -1.0f);
         e->setPositionVec(left(at));
         e->play(0.0f);
         l.addChild(e);
         return e;
     }},
    {"muzzle flash", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->muzzleFlash(255, 153, 0, left(at), right(at), 40.0f);
         return s;
     }},
    {"tracer", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->tracer(left(at), right(at), 35.0f, 40.0f, 8.0f, 0.2f);
         return s;
     }},
    {"fading beam", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->fadingBeam(255, 80, 60, left(at), right(at), 10.0f, 1.0f, 0.4f);
         return s;
     }},
    {"beam", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->beam(80, 200, 255, left(at), right(at), 10.0f, 1.0f, 0.3f);
         return s;
     }},
    {"slow beam", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->slowFadeBeam(200, 120, 255, left(at), right(at), 10.0f, 1.0f, 0.3f);
         return s;
     }},
    {"energy bolt", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->energyBolt(left(at), right(at), 35.0f, 40.0f, 14.0f, 0.2f);
         return s;
     }},
    {"orb bolt", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->orbBolt(left(at), right(at), 35.0f, 40.0f, 10.0f, 0.2f);
         return s;
     }},
    {"travelling bolt", kShotPeriod, 0.2f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->travellingBolt(60, 255, 60, left(at), right(at), 45.0f, 12.0f, 1.0f, 0.4f);
         return s;
     }},
    {"arc", kShotPeriod, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->segmentedBeam(150, 180, 255, left(at), right(at), 8.0f, 1.0f, 0.3f);
         return s;
     }},
    {"smoke burst", kShotPeriod, 0.3f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         ShootingEffects* s = shots(l);
         s->smokeBurst(255, 220, 150, 110, 110, 110, true, left(at), right(at), 90.0f, 40.0f);
         return s;
     }},
};

std::vector<EffectsStation> shotStations() {
    constexpr int kColumns = 5, kRows = 3;
    std::vector<EffectsStation> stations;
    int i = 0;
    for (const Station& s : kStations) {
        EffectsStation e;
        e.label = s.label;
        e.point = effectsGridPoint(i % kColumns, i / kColumns, kColumns, kRows);
        e.spawn = s.spawn;
        e.period = s.period;
        e.ageAtFrame60 = s.age;
        stations.push_back(std::move(e));
        ++i;
    }
    return stations;
}

}  // namespace

void registerShotsPage() {
    if (findEffectsPage("shots")) return;
    registerEffectsPage("shots", "shots, beams, gun smoke and blood", shotStations());
}

}  // namespace keld::app
