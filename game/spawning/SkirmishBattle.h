#pragma once
// The skirmish: a castle battle of two sides on the castle mesh. Team 1
// holds the castle (its heart inside, a south wall with a gate, a cannon and
// a crystal tower), team 2 comes from the south field, where its own heart
// stands. Each side has its player's hero and a spawn point whose waves
// bring melee and bow units, each kind with its unit AI; team 2 also has an
// AI hero. Whoever runs it (the launch scene, the tests' headless battle)
// gives it a world layer, the mesh and the bare unit bodies; the layout,
// the kinds, the waves, the orders and the players' script are shared here,
// so every runner fights the same battle from the same seed.
//
//   SkirmishBattle battle;
//   battle.begin(world, &navMesh, options);   // castle, heroes, points
//   battle.spawnFirstWaves(perTeam);
//   each turn: battle.onTurn(turn);            // waves, stray shots
//   battle.decided(); battle.winner();

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"

namespace keld {

class Building;
class Game3DModel;
class GameSpawnPoint;
class Hero;
class Layer;
class NavMesh;
class SVData;
class SVWeapon;

// A kind of the waves: type, a bow (else a sword), its unit AI and the AI's
// parameters.
struct SkirmishKind {
    int32_t type;
    bool bow;
    int32_t ai;
    float p[5];
};
inline constexpr SkirmishKind kSkirmishKinds[] = {
    {1000, false, 0, {120, 0, 0, 0, 0}},     {1001, true, 2, {200, 1, 3, 1, 2}},
    {1002, false, 5, {3, 6, 0, 0, 0}},       {1003, false, 9, {100, 150, 250, 0, 0}},
    {1004, false, 11, {300, 300, 0, 0, 0}},  {1005, true, 14, {200, 40, 0, 0, 0}},
    {1006, true, 15, {0, 0, 0, 0, 0}},       {1007, false, 17, {100, 0, 0, 0, 0}},
    {1008, false, 18, {0, 0, 0, 0, 0}},      {1009, false, 21, {0.5f, 3, 0, 0, 0}},
};
// Null for a type the skirmish does not make.
const SkirmishKind* skirmishKind(int32_t type);

struct SkirmishLayout {
    static constexpr int32_t kSeed = 1234;
    // Wave size and period; the first waves come at turn 1.
    static constexpr int kWaveEvery = 150;
    static constexpr int kWaveUnits = 2;
    static constexpr int kUnitHp = 60;
    static constexpr float kHeartHp = 3000.0f;
    static constexpr float kWallHp = 800.0f;
    static constexpr float kTowerHp = 600.0f;
    static constexpr float kHeroHp = 600.0f;
    static constexpr float kAiHeroHp = 300.0f;
    static constexpr float kUnitRadius = 8.0f;
    // The keep of a heart at this scale, its radius with it: at full size
    // it would cover the castle, its wall and the ground before the gate,
    // and its reach (a sword's and the striker's besides) would cross
    // them. Shrunk, a heart is struck only by those who come to it.
    static constexpr float kHeartScale = 0.25f;
    // Where things stand (x, z); team 1's castle spans -100..100 both ways,
    // its wall inside at -80.
    static constexpr float kHeart1[2] = {0.0f, 20.0f};
    static constexpr float kHeart2[2] = {0.0f, -185.0f};
    static constexpr float kGate[2] = {-10.0f, -90.0f};
    // Player 1's hero, between its heart and its gate, clear of its towers.
    static constexpr float kHero1[2] = {-2.0f, -35.0f};
    static constexpr float kSpawn1[2] = {40.0f, 60.0f};
    static constexpr float kSpawn2[2] = {0.0f, -160.0f};
    static constexpr float kSpawnRadius = 30.0f;
    // The ground's half width.
    static constexpr float kField = 200.0f;
};

// The gate of the team's castle moved out along its front by the distance;
// offset -1 draws a side offset (synchronised). Team 2 has no castle: its
// heart's front.
Vector3 skirmishGatePosition(int32_t team, float distance, int32_t offset);

// The team whose castle wall the point is behind (0 none): team 1's line
// lies at its gate moved out along its front (-z) by the margin, 90 further
// when `widerTeam` is 1 (a model of another team asked about team 1).
int32_t skirmishBehindWallTeam(float x, float z, float margin, int32_t widerTeam);

// The players' script: every 3 to 7 turns a player (drawn) acts: its hero
// runs, blocks, rolls, strikes heavily or toggles its weapon; its side
// builds a unit (flagged or not), researches or cancels; or its hero's
// aimed attack is replayed. Drawn from its own stream, so the battle's
// synchronised one is untouched. One "turn player id int p0 ... p4" line
// per action, the values as the lines carry them.
std::string makeSkirmishScript(int32_t seed, int turns, const std::vector<int32_t>& heroUnits);
// A stand-in unit's one weapon: a 2-4 blade of reach 40, or a bow of reach
// 600 shooting arrows (projectile 801).
SVWeapon* makeSkirmishUnitWeapon(bool bow);

class SkirmishBattle {
public:
    struct Options {
        // Every unit and the AI hero fight with swords and the castle has no
        // towers, so that no shot is made.
        bool swordsOnly = false;
        // Waves every kWaveEvery turns (off: only the first).
        bool waves = true;
        // The unit types the waves deal out in turn (empty: every kind's).
        std::vector<int32_t> kinds;
    };

