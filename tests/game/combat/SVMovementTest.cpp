// The combatant's movement: its targeting rules (wall owners, the gate
// breaker, magic and defence immunity with the immediate replacement), the
// choice rules with their ties and rule 10's single draw, speed 0, the keep
// range, waypoints, the walking steps (arrival, the shortest step, the
// resolved step), and the combatant's target filter with its opposing team.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/files/ReadStream.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVModel.h"
#include "game/combat/SVMovement.h"
#include "support/CombatHarness.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// Weighs each candidate by its unit number in the map (0 when absent).
class WeighingCombatant : public StandInCombatant {
public:
    WeighingCombatant() : StandInCombatant(StandIn::Melee, "") {}
    int32_t getAttackBonusAgainst(Game3DModel* candidate, int32_t) override {
        const auto it = weights.find(candidate->unitNumber);
        return it == weights.end() ? 0 : it->second;
    }
    // Steps beyond it stop at it (below 0: none).
    float resolveMoveTarget(float point[3], bool snapToMesh, bool avoidFighters) override {
        ++resolved;
        if (stopAtX >= 0.0f && point[0] > stopAtX) point[0] = stopAtX;
        return StandInCombatant::resolveMoveTarget(point, snapToMesh, avoidFighters);
    }
    std::map<int32_t, int32_t> weights;
    float stopAtX = -1.0f;
    int32_t resolved = 0;
};

class SVMovementTest : public ::testing::Test {
protected:
    SVMovementTest() {
        owner = h.place(new WeighingCombatant(), 1, 0.0f, 0.0f);
        owner->radius = 10.0f;
        m = dynamic_cast<SVMovement*>(owner->movement);
    }
    ~SVMovementTest() override {
        for (auto& [n, t] : teams) {
            h.state.teams.erase(n);
            t->destroy();
        }
    }
    StandInCombatant* foe(float x, float z, int32_t team = 2) {
        auto* e = h.spawn(StandIn::Melee, team, x, z, "");
        e->radius = 10.0f;
        return e;
    }
    // Guards against the list, in that order, within the range.
    void guardAgainst(const std::vector<Game3DModel*>& list, float range = 300.0f) {
        m->guardAgainstList(list, range, range, 10.0f, 0.0f);
    }
    Game3DModel* choose() {
        m->update();
        return dynamic_cast<Game3DModel*>(m->getAggroTarget());
    }
    GameTeam* teamAtLimit(int32_t number, bool atLimit) {
        GameTeam*& t = teams[number];
        if (!t) t = new GameTeam(number, false);
        t->wallCount = atLimit ? t->wallLimit : 0;
        h.state.teams[number] = t;
        return t;
    }

    CombatHarness h{29};
    WeighingCombatant* owner = nullptr;
    SVMovement* m = nullptr;
    std::map<int32_t, GameTeam*> teams;
};

TEST_F(SVMovementTest, TheCombatantsMovementIsItsOwn) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getClassName(), "SVMovement");
}

TEST_F(SVMovementTest, AWallOwnerNeverTakesABuildingNorTheTwoKindsEvenAlone) {
    owner->targetTypeId = 3;
    struct Row {
        const char* what;
        int32_t modelType;
        int32_t type;
        bool taken;
    };
    const Row rows[] = {
        {"building", 2, 2001, false},
        {"army knight", 1, 1054, false},
        {"bannerman", 1, 1109, false},
        {"plain unit", 1, 1000, true},
    };
    for (const Row& row : rows) {
        auto* c = foe(50.0f, 0.0f);
        c->modelTypeId = row.modelType;
        c->typeId = row.type;
        guardAgainst({c});
        EXPECT_EQ(choose() == c, row.taken) << row.what;
        m->stopGuard();
        c->destroy();
    }
    // Without the wall type the building is a target.
    owner->targetTypeId = 1;
    auto* building = foe(50.0f, 0.0f);
    building->modelTypeId = 2;
    guardAgainst({building});
    EXPECT_EQ(choose(), building);
}

