// What abilities do at their effect moment and while active, on fighters
// in a plain model collection: who is healed, hurt, thrown or buffed, the
// shards and perks drawn, the stacks of Forge and the side's fortify wait.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

using test::AbilityCombatant;

// Counts the hits it takes instead of showing them: a shown hit makes text
// in a battle without a renderer.
class StruckCombatant : public AbilityCombatant {
public:
    void onHitByWeapon(GameWeapon*, Game3DModel*, float, float, float) override { ++hits; }
    int hits = 0;
};

class SVAbilityEffectTest : public ::testing::Test {
protected:
    SVAbilityEffectTest() {
        Game3DModel::models = &collection;
        owner = fighter(1, 0.0f, 0.0f);
    }
    ~SVAbilityEffectTest() override {
        for (auto& f : fighters) f->interruptAttack(false);
        Game3DModel::models = keptModels_;
        for (GameTeam* t : teams) t->destroy();
    }
    // A fighter of the team at (x, z), 10 of 10 hp, in the collection.
    AbilityCombatant* fighter(int32_t team, float x, float z) {
        fighters.push_back(std::make_unique<AbilityCombatant>());
        AbilityCombatant* f = fighters.back().get();
        f->team = team;
        f->x = x;
        f->z = z;
        f->maxHp = 10.0f;
        f->hp = 10.0f;
        collection.add(f);
        return f;
    }
    std::unique_ptr<SVAbility> ability(int32_t id, int32_t level = 1) {
        auto a = std::make_unique<SVAbility>(id, level);
        a->setOwner(owner);
        // As a use leaves it.
        a->ownerModel.reset(owner);
        return a;
    }
    GameTeam* side(int32_t number) {
        teams.push_back(new GameTeam(number, false));
        state.teams[number] = teams.back();
        return teams.back();
    }

    test::SimStepper sim;
    test::SyncDraws draws;
    test::TestGameState state;
    test::TestCampaign campaignDouble;
    test::RecordingTopLayer layer;
    test::TopLayerScope layerScope{&layer};
    test::TeamGameDouble game;
    test::TeamGameScope gameScope{&game};
    test::HeroOnlyWorld world;
    test::RecordingGameEffects effects;
    DataCollection collection;
    std::vector<std::unique_ptr<AbilityCombatant>> fighters;
    std::vector<GameTeam*> teams;
    AbilityCombatant* owner = nullptr;

private:
    DataCollection* keptModels_ = Game3DModel::models;
};

TEST_F(SVAbilityEffectTest, HealReachesLivingAlliedUnitsWithinRange) {
    owner->hp = 4.0f;
    AbilityCombatant* near = fighter(1, 350.0f, 0.0f);
    AbilityCombatant* far = fighter(1, 351.0f, 0.0f);
    AbilityCombatant* building = fighter(1, 10.0f, 0.0f);
    AbilityCombatant* enemy = fighter(2, 10.0f, 0.0f);
    for (AbilityCombatant* f : {near, far, building, enemy}) f->hp = 4.0f;
    building->setIntProperty("modelType", 2);
    auto a = ability(106);
    a->setStat("range", 350.0f);
    a->setStat("effectAmount", 3.0f);
    ASSERT_FLOAT_EQ(a->getStat("effectAmount"), 3.0f);
    a->applyEffect();
    EXPECT_FLOAT_EQ(owner->hp, 7.0f);
    EXPECT_FLOAT_EQ(near->hp, 7.0f);
    EXPECT_FLOAT_EQ(far->hp, 4.0f);
    EXPECT_FLOAT_EQ(building->hp, 4.0f);
    EXPECT_FLOAT_EQ(enemy->hp, 4.0f);
}

TEST_F(SVAbilityEffectTest, IceShardsOneRingPointPerTenthOfTheArea) {
    struct Row {
        float aoe;
        int shards;
    };
    for (const Row& r : {Row{240.0f, 25}, Row{0.0f, 0}, Row{5.0f, 1}, Row{10.0f, 2}}) {
        SCOPED_TRACE(r.aoe);
        effects.calls.clear();
        auto a = ability(111);
        a->setStat("aoe", r.aoe);
        const int64_t before = draws.count();
        a->applyEffect();
        EXPECT_EQ(effects.count("iceShards"), r.shards);
        EXPECT_GE(draws.count() - before, r.shards);
    }
}

