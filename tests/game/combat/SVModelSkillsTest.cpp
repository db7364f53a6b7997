// A combatant's skills applied by name: the skill table (learning, the
// look-up, the counters zeroed, the stat buffs, one ability per id, the
// learned-at-once skills), applySkill's refusals and trace line, every id
// of the table with zeroed parameters (no hang, draws only where a skill
// rolls), the threshold, counting and charging skills, modifyValueBySkill,
// endSkill, the next battle's reset, the clean-up, and one run of skills as
// either device of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/particles/Effect.h"
#include "game/abilities/SVAbility.h"
#include "game/skills/SkillData.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;

// An effect that keeps whether it was told to stop.
class StopRecordingEffect : public Effect {
public:
    StopRecordingEffect() : Effect(1.0f, 1.0f) {}
    bool stopped = false;
    void stopAfter(float seconds) override {
        stopped = true;
        Effect::stopAfter(seconds);
    }
};

class SVModelSkillsTest : public ::testing::Test {
protected:
    // A combatant of the team with 100 hit points (sub-type 2 a hero, 1 a unit).
    SVModel* unit(int32_t team, float x = 0.0f, float z = 0.0f, int32_t subType = 2) {
        auto* c = h.spawn(StandIn::Melee, team, x, z);
        c->endStun();
        c->showDamageNumbers = 0;
        c->setIntProperty("modelType", 1);
        c->setIntProperty("modelSubType", subType);
        c->defenseStat = 0.0f;
        c->magicDefenseStat = 0.0f;
        c->changeFloat("maxHp", 100.0f);
        c->changeFloat("hp", 100.0f);
        return c;
    }
    // The record of the id learned by the combatant with the parameters
    // (the rest 0); the combatant owns it.
    static SkillData* learn(SVModel* c, int32_t id, std::initializer_list<float> params = {}) {
        auto* skill = new SkillData(id, 0, 1);
        skill->type = id;
        std::fill(std::begin(skill->params), std::end(skill->params), 0.0f);
        int i = 0;
        for (float v : params) skill->params[i++] = v;
        c->addSkill(skill);
        // addSkill zeroes the counters; a test that wants one sets it after.
        i = 0;
        for (float v : params) skill->params[i++] = v;
        return skill;
    }
    std::vector<std::string> linesSince(size_t from) const {
        const auto& all = h.lines();
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }
    static std::string unitPrefix(const SVModel* c) { return ">> " + std::to_string(c->unitNumber) + ": "; }

    CombatHarness h{77};
};

// --- The table and its refusals -------------------------------------------------------------

TEST_F(SVModelSkillsTest, AnIdNotLearnedIsFalseWithoutATraceLineAndALearnedOneWithoutEntryIsTrue) {
    SVModel* c = unit(1);
    const size_t before = h.lines().size();
    EXPECT_FALSE(c->applySkill(691));
    EXPECT_EQ(c->modifyValueBySkill(605, 12.5f, 0), 12.5f);
    EXPECT_FALSE(c->endSkill(658));
    EXPECT_FALSE(c->endSkill(712));
    EXPECT_TRUE(linesSince(before).empty());
    EXPECT_EQ(c->getSkill(691), nullptr);
    EXPECT_TRUE(c->skills.empty()) << "a look-up adds no entry";

    SkillData* iron = learn(c, 691);
    EXPECT_TRUE(c->applySkill(691));
    char line[160];
    std::snprintf(line, sizeof line, ">> %d: apply skill %s (691) (srands = %d)", c->unitNumber, iron->name.c_str(),
                  syncRandomDrawCount());
    EXPECT_EQ(h.lines().back(), line);
    iron->clearReady();
    EXPECT_FALSE(c->applySkill(691)) << "a skill that is not ready does nothing";
    EXPECT_TRUE(c->endSkill(691));
    std::snprintf(line, sizeof line, ">> %d: end skill 691 (srands = %d)", c->unitNumber, syncRandomDrawCount());
    EXPECT_EQ(h.lines().back(), line);
}