TEST_F(SVMovementTest, TheGateBreakerSkipsGatesOfATeamAtItsLimit) {
    owner->typeId = 1022;
    teamAtLimit(2, true);
    teamAtLimit(3, false);
    auto* fullGate = foe(30.0f, 0.0f, 2);
    auto* otherGate = foe(90.0f, 0.0f, 3);
    for (auto* g : {fullGate, otherGate}) g->modelTypeId = 2, g->modelSubTypeId = 4;
    guardAgainst({fullGate, otherGate});
    EXPECT_EQ(choose(), otherGate);
    // A gate breaker of another kind takes the nearer.
    m->stopGuard();
    owner->typeId = 1000;
    guardAgainst({fullGate, otherGate});
    EXPECT_EQ(choose(), fullGate);
}

TEST_F(SVMovementTest, AWeaponPrefersWhatItCanHurtWhateverTheOrder) {
    struct Row {
        const char* what;
        int32_t damageType;
        bool firstImmune, secondImmune;
        int picked;  // 0 first, 1 second
    };
    const Row rows[] = {
        {"magic: immune, then ordinary", 11, true, false, 1},
        {"magic: ordinary, then immune", 11, false, true, 0},
        {"magic: only immune", 11, true, true, 0},
        {"plain: full defence, then ordinary", 8, true, false, 1},
        {"plain: ordinary, then full defence", 8, false, true, 0},
        {"plain: only full defence", 8, true, true, 0},
    };
    for (const Row& row : rows) {
        owner->weapon->setDamageType(row.damageType);
        // The first is nearer, so rule 5 alone would keep it.
        StandInCombatant* pair[2] = {foe(40.0f, 0.0f), foe(120.0f, 0.0f)};
        const bool immune[2] = {row.firstImmune, row.secondImmune};
        for (int i = 0; i < 2; ++i) {
            if (row.damageType == 11) pair[i]->magicImmune = immune[i] ? 1 : 0;
            else pair[i]->defenseStat = immune[i] ? 100.0f : 50.0f;
        }
        guardAgainst({pair[0], pair[1]});
        EXPECT_EQ(choose(), pair[row.picked]) << row.what;
        m->stopGuard();
        pair[0]->destroy();
        pair[1]->destroy();
    }
}

TEST_F(SVMovementTest, TiesGoToTheNearerUnderRule7AndToTheFirstUnderRule5) {
    auto* far = foe(150.0f, 0.0f);
    auto* near = foe(0.0f, 60.0f);
    far->hp = near->hp = 40.0f;
    m->targetChoice = Game3DMovement::CHOICE_WEAKEST;
    guardAgainst({far, near});
    EXPECT_EQ(choose(), near);
    m->stopGuard();

    auto* first = foe(100.0f, 0.0f);
    auto* second = foe(0.0f, 100.0f);
    m->targetChoice = Game3DMovement::CHOICE_NEAREST;
    guardAgainst({first, second});
    EXPECT_EQ(choose(), first);
}

TEST_F(SVMovementTest, Rule10WithAllWeights0IsOneUniformDrawInUnitNumberOrder) {
    std::vector<Game3DModel*> foes;
    for (int i = 0; i < 4; ++i) foes.push_back(foe(30.0f + 20.0f * float(i), 0.0f));
    // Listed in reverse: the draw indexes unit-number order.
    const std::vector<Game3DModel*> listed(foes.rbegin(), foes.rend());
    m->targetChoice = Game3DMovement::CHOICE_RANDOM;
    for (int32_t seed = 1; seed <= 6; ++seed) {
        m->stopGuard();
        guardAgainst(listed);
        seedRandom(seed);
        const int32_t expected = randomInt(0, 3);
        seedRandom(seed);
        Game3DModel* picked = nullptr;
        EXPECT_EQ(CombatHarness::syncDraws([&] { picked = choose(); }), 1) << seed;
        EXPECT_EQ(picked, foes[size_t(expected)]) << seed;
    }
}