TEST_F(SVAbilityEffectTest, ArcaneMagicNeverKillsAndCountsOnlyThisBlow) {
    AbilityCombatant* healthy = fighter(1, 50.0f, 0.0f);
    AbilityCombatant* frail = fighter(1, -50.0f, 0.0f);
    healthy->maxHp = healthy->hp = 50.0f;
    frail->hp = 5.0f;
    // A hit before this cast leaves its change behind.
    frail->takeDamage(5, 4.0f, 100.0f);
    ASSERT_FLOAT_EQ(frail->hp, 1.0f);
    owner->hp = 1.0f;
    auto a = ability(140);
    a->setStat("param1", 20.0f);
    a->setStat("range", 200.0f);
    const float perPoint = a->getStat("param2");
    a->applyEffect();
    EXPECT_FLOAT_EQ(healthy->hp, 30.0f);
    EXPECT_FLOAT_EQ(frail->hp, 1.0f);
    EXPECT_EQ(healthy->getIntProperty("dead"), 0);
    EXPECT_EQ(owner->calls.back(), "gainMana " + test::RecordingGameEffects::num(20.0f * perPoint));
    EXPECT_EQ(effects.count("silentExplosion AC1B17"), 3);
    EXPECT_EQ(effects.count("silentExplosion 75A8DD"), 1);
}

TEST_F(SVAbilityEffectTest, UnstoppableGrowsAsHealthFalls) {
    struct Row {
        float hp, maxHp;
        float armor, defense;
    };
    // Level 1: "param1" 30 and "param2" 20 at no health at all.
    for (const Row& r : {Row{10, 10, 0, 0}, Row{5, 10, 30, 20}, Row{0, 0, 0, 0}}) {
        SCOPED_TRACE(r.hp);
        effects.calls.clear();
        owner->removeStatModificationsFrom("x");
        owner->maxHp = r.maxHp;
        owner->hp = r.hp;
        auto a = ability(121);
        a->setStat("param1", 60.0f);
        a->setStat("param2", 40.0f);
        a->setStat("duration", 20.0f);
        a->applyEffect();
        EXPECT_FLOAT_EQ(owner->getStat("armorStat"), r.armor);
        EXPECT_FLOAT_EQ(owner->getStat("defenseStat"), r.defense);
        EXPECT_EQ(effects.count("addModelAura " + a->idTag()), 1) << "shown at any health";
        sim.seconds(20.1f);
        EXPECT_FLOAT_EQ(owner->getStat("armorStat"), 0.0f) << "for the duration";
    }
}

TEST_F(SVAbilityEffectTest, WarriorBlowCostsAShareOfTheHealth) {
    owner->hp = 8.0f;
    auto a = ability(120);
    a->setStat("param1", 0.25f);
    a->applyEffect();
    EXPECT_FLOAT_EQ(owner->hp, 6.0f);
}

TEST_F(SVAbilityEffectTest, RuneInscriptionDoublesFourPerks) {
    // Counts are a parameter: the shares settle with the number of uses.
    const int uses = 28000;
    world.hero = owner;
    std::map<int32_t, int> seen;
    auto a = ability(124);
    a->setStat("param1", 1.0f);
    a->setStat("param2", 3.0f);
    for (int i = 0; i < uses; ++i) {
        a->applyEffect();
        auto* perk = dynamic_cast<IPerk*>(a->summons.back().as<Object>());
        ASSERT_NE(perk, nullptr);
        ++seen[perk->perkId()];
        ASSERT_GE(perk->perkLevel(), 1);
        ASSERT_LE(perk->perkLevel(), 3);
        if (i == 0) {
            EXPECT_EQ(layer.calls, std::vector<std::string>{"message Rune Inscribed!\n" + perk->text() + " 102 10.0"});
            EXPECT_EQ(owner->perks.size(), 1u);
            EXPECT_EQ(effects.count("chargeRing"), 1);
            // A rune's perk draws on the battle's own stream.
            EXPECT_EQ(campaignDouble.calls.back(), "createRunePerk " + std::to_string(perk->perkId()) + " " +
                                                       std::to_string(perk->perkLevel()));
        }
        if (a->summons.size() >= 64) {
            a->removeSummons();
            deleteDeferredObjects();
        }
    }
    EXPECT_EQ(seen.count(9) + seen.count(15), 0u);
    const double single = double(seen[0] + seen[1] + seen[2]) / 3.0;
    for (int32_t doubled : {18, 19, 23, 24}) {
        EXPECT_NEAR(seen[doubled] / single, 2.0, 0.35) << doubled;
    }
    a->removeSummons();
}