TEST_F(SVModelSkillsTest, LearningZeroesTheCountersAddsTheBuffsAndMakesOneAbilityPerId) {
    SVModel* c = unit(1);
    for (int32_t id : {660, 670, 673, 676, 690, 709, 712, 722, 734, 674}) {
        SCOPED_TRACE(id);
        auto* skill = new SkillData(id, 0, 1);
        skill->type = id;
        skill->params[4] = 7.0f;
        skill->clearReady();
        c->addSkill(skill);
        EXPECT_TRUE(skill->isReady());
        EXPECT_EQ(skill->owner.get(), static_cast<Object*>(c));
        EXPECT_EQ(skill->params[4], id == 674 ? 7.0f : 0.0f);
    }

    const float damage = c->damageStat;
    auto* buffed = new SkillData(604, 0, 1);
    buffed->type = 604;
    buffed->statModifiers = {{0, 1, "damageStat", 3.0f, -1}, {0, 2, "damageStat", -1.0f, -1}};
    c->addSkill(buffed);
    EXPECT_EQ(c->countStatModificationsFrom("skillStatBuff"), 2);
    EXPECT_FLOAT_EQ(c->damageStat, damage + 2.0f);

    // Two records granting the same ability share one.
    const auto abilities = [&] {
        return std::count_if(c->weapons.begin(), c->weapons.end(),
                             [](GameWeapon* w) { return dynamic_cast<SVAbility*>(w) != nullptr; });
    };
    const auto before = abilities();
    auto* first = new SkillData(630, 0, 1);
    first->type = 630;
    first->abilityId = 120;
    c->addSkill(first);
    auto* second = new SkillData(723, 0, 1);
    second->type = 723;
    second->abilityId = 120;
    c->addSkill(second);
    EXPECT_EQ(abilities(), before + 1);
    ASSERT_NE(c->skillAbility(*second), nullptr);
    EXPECT_EQ(c->skillAbility(*first), c->skillAbility(*second));
    EXPECT_EQ(static_cast<SVAbility*>(c->skillAbility(*first))->skill.get(), static_cast<Object*>(first));
}

TEST_F(SVModelSkillsTest, TheLearnedAtOnceSkillsActOnLearning) {
    SVModel* c = unit(1);
    learn(c, 617, {2.0f, 300.0f});
    EXPECT_TRUE(c->hasAura("divineIntervention"));
    learn(c, 652, {0.5f});
    EXPECT_TRUE(c->hasAura("barricade"));
    learn(c, 657, {0.1f});
    EXPECT_FLOAT_EQ(c->unitDiscountFor(1058), 0.1f);
    EXPECT_FLOAT_EQ(c->unitDiscountFor(1103), 0.1f);
    EXPECT_EQ(c->unitDiscountFor(1001), 0.0f);
    // The unit price finds it on the builder's hero, a team model.
    auto* asHero = dynamic_cast<IUnitDiscounts*>(static_cast<ITeamModel*>(c));
    ASSERT_NE(asHero, nullptr);
    EXPECT_FLOAT_EQ(asHero->unitDiscountFor(1072), 0.1f);
    // Not at once: an aura of a trigger.
    learn(c, 658, {5.0f});
    EXPECT_FALSE(c->hasAura("lastResort"));
}

// Every id with zeroed parameters: nothing hangs or divides by 0 (627, 651,
// 666, 673 count in steps of p1), the result is true but for the skills
// whose own test fails, and only Rune Crafting draws (a chance of 0 draws
// nothing).
TEST_F(SVModelSkillsTest, EveryIdWithZeroedParametersReturnsAndDrawsOnlyWhereItRolls) {
    const std::set<int32_t> refused = {613, 631, 643, 671, 688, 695, 714, 717};
    // One combatant learns them all: a zeroed skill adds nothing that would
    // change the next.
    SVModel* c = unit(1);
    c->standingStillTime = 5.0f;
    for (int32_t id = SkillData::kFirstSkill; id <= SkillData::kLastSkill; ++id) {
        SCOPED_TRACE(id);
        learn(c, id);
        int32_t draws = 0;
        bool result = false;
        draws = CombatHarness::syncDraws([&] { result = c->applySkillWithValues(id, 80.0f, 10.0f); });
        EXPECT_EQ(result, refused.count(id) == 0);
        if (id == 685) {
            EXPECT_GE(draws, 1);
            EXPECT_LE(draws, 2);
        } else if (id != 734) {
            EXPECT_EQ(draws, 0);
        }
        EXPECT_EQ(c->endSkill(id), id != 658 && id != 689);
    }
}

