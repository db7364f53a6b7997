// The packed fighter table: rows in join order that move up when a fighter
// leaves, the setters and the damage road writing their row through, a
// battle world's own table taking the fighters made before it and handing
// them back, and a random battle (spawns, deaths, team changes, knocks,
// stuns) whose table equals the fighters after every step.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterFilters.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "support/FighterBattle.h"
#include "support/FighterHarness.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::FighterBattle;
using test::FighterHarness;

std::vector<int32_t> unitsOf(const FighterTable& t) {
    std::vector<int32_t> units;
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t.fighter[i]->fighterRow(), int32_t(i));
        EXPECT_EQ(t.fighter[i]->fighterTable(), &t);
        units.push_back(t.unitNumber[i]);
    }
    return units;
}

TEST(FighterTable, RowsKeepJoinOrderAndLaterRowsMoveUpWhenOneLeaves) {
    FighterTable table;
    std::vector<Game3DModel*> f;
    for (int i = 0; i < 5; ++i) {
        f.push_back(new Game3DModel());
        table.add(f.back());
    }
    const int32_t first = f[0]->unitNumber;
    EXPECT_EQ(unitsOf(table), (std::vector<int32_t>{first, first + 1, first + 2, first + 3, first + 4}));
    struct Case {
        int leaving;
        std::vector<int32_t> left;
    };
    for (const Case& c : std::vector<Case>{{2, {first, first + 1, first + 3, first + 4}},
                                           {0, {first + 1, first + 3, first + 4}},
                                           {4, {first + 1, first + 3}}}) {
        SCOPED_TRACE(c.leaving);
        f[size_t(c.leaving)]->destroy(false);
        EXPECT_EQ(unitsOf(table), c.left);
    }
    // Joining again appends; a fighter is in one table at a time.
    FighterTable other;
    other.add(f[1]);
    EXPECT_EQ(unitsOf(table), (std::vector<int32_t>{first + 3}));
    EXPECT_EQ(unitsOf(other), (std::vector<int32_t>{first + 1}));
    table.moveAllTo(other);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(unitsOf(other), (std::vector<int32_t>{first + 1, first + 3}));
    EXPECT_EQ(other.findUnitNumber(first + 3), 1);
    EXPECT_EQ(other.findUnitNumber(first), -1);
    f[1]->destroy(false);
    f[3]->destroy(false);
    EXPECT_TRUE(other.empty());
}

TEST(FighterTable, SettersAndTheDamageRoadWriteTheRowThrough) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 20.0f, 0.0f);
    FighterTable* t = f->fighterTable();
    ASSERT_NE(t, nullptr);
    const auto row = [&] { return size_t(f->fighterRow()); };
    f->maxHp = f->hp = 50.0f;
    f->syncFighterRow();
    f->invulnerableCount = 0;
    f->takeDamage(0, 10.0f, 0.0f);
    EXPECT_EQ(t->hp[row()], f->hp);
    EXPECT_LT(t->hp[row()], 50.0f);
    f->setTeam(2);
    EXPECT_EQ(t->team[row()], 2);
    f->setTargetable(0);
    EXPECT_EQ(t->flags[row()] & FighterTable::kTargetable, 0);
    f->stun(2.0f, true);
    EXPECT_NE(t->flags[row()] & FighterTable::kStunned, 0);
    f->endStun();
    EXPECT_EQ(t->flags[row()] & FighterTable::kStunned, 0);
    f->setInvulnerable(true, false, 0.0f);
    EXPECT_NE(t->flags[row()] & FighterTable::kInvulnerable, 0);
    f->setInvulnerable(false, false, 0.0f);
    f->heal(5.0f);
    EXPECT_EQ(t->hp[row()], f->hp);
    f->takeDamage(0, 1000.0f, 1.0f);
    ASSERT_NE(f->dead, 0);
    EXPECT_EQ(t->flags[row()] & FighterTable::kAlive, 0);
    EXPECT_EQ(t->hp[row()], f->minHp);
    EXPECT_EQ(t->firstStaleRow(), -1);
}

// The property road is kept where something listens: a bound "hp" hears
// every hit, an unbound one is written directly with the same values.
TEST(FighterTable, HealthListenersStillHearEveryHit) {
    FighterHarness h(4);
    Game3DModel* heard = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* quiet = h.spawn(1, 40.0f, 0.0f);
    struct Listener : ReferenceObject {
        std::vector<float> hp, delta;
        void onHp(float v) { hp.push_back(v); }
        void onDelta(float v) { delta.push_back(v); }
    } listener;
    heard->addPropertyListener("hp", SpecificFunctor(&listener, &Listener::onHp));
    heard->addPropertyListener("deltaHp", SpecificFunctor(&listener, &Listener::onDelta));
    for (Game3DModel* f : {heard, quiet}) {
        f->maxHp = f->hp = 30.0f;
        f->takeDamage(0, 4.0f, 0.0f);
        f->takeDamage(0, 4.0f, 0.0f);
        f->heal(3.0f);
    }
    EXPECT_EQ(heard->hp, quiet->hp);
    EXPECT_EQ(heard->deltaHp, quiet->deltaHp);
    EXPECT_EQ(listener.hp, (std::vector<float>{26.0f, 22.0f, 25.0f}));
    EXPECT_EQ(listener.delta, (std::vector<float>{-4.0f, -4.0f, 3.0f}));
    heard->removeListenersOf(&listener);
}

