// The gallery's pages of auras. "effects-auras": one station per aura type
// 0 to 39, each a white aura of size 1 on its own AuraEffect at 1.2 s, and
// type 40, which shows nothing; a 7 x 6 grid, nearer rows lower on the
// screen. "effects-shields": a shield opening (0.3 s), open (1.5 s) and
// stopping (0.15 s after its stop), a swirl with the defaults and one with
// the projectile trail's settings (flat rings, ring life 0.05 s, height 5),
// and the fortify outline round a stand-in building (a fighter of
// "modelType" 2 with "shieldCount" 1).
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer3D.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/FortifyEffects.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/auras/SwirlingEnergyEffect.h"

namespace keld::app {

namespace {

// The auras page: seven columns, six rows from the far one.
constexpr int kAuraColumns = 7;
constexpr int kAuraRows = 6;
constexpr float kAuraColumnSpacing = 140.0f;
constexpr float kAuraRowSpacing = 150.0f;
constexpr float kAuraFarRow = -500.0f;
constexpr float kAuraAge = 1.2f;
// One spawn in the 60 frames the page is looked at; each aura ends before
// the next would come.
constexpr float kAuraPeriod = 4.0f;
constexpr float kAuraSeconds = 3.0f;
// The type that has no recipe.
constexpr int kNoRecipeType = 40;
constexpr int kEnergyRingType = 36;
constexpr float kEnergyRingReach = 1.6f;

constexpr float kShieldPeriod = 4.0f;
// Large enough to read at the page's distance; a cell holds one.
constexpr float kShieldSize = 1.8f;
constexpr float kShieldStopAt = 1.0f;
// Stopped before the next one comes.
constexpr float kShieldHold = 3.5f;
constexpr float kSwirlSize = 40.0f;
constexpr float kSwirlPeriod = 0.1f;
constexpr float kSwirlLift = 60.0f;
constexpr float kSwirlSeconds = 3.0f;
constexpr float kFortifyBuildingScale = 7.0f;

Vector3 auraCell(int index) {
    const int column = index % kAuraColumns, row = index / kAuraColumns;
    return Vector3{(float(column) - 0.5f * float(kAuraColumns - 1)) * kAuraColumnSpacing, 0.0f,
                   kAuraFarRow + float(row) * kAuraRowSpacing};
}

Effect* auraStation(Layer3D& layer, const Vector3& at, int type) {
    auto* e = new AuraEffect(1.0f);
    // Free-standing: it goes once its aura and particles have.
    e->releaseOnFinish = true;
    e->setPositionVec(at);
    e->addAura("gallery", type, 255, 255, 255, 1.0f, kAuraSeconds, -1.0f, 0.0f);
    e->play(0.0f);
    layer.addChild(e);
    return e;
}

std::vector<EffectsStation> auraStations() {
    std::vector<EffectsStation> stations;
    for (int type = 0; type <= kNoRecipeType; ++type) {
        EffectsStation s;
        s.label = "type " + std::to_string(type);
        s.point = auraCell(type);
        s.spawn = [type](Layer3D& layer, const Vector3& at) { return auraStation(layer, at, type); };
        s.period = kAuraPeriod;
        s.ageAtFrame60 = kAuraAge;
        s.endedAtFrame60 = type == kNoRecipeType;
        // The tilted ring of type 36 is wider than a cell, empty inside.
        if (type == kEnergyRingType) s.reach = kEnergyRingReach;
        stations.push_back(std::move(s));
    }
    return stations;
}

Effect* shieldStation(Layer3D& layer, const Vector3& at, float stopAt) {
    auto* e = new ShieldAuraEffect(36, kShieldSize);
    e->setPositionVec(at);
    e->play(0.0f);
    e->stopAfter(stopAt);
    layer.addChild(e);
    return e;
}

Effect* swirlStation(Layer3D& layer, const Vector3& at, bool asTrail) {
    auto* e = new SwirlingEnergyEffect(kSwirlSize, kSwirlPeriod);
    if (asTrail) {
        e->flatRings = 1;
        e->ringLife = 0.05f;
        e->ringHeight = 5.0f;
    }
    e->setPosition(at.x, at.y + kSwirlLift, at.z);
    e->play(0.0f);
    e->fadeOutAfter(kSwirlSeconds);
    layer.addChild(e);
    return e;
}

// The outline's building and effect of the page's world, made on first use;
// a new world (a new gallery) gets its own.
TypedReference<Game3DModel> gBuilding;
TypedReference<FortifyEffects> gFortify;

Effect* fortifyStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* building = gBuilding.get();
    if (!building || building->parent != &layer) {
        building = new Game3DModel("fighter.rkm2", 0);
        building->addIntProperty("modelType", 2);
        building->addIntProperty("shieldCount", 1);
        building->setScale(kFortifyBuildingScale, kFortifyBuildingScale, kFortifyBuildingScale);
        building->setPositionVec(at);
        layer.addChild(building);
        gBuilding.reset(building);
    }
    FortifyEffects* outline = gFortify.get();
    if (!outline || outline->parent != &layer) {
        // At the world's origin: its sparks stand at world points.
        outline = new FortifyEffects();
        layer.addChild(outline);
        gFortify.reset(outline);
    }
    outline->fortifyFor(kShieldPeriod);
    return outline;
}

std::vector<EffectsStation> shieldStations() {
    struct Station {
        const char* label;
        float age;
        Effect* (*spawn)(Layer3D&, const Vector3&);
    };
    const Station kinds[] = {
        {"shield opening", 0.3f, [](Layer3D& l, const Vector3& at) { return shieldStation(l, at, kShieldHold); }},
        {"shield open", 1.5f, [](Layer3D& l, const Vector3& at) { return shieldStation(l, at, kShieldHold); }},
        {"shield stopping", kShieldStopAt + 0.15f,
         [](Layer3D& l, const Vector3& at) { return shieldStation(l, at, kShieldStopAt); }},
        {"swirl", 1.0f, [](Layer3D& l, const Vector3& at) { return swirlStation(l, at, false); }},
        {"swirl trail", 1.0f, [](Layer3D& l, const Vector3& at) { return swirlStation(l, at, true); }},
        {"fortify", 1.0f, &fortifyStation},
    };
    std::vector<EffectsStation> stations;
    for (int i = 0; i < 6; ++i) {
        EffectsStation s;
        s.label = kinds[i].label;
        s.point = effectsGridPoint(i % 3, i / 3, 3, 2);
        s.spawn = kinds[i].spawn;
        s.period = kShieldPeriod;
        s.ageAtFrame60 = kinds[i].age;
        stations.push_back(std::move(s));
    }
    return stations;
}

}  // namespace

void registerAurasPages() {
    if (!findEffectsPage("auras")) {
        registerEffectsPage("auras", "the aura types 0 to 39 in white at 1.2 s, and type 40, which shows nothing",
                            auraStations());
    }
    if (!findEffectsPage("shields")) {
        registerEffectsPage("shields", "shields opening, open and stopping, energy swirls and the fortify outline",
                            shieldStations());
    }
}

}  // namespace keld::app