// --- Thresholds and counters ----------------------------------------------------------------

TEST_F(SVModelSkillsTest, AdrenalineTriggersOnTheWayThroughAndNotAgainUntilItsDelay) {
    SVModel* c = unit(1);
    SkillData* skill = learn(c, 614, {0.25f, 0.5f, 2.0f, 1.0f});
    EXPECT_TRUE(c->applySkillWithValues(614, 20.0f, 10.0f));
    EXPECT_TRUE(h.services.calls.empty()) << "a hit that starts below the threshold";
    EXPECT_TRUE(c->applySkillWithValues(614, 25.0f, 20.0f));
    EXPECT_TRUE(h.services.calls.empty()) << "a hit that starts at the threshold";
    EXPECT_TRUE(c->applySkillWithValues(614, 30.0f, 20.0f));
    EXPECT_EQ(h.services.calls, std::vector<std::string>{"timeScale 0.5 2"});
    EXPECT_FALSE(skill->isReady());
    EXPECT_FALSE(c->applySkillWithValues(614, 30.0f, 20.0f));
    globalDelayObject().advance(2.9f);
    EXPECT_FALSE(skill->isReady());
    globalDelayObject().advance(0.2f);
    EXPECT_TRUE(skill->isReady());
    EXPECT_TRUE(c->applySkillWithValues(614, 30.0f, 20.0f));
    EXPECT_EQ(h.services.calls.size(), 2u);
}

TEST_F(SVModelSkillsTest, AdrenalineRushTriggersOncePerHitThatCrossesAMultiple) {
    struct Row {
        float before, after;
        int expected;
    };
    const Row rows[] = {{80.0f, 70.0f, 4}, {60.0f, 20.0f, 4}, {70.0f, 60.0f, 0}, {100.0f, 75.0f, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.before) + " -> " + std::to_string(r.after));
        SVModel* c = unit(1);
        learn(c, 666, {0.25f, 0.5f, 3.0f});
        EXPECT_TRUE(c->applySkillWithValues(666, r.before, r.after));
        EXPECT_EQ(c->countStatModificationsFrom("arush"), r.expected);
        c->destroy();
    }
}

