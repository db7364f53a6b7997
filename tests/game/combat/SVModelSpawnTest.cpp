// A combatant placed in a battle: its kind as bound properties, the AI
// list's speedy priority, navigation, castle zones, scale and mirroring, the
// overhead bar, blood by race, the spawning player and the team share; and
// its vanishing and reappearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// Counts its clean-ups.
class CleanedCombatant : public StandInCombatant {
public:
    void cleanUp() override { ++cleanUps; }
    int cleanUps = 0;
};

// Effects of the kind in the 3D layer.
template <class E>
int effectsInLayer() {
    int n = 0;
    if (Layer3D* layer = effectsLayer3D()) {
        for (int32_t i = 0; i < layer->getNumChildren(); ++i) n += dynamic_cast<E*>(layer->getChildAt(i)) != nullptr;
    }
    return n;
}

class SVModelSpawnTest : public ::testing::Test {
protected:
    ~SVModelSpawnTest() override {
        for (GameTeam* side : sides) side->destroy();
    }
    // A combatant of team 1, made, adjusted, then placed at the origin.
    template <class Adjust>
    StandInCombatant* spawnWith(Adjust&& adjust, int32_t team = 1) {
        auto* c = new StandInCombatant();
        adjust(*c);
        return h.place(c, team, 0.0f, 0.0f);
    }
    GameTeam* makeTeam(int32_t number, float gateX, float gateZ) {
        sides.push_back(new GameTeam(number, false));
        sides.back()->gatePosition = {gateX, 0.0f, gateZ};
        h.state.teams[number] = sides.back();
        h.battle.castles[number] = {};
        return sides.back();
    }

    CombatHarness h{23};
    std::vector<GameTeam*> sides;
};

