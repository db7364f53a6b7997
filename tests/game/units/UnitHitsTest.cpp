// The kinds' rules when a unit is hit, hits and kills: the berserker's roll,
// the Bannerman's alerts (this device's only), the plague mummy's link, the
// paladin's heal and growth, the ice mage's and the pathfinder's marks, the
// captain's stacking auras, and the leaders that refuse their own kind's
// aura. The kinds are built without their recipes where a test arms them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/files/File.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

constexpr float kHitsAt = 999.0f;

class UnitHitsTest : public ::testing::Test {
protected:
    test::UnitHarness h{3107};
    // The kinds under test, armed by the tests themselves.
    test::KindsWithoutRecipes plain{{1000, Unit::kPlagueType, Unit::kBannermanType, Unit::kCaptainType,
                                     Unit::kPaladinType, Unit::kIceMageType, Unit::kPathfinderType,
                                     Unit::kBerserkerType}};

    void SetUp() override { h.asDevice(1, nullptr); }

    static int32_t draws(const std::function<void()>& op) { return test::CombatHarness::syncDraws(op); }

    // A placed unit of the type with 1000 hp and nothing that turns a hit
    // aside.
    Unit* unit(int32_t type, int32_t team, float px, float pz) {
        Unit* u = h.place(h.build(type, team, 1, false), team, px, pz);
        u->endStun();
        u->showDamageNumbers = 0;
        u->armorStat = 0.0f;
        u->dodgeStat = 0.0f;
        u->passiveBlockAngleStat = 0.0f;
        u->defenseStat = 0.0f;
        u->changeFloat("maxHp", 1000.0f);
        u->changeFloat("hp", 1000.0f);
        return u;
    }
    static SVWeapon* arm(Unit* u, bool special) {
        auto* w = new SVWeapon;
        w->range = 40.0f;
        if (special) {
            u->addSpecialWeapon(w, true);
        } else {
            u->addWeapon(w, true);
        }
        return w;
    }
    StandInCombatant* striker(float damage) {
        StandInCombatant* s = h.spawn(StandIn::Melee, 3, 0.0f, -30.0f);
        s->weapon->setDamage(damage, damage);
        s->weapon->coneStrike = true;
        return s;
    }
    static void writeSounds(const std::vector<std::string>& names) {
        const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
        for (const std::string& name : names) {
            std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
            out.write(tone.data(), std::streamsize(tone.size()));
        }
        File::scanResourceRoot();
    }
};

// --- Being hit --------------------------------------------------------------------------

// One draw only for a hit that cost hp, and the unit drops dead when the
// draw is within its chance; another kind's twin takes the same hit with no
// draw of its own.
TEST_F(UnitHitsTest, TheBerserkerRollsToDieOnlyOnAHitThatCostHp) {
    struct Row {
        const char* name;
        float damage;
        float chance;
        int32_t extraDraws;
        bool dies;
    } rows[] = {
        {"blocked fully", 0.0f, 1.0f, 0, false},
        {"loses 5 hp, the roll fails", 5.0f, 1e-7f, 1, false},
        {"loses 5 hp, the roll succeeds", 5.0f, 1.0f, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* s = striker(row.damage);
        Unit* twin = unit(1000, 1, 0.0f, 0.0f);
        Unit* berserker = unit(Unit::kBerserkerType, 1, 0.0f, 0.0f);
        berserker->abilityValue = row.chance;
        twin->abilityValue = row.chance;
        const int32_t base = draws([&] { twin->onHitByWeapon(s->weapon, s, kHitsAt, kHitsAt, kHitsAt); });
        EXPECT_EQ(draws([&] { berserker->onHitByWeapon(s->weapon, s, kHitsAt, kHitsAt, kHitsAt); }) - base,
                  row.extraDraws);
        EXPECT_EQ(berserker->hp < 1000.0f, row.damage > 0.0f);
        EXPECT_EQ(berserker->dead != 0, row.dies);
        EXPECT_EQ(twin->dead, 0);
    }
}

// The local side's Bannerman alerts on every hit that costs hp, its voice
// once in ten seconds; the other side's says nothing. All of it is this
// device's: no synchronised draw.
TEST_F(UnitHitsTest, OnlyTheLocalSidesBannermanAlertsWhenHit) {
    writeSounds({"General Battle Info - 07a.wav", "General Battle Info - 07b.wav"});
    test::RecordingTopLayer top;
    test::TopLayerScope scope(&top);
    StandInCombatant* s = striker(5.0f);
    Unit* enemy = unit(Unit::kBannermanType, 2, 0.0f, 0.0f);
    Unit* own = unit(Unit::kBannermanType, 1, 0.0f, 0.0f);
    Unit* twin = unit(1000, 1, 0.0f, 0.0f);
    const auto hit = [&](Unit* u) { return draws([&] { u->onHitByWeapon(s->weapon, s, kHitsAt, kHitsAt, kHitsAt); }); };
    // Their arrivals' sounds and cards are not the alerts.
    SoundManager::stopAll(-1, true, true);
    top.calls.clear();
    hit(enemy);
    EXPECT_TRUE(top.calls.empty());
    EXPECT_TRUE(h.playingSounds().empty());

    // Hit for hit, the kind of no alerts draws as much.
    for (int i = 0; i < 2; ++i) {
        const int32_t base = hit(twin);
        EXPECT_EQ(hit(own), base);
    }
    EXPECT_EQ(top.calls, (std::vector<std::string>{"message A Bannerman is under attack! 100 4.0",
                                                   "message A Bannerman is under attack! 100 4.0"}));
    const std::vector<std::string> voices = h.playingSounds();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0] == "General Battle Info - 07a.wav" || voices[0] == "General Battle Info - 07b.wav");
    SoundManager::stopAll(-1, true, true);
}