TEST_F(SVModelSkillsTest, HatredStacksPerStepOfDamageAndKeepsTheRest) {
    SVModel* c = unit(1);
    SkillData* skill = learn(c, 673, {100.0f, 5.0f, 0.0f});
    EXPECT_TRUE(c->applySkillWithValue(673, 250.0f));
    EXPECT_EQ(c->countStatModificationsFrom("hatred"), 2);
    EXPECT_FLOAT_EQ(skill->params[4], 50.0f);
    EXPECT_TRUE(c->applySkillWithValue(673, 60.0f));
    EXPECT_EQ(c->countStatModificationsFrom("hatred"), 3);

    // A cap of p3 stacks; a p1 of 0 adds nothing and returns.
    SVModel* capped = unit(1, 60.0f);
    learn(capped, 673, {10.0f, 1.0f, 2.0f});
    capped->applySkillWithValue(673, 1000.0f);
    EXPECT_EQ(capped->countStatModificationsFrom("hatred"), 2);
    SVModel* zero = unit(1, 120.0f);
    learn(zero, 673, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(zero->applySkillWithValue(673, 1000.0f));
    EXPECT_EQ(zero->countStatModificationsFrom("hatred"), 0);
}

TEST_F(SVModelSkillsTest, PrayerStacksWhereTheStillTimeCrossesAMultipleUpToItsCap) {
    SVModel* c = unit(1);
    learn(c, 627, {1.0f, 10.0f, 2.0f});
    const float step = 1.0f / 60.0f;
    std::vector<int> stackFrames;
    for (int frame = 0; frame < 300; ++frame) {
        c->standingStillTime = float(frame) * step;
        const int before = c->countStatModificationsFrom("prayer");
        c->applySkill(627);
        if (c->countStatModificationsFrom("prayer") > before) stackFrames.push_back(frame);
    }
    ASSERT_EQ(stackFrames.size(), 2u) << "at most p3 stacks";
    EXPECT_NEAR(stackFrames[0], 60, 1);
    EXPECT_NEAR(stackFrames[1], 120, 1);
}

TEST_F(SVModelSkillsTest, OffensiveStanceFiresOnceAtTheFirstUpdatePastItsTime) {
    SVModel* c = unit(1);
    // p3 x 60 = 7.5 frames: never equal, first reached at the eighth update.
    SkillData* skill = learn(c, 712, {0.5f, 20.0f, 0.125f});
    for (int update = 1; update <= 20; ++update) {
        c->applySkill(712);
        EXPECT_EQ(c->hasStatModificationFrom("offensiveStance"), update >= 8) << update;
    }
    EXPECT_EQ(c->countStatModificationsFrom("offensiveStance"), 2);
    EXPECT_EQ(h.effects.count("addModelAura offensiveStance"), 1);
    EXPECT_TRUE(c->endSkill(712));
    EXPECT_FALSE(c->hasStatModificationFrom("offensiveStance"));
    EXPECT_EQ(h.effects.count("removeModelAura offensiveStance"), 1);
    EXPECT_EQ(skill->params[4], 0.0f);
    // Ended before its time: nothing to remove.
    for (int update = 1; update <= 5; ++update) c->applySkill(712);
    EXPECT_TRUE(c->endSkill(712));
    EXPECT_EQ(h.effects.count("removeModelAura offensiveStance"), 1);
}

// --- Rolls and targets -------------------------------------------------------------------

TEST_F(SVModelSkillsTest, RushHitsAnEnemyAgainOnlyAfterItsCooldown) {
    SVModel* c = unit(1);
    SVModel* enemy = unit(2, 20.0f, 0.0f, 1);
    learn(c, 628, {100.0f, 2.0f});
    EXPECT_TRUE(c->applySkill(628));
    EXPECT_FLOAT_EQ(enemy->repeatHitGuards[0], 2.0f);
    enemy->repeatHitGuards[0] = 0.5f;
    c->applySkill(628);
    EXPECT_FLOAT_EQ(enemy->repeatHitGuards[0], 0.5f) << "still cooling down";
    enemy->repeatHitGuards[0] = 0.0f;
    c->applySkill(628);
    EXPECT_FLOAT_EQ(enemy->repeatHitGuards[0], 2.0f);
}

TEST_F(SVModelSkillsTest, RuneCraftingNeverPicksTheCastleRuneWithoutACastle) {
    SVModel* c = unit(1);
    learn(c, 685, {1.0f, 2.0f, 3.0f});
    std::set<int32_t> drawCounts;
    bool castleRune = false;
    for (int i = 0; i < 40; ++i) {
        drawCounts.insert(CombatHarness::syncDraws([&] { c->applySkill(685); }));
        castleRune |= c->hasAura("runeCraft");
        EXPECT_LE(c->countStatModificationsFrom("runeCraft"), 1) << "the last rune is taken off first";
    }
    EXPECT_FALSE(castleRune);
    EXPECT_EQ(drawCounts, (std::set<int32_t>{1, 2}));
    h.battle.castles[1] = {};
    for (int i = 0; i < 40 && !castleRune; ++i) {
        EXPECT_EQ(CombatHarness::syncDraws([&] { c->applySkill(685); }), 1);
        castleRune = c->hasAura("runeCraft");
    }
    EXPECT_TRUE(castleRune);
}

TEST_F(SVModelSkillsTest, LightningRuneDrawsChanceDistanceAndAngle) {
    SVModel* c = unit(1);
    learn(c, 681, {1.0f});
    EXPECT_EQ(CombatHarness::syncDraws([&] { c->applySkill(681); }), 1) << "no ability: the chance only";
    SVModel* never = unit(1, 50.0f);
    learn(never, 681, {0.0f});
    EXPECT_EQ(CombatHarness::syncDraws([&] { never->applySkill(681); }), 0);
    SVModel* armed = unit(1, 100.0f);
    SkillData* rune = learn(armed, 681, {1.0f});
    auto* ability = new SVAbility(120, 1);
    armed->abilityTable[120].reset(ability);
    armed->addWeapon(ability, false);
    rune->abilityId = 120;
    EXPECT_EQ(CombatHarness::syncDraws([&] { armed->applySkill(681); }), 3);
}

TEST_F(SVModelSkillsTest, MagicChannelHealsOnlyAMagicHit) {
    SVModel* c = unit(1);
    learn(c, 688, {1.0f});
    c->changeFloat("hp", 50.0f);
    EXPECT_FALSE(c->applySkillWithValues(688, 8.0f, 20.0f));
    EXPECT_EQ(c->hp, 50.0f);
    EXPECT_TRUE(c->applySkillWithValues(688, 11.0f, 20.0f));
    EXPECT_EQ(c->hp, 70.0f);
}

TEST_F(SVModelSkillsTest, NatureShieldMovesToTheWeakestAllyInReach) {
    SVModel* druid = unit(1);
    SVModel* a = unit(1, 50.0f, 0.0f, 1);
    SVModel* b = unit(1, -50.0f, 0.0f, 1);
    SVModel* far = unit(1, 0.0f, 150.0f, 1);
    SkillData* skill = learn(druid, 736, {0.3f, 100.0f});
    a->changeFloat("hp", 60.0f);
    b->changeFloat("hp", 80.0f);
    far->changeFloat("hp", 10.0f);
    druid->applySkill(736);
    EXPECT_EQ(a->natureShieldSource.get(), skill);
    EXPECT_EQ(b->natureShieldSource.get(), nullptr);
    EXPECT_EQ(far->natureShieldSource.get(), nullptr) << "out of reach";
    const int added = h.effects.count("addShieldAura natureShield");
    druid->applySkill(736);
    EXPECT_EQ(h.effects.count("addShieldAura natureShield"), added) << "kept while still the weakest";
    b->changeFloat("hp", 40.0f);
    druid->applySkill(736);
    EXPECT_EQ(a->natureShieldSource.get(), nullptr);
    EXPECT_EQ(b->natureShieldSource.get(), skill);
    EXPECT_EQ(h.effects.count("removeShieldAura natureShield"), 1);
    EXPECT_EQ(h.effects.count("addShieldAura natureShield"), added + 1);
    // The shielded ally's damage, asked of the owner.
    EXPECT_FLOAT_EQ(druid->modifyValueBySkill(736, 10.0f, 0), 7.0f);
}

TEST_F(SVModelSkillsTest, StalwartDefenseBuildsAtLeastOnceAndRestartsTheLocalStreaks) {
    SVModel* c = unit(1);
    c->setPlayerOwner(1);
    learn(c, 654, {2.5f});
    c->applySkill(654);
    EXPECT_EQ(std::count(h.teamGame.calls.begin(), h.teamGame.calls.end(), "buildUnit 1 1101 1"), 3);
    EXPECT_EQ(h.campaign.streaksReset, (std::vector<int32_t>{1011, 1012, 1013, 1011, 1012, 1013, 1011, 1012, 1013}));
    h.state.gameMode = 1;
    h.teamGame.calls.clear();
    c->applySkill(654);
    EXPECT_TRUE(h.teamGame.calls.empty()) << "not in game mode 1";
}

TEST_F(SVModelSkillsTest, MinesStopAtTheirCount) {
    SVModel* c = unit(1);
    learn(c, 651, {1.0f, 2.0f});
    c->abilityTable.clear();
    SkillData* skill = c->getSkill(651);
    auto* ability = new SVAbility(120, 1);
    c->abilityTable[120].reset(ability);
    c->addWeapon(ability, false);
    skill->abilityId = 120;
    for (int frame = 0; frame < 400; ++frame) {
        c->standingStillTime = float(frame) / 60.0f;
        c->applySkill(651);
    }
    EXPECT_EQ(h.services.worldObjects, 2);
}

// --- Charging skills --------------------------------------------------------------------

TEST_F(SVModelSkillsTest, ElvenMagicChargesStandingStillDropsAPartChargeAndFiresAFullOne) {
    SVModel* c = unit(1);
    SkillData* skill = learn(c, 722, {0.5f});
    auto* ability = new SVAbility(120, 1);
    c->abilityTable[120].reset(ability);
    c->addWeapon(ability, false);
    skill->abilityId = 120;
    const float step = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) c->applySkillWithValue(722, 0.0f);
    EXPECT_NEAR(skill->params[4], 10.0f * step, 1e-5f);
    c->moving = 1;
    c->applySkillWithValue(722, 0.0f);
    EXPECT_EQ(skill->params[4], 0.0f) << "a part charge is dropped on moving";
    c->moving = 0;
    for (int i = 0; i < 40; ++i) c->applySkillWithValue(722, 0.0f);
    c->moving = 1;
    c->applySkillWithValue(722, 0.0f);
    EXPECT_GE(skill->params[4], 0.5f) << "a full charge stays for the attack";
    c->applySkillWithValue(722, 1.0f);
    EXPECT_EQ(skill->params[4], 0.0f) << "released by the attack";
}

