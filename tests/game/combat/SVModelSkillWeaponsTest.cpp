// A combatant's skills on a weapon or on another combatant: the trace line
// and refusals, the bonuses equipping binds by weapon type (and takes off
// again), the one-hit bonuses, Precision Aim's lines, which skills draw
// from the synchronised stream, Lightning Block's pending strike, Repair,
// Regrowth, Rending Blow and the skills on units that spawn or die.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"
#include "support/CombatWeapons.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

constexpr int32_t kStaff = 13;

// A wall standing in for a building: counts the numbers shown over it.
class CountingWall : public StandInCombatant {
public:
    CountingWall() : StandInCombatant(StandIn::Melee) {}
    int32_t numbersShown = 0;
    TextField* showDamageNumber(const std::string& style, float amount, float delay) override {
        ++numbersShown;
        return nullptr;
    }
};

class SVModelSkillWeaponsTest : public ::testing::Test {
protected:
    // A combatant of the team with 100 hit points whose stand-in weapon is
    // its own (sub-type 2 a hero, 1 a unit).
    StandInCombatant* unit(int32_t team, float x = 0.0f, float z = 0.0f, int32_t subType = 2) {
        return setUp(h.spawn(StandIn::Melee, team, x, z), subType);
    }
    template <class C>
    C* setUp(C* c, int32_t subType) {
        c->endStun();
        c->ownsItems = false;
        c->setIntProperty("modelType", subType == 3 ? 2 : 1);
        c->setIntProperty("modelSubType", subType);
        c->defenseStat = 0.0f;
        c->armorStat = 0.0f;
        c->changeFloat("maxHp", 100.0f);
        c->changeFloat("hp", 100.0f);
        c->primaryWeapon = c->weapon;
        return c;
    }
    static SkillData* learn(SVModel* c, int32_t id, std::initializer_list<float> params = {}) {
        auto* skill = new SkillData(id, 0, 1);
        skill->type = id;
        std::fill(std::begin(skill->params), std::end(skill->params), 0.0f);
        c->addSkill(skill);
        int i = 0;
        for (float v : params) skill->params[i++] = v;
        return skill;
    }
    std::vector<std::string> linesSince(size_t from) const {
        const auto& all = h.lines();
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }
    bool saw(size_t from, const std::string& line) const {
        const auto since = linesSince(from);
        return std::find(since.begin(), since.end(), line) != since.end();
    }

    CombatHarness h{211};
    test::HandItems items;
};

// --- The entry point ------------------------------------------------------------------------