// --- Hitting --------------------------------------------------------------------------

TEST_F(UnitHitsTest, ThePlagueMummysMainWeaponLinksTheHeroAtTheFront) {
    Unit* mummy = unit(Unit::kPlagueType, 1, 0.0f, 0.0f);
    SVWeapon* main = arm(mummy, false);
    SVWeapon* special = arm(mummy, true);
    StandInCombatant* hero = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
    StandInCombatant* other = h.spawn(StandIn::Melee, 3, 30.0f, 30.0f);
    StandInCombatant* unitVictim = h.spawn(StandIn::Melee, 3, -30.0f, 30.0f);
    hero->modelSubTypeId = 2;
    other->modelSubTypeId = 2;
    unitVictim->modelSubTypeId = 1;
    const auto links = [&] {
        std::vector<Game3DModel*> out;
        for (const auto& link : mummy->linkedUnits) out.push_back(link.get());
        return out;
    };
    mummy->onWeaponHit(hero, main, 5.0f);
    mummy->onWeaponHit(hero, main, 5.0f);
    EXPECT_EQ(links(), (std::vector<Game3DModel*>{hero}));
    mummy->onWeaponHit(other, special, 5.0f);
    mummy->onWeaponHit(unitVictim, main, 5.0f);
    EXPECT_EQ(links(), (std::vector<Game3DModel*>{hero}));
    mummy->onWeaponHit(other, main, 5.0f);
    mummy->onWeaponHit(hero, main, 5.0f);
    EXPECT_EQ(links(), (std::vector<Game3DModel*>{hero, other}));
}

// The chance first; the index and the heal only when a wounded unit of its
// side stands within range.
TEST_F(UnitHitsTest, ThePaladinsHitHealsOneWoundedAllyInRange) {
    Unit* paladin = unit(Unit::kPaladinType, 1, 0.0f, 0.0f);
    SVWeapon* main = arm(paladin, false);
    SVWeapon* special = arm(paladin, true);
    special->range = 200.0f;
    special->chance = 1.0f;
    special->param3 = 10.0f;
    special->param4 = 20.0f;
    Unit* twin = unit(1000, 1, 0.0f, 0.0f);
    SVWeapon* twinMain = arm(twin, false);
    StandInCombatant* victim = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
    const int32_t base = draws([&] { twin->onWeaponHit(victim, twinMain, 5.0f); });
    const auto hit = [&] { return draws([&] { paladin->onWeaponHit(victim, main, 5.0f); }) - base; };

    // Only the twin stands by, at full hp; a wounded one out of range and a
    // wounded enemy do not count.
    Unit* far = unit(1000, 1, 300.0f, 0.0f);
    Unit* enemy = unit(1000, 2, 50.0f, 0.0f);
    far->changeFloat("hp", 500.0f);
    enemy->changeFloat("hp", 500.0f);
    paladin->changeFloat("hp", 500.0f);  // itself never
    EXPECT_EQ(hit(), 1);

    Unit* a = unit(1000, 1, 100.0f, 0.0f);
    Unit* b = unit(1000, 1, -100.0f, 0.0f);
    a->changeFloat("hp", 500.0f);
    b->changeFloat("hp", 500.0f);
    EXPECT_EQ(hit(), 3);
    const float healed = (a->hp - 500.0f) + (b->hp - 500.0f);
    EXPECT_GE(healed, 10.0f);
    EXPECT_LE(healed, 20.0f);
    EXPECT_TRUE(a->hp == 500.0f || b->hp == 500.0f);  // one of them
    EXPECT_EQ(far->hp, 500.0f);
    EXPECT_EQ(enemy->hp, 500.0f);
    EXPECT_EQ(paladin->hp, 500.0f);

    special->chance = 0.0f;
    EXPECT_EQ(hit(), 0);
}