TEST_F(SVAbilityEffectTest, TremorThrowsGroundedOpponentsInRange) {
    std::vector<AbilityCombatant*> thrown = {fighter(2, 100.0f, 0.0f), fighter(2, 0.0f, -120.0f),
                                             fighter(3, -90.0f, 10.0f)};
    thrown[0]->durations[thrown[0]->knockdownAnimationName] = 1.0f;
    AbilityCombatant* flying = fighter(2, 20.0f, 0.0f);
    flying->followGround = 0;
    AbilityCombatant* far = fighter(2, 500.0f, 0.0f);
    AbilityCombatant* ally = fighter(1, 20.0f, 0.0f);
    auto a = ability(123);
    a->setStat("range", 200.0f);
    a->setStat("stunTime", 2.0f);
    const int64_t before = draws.count();
    a->applyEffect();
    EXPECT_EQ(draws.count() - before, 3) << "one per thrown model";
    for (AbilityCombatant* f : thrown) {
        EXPECT_TRUE(f->isStunned());
        EXPECT_EQ(f->state, 102);
        EXPECT_EQ(f->knockUp, a.get());
    }
    EXPECT_EQ(thrown[0]->calls.back(), "play " + thrown[0]->knockdownAnimationName);
    EXPECT_EQ(thrown[1]->calls.back(), "play " + thrown[1]->deathAnimationName);
    for (AbilityCombatant* f : {flying, far, ally}) {
        EXPECT_FALSE(f->isStunned());
        EXPECT_EQ(f->knockUp, nullptr);
    }
    EXPECT_EQ(effects.calls.back(), "dirtExplosion 1");
}

TEST_F(SVAbilityEffectTest, SteadfastDefenseHoldsAlliedUnitsForOneAttack) {
    AbilityCombatant* unit = fighter(1, 100.0f, 0.0f);
    AbilityCombatant* tower = fighter(1, 100.0f, 0.0f);
    tower->subType = 3;
    tower->setIntProperty("modelSubType", 3);
    auto a = ability(125);
    a->setStat("range", 200.0f);
    a->setStat("param1", 15.0f);
    a->setStat("param2", 2.0f);
    a->setStat("duration", 5.0f);
    unit->setStat("damageStat", 10.0f);
    unit->setStat("speedStat", 3.0f);
    a->applyEffect();
    EXPECT_FLOAT_EQ(unit->getStat("defenseStat"), 15.0f);
    EXPECT_FLOAT_EQ(unit->getStat("damageStat"), 20.0f);
    EXPECT_FLOAT_EQ(unit->getStat("speedStat"), 0.0f);
    EXPECT_FLOAT_EQ(tower->getStat("defenseStat"), 0.0f);
    EXPECT_EQ(effects.count("steadfastRocks 5"), 2) << "the owner and the unit";
    unit->removeStatModificationsFrom("oneAttackBuff");
    EXPECT_FLOAT_EQ(unit->getStat("speedStat"), 3.0f);
}

TEST_F(SVAbilityEffectTest, ForgeStacksAndStartsAgainOnTheNextUse) {
    auto a = ability(126);
    a->setStat("param1", 15.0f);
    a->setStat("param3", 4.0f);
    a->setStat("duration", 40.0f);
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        effects.calls.clear();
        a->activate();
        std::vector<float> bonus;
        for (int step = 0; step < 4; ++step) {
            bonus.push_back(owner->getStat("defenseStat"));
            sim.seconds(10.0f);
        }
        EXPECT_EQ(bonus, (std::vector<float>{15, 30, 45, 60}));
        sim.seconds(0.2f);
        EXPECT_FLOAT_EQ(owner->getStat("defenseStat"), 0.0f) << "gone at the end";
        EXPECT_EQ(effects.count("addModelAura"), 1);
        EXPECT_EQ(effects.count("chargeRing"), 4);
        EXPECT_EQ(effects.count("removeModelAura"), 1);
    }
}

