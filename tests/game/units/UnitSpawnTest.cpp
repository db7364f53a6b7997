// A unit entering the battle: where it comes in (the enemy spawn point and
// its shared cache, its team's spawn position), how it turns, rises and is
// tinted, what it tells the heroes and this device (cards, voices), and the
// two abilities that run outside the timers (the paladin, the armorer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/File.h"
#include "engine/sound/SoundManager.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/UnitHarness.h"
#include "tools/combat_models/BuildingModels.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

// A hero that records the skill events it is sent.
class HeroDouble : public StandInCombatant {
public:
    HeroDouble() { setIntProperty("modelSubType", 2); }
    std::vector<std::string> events;
    bool applySkillToWeapon(int32_t skillId, Object* other, GameWeapon*, float, float, float) override {
        auto* from = dynamic_cast<Game3DModel*>(other);
        events.push_back(std::to_string(skillId) + (from ? " from " + std::to_string(from->typeId) : ""));
        return false;
    }
};

class UnitSpawnTest : public ::testing::Test {
protected:
    test::UnitHarness h{2142};
    GameTeam enemySide{3, true};

    void SetUp() override {
        h.state.teams[3] = &enemySide;
        h.asDevice(1, nullptr);
    }
    void TearDown() override {
        GameSpawnPoint::destroyAll();
        h.state.teams.erase(3);
    }

    static int32_t draws(const std::function<void()>& op) { return test::CombatHarness::syncDraws(op); }
    static float flat(const Game3DModel& m, float px, float pz) { return std::hypot(m.x - px, m.z - pz); }

    // Seeds the synchronised stream so that its next chance of p comes out
    // as asked.
    static void nextChance(float p, bool succeeds) {
        for (int32_t seed = 1;; ++seed) {
            seedRandom(seed);
            if (randomChance(p) == succeeds) {
                seedRandom(seed);
                return;
            }
        }
    }
    // A registered point of the kind at (px, pz) with the radius.
    static GameSpawnPoint* point(int32_t kind, float px, float pz, float radius) {
        auto* p = new GameSpawnPoint(-1, px, 0.0f, pz);
        p->typeId = kind;
        GameSpawnPoint::registerPoint(p, radius);
        return p;
    }
};