TEST_F(SVModelSkillsTest, MagicBlastChargesItsAbilitysCounterAndScalesTheBlastByIt) {
    SVModel* c = unit(1);
    auto* skill = new SkillData(641, 0, 1);
    skill->type = 641;
    skill->abilityId = 120;
    c->addSkill(skill);
    skill->params[0] = 1.0f;
    skill->params[1] = 0.25f;
    GameWeapon* ability = c->skillAbility(*skill);
    ASSERT_NE(ability, nullptr);
    EXPECT_EQ(ability->getStat("counter"), 0.0f);
    for (int i = 0; i < 30; ++i) c->applySkill(641);
    EXPECT_NEAR(ability->getStat("counter"), 0.5f, 1e-5f);
    c->moving = 1;
    c->applySkill(641);
    EXPECT_NEAR(ability->getStat("counter"), 0.5f, 1e-5f) << "moving keeps the charge";
    // The attack-effect moment: half a charge scales the ability by 0.5.
    c->attackCount = 1;
    c->applySkill(641);
    EXPECT_EQ(ability->getStat("counter"), 0.0f);
    EXPECT_EQ(ability->countStatModificationsFrom("magicBlast"), 5);
    // Below p2 the blast does not go off, and the last one's factors go.
    for (int i = 0; i < 6; ++i) {
        c->attackCount = 0;
        c->moving = 0;
        c->applySkill(641);
    }
    c->attackCount = 1;
    c->applySkill(641);
    EXPECT_EQ(ability->countStatModificationsFrom("magicBlast"), 0);
    c->attackCount = 0;
}