TEST_F(SVAbilityEffectTest, FortifyKeepsTheSideWaitingAfterItEnds) {
    GameTeam* team = side(1);
    auto a = ability(116, 2);
    a->setStat("param1", 20.0f);
    const float duration = a->getStat("duration");
    a->activate();
    EXPECT_FLOAT_EQ(team->fortifyTime, duration + 20.0f);
    EXPECT_TRUE(owner->hasAura("fortify"));
    sim.seconds(duration + 0.1f);
    EXPECT_FLOAT_EQ(team->fortifyTime, 20.0f);
    EXPECT_FALSE(owner->hasAura("fortify"));
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"startFortify", "stopFortify"}));
}

TEST_F(SVAbilityEffectTest, AurasComeWithActivationAndGoWithDeactivation) {
    struct Row {
        int32_t id;
        const char* aura;
    };
    for (const Row& r : {Row{108, "holyShield"}, Row{109, "vengeanceAura"}, Row{114, "timeShift"},
                         Row{130, "elvenArrows"}, Row{136, "barkArmor"}}) {
        SCOPED_TRACE(r.aura);
        effects.calls.clear();
        auto a = ability(r.id);
        a->onActivate();
        EXPECT_TRUE(owner->hasAura(r.aura));
        a->onDeactivate();
        EXPECT_FALSE(owner->hasAura(r.aura));
        EXPECT_EQ(effects.count("addShieldAura"), effects.count("removeShieldAura"));
    }
}

TEST_F(SVAbilityEffectTest, DamageChannelTurnsManaIntoDamageUntilItEnds) {
    owner->manaValue = 40.0f;
    auto a = ability(137);
    a->setStat("param1", 0.5f);
    a->onActivate();
    EXPECT_FLOAT_EQ(owner->getStat("damageStat"), 20.0f);
    EXPECT_EQ(owner->manaValue, 0.0f);
    a->onDeactivate();
    EXPECT_FLOAT_EQ(owner->getStat("damageStat"), 0.0f);
    EXPECT_EQ(effects.count("removeModelAura " + a->idTag()), 1);
}

TEST_F(SVAbilityEffectTest, JuggernautIsInvulnerableThenBlastsItsOpponents) {
    StruckCombatant enemy;
    enemy.team = 2;
    enemy.x = 50.0f;
    collection.add(&enemy);
    // An area hit strikes fighters that stand in a scene.
    DisplayObject scene;
    scene.addChild(&enemy);
    auto a = ability(105);
    a->setStat("aoe", 200.0f);
    a->setDamage(3.0f, 3.0f);
    a->setStat("duration", 4.0f);
    a->activate();
    EXPECT_FALSE(owner->takeDamage(0, 1.0f, 100.0f)) << "invulnerable";
    sim.seconds(4.1f);
    EXPECT_EQ(enemy.hits, 1) << "the blast at the end";
    EXPECT_EQ(effects.count("addTauntAura"), 1);
    EXPECT_EQ(effects.count("removeTauntAura"), 1);
    EXPECT_TRUE(owner->takeDamage(0, 1.0f, 100.0f));
    scene.removeChild(&enemy);
    collection.remove(&enemy);
}

TEST_F(SVAbilityEffectTest, HeightenedSensesSlowsTheWorldButNotItsUser) {
    test::AbilityBattleServices services;
    world.hero = owner;
    auto a = ability(131);
    a->setStat("param1", 0.4f);
    a->setStat("duration", 6.0f);
    owner->setTimeScale(0.5f);
    a->onActivate();
    EXPECT_EQ(services.calls, std::vector<std::string>{"timeScale 0.6 6"});
    EXPECT_FLOAT_EQ(owner->timeScale, 1.0f);
    EXPECT_EQ(effects.calls, std::vector<std::string>{"worldOverlay 6"});
    owner->setTimeScale(1.0f);
}