TEST(FighterTable, ABattleWorldsTableTakesTheFightersAndHandsThemBack) {
    FighterHarness h(5);
    Game3DModel* a = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* b = h.spawn(2, 30.0f, 0.0f);
    FighterTable& shared = FighterTable::processWide();
    ASSERT_EQ(a->fighterTable(), &shared);
    struct OwnWorld : test::HeroOnlyWorld {
        FighterTable table;
        FighterTable* ownFighterTable() override { return &table; }
    };
    IBattleWorld* previous = currentBattleWorld();
    {
        OwnWorld world;
        setCurrentBattleWorld(&world);
        shared.moveAllTo(world.table);
        Game3DModel* c = h.spawn(1, 60.0f, 0.0f);
        EXPECT_EQ(c->fighterTable(), &world.table);
        EXPECT_EQ(a->fighterTable(), &world.table);
        EXPECT_EQ(world.table.fighter.back(), c);
        setCurrentBattleWorld(previous);
    }
    // The world's end clears the current world.
    setCurrentBattleWorld(previous);
    EXPECT_EQ(a->fighterTable(), &shared);
    EXPECT_EQ(b->fighterTable(), &shared);
    EXPECT_EQ(shared.firstStaleRow(), -1);
}

// The plain member lists the crowd walks read: the collection's order (not
// the join order), followed through every change, for more collections
// than the lists kept at once.
TEST(FighterTable, MemberListsFollowTheirCollectionsOrder) {
    FighterHarness h(6);
    std::vector<Game3DModel*> f;
    for (int i = 0; i < 6; ++i) f.push_back(h.spawn(1 + i % 2, float(i) * 20.0f, 0.0f, ""));
    FighterTable& table = FighterTable::current();
    std::vector<DataCollection*> views;
    for (int32_t team = 1; team <= 9; ++team) {
        views.push_back(fighterFiltersOfTeam(team).allies);
        views.push_back(fighterFiltersOfTeam(team).attackableEnemies);
    }
    views.push_back(Game3DModel::models);
    const auto linked = [](DataCollection* c) {
        std::vector<Game3DModel*> list;
        for (Object* o : *c) list.push_back(static_cast<Game3DModel*>(o));
        return list;
    };
    const auto check = [&](const char* when) {
        // Twice round, so lists are evicted and made again.
        for (int round = 0; round < 2; ++round) {
            for (DataCollection* c : views) ASSERT_EQ(*table.membersOf(c), linked(c)) << when;
        }
    };
    check("made");
    const std::vector<std::function<void()>> changes = {
        [&] { f[0]->setTeam(2); },
        [&] { f[0]->setTeam(1); },
        [&] { f[3]->setTargetable(0); },
        [&] { f[3]->setTargetable(1); },
        [&] { f[1]->die(); },
        [&] { f[4]->destroy(false); },
        [&] { f.push_back(h.spawn(2, 200.0f, 0.0f, "")); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        check(std::to_string(i).c_str());
    }
    // f[0] went back to team 1 last: it ends its allies' list.
    EXPECT_EQ(table.membersOf(fighterFiltersOfTeam(1).allies)->back(), f[0]);
    EXPECT_EQ(table.membersOf(nullptr), nullptr);
}

TEST(FighterTable, ARandomBattlesTableEqualsItsFightersAfterEveryStep) {
    FighterHarness h(FighterBattle::kSeed);
    h.turns().logging = false;
    FighterBattle battle(h, {6, 400});
    FighterTable& table = FighterTable::current();
    // The test's own choices; the battle's streams are left alone.
    std::mt19937 pick(77);
    const auto anyLive = [&]() -> Game3DModel* {
        std::vector<Game3DModel*> live = FighterHarness::liveFighters();
        if (live.empty()) return nullptr;
        return live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(pick)];
    };
    int spawned = 0, destroyed = 0, knocked = 0, turned = 0;
    for (int step = 0; step < 240; ++step) {
        h.step(1);
        // Writes the setters and the damage road made are in already.
        for (size_t i = 0; i < table.size(); ++i) {
            const Game3DModel& f = *table.fighter[i];
            ASSERT_EQ(table.team[i], f.team) << "step " << step;
            ASSERT_EQ((table.flags[i] & FighterTable::kAlive) != 0, f.dead == 0) << "step " << step;
            ASSERT_EQ((table.flags[i] & FighterTable::kTargetable) != 0, f.targetable != 0) << "step " << step;
        }
        // The battle world's once-a-step read brings the rest.
        table.refresh();
        ASSERT_EQ(table.firstStaleRow(), -1) << "step " << step;
        ASSERT_EQ(int(table.size()), Game3DModel::models->size()) << "step " << step;

        switch (std::uniform_int_distribution<int>(0, 9)(pick)) {
            case 0:
                h.spawn(1 + spawned++ % 2, float(step % 60) - 30.0f, 40.0f);
                break;
            case 1:
                if (Game3DModel* f = anyLive()) {
                    f->destroy(step % 2 == 0);
                    ++destroyed;
                }
                break;
            case 2:
                if (Game3DModel* f = anyLive()) {
                    f->setTeam(f->team == 1 ? 2 : 1);
                    ++turned;
                }
                break;
            case 3:
                if (Game3DModel* f = anyLive()) {
                    f->knockback(f->x + 10.0f, f->y, f->z, 60.0f, 0.0f, -1.0f);
                    ++knocked;
                }
                break;
            case 4:
                if (Game3DModel* f = anyLive()) f->takeDamage(0, 25.0f, 1.0f);
                break;
            default:
                break;
        }
        ASSERT_EQ(table.firstStaleRow(), -1) << "after the change of step " << step;
    }
    EXPECT_GT(spawned, 0);
    EXPECT_GT(destroyed, 0);
    EXPECT_GT(turned, 0);
    EXPECT_GT(knocked, 0);
}

}  // namespace
}  // namespace keld