// Named by source and stat: a second hit replaces the first.
TEST_F(UnitHitsTest, TheIceMageTakesArmourOffALivingVictimOnce) {
    Unit* mage = unit(Unit::kIceMageType, 1, 0.0f, 0.0f);
    SVWeapon* main = arm(mage, false);
    main->param1 = 50.0f;
    StandInCombatant* victim = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
    victim->setStat("armorStat", 100.0f);
    const float armour = victim->getStat("armorStat");
    mage->onWeaponHit(victim, main, 5.0f);
    mage->onWeaponHit(victim, main, 5.0f);
    EXPECT_EQ(victim->countStatModificationsFrom("ice"), 1);
    EXPECT_FLOAT_EQ(victim->getStat("armorStat"), armour - 50.0f);

    StandInCombatant* dead = h.spawn(StandIn::Melee, 3, 30.0f, 30.0f);
    dead->dead = 1;
    mage->onWeaponHit(dead, main, 5.0f);
    EXPECT_FALSE(dead->hasStatModificationFrom("ice"));
}

TEST_F(UnitHitsTest, ThePathfinderMarksALivingCharacterBelowTheCap) {
    Unit* pathfinder = unit(Unit::kPathfinderType, 1, 0.0f, 0.0f);
    SVWeapon* main = arm(pathfinder, false);
    main->param1 = 0.4f;
    main->param2 = 0.4f;
    // A short mark, so that its end is seen within a few frames.
    main->param3 = 0.5f;
    struct Row {
        const char* name;
        float mark;
        int32_t modelType;
        bool dead;
        bool marked;
    } rows[] = {
        {"a character with mark 0", 0.0f, 1, false, true},
        {"a character at the cap", 0.4f, 1, false, false},
        {"a building", 0.0f, 2, false, false},
        {"a dead character", 0.0f, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* victim = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
        victim->modelTypeId = row.modelType;
        if (row.mark > 0.0f) {
            victim->addStatModification("earlier", "pathFinderMarkModifier", false, -1, row.mark, 0.0f);
        }
        victim->dead = row.dead ? 1 : 0;
        pathfinder->onWeaponHit(victim, main, 5.0f);
        EXPECT_EQ(victim->hasStatModificationFrom("pathfinder"), row.marked);
        if (!row.marked) continue;
        EXPECT_FLOAT_EQ(victim->getStat("pathFinderMarkModifier"), 0.4f);
        h.step(20);
        EXPECT_FALSE(victim->hasStatModificationFrom("pathfinder"));
    }
}

// --- Killing --------------------------------------------------------------------------

TEST_F(UnitHitsTest, ThePaladinGrowsOnceFromSlainSkeletonsAndMummies) {
    Unit* paladin = unit(Unit::kPaladinType, 1, 0.0f, 0.0f);
    SVWeapon* special = arm(paladin, true);
    special->param1 = 30.0f;
    special->param2 = 4.0f;
    const float hpStat = paladin->getStat("hpStat");
    const float damage = paladin->getStat("damageStat");
    const auto kill = [&](int32_t race) {
        StandInCombatant* victim = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
        victim->raceTypeId = race;
        paladin->onKill(victim);
    };
    kill(201);  // a ghoul
    EXPECT_FALSE(paladin->hasStatModificationFrom("special"));
    kill(100);
    kill(102);
    EXPECT_EQ(paladin->countStatModificationsFrom("special"), 2);
    EXPECT_FLOAT_EQ(paladin->getStat("hpStat"), hpStat + 30.0f);
    EXPECT_FLOAT_EQ(paladin->getStat("damageStat"), damage + 4.0f);
}

// Each kill takes the first free name up to param3; with all taken a kill
// adds nothing. The auras lift the captain's side, not the captain.
TEST_F(UnitHitsTest, TheCaptainStacksItsKillAurasUpToParam3) {
    Unit* captain = unit(Unit::kCaptainType, 1, 0.0f, 0.0f);
    SVWeapon* special = arm(captain, true);
    special->range = 1000.0f;
    special->duration = 30.0f;
    special->param1 = 5.0f;
    special->param2 = 7.0f;
    special->param3 = 2.0f;
    Unit* ally = unit(1000, 1, 100.0f, 0.0f);
    StandInCombatant* victim = h.spawn(StandIn::Melee, 3, 0.0f, 30.0f);
    const float allyDamage = ally->getStat("damageStat");
    const float ownDamage = captain->getStat("damageStat");
    captain->onKill(victim);
    captain->onKill(victim);
    EXPECT_TRUE(captain->hasAura("huCaptain1"));
    EXPECT_TRUE(captain->hasAura("huCaptain2"));
    captain->onKill(victim);
    EXPECT_FALSE(captain->hasAura("huCaptain3"));
    h.step(2);
    EXPECT_EQ(ally->auraCounts["huCaptain1"], 1);
    EXPECT_EQ(ally->auraCounts["huCaptain2"], 1);
    EXPECT_FLOAT_EQ(ally->getStat("damageStat"), allyDamage + 10.0f);
    EXPECT_FLOAT_EQ(captain->getStat("damageStat"), ownDamage);

    // No name to take: param3 below 1 or not a number; one of any size
    // takes the first.
    for (float p3 : {0.5f, std::numeric_limits<float>::quiet_NaN(), 3e9f}) {
        SCOPED_TRACE(p3);
        Unit* other = unit(Unit::kCaptainType, 1, 0.0f, 200.0f);
        SVWeapon* s = arm(other, true);
        s->param3 = p3;
        other->onKill(victim);
        EXPECT_EQ(other->hasAura("huCaptain1"), p3 > 1.0f);
        EXPECT_FALSE(other->hasAura("huCaptain2"));
    }
}

// --- Auras ------------------------------------------------------------------------------

TEST_F(UnitHitsTest, ALeadersAuraDoesNotReachItsOwnKind) {
    struct Row {
        int32_t emitter;
        int32_t receiver;
        bool takes;
    } rows[] = {
        {1006, 1006, false}, {1015, 1015, false}, {1031, 1031, false}, {1076, 1076, false},
        {1112, 1112, false}, {1006, 1000, true},  {1000, 1000, true},  {1006, 1015, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.emitter) + " on " + std::to_string(row.receiver));
        Unit* emitter = h.build(row.emitter, 1, 1, false);
        Unit* receiver = h.build(row.receiver, 1, 1, false);
        EXPECT_EQ(receiver->canReceiveAura(emitter, "anAura"), row.takes);
        emitter->destroy(true);
        receiver->destroy(true);
    }
}

// The Skeleton Captains by their recipe: a skeleton near them takes the
// aura, neither captain its twin's.
TEST_F(UnitHitsTest, TwoSkeletonCaptainsLeaveEachOtherOutOfTheirAuras) {
    Unit* a = h.place(h.build(1006, 1, 1, false), 1, 0.0f, 0.0f);
    Unit* b = h.place(h.build(1006, 1, 1, false), 1, 40.0f, 0.0f);
    Unit* skeleton = h.place(h.build(1000, 1, 1, false), 1, 0.0f, 40.0f);
    skeleton->raceTypeId = 100;
    skeleton->setIntProperty("raceType", 100, true);
    h.step(2);
    EXPECT_EQ(skeleton->auraCounts["skCaptain"], 2);
    EXPECT_EQ(a->auraCounts["skCaptain"], 0);
    EXPECT_EQ(b->auraCounts["skCaptain"], 0);
}

}  // namespace
}  // namespace keld
