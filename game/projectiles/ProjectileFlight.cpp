// The game's steps around the generic flight: the fly-by sound, castle
// walls, the slash wave; the launch and flight effects of the magic kinds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/string/Strings.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/projectiles/Projectile.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr float kSlashHeight = 30.0f;
constexpr float kSlashGroundProbe = 1000.0f;

bool isProjectileBoltKind(int32_t kind) { return kind == 11 || kind == 13 || kind == 14 || kind == 17; }

// The queues are taken into these, kept between calls so a steady step
// allocates nothing.
std::vector<int32_t>& projectilePendingZones() {
    static auto* zones = new std::vector<int32_t>();
    return *zones;
}
std::vector<int32_t>& projectilePendingLayers() {
    static auto* layers = new std::vector<int32_t>();
    return *layers;
}

// A castle's wall zone: the zone under the wall point of a team with walls.
bool isTeamWallZone(const NavMesh& mesh, const NavMeshZone* zone) {
    IGameState& state = gameState();
    IBattleState& battle = battleState();
    for (int32_t number : state.teamNumbers()) {
        if (!battle.hasTeamCastle(number)) continue;
        GameTeam* side = state.getTeam(number);
        if (side && mesh.findZone(side->gatePosition) == zone) return true;
    }
    return false;
}

}  // namespace

void Projectile::update() {
    if (finished || isReleased()) return;
    playFlyBy();
    Reference self(this);
    Game3DProjectile::update();
    if (!self.get() || finished) return;
    stopAtWalls();
    if (!self.get() || finished) return;
    if (typeId == 20) updateSlashWave();
}

void Projectile::playFlyBy() {
    if (!flyBy) return;
    IBattleWorld* world = currentBattleWorld();
    Game3DModel* hero = world ? world->controlledCharacter() : nullptr;
    // The hero's own shots never whiz past it.
    if (!hero || hero == shooter) return;
    const float dx = hero->x - x, dy = hero->y - y, dz = hero->z - z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > kFlyByRange * kFlyByRange) return;
    // The flight direction; a lobbed shot has none of its own: its last step.
    float f[3] = {direction[0], direction[1], direction[2]};
    if (f[0] == 0.0f && f[1] == 0.0f && f[2] == 0.0f && hasPreviousPosition) {
        f[0] = x - previousPosition[0];
        f[1] = y - previousPosition[1];
        f[2] = z - previousPosition[2];
    }
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    const float d = std::sqrt(d2);
    double a = 0.0;
    if (fl > 0.0f && d > 0.0f) a = double((f[0] * dx + f[1] * dy + f[2] * dz) / (fl * d));
    a = std::clamp(a, -1.0, 1.0);
    if (portableAcos(a) * 180.0 / 3.14159265 <= double(kFlyByAngle)) return;
    IBattleState& battle = battleState();
    if (battle.flyByBudget() > 0.0f) {
        const bool bullet = typeId == 0 || typeId == 18;
        SoundManager::play(bullet ? "bulletwhiz" + intToString(localRandomInt(1, 3)) + ".wav" : "arrow-flyby1.wav");
        battle.spendFlyByBudget(kFlyByCost);
    }
    flyBy = false;
}

void Projectile::stopAtWalls() {
    NavMesh* mesh = GameLevel::navMesh();
    if (!mesh) return;
    // The battle's queued navigation changes (gates opened, walls gone).
    std::vector<int32_t>& zones = projectilePendingZones();
    std::vector<int32_t>& layers = projectilePendingLayers();
    battleState().takePendingZoneChanges(zones, layers);
    for (int32_t index : zones) {
        if (NavMeshZone* queued = mesh->getZone(index)) mesh->unblockZone(queued);
    }
    for (int32_t layer : layers) mesh->unblockZones(layer, nullptr);
    zones.clear();
    layers.clear();

    const NavMeshZone* zone = mesh->findZone(Vector3{x, y, z});
    if (!zone) return;
    const bool wall = zone->blocked || isTeamWallZone(*mesh, zone);
    if (!wall || !(y < kWallHeight)) return;
    // Shots from inside a wall, or by a shooter on a wall near them, fly on.
    if (hasPreviousPosition) {
        const NavMeshZone* from = mesh->findZone(Vector3{previousPosition[0], previousPosition[1], previousPosition[2]});
        if (from && from->blocked) return;
    }
    auto* wielder = dynamic_cast<SVModel*>(weapon ? weapon->getWielder() : nullptr);
    if (wielder && wielder->targetTypeId == kOnWallTargetType) {
        const float dx = wielder->x - x, dy = wielder->y - y, dz = wielder->z - z;
        if (dx * dx + dy * dy + dz * dz <= kWallShooterRange * kWallShooterRange) return;
    }
    finish(nullptr);
}

