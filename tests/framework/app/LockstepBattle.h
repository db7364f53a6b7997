#pragma once
// A scripted battle run as lockstep turns, the same on every device that
// plays it from the same seed and actions: units in behaviour groups 2000 to
// 3000 walking between random points of the navigation mesh with timed speed
// modifications, damage over time and health increments, two sides with
// incomes and research, a wall raised on turn 300 and taken down on 900, a
// spawn wave, and the actions queued every 7 turns (damage to a unit, gold to
// a side). The battle's layer is the 3D layer; the checksum after every turn
// is kept (its index is the turn).

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/File.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/currency/GameCurrency.h"
#include "framework/health/Destructable.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/stats/Stats.h"
#include "framework/teams/GameTeam.h"
#include "support/FrameworkTestSupport.h"
#include "support/TeamDoubles.h"

namespace keld::test {

inline constexpr int32_t kBattleActionDamage = 1;
inline constexpr int32_t kBattleActionGold = 2;
inline constexpr int kBattleActionEvery = 7;
inline constexpr int32_t kBattleWallUpTurn = 300;
inline constexpr int32_t kBattleWallDownTurn = 900;

// Walks from one random mesh point to the next; now and then hit, poisoned,
// slowed or healed, all on the synchronised stream.
struct BattleUnit : Stats<Destructable<GameBehavior<DisplayObject>>> {
    BattleUnit() { registerStat("speed", &speed, 0.0f, 10.0f, 1.0f); }

    void update() override {
        if (dead) return;
        NavMesh* mesh = GameLevel::navMesh();
        if (!mesh) return;
        const float dx = goalX - x, dz = goalZ - z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        const float stride = speed * frameFactor() * 0.5f;
        if (distance <= stride) {
            setPosition(goalX, 0.0f, goalZ);
            const Vector3 next = mesh->getRandomPoint(0, true);
            goalX = next.x;
            goalZ = next.z;
        } else {
            setPosition(x + dx / distance * stride, 0.0f, z + dz / distance * stride);
        }
        const int32_t roll = randomInt(0, 199);
        if (roll == 0) takeDamage(1, randomFloat(0.5f, 2.0f), 0.0f);
        if (roll == 1) startDamageOverTime(0.2f, 0.6f, 0.5f, 2.0f);
        if (roll == 2) addStatModification("haste", "speed", true, 0, 50.0f, 1.5f);
        if (roll == 3) addHealthIncrement("mend", 0.1f, 0.3f, 0.5f, 2.0f);
    }

    float speed = 1.0f;
    float goalX = 0.0f, goalZ = 0.0f;
};

// A point whose volleys join the battle's units.
struct BattleSpawnPoint : GameSpawnPoint {
    BattleSpawnPoint(int32_t id, float px, float pz, std::vector<BattleUnit*>& units)
        : GameSpawnPoint(id, px, 0.0f, pz), units(units) {}
    DisplayObject* createSpawn(GameSpawnData*) override {
        auto* unit = new BattleUnit();
        unit->setUpdateGroup(2000 + static_cast<int32_t>(units.size() % 3) * 500);
        units.push_back(unit);
        return unit;
    }
    std::vector<BattleUnit*>& units;
};

class LockstepBattle : public LayerSlot, public ReferenceObject {
public:
    static constexpr int kUnits = 120;

    // Seeds the synchronised stream; needs the levels' navigation data.
    explicit LockstepBattle(int32_t seed) {
        seedRandom(seed);
        GameBehaviorRegistry::setUpdateCount(0);
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        game.techPrice = 0;
        setTeamGame(&game);
        installLevelsNavigation();
        level = new GameLevel(0);
        level->navigationScene = "mesh_only";
        level->navMeshName = "navMesh";
        GameLevel::loadNavigation();
        game.boundary = &worldBounds;
        game.walls = &wallBounds;
        for (int32_t side = 0; side < 2; ++side) {
            teams.push_back(new GameTeam(side, false));
            teams.back()->income["gold"] = 2.0f + float(side);
            teams.back()->researchLimit = 4;
            teams.back()->addPlayer(side + 1);
            static_cast<TeamRecordDouble*>(teams.back()->getTech(3000))->setBuildTime(5.0f);
        }
        teams[0]->gatePosition = {25.0f, 0.0f, 5.0f};
        wall.index = 0;
        wall.at = {20.0f, 0.0f, 5.0f};
        wall.toRight = {1.0f / 16.0f, 0.0f, 0.0f};
        // The spawn hands its units to the world layer, which owns every unit.
        world = new Layer3D();
        setCurrentWorldLayer(world);
        for (int i = 0; i < kUnits; ++i) {
            auto* unit = new BattleUnit();
            world->addChild(unit);
            unit->setUpdateGroup(2000 + (i % 3) * 500);
            const Vector3 at = GameLevel::navMesh()->getRandomPoint(0, true);
            unit->setPosition(at.x, 0.0f, at.z);
            units.push_back(unit);
        }
        point = new BattleSpawnPoint(1, 5.0f, 5.0f, units);
        GameSpawnPoint::registerPoint(point, 2.0f);
        point->addSpawnData(2, 1, 20, 0, 1.0f, 3.0f);
        GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE,
                                       SpecificFunctor<LockstepBattle, Event*>(this, &LockstepBattle::onTurnEnd));
    }