    SkirmishBattle();
    ~SkirmishBattle();
    SkirmishBattle(const SkirmishBattle&) = delete;
    SkirmishBattle& operator=(const SkirmishBattle&) = delete;

    // The castle, both hearts, both players' heroes, the AI hero and both
    // spawn points in the world (which the caller keeps).
    void begin(Layer* world, NavMesh* navMesh, const Options& options);
    // Every spawn point goes (as where each peer sets up a battle); the
    // world's children are the caller's. The buildings' records live on
    // until the next begin or the end of this object: call this after the
    // world is gone.
    void end();

    // What the battle's services do with a unit body they made for a wave:
    // its team, owner, mesh, size and its kind's AI; it joins `world`.
    void dressUnit(Game3DModel* unit, int32_t type, int32_t team, int32_t playerOwner, Layer* world) const;
    // Bodies the services made since the last wave (weak).
    std::vector<TypedReference<Game3DModel>> made;

    // `perTeam` units per side, the kinds in turn.
    void spawnFirstWaves(int perTeam);
    // A wave of `count` units of the type at the point (the team's when
    // null); the units made, given their life and orders.
    int spawnWave(int32_t team, int32_t type, int count, GameSpawnPoint* at = nullptr);
    // A build of the type for the team at a point that takes it.
    bool buildAt(int32_t team, int32_t type);
    // After a turn's world update: the waves due and the shots that left the
    // field.
    void onTurn(int turn);

    // A heart has died: the battle is won or lost.
    bool decided() const;
    // The side whose heart still stands once decided (0 undecided or both gone).
    int32_t winner() const;

    Hero* playerHero(int32_t player) const;
    Building* heart(int32_t team) const;
    GameSpawnPoint* spawnPoint(int32_t team) const;
    // The players' heroes' unit numbers, team 1's first.
    std::vector<int32_t> heroUnits() const;
    // The unit type of the team's i-th unit of a wave.
    int32_t kindType(int32_t team, int i) const;

    // Hit points through the stat the combatant's own life follows.
    static void setLife(Game3DModel* f, float hp);

private:
    struct RecordDrop {
        void operator()(SVData* r) const;
    };
    SVData* buildingRecord(int32_t kind, int32_t index);
    Building* addBuilding(int32_t kind, int32_t team, float px, float pz, int32_t index);
    void buildCastle();
    void place(Game3DModel* f, int32_t team, float px, float pz);
    void addPlayerHero(int32_t team);
    void addAiHero();
    static void giveOrder(Game3DModel* unit);
    static void dropShotsOffTheField();

    Layer* world_ = nullptr;
    NavMesh* navMesh_ = nullptr;
    Options options_;
    int32_t points_[2] = {-1, -1};
    TypedReference<Hero> heroes_[2];
    TypedReference<Building> hearts_[2];
    std::vector<std::unique_ptr<SVData, RecordDrop>> records_;
};

}  // namespace keld