TEST_F(SVMovementTest, Rule10LeavesOutNegativeWeightsAndKeepsHugeSumsInRange) {
    auto* a = foe(30.0f, 0.0f);
    auto* b = foe(60.0f, 0.0f);
    auto* c = foe(90.0f, 0.0f);
    m->targetChoice = Game3DMovement::CHOICE_RANDOM;
    owner->weights = {{a->unitNumber, -1000}, {b->unitNumber, 0}, {c->unitNumber, 3}};
    for (int32_t seed = 1; seed <= 5; ++seed) {
        m->stopGuard();
        guardAgainst({a, b, c});
        seedRandom(seed);
        EXPECT_EQ(choose(), c) << seed;
    }
    owner->weights = {{a->unitNumber, INT32_MAX}, {b->unitNumber, INT32_MAX}, {c->unitNumber, INT32_MAX}};
    m->stopGuard();
    guardAgainst({a, b, c});
    Game3DModel* picked = nullptr;
    EXPECT_EQ(CombatHarness::syncDraws([&] { picked = choose(); }), 1);
    EXPECT_NE(picked, nullptr);
}

TEST_F(SVMovementTest, AnImmediateReplacementStartsRule10sListAgainFromIt) {
    owner->weapon->setDamageType(11);
    auto* immune = foe(30.0f, 0.0f);
    immune->magicImmune = 1;
    auto* a = foe(60.0f, 0.0f);
    auto* b = foe(90.0f, 0.0f);
    m->targetChoice = Game3DMovement::CHOICE_RANDOM;
    bool sawA = false, sawB = false;
    for (int32_t seed = 1; seed <= 12; ++seed) {
        m->stopGuard();
        guardAgainst({immune, a, b});
        seedRandom(seed);
        Game3DModel* picked = choose();
        EXPECT_NE(picked, immune) << seed;
        sawA = sawA || picked == a;
        sawB = sawB || picked == b;
    }
    EXPECT_TRUE(sawA);
    EXPECT_TRUE(sawB);
}

TEST_F(SVMovementTest, ACombatantThatCannotMoveSkipsTheTooNearAndTheUnseen) {
    m->minRange = 50.0f;
    auto* tooNear = foe(30.0f, 0.0f);
    // Beyond the walkable square: no clear line to it.
    auto* unseen = foe(260.0f, 0.0f);
    auto* fine = foe(0.0f, 120.0f);
    struct Row {
        float speed;
        int32_t kind;
        Game3DModel* only;
        bool taken;
    };
    const Row rows[] = {
        {0.0f, 1, tooNear, false}, {1.0f, 1, tooNear, true}, {0.0f, 0, unseen, false},
        {0.0f, 1, unseen, true},   {1.0f, 0, unseen, true},  {0.0f, 0, fine, true},
    };
    int i = 0;
    for (const Row& row : rows) {
        m->stopGuard();
        guardAgainst({row.only});
        m->moveSpeed = row.speed;
        m->moveState = row.kind;
        EXPECT_EQ(choose() == row.only, row.taken) << "row " << i++;
    }
}

TEST_F(SVMovementTest, AKeepRangeBelowTheAggroRangeActsAsIt) {
    m->guardAgainstList({}, 80.0f, 80.0f, 10.0f, 0.0f);
    m->chaseRange = 50.0f;
    m->update();
    EXPECT_EQ(m->chaseRange, 80.0f);
    m->chaseRange = 120.0f;
    m->update();
    EXPECT_EQ(m->chaseRange, 120.0f);
}

