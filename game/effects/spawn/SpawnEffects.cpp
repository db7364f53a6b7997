#include "game/effects/spawn/SpawnEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/TeamServices.h"
#include "game/effects/blood/ExtraBloodEffect.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr float kSpawnTint = 0.9f;
constexpr int32_t kSpawnSnowLand = 4;

void spawnTint(Effect* effect, int32_t colour, float factor) {
    const RgbInts c = unpackRgb(uint32_t(colour));
    effect->setColor1(c.r, c.g, c.b, factor);
}

// Positioned, played and on top of the layer's children.
template <class E>
E* spawnPlace(Layer3D* layer, E* effect, float x, float y, float z, float delay) {
    effect->setPosition(x, y, z);
    effect->play(delay);
    layer->addChild(effect);
    return effect;
}

Vector3 rightHandOf(Game3DModel* combatant) {
    const std::array<float, 3> at = combatant->getAttachPointPosition("r_hand", true);
    return {at[0], at[1], at[2]};
}

}  // namespace

Layer3D* effectsLayer3D() {
    KeldApplication* app = KeldApplication::current();
    return app ? dynamic_cast<Layer3D*>(app->sceneLayer3D()) : nullptr;
}

bool finiteValues(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

void playExplosionSound(float x, float y, float z) {
    const std::string name = "explosion" + std::to_string(localRandomInt(1, 3)) + ".wav";
    const float kept = SoundManager::defaultMaxDistance;
    SoundManager::defaultMaxDistance = kept * 2.0f;
    SoundManager::playAt(name, x, y, z);
    SoundManager::defaultMaxDistance = kept;
}

ExplosionEffect* spawnExplosionEffect(bool onGround, int32_t colour, float x, float y, float z, float size,
                                      float delay) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, size, delay})) return nullptr;
    auto* effect = new ExplosionEffect(0, size);
    if (colour != -1) {
        const RgbInts c = unpackRgb(uint32_t(colour));
        effect->setColor1(c.r, c.g, c.b, kSpawnTint);
        effect->setColor3(std::min(255, int(1.5f * float(c.r))), std::min(255, int(1.5f * float(c.g))),
                          std::min(255, int(1.5f * float(c.b))), kSpawnTint);
    }
    effect->onGround = onGround;
    spawnPlace(layer, effect, x, y, z, delay);
    if (delay == 0.0f) playExplosionSound(x, y, z);
    return effect;
}

DirtExplosionEffect* spawnDirtExplosionEffect(bool withSound, float x, float y, float z, float size, float delay) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, size, delay})) return nullptr;
    auto* effect = new DirtExplosionEffect(size);
    if (gameState().currentTerrainType() == kSpawnSnowLand) effect->setColor1(238, 238, 238, 1.0f);
    else effect->setColor1(142, 104, 81, 1.0f);
    if (gameState().profileInt("effectsSetting") >= 1) effect->withSpikes = true;
    spawnPlace(layer, effect, x, y, z, delay);
    if (withSound && delay == 0.0f) playExplosionSound(x, y, z);
    return effect;
}

SparkEffect* spawnSparkEffect(int32_t colour, float x, float y, float z, float size) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, size})) return nullptr;
    auto* effect = new SparkEffect(size);
    spawnTint(effect, colour == -1 ? 0xFFFFFF : colour, kSpawnTint);
    return spawnPlace(layer, effect, x, y, z, 0.0f);
}

ExtraBloodEffect* spawnExtraBlood(int32_t colour, float x, float y, float z, float size) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, size})) return nullptr;
    auto* effect = new ExtraBloodEffect(size);
    if (colour != -1) spawnTint(effect, colour, kSpawnTint);
    return spawnPlace(layer, effect, x, y, z, 0.0f);
}

EnergyExplosionEffect* spawnSummonEffect(Game3DModel* combatant, float delay, float scale) {
    if (!combatant || !effectsLayer3D() || !finiteValues({delay, scale})) return nullptr;
    const float d = std::max(0.1f, delay);
    const float size = combatant->radius * 0.02f * scale;
    const Vector3 at = combatant->getPosition();
    spawnDirtExplosionEffect(false, at.x, at.y, at.z, size, d);
    EnergyExplosionEffect* burst = spawnEnergyExplosion(0xDDDDDD, 0xFFFFFF, at.x, at.y, at.z, size, d);
    if (!burst) return nullptr;
    burst->withSparks = true;
    burst->withRays = true;
    if (teamGame().isEvilTeam(combatant->team)) burst->setBlendMode(2);
    return burst;
}

void spawnHandShockwave(Game3DModel* combatant, float size) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer || !std::isfinite(size)) return;
    const Vector3 at = rightHandOf(combatant);
    if (!finiteValues({at.x, at.y, at.z})) return;
    auto* effect = new ShockwaveExplosionEffect((size == -1.0f ? 150.0f : size) * 0.005f);
    effect->withSparks = false;
    effect->withPlumes = false;
    effect->setColor1(255, 255, 255, kSpawnTint);
    spawnPlace(layer, effect, at.x, at.y, at.z, 0.0f);
}

void spawnEnergySphereBurst(Game3DModel* combatant, int32_t colour, float x, float y, float z) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z})) return;
    Vector3 at{x, y, z};
    if (x == 0.0f && y == 0.0f && z == 0.0f && combatant) at = rightHandOf(combatant);
    if (!finiteValues({at.x, at.y, at.z})) return;
    auto* sphere = new EnergySphereExplosionEffect(0.75f);
    spawnTint(sphere, colour, kSpawnTint);
    spawnPlace(layer, sphere, at.x, at.y, at.z, 0.0f);
    auto* wave = new ShockwaveExplosionEffect(0.75f);
    spawnTint(wave, colour, kSpawnTint);
    spawnPlace(layer, wave, at.x, at.y, at.z, 0.0f);
}

LightBeamExplosionEffect* spawnLightBeamEffect(DisplayObject* target, const std::string& boneName, int32_t colour,
                                               float size, float duration) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({size, duration})) return nullptr;
    auto* effect = new LightBeamExplosionEffect(size);
    spawnTint(effect, colour == -1 ? 0xFFFFFF : colour, 1.0f);
    if (duration > 0.0f) effect->setDuration(duration);
    if (target) effect->follow(target, boneName, false, false, 0.0f, 0.0f, 0.0f);
    effect->play(0.0f);
    layer->addChild(effect);
    return effect;
}

BuildingCollapseEffect* spawnBuildingCollapseEffect(Model* building, float size, float duration) {
    Layer3D* layer = effectsLayer3D();
    if (!building || !layer || !finiteValues({size, duration})) return nullptr;
    if (building->modelName.empty()) return nullptr;
    auto* effect = new BuildingCollapseEffect(building, size);
    if (duration > 0.0f) effect->setDuration(duration);
    effect->play(0.0f);
    layer->addChild(effect);
    return effect;
}

}  // namespace keld