TEST_F(SVAbilityEffectTest, TauntPullsAttackersUntilItEnds) {
    auto attacker = [&](float x) {
        AbilityCombatant* f = fighter(2, x, 0.0f);
        f->armed = 1;
        f->attackCount = 1;
        return f;
    };
    AbilityCombatant* near = attacker(100.0f);
    AbilityCombatant* already = attacker(50.0f);
    already->targetModel = owner;
    AbilityCombatant* later = attacker(800.0f);
    AbilityCombatant* idle = fighter(2, 60.0f, 0.0f);
    idle->armed = 1;
    auto a = ability(104);
    a->setStat("range", 550.0f);
    a->setStat("param1", 0.5f);
    a->setStat("duration", 3.0f);
    a->activate();
    EXPECT_EQ(near->targetModel, owner);
    EXPECT_FALSE(near->retarget);
    EXPECT_EQ(near->movementMode, 0);
    EXPECT_FALSE(near->chase);
    EXPECT_TRUE(already->calls.empty()) << "not pulled again";
    EXPECT_EQ(idle->targetModel, nullptr);
    // One that walks into range is pulled at the next repeat.
    later->x = 300.0f;
    sim.seconds(0.6f);
    EXPECT_EQ(later->targetModel, owner);
    EXPECT_FLOAT_EQ(owner->getStat("baseDamageReductionPercent"), 0.5f) << "added once";
    EXPECT_EQ(effects.count("addTauntAura"), 1);
    sim.seconds(2.6f);
    for (AbilityCombatant* f : {near, later}) {
        EXPECT_EQ(f->targetModel, nullptr);
        EXPECT_TRUE(f->retarget);
        EXPECT_EQ(f->movementMode, 1);
        EXPECT_TRUE(f->chase);
    }
    EXPECT_EQ(already->targetModel, owner) << "it chose the owner itself";
    EXPECT_FLOAT_EQ(owner->getStat("baseDamageReductionPercent"), 0.0f);
    EXPECT_EQ(effects.count("removeTauntAura"), 1);
    EXPECT_FLOAT_EQ(a->getStat("counter"), 0.0f);
    const size_t callsAfter = near->calls.size();
    sim.seconds(1.0f);
    EXPECT_EQ(near->calls.size(), callsAfter) << "no pull after the end";
}

TEST_F(SVAbilityEffectTest, AutoTurretStandsAheadAndFallsAfterItsTime) {
    test::AbilityBattleServices services;
    services.makeUnit = [](int32_t) { return new AbilityCombatant; };
    auto a = ability(118, 2);
    a->setStat("range", 100.0f);
    a->setStat("param1", 120.0f);
    const Vector3 ahead = owner->getForwardVector();
    a->applyEffect();
    ASSERT_EQ(services.units.size(), 1u);
    Game3DModel* turret = services.units.front().get();
    EXPECT_EQ(services.calls, std::vector<std::string>{"createUnit 1105 1 0"});
    EXPECT_NEAR(turret->x, ahead.x * 100.0f, 1e-3f);
    EXPECT_NEAR(turret->z, ahead.z * 100.0f, 1e-3f);
    EXPECT_EQ(turret->team, 1);
    sim.seconds(119.0f);
    EXPECT_EQ(turret->getIntProperty("dead"), 0);
    sim.seconds(1.5f);
    EXPECT_EQ(turret->getIntProperty("dead"), 1);
}

TEST_F(SVAbilityEffectTest, TreemanRetinueRaisesItsDryads) {
    test::AbilityBattleServices services;
    services.makeUnit = [](int32_t) { return new AbilityCombatant; };
    auto a = ability(135, 2);
    const int dryads = static_cast<int>(a->getStat("param1"));
    ASSERT_GT(dryads, 0);
    a->applyEffect();
    ASSERT_EQ(services.units.size(), static_cast<size_t>(dryads));
    for (auto& unit : services.units) {
        auto* dryad = static_cast<AbilityCombatant*>(unit.get());
        EXPECT_EQ(dryad->team, owner->team);
        EXPECT_LE(dryad->distanceSquaredToPoint(0, 0, 0), 300.0f * 300.0f);
        EXPECT_EQ(dryad->calls, (std::vector<std::string>{"addAI 13 300 500 100", "setState 102"}));
    }
}

}  // namespace
}  // namespace keld