TEST_F(SVModelSkillWeaponsTest, TheTraceLineNamesTheOtherAndTheWeaponAndAnUnlearnedIdIsSilent) {
    StandInCombatant* a = unit(1);
    StandInCombatant* b = unit(2, 100.0f);
    const size_t before = h.lines().size();
    EXPECT_FALSE(a->applySkillToWeapon(719, b, a->primaryWeapon.get(), 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(linesSince(before).empty());

    SkillData* s = learn(a, 742);
    s->clearReady();
    EXPECT_TRUE(a->applySkillToWeapon(742, nullptr, nullptr)) << "an id without entry; readiness is not asked";
    char line[200];
    std::snprintf(line, sizeof line, ">> %d: apply skill %s (742) to m = -1, weapon = -1 (srands = %d)",
                  a->unitNumber, s->name.c_str(), syncRandomDrawCount());
    EXPECT_EQ(h.lines().back(), line);

    a->weapon->typeId = 55;
    EXPECT_TRUE(a->applySkillToWeapon(742, b, a->weapon));
    std::snprintf(line, sizeof line, ">> %d: apply skill %s (742) to m = %d, weapon = 55 (srands = %d)",
                  a->unitNumber, s->name.c_str(), b->unitNumber, syncRandomDrawCount());
    EXPECT_EQ(h.lines().back(), line);
}

// --- Bonuses bound to a worn weapon -----------------------------------------------------------

TEST_F(SVModelSkillWeaponsTest, EquippingBindsTheBonusesOfTheWeaponsTypeAndTakingItOffRemovesThem) {
    struct Row {
        const char* name;
        int32_t skill;
        std::vector<float> params;
        int32_t family;
        bool twoHanded, gun, onHeavy;
        const char* stat;
        float gain;
    };
    // The weapons: damage 2 - 4, range 40, armour piercing 10.
    const Row rows[] = {
        {"sword master, long sword", 606, {3}, 14, false, false, false, "minDamage", 3.0f},
        {"sword master, staff", 606, {3}, kStaff, false, false, false, "minDamage", 0.0f},
        {"holy punishment, mace", 620, {3}, 9, false, false, false, "maxDamage", 3.0f},
        {"axeman, axe", 667, {3}, 0, false, false, false, "minDamage", 3.0f},
        {"axeman, hammer", 667, {3}, 1, false, false, false, "minDamage", 0.0f},
        {"hammersmith, two-handed hammer", 679, {3}, 1, true, false, false, "minDamage", 3.0f},
        {"hammersmith, one-handed hammer", 679, {3}, 1, false, false, false, "minDamage", 0.0f},
        {"sniper, long bow", 696, {3}, 6, false, false, false, "minDamage", 3.0f},
        {"staff prowess, staff", 633, {3}, kStaff, false, false, false, "minDamage", 3.0f},
        {"gunpowder proficiency, gun", 661, {2, 0.5f}, 8, false, true, false, "armorPiercing", 5.0f},
        {"gunpowder proficiency, crossbow", 661, {2, 0.5f}, 7, false, false, false, "minDamage", 0.0f},
        {"dwarven optics, gun", 649, {0.5f}, 8, false, true, false, "maxRange", 20.0f},
        {"unstable powder, gun", 650, {0.25f, 90}, 8, false, true, false, "explodeAoe", 90.0f},
        {"siege shells, gun", 656, {0.25f, 7}, 8, false, true, false, "wallSiegeAmount", 7.0f},
        {"sharpened arrows, short bow", 701, {0.3f, 4}, 5, false, false, false, "bleedChance", 0.3f},
        {"tremor smash, hammer", 625, {0.2f, 6}, 1, false, false, false, "siegeAmount", 6.0f},
        {"tremor smash, sword", 625, {0.2f, 6}, 3, false, false, false, "siegeAmount", 0.0f},
        {"trauma, the heavy attack", 626, {50, 0.5f, 2}, 3, false, false, true, "force", 50.0f},
        {"trauma, the first weapon", 626, {50, 0.5f, 2}, 3, false, false, false, "force", 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SVModel* c = unit(1);
        Equipment* item = items.make("rhand", row.family, true, true);
        item->twoHanded = row.twoHanded ? 1 : 0;
        item->weapon->isGun = row.gun;
        for (SVWeapon* w : {item->weapon.get(), item->heavyWeapon.get()}) {
            w->armorPiercing = 10.0f;
            w->maxRange = 40.0f;
        }
        SVWeapon* w = row.onHeavy ? item->heavyWeapon.get() : item->weapon.get();
        const float base = w->getStat(row.stat);
        // Worn once without the skill: the wearer's own links.
        test::HandItems::wear(c, item);
        const float plain = w->getStat(row.stat);
        test::HandItems::takeOff(c, item);
        SkillData* s = learn(c, row.skill);
        for (size_t i = 0; i < row.params.size(); ++i) s->params[i] = row.params[i];
        test::HandItems::wear(c, item);
        EXPECT_FLOAT_EQ(w->getStat(row.stat), plain + row.gain);
        test::HandItems::takeOff(c, item);
        EXPECT_FLOAT_EQ(w->getStat(row.stat), base);
        for (const char* name : {"skilledweapon", "trauma", "unstablePowder", "siegeShells"}) {
            EXPECT_FALSE(w->hasStatModificationFrom(name)) << name;
        }
    }
}

TEST_F(SVModelSkillWeaponsTest, AStaffWithBothStaffSkillsCarriesTwoBonusesWhileWorn) {
    SVModel* plainWearer = unit(1, 0.0f, 100.0f);
    Equipment* staff = items.make("rhand", kStaff);
    SVWeapon* w = staff->weapon.get();
    test::HandItems::wear(plainWearer, staff);
    const float minDamage = w->getStat("minDamage"), maxDamage = w->getStat("maxDamage");
    test::HandItems::takeOff(plainWearer, staff);

    SVModel* c = unit(1);
    learn(c, 633, {3});
    learn(c, 728, {4});
    test::HandItems::wear(c, staff);
    EXPECT_FLOAT_EQ(w->getStat("minDamage"), minDamage + 7.0f);
    EXPECT_FLOAT_EQ(w->getStat("maxDamage"), maxDamage + 7.0f);
    EXPECT_EQ(w->countStatModificationsFrom("skilledweapon"), 4) << "each on both damage stats";
    test::HandItems::takeOff(c, staff);
    EXPECT_EQ(w->countStatModificationsFrom("skilledweapon"), 0);
}

TEST_F(SVModelSkillWeaponsTest, RemovingABoundSkillAnswersTrueOnlyForThePowderSkills) {
    SVModel* c = unit(1);
    auto* w = new SVWeapon;
    c->addWeapon(w, false);
    EXPECT_FALSE(c->removeSkillFromWeapon(650, w, 1.0f)) << "not learned";
    const struct {
        int32_t id;
        float c;
        bool result;
    } rows[] = {{606, 0, false}, {625, 1, false}, {626, 0, false}, {650, 0, true},
                {650, 1, true},  {656, 1, true},  {701, 5, false}, {602, 0, false}};
    for (const auto& row : rows) {
        learn(c, row.id);
        EXPECT_EQ(c->removeSkillFromWeapon(row.id, w, row.c), row.result) << row.id;
    }
    // Tremor Smash's bonus stays on a weapon of another type.
    learn(c, 625, {0.2f, 6});
    c->applySkillToWeapon(625, nullptr, w, 9.0f, 0.0f, 0.0f);
    c->removeSkillFromWeapon(625, w, 3.0f);
    EXPECT_TRUE(w->hasStatModificationFrom("skilledweapon"));
    c->removeSkillFromWeapon(625, w, 9.0f);
    EXPECT_FALSE(w->hasStatModificationFrom("skilledweapon"));
}

// --- One hit -------------------------------------------------------------------------------------

TEST_F(SVModelSkillWeaponsTest, HitSkillsChangeTheWeaponForTheHit) {
    struct Row {
        const char* name;
        int32_t skill;
        std::vector<float> params;
        std::function<void(SVModel& defender)> prepare;
        float c;
        // The minimum damage: multiplied, then added to.
        float multiply, add, force;
        int32_t colour;
        bool result;
    };
    const auto nothing = [](SVModel&) {};
    const Row rows[] = {
        {"counter attack", 602, {0, 0.5f, 100}, nothing, 0, 1.5f, 0, 100.0f, -1, true},
        {"counter blow", 715, {0, 1.0f, 40}, nothing, 0, 2.0f, 0, 40.0f, -1, true},
        {"charge", 612, {0, 0.5f, 100}, nothing, 0, 1.5f, 0, 100.0f, -1, true},
        {"charge attack", 718, {0, 0.5f, 100}, nothing, 0, 1.5f, 0, 100.0f, -1, true},
        {"first strike", 603, {1, 2}, nothing, 0, 2.0f, 0, 0.0f, 0xFFFF22, true},
        {"no mercy, standing", 699, {5}, nothing, 0, 1, 0, 0.0f, -1, true},
        {"no mercy, stunned", 699, {5}, [](SVModel& d) { d.stun(2.0f, true); }, 0, 1, 5, 0.0f, 0xAA4400, true},
        {"weakspot, armour 10", 716, {0.5f}, [](SVModel& d) { d.armorStat = 10.0f; }, 0, 1, 5, 0.0f, 0xFFFF22,
         true},
        {"weakspot, no armour", 716, {0.5f}, nothing, 0, 1, 0, 0.0f, -1, true},
        {"backstab", 719, {3}, nothing, 0, 1, 3, 0.0f, 0xFFFF22, true},
        {"quickstrike", 711, {1, 3}, nothing, 0, 1, 3, 0.0f, 0xFFFF22, true},
        {"quickstrike, no chance", 711, {0, 3}, nothing, 0, 1, 0, 0.0f, -1, false},
        {"spirit of the bear", 739, {1, 3, 50}, nothing, 0, 1, 3, 50.0f, -1, true},
        {"evasive arrow, bow in reach", 704, {40, 200}, nothing, 5, 1, 0, 40.0f, -1, true},
        {"evasive arrow, sword", 704, {40, 200}, nothing, 3, 1, 0, 0.0f, -1, true},
        {"evasive arrow, too far", 704, {40, 50}, nothing, 5, 1, 0, 0.0f, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* a = unit(1);
        StandInCombatant* d = unit(2, 100.0f, 0.0f, 1);
        learn(a, row.skill, {});
        for (size_t i = 0; i < row.params.size(); ++i) a->getSkill(row.skill)->params[i] = row.params[i];
        row.prepare(*d);
        SVWeapon* w = a->weapon;
        w->hitSparkStyle = 2;
        const float force = w->getStat("force");
        const float base = w->getStat("minDamage");
        EXPECT_EQ(a->applySkillToWeapon(row.skill, d, w, row.c, 0.0f, 0.0f), row.result);
        EXPECT_FLOAT_EQ(w->getStat("minDamage"), base * row.multiply + row.add);
        EXPECT_FLOAT_EQ(w->getStat("force"), force + row.force);
        EXPECT_EQ(w->hitColor, row.colour);
        EXPECT_EQ(w->hitSparkStyle, row.skill == 739 ? -1 : 2);
        w->removeStatModificationsFrom(SVModel::tempHitSource());
        EXPECT_FLOAT_EQ(w->getStat("minDamage"), base) << "every bonus is a one-hit one";
    }
}

TEST_F(SVModelSkillWeaponsTest, AReadiedCounterAddsItsForceToTheNextBlowOnly) {
    StandInCombatant* a = unit(1);
    StandInCombatant* d = unit(2, 30.0f, 0.0f, 1);
    d->dodgeStat = 0.0f;
    a->chanceToMiss = 0.0f;
    SVWeapon* w = a->weapon;
    learn(a, 602, {5, 0.5f, 100});
    const float force = w->force;
    const auto forceOfHit = [&] {
        const size_t before = h.lines().size();
        d->onHitByWeapon(w, a, a->x, a->y, a->z);
        for (const std::string& l : linesSince(before)) {
            const size_t at = l.find("force = ");
            if (l.find(" hit by ") != std::string::npos && at != std::string::npos) return std::stof(l.substr(at + 8));
        }
        return -1.0f;
    };
    a->applySkill(602);
    ASSERT_EQ(a->counterReadySkill.get(), a->getSkill(602));
    EXPECT_FLOAT_EQ(forceOfHit(), force + 100.0f);
    EXPECT_FLOAT_EQ(w->force, force);
    a->onWeaponHit(d, w, 1.0f);
    EXPECT_EQ(a->counterReadySkill.get(), nullptr);
    EXPECT_FLOAT_EQ(forceOfHit(), force);
}

TEST_F(SVModelSkillWeaponsTest, FirstStrikeLastsOneFrameStep) {
    StandInCombatant* a = unit(1);
    StandInCombatant* d = unit(2, 100.0f);
    learn(a, 603, {1, 2});
    SVWeapon* w = a->weapon;
    const float stun = w->getStat("stunChance");
    const float base = w->getStat("minDamage");
    a->applySkillToWeapon(603, d, w);
    EXPECT_FLOAT_EQ(w->getStat("stunChance"), stun + 1.0f);
    h.step(2);
    EXPECT_FLOAT_EQ(w->getStat("stunChance"), stun);
    EXPECT_FLOAT_EQ(w->getStat("minDamage"), base);
}

TEST_F(SVModelSkillWeaponsTest, ASkillsSparkColourMarksOnlyItsHit) {
    StandInCombatant* a = unit(1);
    StandInCombatant* d = unit(2, 30.0f, 0.0f, 1);
    d->dodgeStat = 0.0f;
    a->chanceToMiss = 0.0f;
    d->stun(5.0f, true);
    SkillData* noMercy = learn(a, 699, {3});
    SVWeapon* w = a->weapon;
    w->hitColor = 0x123456;
    const size_t before = h.lines().size();
    d->onHitByWeapon(w, a, a->x, a->y, a->z);
    char line[200];
    std::snprintf(line, sizeof line, ">> %d: apply skill %s (699) to m = %d, weapon = %d", a->unitNumber,
                  noMercy->name.c_str(), d->unitNumber, w->typeId);
    bool applied = false;
    for (const std::string& l : linesSince(before)) applied = applied || l.rfind(line, 0) == 0;
    EXPECT_TRUE(applied) << "the hit used the skill";
    EXPECT_EQ(w->hitColor, 0x123456) << "the weapon's own colour is back after the hit";
}

TEST_F(SVModelSkillWeaponsTest, PrecisionAimBelowATenthOfItsReachGivesNoBonusButWritesItsLine) {
    StandInCombatant* a = unit(1);
    learn(a, 698, {1, 1000});
    SVWeapon* w = a->weapon;
    const float base = w->getStat("minDamage");
    struct Row {
        float distance;
        float multiplier;
        bool bonus;
    } rows[] = {{50.0f, 1.0f, false}, {500.0f, 1.5f, true}, {2000.0f, 2.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        StandInCombatant* d = unit(2, row.distance, 0.0f, 1);
        const size_t before = h.lines().size();
        a->applySkillToWeapon(698, d, w, 5.0f, 0.0f, 0.0f);
        const float pct = std::min(1.0f, row.distance / 1000.0f);
        char line[200];
        std::snprintf(line, sizeof line, ">> %d, %d: precision aim dist = %f, bonuspct = %f", a->unitNumber,
                      d->unitNumber, double(row.distance), double(pct));
        EXPECT_TRUE(saw(before, line)) << line;
        EXPECT_FLOAT_EQ(w->getStat("minDamage"), base * row.multiplier);
        std::snprintf(line, sizeof line, ">> %d, %d: precision aim multipier = %f ---> %f - %f", a->unitNumber,
                      d->unitNumber, double(1.0f + pct), double(w->minDamage), double(w->maxDamage));
        EXPECT_EQ(saw(before, line), row.bonus) << line;
        w->removeStatModificationsFrom(SVModel::tempHitSource());
        d->destroy(true);
    }
    StandInCombatant* d = unit(2, 500.0f);
    const size_t before = h.lines().size();
    a->applySkillToWeapon(698, d, w, 3.0f, 0.0f, 0.0f);
    EXPECT_EQ(linesSince(before).size(), 1u) << "a sword aims nothing";
}

// --- The synchronised stream -------------------------------------------------------------------------

TEST_F(SVModelSkillWeaponsTest, OnlyTheRollsASkillReachesDrawFromTheSynchronisedStream) {
    struct Row {
        const char* name;
        int32_t skill;
        std::vector<float> params;
        float c;
        bool own;
        int32_t draws;
    };
    const Row rows[] = {
        {"elemental power, sword", 740, {1, 1, 1, 1, 1}, 3, true, 0},
        {"elemental power, staff, no luck", 740, {0.0001f, 1, 1, 1, 1}, kStaff, true, 1},
        {"brambles: both rolls, both failing", 706, {0.0001f, 0.5f, 2, 0.0001f, 1}, 0, true, 2},
        {"brambles: a slow, and still the stun's roll", 706, {1, 0.5f, 2, 0.0001f, 1}, 0, true, 2},
        {"brambles: no chances", 706, {0, 0.5f, 2, 0, 1}, 0, true, 0},
        {"magi-blood, not an own attack", 634, {1}, 0, false, 0},
        {"poison tip, not an own attack", 700, {1, 3, 5}, 0, false, 0},
        {"cleave", 713, {0.5f}, 0, true, 1},
        {"repulsion armour", 655, {0.0001f, 10, 0.0001f, 1}, 0, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* a = unit(1);
        StandInCombatant* d = unit(2, 50.0f, 0.0f, 1);
        learn(a, row.skill);
        for (size_t i = 0; i < row.params.size(); ++i) a->getSkill(row.skill)->params[i] = row.params[i];
        if (!row.own) a->primaryWeapon.reset();
        GameWeapon* w = row.skill == 655 ? nullptr : a->weapon;
        EXPECT_EQ(CombatHarness::syncDraws([&] { a->applySkillToWeapon(row.skill, d, w, row.c, 0.0f, 0.0f); }),
                  row.draws);
    }
}

TEST_F(SVModelSkillWeaponsTest, ElementalPowerOnAStaffDoesOneOfItsFourThings) {
    // Seeds are searched for nothing: each kind is counted over many calls.
    StandInCombatant* a = unit(1);
    StandInCombatant* d = unit(2, 50.0f, 0.0f, 1);
    learn(a, 740, {1, 2, 5, 3, 4});
    SVWeapon* w = a->weapon;
    const float base = w->getStat("minDamage");
    int32_t seen[4] = {0, 0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        w->hitColor = -1;
        d->endStun();
        d->removeHealthIncrement("earthElementalPower");
        a->applySkillToWeapon(740, d, w, float(kStaff), 0.0f, 0.0f);
        const float bonus = w->getStat("minDamage") - base;
        w->removeStatModificationsFrom(SVModel::tempHitSource());
        if (w->hitColor == 0x5555CC) {
            ++seen[0];
            EXPECT_TRUE(d->isStunned());
        } else if (w->hitColor == 0xAA3300) {
            ++seen[1];
            EXPECT_FLOAT_EQ(bonus, 5.0f);
        } else if (w->hitColor == 0x44AA44) {
            ++seen[2];
            EXPECT_TRUE(d->hasDamageOverTime("earthElementalPower"));
        } else {
            ++seen[3];
            EXPECT_EQ(w->hitColor, -1);
        }
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << k;
}

// --- Blocks, deaths and units ----------------------------------------------------------------------

TEST_F(SVModelSkillWeaponsTest, LightningBlockOnAThrownAttackerWaitsForItToComeDown) {
    StandInCombatant* blocker = unit(1);
    StandInCombatant* attacker = unit(2, 40.0f);
    learn(blocker, 645, {1, 5, 3});
    Equipment* staff = items.make("rhand", kStaff);
    test::HandItems::wear(blocker, staff);
    attacker->setStat("armorStat", 10.0f);
    const float armour = attacker->armorStat;

    // Without a staff nothing happens and nothing is drawn.
    StandInCombatant* plain = unit(1, 0.0f, 40.0f);
    learn(plain, 645, {1, 5, 3});
    EXPECT_EQ(CombatHarness::syncDraws([&] { plain->applySkillToWeapon(645, attacker, plain->weapon); }), 0);
    EXPECT_FLOAT_EQ(attacker->armorStat, armour);

    attacker->setActionState(Game3DModel::ACTION_KNOCKED_BACK);
    blocker->applySkillToWeapon(645, attacker, staff->weapon.get());
    EXPECT_EQ(attacker->pendingLightning.get(), blocker->getSkill(645));
    EXPECT_FLOAT_EQ(attacker->armorStat, armour) << "no strike yet";

    attacker->setActionState(Game3DModel::ACTION_NORMAL);
    attacker->resolveThrowHit();
    EXPECT_EQ(attacker->pendingLightning.get(), nullptr);
    EXPECT_FLOAT_EQ(attacker->armorStat, armour - 5.0f);
    EXPECT_TRUE(attacker->hasStatModificationFrom(blocker->getIdString()));

    // A standing attacker is struck at once.
    StandInCombatant* other = unit(2, -40.0f);
    other->setStat("armorStat", 10.0f);
    blocker->applySkillToWeapon(645, other, staff->weapon.get());
    EXPECT_EQ(other->pendingLightning.get(), nullptr);
    EXPECT_FLOAT_EQ(other->armorStat, 5.0f);
}

TEST_F(SVModelSkillWeaponsTest, ABlockedBlowLetsTheBlockersLightningStrikeTheAttacker) {
    StandInCombatant* blocker = unit(1);
    StandInCombatant* attacker = unit(2, 0.0f, 30.0f);
    learn(blocker, 645, {1, 5, 3});
    Equipment* staff = items.make("rhand", kStaff);
    test::HandItems::wear(blocker, staff);
    blocker->blockAngleStat = 360.0f;
    blocker->dodgeStat = 0.0f;
    attacker->chanceToMiss = 0.0f;
    blocker->blocking = 1;
    attacker->weapon->coneStrike = true;
    attacker->weapon->noPushBack = true;
    attacker->setStat("armorStat", 10.0f);
    blocker->setStat("armorStat", 10.0f);
    blocker->onHitByWeapon(attacker->weapon, attacker, attacker->x, attacker->y, attacker->z);
    EXPECT_FLOAT_EQ(attacker->armorStat, 5.0f);
    EXPECT_FLOAT_EQ(blocker->armorStat, 10.0f);
}

TEST_F(SVModelSkillWeaponsTest, RepairRebuildsItsWallsWithoutNumbersUntilItsCountIsSpent) {
    StandInCombatant* hero = unit(1);
    SkillData* repair = learn(hero, 660, {2});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* wall = setUp(h.place(new CountingWall, 1, 200.0f + 100.0f * float(i), 0.0f), 3);
        wall->changeFloat("hp", 0.0f);
        const bool repaired = hero->applySkillToWeapon(660, wall, nullptr);
        EXPECT_EQ(repaired, i < 2);
        EXPECT_FLOAT_EQ(wall->hp, i < 2 ? 100.0f : 0.0f);
        EXPECT_EQ(wall->numbersShown, 0);
        EXPECT_EQ(wall->showDamageNumbers, 1);
    }
    EXPECT_FLOAT_EQ(repair->params[4], 2.0f);
}

TEST_F(SVModelSkillWeaponsTest, RegrowthTakesOnlyTheHerosOwnKills) {
    StandInCombatant* hero = unit(1);
    StandInCombatant* otherHero = unit(1, 300.0f);
    learn(hero, 737, {1});
    StandInCombatant* dead = unit(2, 60.0f, 10.0f, 1);
    dead->lastAttacker.reset(otherHero);
    EXPECT_FALSE(hero->applySkillToWeapon(737, dead, nullptr));
    EXPECT_TRUE(h.services.unitTypes.empty());
    EXPECT_FALSE(dead->isReleased());

    dead->lastAttacker.reset(hero);
    EXPECT_TRUE(hero->applySkillToWeapon(737, dead, nullptr));
    ASSERT_EQ(h.services.unitTypes, std::vector<int32_t>{1098});
    EXPECT_TRUE(dead->isReleased()) << "the body goes at once";
}

TEST_F(SVModelSkillWeaponsTest, RendingBlowEndsWeakEnemiesThatCanBeHurt) {
    struct Row {
        const char* name;
        float hp, maxHp;
        bool invulnerable, controlled, dies;
    } rows[] = {
        {"weak", 20, 100, false, false, true},
        {"weak, the player's blow", 20, 100, false, true, true},
        {"too healthy", 60, 100, false, true, false},
        {"too big", 20, 300, false, false, false},
        {"invulnerable", 20, 100, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* a = unit(1);
        StandInCombatant* d = unit(2, 40.0f, 0.0f, 1);
        learn(a, 725, {1, 0.25f, 200});
        d->changeFloat("maxHp", row.maxHp);
        d->changeFloat("hp", row.hp);
        d->invulnerableCount = row.invulnerable ? 1 : 0;
        h.world().setControlledCharacter(row.controlled ? a : nullptr);
        h.effects.calls.clear();
        a->applySkillToWeapon(725, d, a->weapon);
        EXPECT_EQ(d->dead != 0, row.dies);
        EXPECT_EQ(h.effects.count("flashScreen FF0000 0.75 0.5"), row.dies && row.controlled ? 1 : 0);
    }
    h.world().setControlledCharacter(nullptr);
}

TEST_F(SVModelSkillWeaponsTest, SkillsOnTheUnitsOfTheHerosTeam) {
    StandInCombatant* hero = unit(1);
    StandInCombatant* near = unit(1, 50.0f, 0.0f, 1);
    StandInCombatant* far = unit(1, 900.0f, 0.0f, 1);

    // Bolster: the allies near the hero, at most p4 times each.
    StandInCombatant* fallen = unit(1, 30.0f, 0.0f, 1);
    learn(hero, 615, {0.5f, 200, 10, 1});
    const float damage = near->damageStat;
    hero->applySkillToWeapon(615, fallen, nullptr);
    hero->applySkillToWeapon(615, fallen, nullptr);
    EXPECT_EQ(near->countStatModificationsFrom("bolster"), 1);
    EXPECT_FLOAT_EQ(near->damageStat, damage * 1.5f);
    EXPECT_FALSE(far->hasStatModificationFrom("bolster"));

    // Blessed: a blessed unit's death heals the living around it.
    SkillData* blessed = learn(hero, 629, {1, 0.25f, 15, 100});
    hero->applySkillToWeapon(629, fallen, nullptr);
    EXPECT_TRUE(fallen->hasStatModificationFrom(blessed->getIdString()));
    near->changeFloat("hp", 50.0f);
    far->changeFloat("hp", 50.0f);
    fallen->dead = 1;
    hero->applySkillToWeapon(629, fallen, nullptr);
    EXPECT_FLOAT_EQ(near->hp, 65.0f);
    EXPECT_FLOAT_EQ(far->hp, 50.0f);

    // Wind Spirit: a runner's AI for a unit that can run, none for a wall.
    learn(hero, 733, {1, 400});
    hero->applySkillToWeapon(733, near, nullptr);
    EXPECT_EQ(near->hasAI(19), near->hasAnimationNamed(near->runAnimationName));
    StandInCombatant* wall = unit(1, 0.0f, 300.0f, 3);
    hero->applySkillToWeapon(733, wall, nullptr);
    EXPECT_FALSE(wall->hasAI(19));
}

TEST_F(SVModelSkillWeaponsTest, MarksOnEnemiesEndAfterTheirTime) {
    StandInCombatant* hero = unit(1);
    StandInCombatant* foe = unit(2, 60.0f, 0.0f, 1);
    SkillData* marker = learn(hero, 635, {1, 0.5f});
    hero->applySkillToWeapon(635, foe, nullptr);
    EXPECT_EQ(foe->manaMarker.get(), marker);
    SkillData* touch = learn(hero, 705, {1, 1.0f});
    hero->applySkillToWeapon(705, foe, hero->weapon);
    EXPECT_EQ(foe->natureMark.get(), touch);
    h.step(40);
    EXPECT_EQ(foe->manaMarker.get(), nullptr);
    EXPECT_EQ(foe->natureMark.get(), touch);
    // A new mark starts its time again.
    hero->applySkillToWeapon(705, foe, hero->weapon);
    h.step(40);
    EXPECT_EQ(foe->natureMark.get(), touch);
    h.step(30);
    EXPECT_EQ(foe->natureMark.get(), nullptr);
}

}  // namespace
}  // namespace keld