TEST_F(SVMovementTest, NewWaypointsMoveOnWithOneDraw) {
    h.readyToMove(owner);
    m->guardAgainstList({}, 0.0f, 0.0f, 10.0f, 1.0f);
    m->pendingRoute = {100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    EXPECT_EQ(CombatHarness::syncDraws([&] { m->update(); }), 1);
    EXPECT_EQ(m->routeIndex, 0);
    EXPECT_TRUE(m->pendingRoute.empty());
    EXPECT_GT(m->routeWaitCountdown, 0);
}

TEST_F(SVMovementTest, ArrivalWithAnAggroTargetKeepsMovingForAFifthOfASecond) {
    h.readyToMove(owner);
    for (bool withTarget : {true, false}) {
        auto* enemy = foe(200.0f, 0.0f);
        m->goToPoint(1, 60.0f, owner->y, 0.0f, 10.0f);
        ASSERT_TRUE(m->hasPath());
        m->setAggroTarget(withTarget ? enemy : nullptr);
        // Within the arrival radius at once.
        m->arrivalDistance = 100.0f;
        m->setIntProperty("moving", 1);
        m->update();
        EXPECT_FALSE(m->hasPath());
        EXPECT_EQ(m->moving, withTarget ? 1 : 0);
        h.step(6);
        EXPECT_EQ(m->moving, withTarget ? 1 : 0);
        h.step(8);
        EXPECT_EQ(m->moving, 0);
        m->setAggroTarget(nullptr);
        enemy->destroy();
    }
}

TEST_F(SVMovementTest, TheShortestStepStopsMidPathAndFinishesAtTheEnd) {
    h.readyToMove(owner);
    m->goToPoint(1, 150.0f, owner->y, 0.0f, 1.0f);
    ASSERT_TRUE(m->hasPath());
    m->setSpeedOverride(0.0005f);
    m->setIntProperty("moving", 1);
    m->update();
    EXPECT_TRUE(m->hasPath());
    EXPECT_EQ(m->moving, 0);
    EXPECT_EQ(owner->x, 0.0f);
    m->path.advance(m->path.getTotalLength() - m->path.getTravelled() - 0.0005f);
    ASSERT_FALSE(m->path.isFinished());
    m->update();
    EXPECT_FALSE(m->hasPath());
}

TEST_F(SVMovementTest, AStepStandsWhereTheFighterResolvedIt) {
    h.readyToMove(owner);
    m->goToPoint(1, 150.0f, owner->y, 0.0f, 1.0f);
    ASSERT_TRUE(m->hasPath());
    m->setSpeedOverride(30.0f);
    // Something stands at x 40: the fighter's resolution stops the step there.
    owner->stopAtX = 40.0f;
    for (int i = 0; i < 10; ++i) m->update();
    EXPECT_GE(owner->resolved, 3);
    EXPECT_EQ(owner->x, 40.0f);
    EXPECT_EQ(owner->z, 0.0f);
}

TEST_F(SVMovementTest, TheGridSwitchSkipsReplanningWhileNeitherCellChanged) {
    // Cells of 40 from -200: (20, 20) and (180, 20) are cell centres.
    std::vector<int8_t> cells(100, 1);
    const std::string bytes = navtools::writeNavGridBytes(40.0f, -200.0f, -200.0f, 10, 10, cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    h.readyToMove(owner);
    owner->setPosition(20.0f, owner->y, 20.0f);
    auto* enemy = foe(180.0f, 20.0f);
    m->setNavMesh(nullptr);
    m->navGrid = &grid;
    m->replanInterval = 0.0f;
    guardAgainst({enemy});
    for (bool on : {true, false}) {
        SVMovement::replanOnCellChangeOnly = on;
        m->update();
        // The first re-planning remembers the cells.
        enemy->setPosition(enemy->x + 1.0f, enemy->y, enemy->z);
        m->update();
        // A step inside the same cell.
        enemy->setPosition(enemy->x + 1.0f, enemy->y, enemy->z);
        m->update();
        EXPECT_EQ(m->followedPositionAtPlan[0] == enemy->x, !on) << (on ? "on" : "off");
    }
    SVMovement::replanOnCellChangeOnly = true;
    // Into the next cell: planned again.
    enemy->setPosition(enemy->x - 40.0f, enemy->y, enemy->z);
    m->update();
    EXPECT_EQ(m->followedPositionAtPlan[0], enemy->x);
    SVMovement::replanOnCellChangeOnly = false;
    m->stopGuard();
    m->navGrid = nullptr;
}

// --- The target filter ----------------------------------------------------------------

TEST_F(SVMovementTest, TheOpposingTeamIsAlikeOnBothDevicesOfATwoTeamMatch) {
    h.world().teams = {1, 2};
    auto* other = foe(50.0f, 0.0f, 2);
    for (int32_t local : {1, 2}) {
        h.asDevice(local, nullptr);
        EXPECT_EQ(owner->opposingTeam(), 2) << "device of team " << local;
        EXPECT_EQ(other->opposingTeam(), 1) << "device of team " << local;
    }
}

TEST_F(SVMovementTest, TheFilterLeavesOutThoseBehindTheOpposingWallAndFollowsThem) {
    h.world().teams = {1, 2};
    h.asDevice(1, nullptr);
    owner->weapon->coneStrike = false;
    auto* a = foe(50.0f, 0.0f);
    auto* b = foe(80.0f, 0.0f);
    DataCollection* c = owner->getTargetCandidates();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->contains(a));
    a->setIntProperty("behindWall", 2);
    EXPECT_FALSE(c->contains(a));
    EXPECT_TRUE(c->contains(b));
    // Behind another team's wall it stays a candidate.
    a->setIntProperty("behindWall", 3);
    EXPECT_TRUE(c->contains(a));
    a->setIntProperty("behindWall", 2);
    owner->ignoresWalls = 1;
    EXPECT_TRUE(owner->getTargetCandidates()->contains(a));
}

TEST_F(SVMovementTest, TheFilterKeepsOnlyAllowedTypesAndMeleeLeavesWallsAndGates) {
    h.world().teams = {1, 2};
    h.asDevice(1, nullptr);
    std::vector<StandInCombatant*> byType;
    for (int32_t t = 0; t <= 8; ++t) {
        byType.push_back(foe(20.0f * float(t), 30.0f));
        byType.back()->setIntProperty("targetType", t);
    }
    auto kept = [&] {
        std::vector<int32_t> out;
        DataCollection* c = owner->getTargetCandidates();
        for (int32_t t = 0; t <= 8; ++t) {
            if (c->contains(byType[size_t(t)])) out.push_back(t);
        }
        return out;
    };
    // A sword first: no walls, no gates.
    owner->weapon->coneStrike = true;
    EXPECT_EQ(kept(), (std::vector<int32_t>{0, 1, 2, 5, 6, 7, 8}));
    owner->weapon->coneStrike = false;
    EXPECT_EQ(kept(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Allowed types: what is outside 0 to 7 always stays.
    owner->extraTargetTypes = {1, 3};
    EXPECT_EQ(kept(), (std::vector<int32_t>{1, 3, 8}));
    owner->extraTargetTypes.clear();
    owner->weapons.clear();
    EXPECT_EQ(kept(), (std::vector<int32_t>{0, 1, 2, 5, 6, 7, 8}));
    owner->weapons.push_back(owner->weapon);
}

// --- The castle mesh ------------------------------------------------------------------

// The same guards on the castle mesh as device A and as device B: the same
// targets and the same walk, frame by frame.
TEST(SVMovementCastleTest, OneScriptAsEitherDeviceChoosesAndWalksAlike) {
    const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
    auto run = [&](int32_t local) {
        CombatHarness h{41};
        NavMesh castle;
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        castle.read(stream);
        h.world().teams = {1, 2};
        h.asDevice(local, nullptr);
        std::vector<StandInCombatant*> all;
        for (int i = 0; i < 6; ++i) {
            for (int32_t team : {1, 2}) {
                auto* c = h.spawn(StandIn::Melee, team, -60.0f + 25.0f * float(i), team == 1 ? -40.0f : 40.0f, "");
                c->movement->setNavMesh(&castle);
                c->movement->targetChoice = i % 2 ? Game3DMovement::CHOICE_RANDOM : Game3DMovement::CHOICE_NEAREST;
                all.push_back(c);
            }
        }
        for (auto* c : all) {
            h.readyToMove(c);
            c->movement->guardAgainstCollection(c->getTargetCandidates(), 200.0f, 200.0f, 15.0f, 0.5f);
        }
        std::vector<std::string> digests;
        for (int frame = 0; frame < 40; ++frame) {
            h.step(1);
            std::string d = h.digest();
            for (auto* c : all) {
                auto* t = dynamic_cast<Game3DModel*>(c->movement->getAggroTarget());
                d += " aggro " + std::to_string(t ? t->unitNumber : -1);
            }
            digests.push_back(d);
        }
        for (auto* c : all) c->movement->setNavMesh(nullptr);
        return digests;
    };
    const auto a = run(1);
    const auto b = run(2);
    // Someone fights: not every line ends the run without a target.
    size_t untargeted = 0;
    for (size_t at = a.back().find("aggro -1"); at != std::string::npos; at = a.back().find("aggro -1", at + 1))
        ++untargeted;
    EXPECT_LT(untargeted, size_t(12));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "frame " << i;
}

}  // namespace
}  // namespace keld