void Projectile::updateSlashWave() {
    float ground[3];
    const bool onGround = findGroundBelow(ground, kSlashGroundProbe);
    if (onGround) {
        spawnScorchMark(x, y, z, radius * 2.5f * localRandomFloat(0.9f, 1.1f), -1.0f, -1.0f);
        if (hasPreviousPosition) faceDirection = false;
    }
    // The last fifth of the range fades the wave and its shadow out.
    if (range > 0.0f && distanceTravelled > 0.8f * range) {
        const float f = (distanceTravelled - 0.8f * range) / (0.2f * range);
        alpha = 1.0f - f;
        if (shadow) shadow->alpha = 0.4f - 0.4f * f;
    } else {
        alpha = 1.0f;
    }
    if (onGround) setPosition(x, ground[1] + kSlashHeight, z);
}

void Projectile::launchEffect() {
    if (isProjectileBoltKind(typeId)) {
        spawnEnergyExplosion(tint(), -1, x, y, z, 0.4f, 0.0f);
    } else if (typeId == 3 || typeId == 16) {
        spawnEnergyExplosion(tint(), -1, x, y, z, 0.25f, 0.0f);
    } else if (typeId == 6) {
        spawnExplosionEffect(false, -1, x, y, z, 0.15f, 0.0f);
    }
    Game3DProjectile::launchEffect();
}

void Projectile::flightEffect() {
    if (isProjectileBoltKind(typeId) && hasPreviousPosition) {
        const float d = std::sqrt((x - previousPosition[0]) * (x - previousPosition[0]) +
                                  (y - previousPosition[1]) * (y - previousPosition[1]) +
                                  (z - previousPosition[2]) * (z - previousPosition[2]));
        const float displacement = typeId == 17 ? 160.0f : std::max(20.0f, 0.5f * d);
        spawnLightningBolt(typeId == 14 ? 1 : -1, tint(), previousPosition[0], previousPosition[1],
                           previousPosition[2], x, y, z, 0.5f + 0.0005f * d, -1.0f, displacement,
                           std::max(4.0f, 0.02f * d), 0.0f);
    } else if (typeId == 12 && parent) {
        // A trail of short flames.
        auto* flame = new FlameEffect(radius * 0.75f, localRandomFloat(0.2f, 0.3f), -1.0f);
        flame->setPosition(x, y, z);
        flame->autoFinish = true;
        flame->unregisterRunning();
        flame->scheduleStop(0.4f);
        flame->play(0.0f);
        parent->addChild(flame);
    } else if (typeId == 15 && trailEffects) {
        for (GameProjectileTrail* trail : trails) {
            if (trail->kind != -1 || trail->particleType < 0) continue;
            const float px = x + trailOffset[0], py = y + trailOffset[1], pz = z + trailOffset[2];
            const auto type = uint32_t(trail->particleType);
            const auto r = int32_t(trail->color[0]), g = int32_t(trail->color[1]), b = int32_t(trail->color[2]);
            const float size = trail->width * localRandomFloat(0.9f, 1.1f);
            if (hasPreviousPosition) {
                trailEffects->spawnRow(type, r, g, b, size, previousPosition[0], previousPosition[1],
                                       previousPosition[2], px, py, pz, trail->spacing * 0.5f, trail->extra, 0.0f,
                                       0.0f, 0.0f, 0.0f, 1.0f);
            } else {
                trailEffects->spawnParticle(type, r, g, b, size, px, py, pz, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    Game3DProjectile::flightEffect();
}

}  // namespace keld