TEST_F(SVModelSpawnTest, WithoutSpeedTheCombatantKeepsItsPlace) {
    // The fighter's speed as the stats give it: 0 with the stat.
    auto* still = spawnWith([](StandInCombatant& c) {
        c.speedStat = 0.0f;
        c.speed = 0.0f;
    });
    auto* walker = spawnWith([](StandInCombatant&) {});
    EXPECT_EQ(still->movement->navMesh, nullptr);
    EXPECT_EQ(walker->movement->navMesh, &h.navMesh());
    h.readyToMove(still);
    h.readyToMove(walker);
    still->moveToPoint(100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    walker->moveToPoint(100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    h.step(30);
    EXPECT_EQ(still->x, 0.0f);
    EXPECT_EQ(still->z, 0.0f);
    EXPECT_GT(walker->x, 1.0f);
}

TEST_F(SVModelSpawnTest, TheKindIsBoundByNameWithTheAIListsSpeedyPriority) {
    auto* c = spawnWith([](StandInCombatant& m) {
        m.typeId = 1007;
        m.raceTypeId = 2;
        m.modelTypeId = 1;
        m.modelSubTypeId = 3;
        m.targetTypeId = 4;
        m.siegePriority = 5;
        m.heroPriority = 6;
        m.wallUnitPriority = 7;
        m.armorPriority = 8.5f;
        m.rangedUnitPriority = 9.5f;
        m.speedyAttackPriority = 0.5f;
        m.buildingPriority = 11;
        m.hasGunPowderWeapon = 2;
        m.isArtillery = 1;
        m.magicImmune = 1;
        m.heroImmune = 1;
        for (int32_t type : {0, 5, 2}) m.addAI(type, 0, 0, 0, 0, 0);
    });
    struct Row {
        const char* name;
        bool isFloat;
        float value;
    };
    // In the order they are bound.
    const Row rows[] = {
        {"type", false, 1007},           {"raceType", false, 2},          {"modelType", false, 1},
        {"modelSubType", false, 3},      {"targetType", false, 4},        {"siegePriority", false, 5},
        {"heroPriority", false, 6},      {"wallUnitPriority", false, 7},  {"armorPriority", true, 8.5f},
        {"rangedUnitPriority", true, 9.5f}, {"speedyAttackPriority", true, 0.5f + 0.95f + 1.0f},
        {"buildingPriority", false, 11}, {"hasGunPowderWeapon", false, 2}, {"isArtillery", false, 1},
        {"magicImmune", false, 1},       {"heroImmune", false, 1},
    };
    for (const Row& row : rows) {
        const Property* p = c->findProperty(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->type(), row.isFloat ? PropertyType::Float : PropertyType::Int) << row.name;
        if (row.isFloat) {
            EXPECT_FLOAT_EQ(c->getFloatProperty(row.name), row.value) << row.name;
        } else {
            EXPECT_EQ(c->getIntProperty(row.name), int32_t(row.value)) << row.name;
        }
    }
    // Bound: a write of the property reaches the field.
    c->setIntProperty("heroPriority", 40);
    c->setFloatProperty("armorPriority", 2.0f);
    EXPECT_EQ(c->heroPriority, 40);
    EXPECT_EQ(c->armorPriority, 2.0f);
}

TEST_F(SVModelSpawnTest, TheSetUpDrawsOnlyThePlacementsStunAndTakesTheSpawningPlayer) {
    h.state.spawning = 2;
    StandInCombatant* c = nullptr;
    EXPECT_EQ(CombatHarness::syncDraws([&] { c = spawnWith([](StandInCombatant&) {}); }), 1);
    EXPECT_EQ(c->getIntProperty("playerOwner"), 2);
    h.state.spawning = 0;
    auto* other = spawnWith([](StandInCombatant& m) { m.setPlayerOwner(3); });
    EXPECT_EQ(other->playerOwner, 3);
    EXPECT_EQ(c->spawnPosition.x, c->x);
    EXPECT_EQ(c->spawnPosition.z, c->z);
}

TEST_F(SVModelSpawnTest, TheHeadHolderIsTheBodyWithAHeadUnlessOneWasSet) {
    auto* body = spawnWith([](StandInCombatant&) {});
    EXPECT_EQ(body->headHolder.get(), static_cast<ReferenceObject*>(body));
    auto* headPiece = new Model("");
    auto* hero = spawnWith([&](StandInCombatant& m) {
        m.addChild(headPiece);
        m.headHolder.reset(headPiece);
    });
    EXPECT_EQ(hero->headHolder.get(), static_cast<ReferenceObject*>(headPiece));
    auto* bodiless = h.place(new StandInCombatant(StandIn::Melee, ""), 1, 0.0f, 0.0f);
    EXPECT_EQ(bodiless->headHolder.get(), nullptr);
}

TEST_F(SVModelSpawnTest, TheTeamsTechsApplyToIt) {
    // The side's tech records, as the team game's double makes them.
    GameTeam* side = makeTeam(1, 0.0f, 0.0f);
    ASSERT_FALSE(side->techs.empty());
    for (auto& [id, tech] : side->techs) static_cast<test::TeamRecordDouble*>(tech)->calls.clear();
    spawnWith([](StandInCombatant&) {});
    spawnWith([](StandInCombatant&) {}, 3);
    for (auto& [id, tech] : side->techs) {
        EXPECT_EQ(static_cast<test::TeamRecordDouble*>(tech)->calls, (std::vector<std::string>{"applyToTarget"})) << id;
    }
}

TEST_F(SVModelSpawnTest, CastleZonesAreClosedToEnemiesThatMayNotAttackWalls) {
    makeTeam(1, -150.0f, -150.0f);
    makeTeam(3, 150.0f, 150.0f);
    // A team without a castle closes nothing.
    sides.push_back(new GameTeam(2, false));
    sides.back()->gatePosition = {150.0f, 0.0f, -150.0f};
    h.state.teams[2] = sides.back();
    const NavMeshZone* own = h.navMesh().findZone({-150.0f, 0.0f, -150.0f});
    const NavMeshZone* enemy = h.navMesh().findZone({150.0f, 0.0f, 150.0f});
    const NavMeshZone* noCastle = h.navMesh().findZone({150.0f, 0.0f, -150.0f});
    ASSERT_TRUE(own && enemy && noCastle);
    std::unique_ptr<BoundingGeometry2D> boundary = h.navMesh().createBoundaryGeometry();

    // Castles of teams 1 and 3; the zones closed to the combatant, in team order.
    struct Row {
        const char* name;
        int32_t team;
        uint8_t ignoresWalls;
        int32_t type;
        std::vector<int32_t> extra;
        std::vector<const NavMeshZone*> closed;
    };
    const Row rows[] = {
        {"an enemy of team 3", 1, 0, 6, {}, {enemy}},
        {"one of team 3", 3, 0, 6, {}, {own}},
        {"ignoring walls", 1, 1, 6, {}, {}},
        {"targeting type 12", 1, 0, 12, {}, {}},
        {"type 12 among the extra", 1, 0, 16, {12}, {}},
    };
    for (const Row& row : rows) {
        auto* c = new StandInCombatant();
        c->ignoresWalls = row.ignoresWalls;
        c->targetingMode = row.type;
        c->extraTargetTypes = row.extra;
        c->movement->boundary = boundary.get();
        h.place(c, row.team, 0.0f, 0.0f);
        Game3DMovement& m = *c->movement;
        std::vector<Game3DMovement::BoundarySegment> expected;
        for (const NavMeshZone* zone : {own, enemy}) {
            const bool closed = std::find(row.closed.begin(), row.closed.end(), zone) != row.closed.end();
            ASSERT_EQ(m.zoneOverrides.count(zone->index), 1u) << row.name;
            EXPECT_EQ(m.zoneOverrides.at(zone->index), closed) << row.name;
            if (!closed) continue;
            for (const NavMeshPortal* edge : zone->getEdges()) {
                expected.push_back({120, edge->a.x, edge->a.z, edge->b.x, edge->b.z});
            }
        }
        EXPECT_EQ(m.zoneOverrides.count(noCastle->index), 0u) << row.name;
        ASSERT_EQ(m.boundarySegments.size(), expected.size()) << row.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(m.boundarySegments[i].x1, expected[i].x1) << row.name;
            EXPECT_EQ(m.boundarySegments[i].z1, expected[i].z1) << row.name;
            EXPECT_EQ(m.boundarySegments[i].x2, expected[i].x2) << row.name;
            EXPECT_EQ(m.boundarySegments[i].z2, expected[i].z2) << row.name;
        }
        c->movement->boundary = nullptr;
    }
    // Without a boundary the zone is closed all the same, without segments.
    auto* plain = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    EXPECT_EQ(plain->movement->zoneOverrides.at(enemy->index), true);
    EXPECT_TRUE(plain->movement->boundarySegments.empty());
    // Without a team nothing is recorded.
    auto* teamless = h.spawn(StandIn::Melee, Game3DModel::NO_TEAM, 0.0f, 0.0f);
    EXPECT_TRUE(teamless->movement->zoneOverrides.empty());
}

TEST_F(SVModelSpawnTest, BloodByRace) {
    struct Row {
        int32_t race;
        float r, g, b;
    };
    const Row rows[] = {{100, 0, 100, 0}, {101, 0, 100, 0}, {200, 0, 100, 0}, {201, 0, 100, 0}, {202, 0, 100, 0},
                        {204, 0, 100, 0}, {102, 68, 68, 68}, {0, 154, 33, 15},  {2, 154, 33, 15},  {203, 154, 33, 15}};
    for (const Row& row : rows) {
        auto* c = spawnWith([&](StandInCombatant& m) { m.raceTypeId = row.race; });
        EXPECT_EQ(c->bleedColor[0], row.r) << row.race;
        EXPECT_EQ(c->bleedColor[1], row.g) << row.race;
        EXPECT_EQ(c->bleedColor[2], row.b) << row.race;
    }
}

TEST_F(SVModelSpawnTest, ScaleAndMirroringOutlastTheSpawnPop) {
    auto* c = spawnWith([](StandInCombatant& m) {
        m.unitScale = 1.5f;
        m.mirrored = 1;
    });
    EXPECT_EQ(c->baseScale, 1.5f);
    h.step(40);
    EXPECT_FLOAT_EQ(c->scaleX, -1.5f);
    EXPECT_FLOAT_EQ(c->scaleY, 1.5f);
    EXPECT_FLOAT_EQ(c->scaleZ, 1.5f);
}

TEST_F(SVModelSpawnTest, TheOverheadBarComesFromTheHud) {
    auto* unit = spawnWith([](StandInCombatant& m) {
        m.modelTypeId = 1;
        m.healthBarNamed = 0;
    });
    auto* hero = spawnWith([](StandInCombatant& m) {
        m.displayName = "Bram";
        m.healthBarNamed = 0;
        m.healthBarSize = 30.0f;
    });
    ASSERT_EQ(h.hud.healthBars.size(), 2u);
    const auto& u = h.hud.healthBars[0];
    EXPECT_EQ(u.model.get(), unit);
    EXPECT_EQ(u.colour, -1);
    EXPECT_EQ(u.label, "");
    EXPECT_FALSE(u.showAlways);
    EXPECT_EQ(u.width, 20.0f);
    EXPECT_EQ(u.height, 2.0f);
    EXPECT_EQ(u.scale, 1.0f);
    const auto& b = h.hud.healthBars[1];
    EXPECT_EQ(b.model.get(), hero);
    EXPECT_EQ(b.colour, 0x8D7E6A);
    EXPECT_EQ(b.label, "Bram");
    EXPECT_EQ(b.width, 30.0f);
    EXPECT_FLOAT_EQ(b.height, 3.0f);
    // In the overhead display, which stands in the battle's environment.
    for (const auto* request : {&u, &b}) {
        auto* c = static_cast<SVModel*>(request->model.get());
        ASSERT_NE(request->bar, nullptr);
        EXPECT_EQ(c->healthBar, request->bar);
        DisplayObject* display = request->bar->parent;
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(c->healthBarHolder.get(), static_cast<ReferenceObject*>(display));
        EXPECT_EQ(display->parent, static_cast<DisplayObject*>(&h.world()));
        EXPECT_EQ(display->alpha, 0.0f);
    }
    // Hidden unless shown always or labelled.
    EXPECT_LT(u.bar->visibilityCounter, 1);
    EXPECT_GE(b.bar->visibilityCounter, 1);

    // Without a bar from the HUD the fighter keeps its own.
    h.hud.makesHealthBars = false;
    auto* plain = spawnWith([](StandInCombatant&) {});
    EXPECT_EQ(plain->healthBar, nullptr);
    EXPECT_EQ(plain->healthBarHolder.get(), nullptr);
}

TEST_F(SVModelSpawnTest, TheTeamContributionIsRegisteredOnceInABattle) {
    auto* c = spawnWith([](StandInCombatant&) {});
    EXPECT_EQ(h.state.contributions, (std::vector<SVModel*>{c}));
    spawnWith([](StandInCombatant& m) { m.currencyIncomeRegistered = 1; });
    EXPECT_EQ(h.state.contributions.size(), 1u);
    h.state.inBattle = false;
    spawnWith([](StandInCombatant&) {});
    EXPECT_EQ(h.state.contributions.size(), 1u);
    h.state.inBattle = true;
}

TEST_F(SVModelSpawnTest, VanishingShrinksAfterATenthAndLeavesAfterThirtyFiveHundredths) {
    auto* c = h.place(new CleanedCombatant(), 1, 0.0f, 0.0f);
    h.step(40);  // the spawn pop is over
    const int summons = effectsInLayer<EnergyExplosionEffect>();
    Reference alive(c);
    c->vanish(0.0f);
    EXPECT_EQ(c->dead, 1);
    EXPECT_EQ(c->cleanUps, 1);
    // At 60 frames a second: still whole after 5 frames, shrinking after 9.
    h.step(5);
    EXPECT_EQ(c->scaleX, 1.0f);
    h.step(4);
    EXPECT_LT(c->scaleX, 1.0f);
    EXPECT_GT(c->scaleY, 1.0f);
    EXPECT_EQ(effectsInLayer<EnergyExplosionEffect>(), summons + 1);
    h.step(10);  // 0.317 s
    EXPECT_NE(c->parent, nullptr);
    h.step(4);  // 0.383 s
    EXPECT_EQ(alive.get() ? static_cast<DisplayObject*>(c)->parent : nullptr, nullptr);
    deleteDeferredObjects();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(SVModelSpawnTest, ReappearingAtTheSpawnPoint) {
    auto* c = spawnWith([](StandInCombatant& m) {
        m.unitScale = 1.25f;
        m.mirrored = 1;
        m.ailmentResistance = 0.5f;
    });
    h.step(40);
    const Vector3 start = c->spawnPosition;
    c->placeAt(120.0f, start.y, 80.0f);
    const int dirt = effectsInLayer<DirtExplosionEffect>();
    const int energy = effectsInLayer<EnergyExplosionEffect>();
    c->reappear();
    EXPECT_EQ(c->x, start.x);
    EXPECT_EQ(c->z, start.z);
    EXPECT_EQ(c->animationState, 102);
    EXPECT_FLOAT_EQ(c->stunTime, 1.5f);
    EXPECT_TRUE(c->isVisiblyStunned());
    EXPECT_FLOAT_EQ(c->scaleY, 1.75f);
    EXPECT_EQ(effectsInLayer<DirtExplosionEffect>(), dirt + 1);
    EXPECT_EQ(effectsInLayer<EnergyExplosionEffect>(), energy + 1);
    Layer3D* layer = effectsLayer3D();
    ASSERT_NE(layer, nullptr);
    EnergyExplosionEffect* burst = nullptr;
    for (int32_t i = layer->getNumChildren() - 1; i >= 0 && !burst; --i) {
        burst = dynamic_cast<EnergyExplosionEffect*>(layer->getChildAt(i));
    }
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->withSparks);
    EXPECT_TRUE(burst->withRays);
    EXPECT_EQ(burst->blendMode, 2);
    h.step(20);
    EXPECT_FLOAT_EQ(c->scaleX, -1.25f);
    EXPECT_FLOAT_EQ(c->scaleY, 1.25f);
    EXPECT_FLOAT_EQ(c->scaleZ, 1.25f);
}

}  // namespace
}  // namespace keld