// --- Values ------------------------------------------------------------------------------

TEST_F(SVModelSkillsTest, ModifyValueBySkillTable) {
    struct Row {
        int32_t id;
        std::initializer_list<float> params;
        float hp;
        bool moving;
        float value;
        int32_t context;
        float expected;
    };
    const Row rows[] = {
        {605, {0.5f, 0.4f}, 80.0f, false, 10.0f, 0, 10.0f},
        {605, {0.5f, 0.4f}, 50.0f, false, 10.0f, 0, 6.0f},
        {610, {0.25f}, 100.0f, false, 1.0f, 0, 1.25f},
        {624, {1.0f}, 50.0f, false, 2.0f, 0, 3.0f},
        {637, {0.5f, 100.0f}, 100.0f, false, 1.0f, 2, 0.5f},
        {637, {0.5f, 100.0f}, 100.0f, false, 1.0f, 1, 1.0f},
        {637, {0.5f, 0.0f}, 100.0f, false, 1.0f, 2, 1.0f},
        {639, {}, 100.0f, false, 0.8f, 0, 0.0f},
        {640, {0.5f}, 100.0f, false, 2.0f, 0, 3.0f},
        {703, {0.5f}, 100.0f, true, 2.0f, 0, 2.0f},
        {644, {1.0f}, 100.0f, false, 1.0f, 2, 0.0f},
        {644, {1.0f}, 100.0f, false, 1.0f, 3, 1.0f},
        {663, {0.5f}, 50.0f, false, 10.0f, 8, 12.0f},
        {664, {1.0f, 3.0f}, 100.0f, false, 10.0f, 0, 13.0f},
        {665, {3.0f}, 100.0f, false, 10.0f, 0, 10.0f},
        {672, {4.0f, 0.0f}, 100.0f, false, 10.0f, 0, 10.0f},
        {707, {1.0f}, 100.0f, false, 1.0f, 5, 3.0f},
        {707, {1.0f}, 100.0f, false, 1.0f, 7, 1.0f},
        {729, {2.0f}, 100.0f, false, 1.0f, 0, 3.0f},
        {736, {0.25f}, 100.0f, false, 8.0f, 0, 6.0f},
        {611, {9.0f}, 100.0f, false, 8.0f, 0, 8.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        SVModel* c = unit(1);
        learn(c, r.id, r.params);
        c->changeFloat("hp", r.hp);
        c->moving = r.moving ? 1 : 0;
        c->standingStillTime = 2.0f;
        c->armorStat = 0.0f;
        const size_t before = h.lines().size();
        EXPECT_FLOAT_EQ(c->modifyValueBySkill(r.id, r.value, r.context), r.expected);
        ASSERT_FALSE(linesSince(before).empty());
        EXPECT_EQ(linesSince(before).front().rfind(unitPrefix(c) + "apply skill ", 0), 0u);
        EXPECT_NE(linesSince(before).front().find(" to value = "), std::string::npos);
        c->destroy();
    }
}

// --- Ends, the next battle and the clean-up ------------------------------------------------------

TEST_F(SVModelSkillsTest, EndSkillRemovesWhatItsSkillAdded) {
    SVModel* c = unit(1);
    struct Row {
        int32_t id;
        const char* modification;
    };
    const Row rows[] = {{607, "heavyArmor"}, {608, "shieldProwess"}, {609, "shieldOffense"}, {621, "imbuedCape"},
                        {669, "furBonus"},   {692, "shieldForge"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        learn(c, r.id, {0.5f});
        c->applySkillWithValue(r.id, 10.0f);
        EXPECT_TRUE(c->hasStatModificationFrom(r.modification));
        EXPECT_TRUE(c->endSkill(r.id));
        EXPECT_FALSE(c->hasStatModificationFrom(r.modification));
    }
    learn(c, 658, {5.0f});
    c->applySkill(658);
    EXPECT_TRUE(c->hasAura("lastResort"));
    EXPECT_FALSE(c->endSkill(658));
    EXPECT_FALSE(c->hasAura("lastResort"));

    // The counter-ready skill: set by a block, cleared by its end and after p1 s.
    SkillData* counter = learn(c, 602, {0.5f});
    c->applySkill(602);
    EXPECT_EQ(c->counterReadySkill.get(), counter);
    globalDelayObject().advance(0.6f);
    EXPECT_EQ(c->counterReadySkill.get(), nullptr);
    c->applySkill(602);
    EXPECT_TRUE(c->endSkill(602));
    EXPECT_EQ(c->counterReadySkill.get(), nullptr);
    EXPECT_FALSE(globalDelayObject().hasDelayedCall(SpecificFunctor(c, &SVModel::endCounterAttack)));
}

TEST_F(SVModelSkillsTest, ResetForNextBattleFillsManaAndRestartsTheAbilities) {
    SVModel* c = unit(1);
    c->mp = 0.0f;
    c->changeFloat("maxMp", 50.0f);
    SkillData* skill = learn(c, 630);
    auto* ability = new SVAbility(120, 1);
    c->abilityTable[120].reset(ability);
    c->addWeapon(ability, false);
    skill->abilityId = 120;
    ability->coolDownDuration = 30.0f;
    ability->startCooldown();
    ability->active = 1;
    ability->duration = 5.0f;
    ASSERT_TRUE(ability->isCoolingDown());
    c->resetForNextBattle();
    EXPECT_EQ(c->mp, 50.0f);
    EXPECT_EQ(ability->active, 0);
    EXPECT_FALSE(ability->isCoolingDown());
    EXPECT_FALSE(globalDelayObject().hasDelayedCallsOf(ability));
}

TEST_F(SVModelSkillsTest, CleanUpTakesOffWhatTheCombatantHungOnItself) {
    SVModel* c = unit(1);
    learn(c, 690);
    auto* named = new StopRecordingEffect;
    const Reference keep(named);
    c->namedEffects["taunt"].reset(named);
    auto* label = static_cast<test::RecordingWorldLabel*>(h.hud.makeScreenLabel(c, ScreenLabelKind::Keep, "x", 10.0f));
    c->screenLabel.reset(label);
    AuraEffect* glow = c->getGlowAura();
    ASSERT_NE(glow, nullptr);
    h.effects.calls.clear();
    c->cleanUp();
    EXPECT_EQ(label->fade, 0.0f);
    EXPECT_TRUE(named->stopped);
    EXPECT_TRUE(c->namedEffects.empty());
    EXPECT_EQ(h.effects.calls, (std::vector<std::string>{"removeShieldAura madDoc", "removeShieldAura natureShield"}));
    named->destroy();
}

// --- Both devices --------------------------------------------------------------------------

// The same scripted hero with twenty skills on either device of a match:
// the same trace and the same synchronised draws.
TEST(SVModelSkillsDeviceTest, TwentySkillsTraceAlikeOnBothDevices) {
    std::vector<std::string> traces[2];
    int32_t draws[2] = {0, 0};
    for (int32_t device : {1, 2}) {
        CombatHarness h(505);
        auto* hero = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        auto* ally = h.spawn(StandIn::Melee, 1, 40.0f, 0.0f);
        auto* enemy = h.spawn(StandIn::Melee, 2, 20.0f, 0.0f);
        for (SVModel* c : {static_cast<SVModel*>(hero), static_cast<SVModel*>(ally), static_cast<SVModel*>(enemy)}) {
            c->endStun();
            c->setIntProperty("modelType", 1);
            c->setIntProperty("modelSubType", 1);
            c->changeFloat("maxHp", 1000.0f);
            c->changeFloat("hp", 900.0f);
        }
        h.asDevice(device, device == 1 ? hero : enemy);
        const int32_t ids[] = {605, 613, 614, 627, 628, 664, 666, 670, 673, 674,
                               675, 676, 685, 688, 697, 707, 712, 720, 729, 736};
        for (int32_t id : ids) {
            auto* skill = new SkillData(id, 0, 1);
            skill->type = id;
            for (float& p : skill->params) p = 0.5f;
            skill->params[0] = id == 673 ? 30.0f : 0.5f;
            hero->addSkill(skill);
        }
        const int32_t start = syncRandomDrawCount();
        for (int frame = 0; frame < 30; ++frame) {
            hero->standingStillTime = float(frame) / 60.0f;
            for (int32_t id : ids) hero->applySkillWithValues(id, 11.0f, 40.0f);
            hero->modifyValueBySkill(664, 10.0f, 0);
            hero->modifyValueBySkill(707, 1.0f, 5);
            hero->takeDamage(8, 25.0f, 0.0f);
        }
        draws[device - 1] = syncRandomDrawCount() - start;
        for (const std::string& line : h.lines()) {
            if (line.rfind(">> ", 0) == 0) traces[device - 1].push_back(line);
        }
    }
    EXPECT_GT(draws[0], 0);
    EXPECT_EQ(draws[0], draws[1]);
    EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace keld
