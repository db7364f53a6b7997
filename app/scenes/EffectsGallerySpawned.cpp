// The gallery page "effects-spawned": the spawn functions at work, with the
// game's effects installed while the page runs. Far row: summons on a
// stand-in fighter of team 1 and of team 3 (an evil team's burst darkens),
// a hand shockwave, a sphere burst at the hand and a light beam on the
// fighter. Near row: dirt on earth and on snow, a collapse along a stand-in
// box building, a torch with its bloom, and a glow burst on the 2D layer
// over its station.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/app/Device.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/TeamServices.h"
#include "game/effects/GameEffects.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IGameState.h"

namespace keld::app {

namespace {

constexpr const char* kSpawnedFighterModel = "fighter.rkm2";
constexpr const char* kSpawnedBuildingModel = "box.rkm2";
constexpr float kSpawnedFighterRadius = 60.0f;
constexpr float kSpawnedBuildingScale = 30.0f;
constexpr float kSpawnedTorchHeight = 40.0f;

// Full effects on the land asked for; teams 3 and 4 are evil.
class SpawnedLand : public IGameState {
public:
    explicit SpawnedLand(int32_t terrain) : terrain_(terrain) {}
    int32_t profileInt(std::string_view key) override { return key == "effectsSetting" ? 1 : 0; }
    int32_t currentTerrainType() override { return terrain_; }

private:
    int32_t terrain_;
};

class SpawnedTeams : public ITeamGame {
public:
    bool isEvilTeam(int32_t team) override { return team == 3 || team == 4; }
};

// The page's land and teams while a spawn function runs.
class SpawnedScope {
public:
    explicit SpawnedScope(int32_t terrain = 0) : land_(terrain), gameBefore_(&gameState()), teamsBefore_(&teamGame()) {
        installGameEffects();
        setGameState(&land_);
        setTeamGame(&teams_);
    }
    ~SpawnedScope() {
        setGameState(gameBefore_);
        setTeamGame(teamsBefore_);
    }

private:
    SpawnedLand land_;
    SpawnedTeams teams_;
    IGameState* gameBefore_;
    ITeamGame* teamsBefore_;
};

// One stand-in fighter a station, made with its first spawn.
Game3DModel* spawnedFighterAt(Layer3D& layer, const Vector3& at, int32_t team, TypedReference<Game3DModel>& kept) {
    Game3DModel* f = kept.get();
    if (f && f->parent == &layer) return f;
    f = new Game3DModel(kSpawnedFighterModel, 0);
    f->team = team;
    f->radius = kSpawnedFighterRadius;
    f->setPosition(at.x, at.y, at.z);
    layer.addChild(f);
    kept.reset(f);
    return f;
}

TypedReference<Game3DModel> gSummonGood, gSummonEvil, gShockwaveFighter, gSphereFighter, gBeamFighter;
TypedReference<Model> gCollapseBox;
TypedReference<FlameEffect> gTorch;

Effect* summonStation(Layer3D& layer, const Vector3& at, int32_t team, TypedReference<Game3DModel>& kept) {
    Game3DModel* f = spawnedFighterAt(layer, at, team, kept);
    SpawnedScope scope;
    return spawnSummonEffect(f, 0.0f, 1.0f);
}

Effect* lastSpawnedEffect(DisplayObject& parent) {
    const int32_t n = parent.getNumChildren();
    return n > 0 ? dynamic_cast<Effect*>(parent.getChildAt(n - 1)) : nullptr;
}

Effect* shockwaveStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* f = spawnedFighterAt(layer, at, 1, gShockwaveFighter);
    SpawnedScope scope;
    spawnHandShockwave(f, -1.0f);
    return lastSpawnedEffect(layer);
}

Effect* sphereStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* f = spawnedFighterAt(layer, at, 3, gSphereFighter);
    SpawnedScope scope;
    spawnEnergySphereBurst(f, 0x40A0FF, 0.0f, 0.0f, 0.0f);
    return lastSpawnedEffect(layer);
}