// The enemy's unit at a castle battle comes in at a kind-1 point one time in
// four; the roll is taken only when everything else holds, and the point it
// took is the next unit's too.
TEST_F(UnitSpawnTest, AQuarterOfTheEnemysUnitsComeInAtItsSpawnPoint) {
    // A unit of no kind's own: the skeleton's rise would draw for itself.
    const test::KindsWithoutRecipes plainKind({1000});
    h.state.enemy = 3;
    h.battle.castles[3] = {};
    GameSpawnPoint* far = point(1, 800.0f, 600.0f, 40.0f);
    point(2, -900.0f, 0.0f, 40.0f);  // another kind never takes them
    const int32_t enabled = far->enabled;
    Unit::heroSpawnPointCache().reset(nullptr);

    struct Row {
        const char* name;
        int32_t team;
        int32_t owner;
        int32_t landMode;
        bool castle;
        bool rollSucceeds;
        int32_t wantDraws;  // besides the combatant's own spawn
        bool moved;
    } rows[] = {
        {"roll above a quarter", 3, 0, 0, true, false, 1, false},
        {"not the enemy's team", 2, 0, 0, true, true, 0, false},
        {"a player's unit", 3, 1, 0, true, true, 0, false},
        {"a land without the approach", 3, 0, 1, true, true, 0, false},
        {"no castle for the team", 3, 0, 0, false, true, 0, false},
        {"roll within a quarter", 3, 0, 0, true, true, 3, true},  // roll, then the ring's two
    };
    const int32_t base = draws([&] { h.spawn(StandIn::Melee, 3, 0.0f, 0.0f); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.state.landMode = row.landMode;
        if (row.castle) {
            h.battle.castles[row.team] = {};
        } else {
            h.battle.castles.erase(row.team);
        }
        Unit* u = h.build(1000, row.team, 1, false);
        u->setPlayerOwner(row.owner);
        h.world().addChild(u);
        u->setPosition(0.0f, 0.0f, 0.0f);
        u->setTeam(row.team);
        nextChance(0.25f, row.rollSucceeds);
        EXPECT_EQ(draws([&] { u->onSpawn(); }) - base, row.wantDraws);
        EXPECT_EQ(flat(*u, 800.0f, 600.0f) <= 40.0f + 0.01f, row.moved);
        EXPECT_EQ(far->enabled, enabled);  // raised only for the pick
        EXPECT_EQ(Unit::heroSpawnPointCache().get() == far, row.moved);
        h.battle.castles[3] = {};
    }

    // The cached point is taken again without a pick; once it is gone a new
    // one is picked.
    GameSpawnPoint* near = point(1, -300.0f, 300.0f, 10.0f);
    Unit* next = h.build(1000, 3, 1, false);
    h.world().addChild(next);
    next->setTeam(3);
    nextChance(0.25f, true);
    EXPECT_EQ(draws([&] { next->onSpawn(); }) - base, 3);
    EXPECT_LE(flat(*next, 800.0f, 600.0f), 40.01f);
    far->destroy();
    Unit* after = h.build(1000, 3, 1, false);
    h.world().addChild(after);
    after->setTeam(3);
    nextChance(0.25f, true);
    after->onSpawn();
    EXPECT_LE(flat(*after, -300.0f, 300.0f), 10.01f);
    EXPECT_EQ(Unit::heroSpawnPointCache().get(), near);
    h.state.landMode = 0;
    h.battle.castles.clear();
    h.state.enemy = 0;
}

TEST_F(UnitSpawnTest, ATeamPositionUnitStartsAtItsTeamsSpawnPositionWhenTheTeamHasACastle) {
    enemySide.position1 = {250.0f, 0.0f, -120.0f};
    for (bool castle : {false, true}) {
        SCOPED_TRACE(castle);
        if (castle) h.battle.castles[3] = {};
        Unit* u = h.build(1000, 3, 1, false);
        u->teamPositionSpawn = 1;
        h.place(u, 3, 0.0f, 0.0f);
        EXPECT_EQ(flat(*u, 250.0f, -120.0f) < 1.0f, castle);
    }
    h.battle.castles.clear();
}

TEST_F(UnitSpawnTest, AUnitFacesItsTeamsWayAndOutsideAMatchThePlayersHero) {
    enemySide.facing = {1.0f, 0.0f, 0.0f};
    StandInCombatant* hero = h.spawn(StandIn::Melee, 1, 0.0f, -400.0f);
    h.asDevice(1, hero);
    struct Row {
        int32_t mode;
        bool network;
        float wantX, wantZ;  // the way it faces
    } rows[] = {
        {0, false, 1.0f, 0.0f},
        {3, false, 0.0f, -1.0f},
        {5, false, 0.0f, -1.0f},
        {3, true, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode * 10 + row.network);
        h.state.gameMode = row.mode;
        h.state.networkBattle = row.network;
        Unit* u = h.build(1000, 3, 1, false);
        h.place(u, 3, 0.0f, 0.0f);
        const Vector3 f = u->getForwardVector();
        EXPECT_NEAR(f.x, row.wantX, 1e-3f);
        EXPECT_NEAR(f.z, row.wantZ, 1e-3f);
    }
    h.state.gameMode = 0;
    h.state.networkBattle = false;
    h.asDevice(1, nullptr);
}

// A skeleton climbs 18 out of the ground over a quarter second of the
// battle's frames; the spawn draws once whatever the race.
TEST_F(UnitSpawnTest, ASkeletonRisesOutOfTheGround) {
    Unit* u = h.build(1000, 3, 1, false);
    u->raceTypeId = 100;
    h.place(u, 3, 40.0f, 0.0f);
    const float ground = h.groundHeight(40.0f, 0.0f);
    EXPECT_NEAR(u->y, ground - 18.0f, 1e-3f);
    h.step(4);
    EXPECT_GT(u->y, ground - 18.0f);
    h.step(6);
    EXPECT_NEAR(u->y, ground, 1e-3f);
}

// Local 1: team 3 is on its side (both evil), team 2 is not.
TEST_F(UnitSpawnTest, OnlyAnAllyTeamsUnitsAreGreyed) {
    struct Row {
        int32_t team;
        bool tinted;
    } rows[] = {{1, false}, {3, true}, {2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.team);
        Unit* u = h.build(1000, row.team, 1, true);
        h.place(u, row.team, 0.0f, 0.0f);
        EXPECT_EQ(u->getColor() == 0xAAAAAA, row.tinted);
        for (Model* part : u->parts) EXPECT_EQ(part->getColor() == 0xAAAAAA, row.tinted);
    }
}

TEST_F(UnitSpawnTest, HeroesOfBothTeamsHearOfTheUnit) {
    auto* own = h.place(new HeroDouble, 3, -100.0f, 0.0f);
    auto* other = h.place(new HeroDouble, 1, 100.0f, 0.0f);
    h.place(h.build(1000, 3, 1, false), 3, 0.0f, 0.0f);
    EXPECT_EQ(own->events, (std::vector<std::string>{"629 from 1000", "733 from 1000"}));
    EXPECT_EQ(other->events, (std::vector<std::string>{"635 from 1000"}));
    // A wall unit that found no spot fights on the ground: it counts as one.
    own->events.clear();
    Unit* wall = h.build(1000, 3, 1, false);
    wall->targetTypeId = 3;
    h.place(wall, 3, 0.0f, 0.0f);
    EXPECT_EQ(own->events, (std::vector<std::string>{"629 from 1000", "733 from 1000"}));
}

// On a level-4 wall: its post, its AI, no speed, no room taken, and the
// wall's protection; the heroes hear of a wall unit without the ground event.
TEST_F(UnitSpawnTest, AWallUnitTakesItsPostOnTheWall) {
    const std::filesystem::path root = File::resourceRoot();
    for (const auto& [name, bytes] : combatmodels::buildingModelFiles()) {
        // A name the harness shares is a link to a read-only file: replaced, not written through.
        std::filesystem::remove(root / name);
        std::ofstream out(root / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out) << name;
    }
    File::scanResourceRoot();
    auto* record = new SVData(Building::kWall);
    record->recordKind = SVData::RecordKind::kBuilding;
    record->level = 4;
    record->addIntProperty("buildingIndex", 1);
    record->addIntProperty("modelSubType", 3);
    auto* wall = h.place(new Building(record, 3), 3, 0.0f, 300.0f);
    auto* own = h.place(new HeroDouble, 3, -100.0f, 0.0f);

    Unit* ground = h.place(h.build(1000, 3, 1, false), 3, 0.0f, 0.0f);
    Unit* u = h.build(1000, 3, 1, false);
    u->targetTypeId = 3;
    own->events.clear();
    h.place(u, 3, 0.0f, 0.0f);
    EXPECT_EQ(u->wallPost.get(), wall);
    EXPECT_EQ(u->targetTypeId, 3);
    EXPECT_TRUE(u->hasAI(15));
    EXPECT_EQ(u->getIntProperty("occupySpace"), 0);
    EXPECT_EQ(u->getIntProperty("wallUnitPriority"), 1);
    EXPECT_EQ(u->getStat("speedStat"), 0.0f);
    EXPECT_FLOAT_EQ(u->getStat("armorStat"), ground->getStat("armorStat") + 20.0f);
    EXPECT_LT(flat(*u, wall->x, wall->z), 200.0f);
    EXPECT_EQ(own->events, (std::vector<std::string>{"629 from 1000"}));
    wall->destroy();
    record->destroy();
}

TEST_F(UnitSpawnTest, AKindIsIntroducedOnceTheFirstTimeTheOtherSideBringsIt) {
    test::RecordingTopLayer top;
    test::TopLayerScope scope(&top);
    struct Row {
        const char* name;
        int32_t team;
        int32_t state;
        bool heldBack;
        int32_t level;
        bool alert;
        int32_t after;
    } rows[] = {
        {"first sighting", 3, 0, false, 12, true, 2},
        {"introduced already", 3, 2, false, 12, false, 2},
        {"the showcase level", 3, 0, false, 200, true, 1},
        {"shown in this battle", 3, 1, false, 12, false, 2},
        {"held back", 3, 0, true, 12, false, 0},
        {"this device's own", 1, 0, false, 12, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        top.calls.clear();
        h.state.introCards[1000] = IntroCard{"Skeleton", "They rise.", row.state};
        h.state.cardsHeldBack = row.heldBack;
        h.state.levelNumber = row.level;
        h.place(h.build(1000, row.team, 1, false), row.team, 0.0f, 0.0f);
        EXPECT_EQ(!top.calls.empty() && top.calls[0] == "alert They rise.", row.alert);
        EXPECT_EQ(h.state.introCards[1000].state, row.after);
    }
    // A kind without a card shows nothing.
    top.calls.clear();
    h.place(h.build(1001, 3, 1, false), 3, 0.0f, 0.0f);
    EXPECT_TRUE(top.calls.empty());
    h.state.introCards.clear();
    h.state.cardsHeldBack = false;
    h.state.levelNumber = 0;
}

// What this device hears of an arrival: its own side's call, or the other
// side's with the unit's own voice, and the card's call the first time.
TEST_F(UnitSpawnTest, TheArrivalSounds) {
    const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
    for (const char* name : {"ally_spawn1.wav", "enemy_spawn1.wav", "main_notification.wav", "voice.wav"}) {
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
        out.write(tone.data(), std::streamsize(tone.size()));
    }
    File::scanResourceRoot();
    auto heard = [&](int32_t team, bool card) {
        SoundManager::stopAll(-1, true, true);
        if (card) h.state.introCards[1000] = IntroCard{"Skeleton", "They rise.", 0};
        Unit* u = h.build(1000, team, 1, false);
        u->dataSounds = {"voice.wav"};
        h.place(u, team, 0.0f, 0.0f);
        h.state.introCards.clear();
        std::vector<std::string> names = h.playingSounds();
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(heard(1, true), (Names{"ally_spawn1.wav"}));
    EXPECT_EQ(heard(3, false), (Names{"enemy_spawn1.wav", "voice.wav"}));
    EXPECT_EQ(heard(3, true), (Names{"enemy_spawn1.wav", "main_notification.wav", "voice.wav"}));
    SoundManager::stopAll(-1, true, true);
}

TEST_F(UnitSpawnTest, AUnitEnteringDuringAPauseStartsPausedAndVoicesStayLocal) {
    GameBehaviorRegistry::pauseAll();
    const bool inForce = GameBehaviorRegistry::isGlobalPaused();
    Unit* paused = h.build(1000, 3, 1, false);
    h.place(paused, 3, 0.0f, 0.0f);
    const uint8_t startedPaused = paused->paused;
    GameBehaviorRegistry::resumeAll();
    ASSERT_TRUE(inForce);
    EXPECT_EQ(startedPaused, 1);
    Unit* running = h.build(1000, 3, 1, false);
    h.place(running, 3, 0.0f, 0.0f);
    EXPECT_EQ(running->paused, 0);

    // The voices and the data sound draw on the local stream only.
    Unit* u = h.build(1000, 3, 1, false);
    Unit* plain = h.build(1000, 3, 1, false);
    const int32_t base = draws([&] { h.place(plain, 3, 0.0f, 0.0f); });
    u->ambientSounds = {"a.wav", "b.wav"};
    u->dataSounds = {"c.wav", "d.wav"};
    int32_t local = 0;
    EXPECT_EQ(draws([&] { local = test::CombatHarness::localDraws([&] { h.place(u, 3, 0.0f, 0.0f); }); }), base);
    EXPECT_GE(local, 2);  // the data sound's pick and the first voice's delay
}

// On its death the paladin heals every living model of its team within
// range, one draw each; its own body takes none.
TEST_F(UnitSpawnTest, APaladinHealsItsTeamAroundItWhenItDies) {
    Unit* paladin = h.place(h.build(Unit::kPaladinType, 3, 1, false), 3, 0.0f, 0.0f);
    auto* w = new SVWeapon;
    w->range = 200.0f;
    w->minHeal = 10.0f;
    w->maxHeal = 20.0f;
    paladin->addSpecialWeapon(w, true);
    StandInCombatant* near = h.spawn(StandIn::Melee, 3, 150.0f, 0.0f);
    StandInCombatant* far = h.spawn(StandIn::Melee, 3, 250.0f, 0.0f);
    StandInCombatant* enemy = h.spawn(StandIn::Melee, 1, 50.0f, 0.0f);
    for (StandInCombatant* s : {near, far, enemy}) {
        s->maxHp = 100.0f;
        s->hp = 50.0f;
    }
    EXPECT_EQ(draws([&] { paladin->die(); }), 1);
    EXPECT_GE(near->hp, 60.0f);
    EXPECT_LE(near->hp, 70.0f);
    EXPECT_EQ(far->hp, 50.0f);
    EXPECT_EQ(enemy->hp, 50.0f);
}

TEST_F(UnitSpawnTest, TheArmorerWearsItsAuraWithoutASpecialWeapon) {
    // The game's effects make the combatant's aura.
    struct GameEffectsInstalled {
        GameEffectsInstalled() { installGameEffects(); }
        ~GameEffectsInstalled() { uninstallGameEffects(); }
    } installed;
    Unit* u = h.place(h.build(1112, 3, 1, false), 3, 0.0f, 0.0f);
    auto* aura = dynamic_cast<AuraEffect*>(u->getAuraEffect());
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(aura->hasAura("armorer1"));
    Unit* plain = h.place(h.build(1000, 3, 1, false), 3, 0.0f, 0.0f);
    auto* none = dynamic_cast<AuraEffect*>(plain->getAuraEffect());
    EXPECT_TRUE(!none || !none->hasAura("armorer1"));
}

}  // namespace
}  // namespace keld