    ~LockstepBattle() override {
        GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE,
                                          SpecificFunctor<LockstepBattle, Event*>(this, &LockstepBattle::onTurnEnd));
        if (wallUp) teams[0]->removeModel(&wall, true);
        GameSpawnPoint::destroyAll();
        setCurrentWorldLayer(nullptr);
        world->destroyAllChildren();
        world->destroy();
        for (GameTeam* team : teams) team->destroy();
        GameLevel::destroyAll();
        deleteDeferredObjects();
        GameLevel::loadNavigation();
        setTeamGame(nullptr);
        GameCurrency::resetModule();
        File::setResourceRoot("");
        clearDataFiles();
        GameBehaviorRegistry::setUpdateCount(0);
    }

    // The 3D layer's update: the turn's simulation.
    void update() override {
        ++turn;
        if (turn == extraDrawTurn) randomInt(0, 9);
        game.counter = GameBehaviorRegistry::updateCount();
        GameBehaviorRegistry::updateAll();
        for (GameTeam* team : teams) team->update();
        if (turn == kBattleWallUpTurn) {
            teams[0]->addModel(&wall, true);
            wallUp = true;
        }
        if (turn == kBattleWallDownTurn) {
            teams[0]->removeModel(&wall, true);
            wallUp = false;
        }
        if (turn % 250 == 0) teams[turn / 250 % 2]->startResearch(3000, turn / 250 % 2 + 1);
        if (turn % kBattleActionEvery == 0) queueLocalAction();
        addSyncChecksum(stateChecksum());
    }

    // The local player's action of this turn (its player number decides the kind).
    void queueLocalAction() {
        const float unit = float(turn / kBattleActionEvery % kUnits);
        if (localPlayer % 2) {
            lockstep().queueAction(kBattleActionDamage, 0, unit, 1.5f, 0.0f, 0.0f, 0.0f);
        } else {
            lockstep().queueAction(kBattleActionGold, 0, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }

    // What the action controller runs for an action.
    void execute(int32_t actionId, int32_t player, const float* params) {
        ++actionsExecuted;
        if (actionId == kBattleActionDamage) {
            const auto index = static_cast<size_t>(params[0]);
            if (index < units.size()) units[index]->takeDamage(2, params[1], 0.0f);
        } else if (actionId == kBattleActionGold) {
            teams[static_cast<size_t>(player - 1) % teams.size()]->addGold(static_cast<int32_t>(params[0]), player);
        }
    }

    // The battle's state folded into an int: every unit's hp and position,
    // both sides' gold.
    int32_t stateChecksum() const {
        uint32_t sum = 0;
        for (const BattleUnit* unit : units) {
            sum = sum * 31u + static_cast<uint32_t>(std::lround(double(unit->hp) * 1000.0));
            sum = sum * 31u + static_cast<uint32_t>(std::lround(double(unit->x) * 1000.0));
            sum = sum * 31u + static_cast<uint32_t>(std::lround(double(unit->z) * 1000.0));
        }
        for (GameTeam* team : teams) sum = sum * 31u + static_cast<uint32_t>(team->getGold(-1));
        return static_cast<int32_t>(sum);
    }

    void onTurnEnd(Event*) { checksums.push_back(lockstepChecksum()); }

    std::vector<float> unitHp() const {
        std::vector<float> out;
        for (const BattleUnit* unit : units) out.push_back(unit->hp);
        return out;
    }
    std::vector<int64_t> teamGold() const {
        std::vector<int64_t> out;
        for (GameTeam* team : teams) out.push_back(team->getGold(-1));
        return out;
    }

    int32_t localPlayer = 1;
    int32_t extraDrawTurn = -1;
    int32_t turn = 0;
    int actionsExecuted = 0;
    std::vector<int32_t> checksums;
    std::vector<BattleUnit*> units;
    std::vector<GameTeam*> teams;

private:
    TeamGameDouble game;
    BoundingGeometry2D worldBounds;
    BoundingGeometry2D wallBounds;
    TeamModelDouble wall{GameTeam::kWallId};
    bool wallUp = false;
    GameLevel* level = nullptr;
    BattleSpawnPoint* point = nullptr;
    Layer3D* world = nullptr;
};

}  // namespace keld::test