Effect* beamStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* f = spawnedFighterAt(layer, at, 1, gBeamFighter);
    SpawnedScope scope;
    return spawnLightBeamEffect(f, "", 0xFFE080, 0.35f, 1.5f);
}

Effect* dirtStation(const Vector3& at, int32_t terrain) {
    SpawnedScope scope(terrain);
    return spawnDirtExplosionEffect(false, at.x, at.y, at.z, 1.0f, 0.0f);
}

Effect* spawnedCollapseStation(Layer3D& layer, const Vector3& at) {
    Model* box = gCollapseBox.get();
    if (!box || box->parent != &layer) {
        box = new Model(kSpawnedBuildingModel);
        box->setScale(kSpawnedBuildingScale, kSpawnedBuildingScale, kSpawnedBuildingScale);
        box->setPosition(at.x, at.y + BuildingCollapseEffect::kWalkDrop, at.z);
        layer.addChild(box);
        gCollapseBox.reset(box);
    }
    SpawnedScope scope;
    return spawnBuildingCollapseEffect(box, -1.0f, 2.5f);
}

// Lit once: it burns until the page ends.
Effect* torchStation(Layer3D&, const Vector3& at) {
    if (FlameEffect* torch = gTorch.get()) return torch;
    SpawnedScope scope;
    FlameEffect* torch = spawnTorchFlame(at.x, at.y + kSpawnedTorchHeight, at.z, 10.0f, 0.15f);
    gTorch.reset(torch);
    return torch;
}

// Over the station's place on the stage (whose y runs up).
Effect* glowStation(Layer3D&, const Vector3& at) {
    auto* gallery = dynamic_cast<EffectsGallery*>(KeldApplication::current());
    Layer2D* stage = gallery ? gallery->labels() : nullptr;
    if (!stage) return nullptr;
    const Vector2 p = effectsScreenPixel(at, int(stageWidth()), int(stageHeight()));
    SpawnedScope scope;
    spawnGlowBurst(stage, 0xFFC040, -1, p.x, p.y + 30.0f, 0.0f, 0.5f);
    return lastSpawnedEffect(*stage);
}

const EffectsGridStation kSpawnedStations[] = {
    {"summon team 1", 0, 0, 2.0f, 0.6f,
     [](Layer3D& l, const Vector3& at) { return summonStation(l, at, 1, gSummonGood); }},
    {"summon team 3", 1, 0, 2.0f, 0.6f,
     [](Layer3D& l, const Vector3& at) { return summonStation(l, at, 3, gSummonEvil); }},
    {"hand shockwave", 2, 0, 2.0f, 0.5f, &shockwaveStation},
    {"sphere burst", 3, 0, 2.0f, 0.4f, &sphereStation},
    {"light beam", 4, 0, 2.0f, 0.8f, &beamStation},
    {"dirt earth", 0, 1, 1.5f, 0.4f, [](Layer3D&, const Vector3& at) { return dirtStation(at, 0); }},
    {"dirt snow", 1, 1, 1.5f, 0.4f,
     [](Layer3D&, const Vector3& at) { return dirtStation(at, BuildingCollapseEffect::kSnowTerrain); }},
    {"collapse", 2, 1, 3.0f, 1.5f, &spawnedCollapseStation},
    {"torch", 3, 1, 10.0f, 1.9f, &torchStation},
    {"glow burst 2D", 4, 1, 1.0f, 0.3f, &glowStation},
};

std::vector<EffectsStation> spawnedStations() {
    constexpr int kColumns = 5, kRows = 2;
    return effectsGridStations(kSpawnedStations, std::size(kSpawnedStations), kColumns, kRows);
}

}  // namespace

void registerSpawnedPage() {
    if (findEffectsPage("spawned")) return;
    registerEffectsPage("spawned",
                        "the spawn functions: summons, hand shockwave, sphere burst, light beam, dirt, collapse, "
                        "torch and glow burst",
                        spawnedStations());
}

}  // namespace keld::app
