// The effect skills: their parameters, descriptions and effect texts, the
// formula and piece forms they are written in, and the hand-written table
// tests/data/game/skills/effect_parameters.txt.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "game/skills/SkillData.h"
#include "game/skills/SkillEffects.h"
#include "game/skills/SkillTable.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

class SkillEffectsTest : public ::testing::Test {
protected:
    ~SkillEffectsTest() override { deleteDeferredObjects(); }

    test::TestGameState state;
};

// Unlocked by the first upgrade, then one level per call.
void upgradeTo(SkillData& skill, int32_t level) {
    skill.upgrade();
    while (skill.level < level) skill.upgrade();
}

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

struct ParamRow {
    int32_t id = 0;
    int32_t maxLevel = 0;
    int32_t level = 0;
    std::string text[SVData::kParamCount];
};
struct TextBlock {
    int32_t id = 0;
    int32_t level = 0;
    std::string description;
    std::string effect;
    std::string next;
};
struct EffectTable {
    std::vector<ParamRow> params;
    std::vector<TextBlock> texts;
};

std::string skillEffectsUnescape(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

EffectTable readEffectTable() {
    EffectTable table;
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/skills/effect_parameters.txt", std::ios::binary);
    EXPECT_TRUE(in.good());
    std::string line;
    auto field = [](const std::string& l, const char* key) {
        const std::string prefix = std::string(key) + ":";
        EXPECT_EQ(l.compare(0, prefix.size(), prefix), 0) << l;
        return skillEffectsUnescape(l.size() > prefix.size() ? l.substr(prefix.size() + 1) : "");
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        if (line[0] == '@') {
            TextBlock block;
            std::string at;
            words >> at >> block.id >> block.level;
            std::string d, e, n;
            std::getline(in, d);
            std::getline(in, e);
            std::getline(in, n);
            block.description = field(d, "description");
            block.effect = field(e, "effect");
            block.next = field(n, "next");
            table.texts.push_back(block);
            continue;
        }
        ParamRow row;
        words >> row.id >> row.maxLevel >> row.level;
        for (std::string& t : row.text) words >> t;
        EXPECT_FALSE(words.fail()) << line;
        table.params.push_back(row);
    }
    return table;
}

// The stat skills among 600 to 740; every other id up to 740 is an effect
// skill, and the ability skills follow.
const std::set<int32_t> kStatSkillIds = {600, 616, 619, 632, 646, 662, 678, 682, 694, 702, 710, 726};

TEST_F(SkillEffectsTest, MustHold) {
    struct Case {
        int32_t id;
        int32_t level;
        std::map<int32_t, float> params;
        const char* description;  // null: not checked
        const char* next;         // null: not checked
    };
    const Case cases[] = {
        {602, 1, {{1, 2.0f}, {2, 0.4f}, {3, 100.0f}},
         "The next attack after a block (within 2.0s) does +40% damage and +100 force.", "+55% Damage, +200 force"},
        {603, 1, {}, "The first hit on an enemy does +10% damage and stuns for 2.0s.", "+20% Damage, 3.0s stun time"},
        {612, 1, {}, "The next attack after running for 2s (within 2.0s of ending the run) does +20% damage.", nullptr},
        {614, 1, {{3, 10.0f}},
         "When dropping below 25% health, time slows down for everyone but heroes for 10 seconds.", nullptr},
        {617, 1, {}, "Heals nearby allies 1.0 HP/s.", "2.0 HP/s"},
        {627, 1, {{7, 75.0f}},
         "Stand still to increase max health for the remainder of the battle (+15 max health per 5s, max of +75 max "
         "health).",
         nullptr},
        {630, 1, {},
         "Each hit on an enemy has a 10% chance to chain lightning to nearby enemies, dealing 50 damage.", nullptr},
        {651, 1, {{1, 5.0f}, {2, 2.0f}},
         "Standing still for 5s lays a mine on the ground (max of 2 mines out at once).", nullptr},
        {666, 1, {{1, 0.25f}},
         "Every 25% health lost, unleash a knocking blast and get +50% speed for 10s.", nullptr},
        {670, 1, {}, "Killing enemies within 3s of each other gives +5 defense for 10s (max of +15 defense).", nullptr},
        {675, 1, {{7, 0.3f}},
         "Everytime the hero is hit, deal +10% damage for 6s (max of +30% damage at once).", nullptr},
        {685, 1, {},
         "Activate one of the following runes at random at the start of battle:\n(1) +5 Defense, (2) +3 Damage, (3) "
         "Buildings get +5 armor",
         nullptr},
        {708, 1, {{3, 4.0f}, {4, 0.04f}},
         "+4% chance to dodge enemy attacks. When dodging, time slows down for everyone but heroes for a short period "
         "of time.",
         "+8% Chance"},
        {733, 3, {{1, 1.0f}}, nullptr, nullptr},
        {734, 1, {},
         "Start each battle with an allied Wisp that will attack nearby enemies. Wisp spawns with 50 health and deals "
         "12 damage. After dying, respawns after 60s.",
         nullptr},
        {740, 1, {},
         "When using a staff, random elemental effects have a 10% chance to occur:\n (Ice) Stun for 3s, (Fire) +5 "
         "Damage, (Earth) 3 Poison damage per second for 10s, (Lightning) Random lightning strike that deals 25 "
         "damage",
         nullptr},
        {706, 1, {{5, 1.5f}}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " at " << c.level);
        SkillData skill(c.id, 0, 1);
        upgradeTo(skill, c.level);
        ASSERT_EQ(skill.level, c.level);
        for (const auto& [n, value] : c.params) EXPECT_EQ(bitsOf(skill.params[n - 1]), bitsOf(value)) << "P" << n;
        if (c.description) EXPECT_EQ(skill.description, c.description);
        if (c.next) EXPECT_EQ(skill.getDescription(), c.next);
    }

    // 708 also adds its dodge chance as a stat; 706 shows P5 with a tenth.
    SkillData nimble(708, 6, 4);
    upgradeTo(nimble, 1);
    ASSERT_EQ(nimble.statModifiers.size(), 1u);
    EXPECT_EQ(nimble.statModifiers[0].stat, "dodgeStat");
    EXPECT_EQ(nimble.statModifiers[0].kind, 0);
    EXPECT_EQ(nimble.statModifiers[0].value, 4.0f);
    EXPECT_EQ(nimble.statModifiers[0].duration, -1);
    SkillData brambles(706, 6, 4);
    upgradeTo(brambles, 1);
    EXPECT_NE(brambles.description.find("stun a hit enemy for 1.5s."), std::string::npos) << brambles.description;

    // 611: a description, no effect text, and the next level's description.
    SkillData fray(611, 0, 4);
    upgradeTo(fray, 1);
    EXPECT_TRUE(fray.effectText.empty());
    EXPECT_EQ(fray.description,
              "While equipped with a shield, when running the hero will blocks enemy attacks from the front.");
    SkillData levelTwo(611, 0, 4);
    levelTwo.unlocked = 1;
    levelTwo.level = 2;
    levelTwo.setUpData();
    EXPECT_EQ(fray.getDescription(), levelTwo.description);
}

TEST_F(SkillEffectsTest, HandWrittenParametersAtLevelTwo) {
    const EffectTable table = readEffectTable();
    std::set<int32_t> seen;
    for (const ParamRow& row : table.params) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(seen.insert(row.id).second) << "listed twice";
        EXPECT_EQ(row.level, row.maxLevel == 1 ? 1 : 2);
        const skill_table::Row* frame = skill_table::findRow(row.id);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->maxLevel, row.maxLevel);
        ASSERT_NE(skill_table::findEffect(row.id), nullptr);
        SkillData skill(row.id, 0, 1);
        upgradeTo(skill, row.level);
        EXPECT_EQ(skill.maxLevel, row.maxLevel);
        for (int32_t n = 0; n < SVData::kParamCount; ++n) {
            const float expected = std::strtof(row.text[n].c_str(), nullptr);
            EXPECT_EQ(bitsOf(skill.params[n]), bitsOf(expected))
                << "P" << n + 1 << ": " << skill.params[n] << " against " << row.text[n];
        }
    }
    EXPECT_EQ(seen.size(), 129u);
}

TEST_F(SkillEffectsTest, HandWrittenTextsAtLevelOneAndMaximum) {
    const EffectTable table = readEffectTable();
    std::set<int32_t> ids;
    for (const TextBlock& block : table.texts) {
        SCOPED_TRACE(::testing::Message() << block.id << " at " << block.level);
        ids.insert(block.id);
        SkillData skill(block.id, 0, 1);
        upgradeTo(skill, block.level);
        EXPECT_TRUE(block.level == 1 || block.level == skill.maxLevel);
        EXPECT_EQ(skill.description, block.description);
        EXPECT_EQ(skill.effectText, block.effect);
        EXPECT_EQ(skill.getDescription(), block.next);
    }
    EXPECT_EQ(ids.size(), 15u);
    // Five from each group of three disciplines.
    int32_t perGroup[3] = {};
    for (int32_t id : ids) ++perGroup[id <= 645 ? 0 : id <= 693 ? 1 : 2];
    EXPECT_EQ(perGroup[0], 5);
    EXPECT_EQ(perGroup[1], 5);
    EXPECT_EQ(perGroup[2], 5);
}

TEST_F(SkillEffectsTest, WholeTable) {
    struct Group {
        std::span<const skill_effects::Entry> entries;
        int32_t first;
        int32_t last;
    };
    const Group groups[] = {
        {skill_effects::knightPaladinMageEntries(), 600, 645},
        {skill_effects::engineerBerzerkerRunesmithEntries(), 646, 693},
        {skill_effects::rangerGrandmasterDruidEntries(), 694, 740},
    };
    std::set<int32_t> ids;
    std::set<int32_t> withoutEffectText;
    for (const Group& g : groups) {
        for (const skill_effects::Entry& e : g.entries) {
            SCOPED_TRACE(e.id);
            EXPECT_TRUE(ids.insert(e.id).second);
            EXPECT_GE(e.id, g.first);
            EXPECT_LE(e.id, g.last);
            EXPECT_EQ(skill_effects::findEntry(e.id), &e);
            const skill_table::EffectEntry* plug = skill_table::findEffect(e.id);
            ASSERT_NE(plug, nullptr);
            EXPECT_EQ(plug->id, e.id);
            EXPECT_TRUE(plug->params && plug->texts);

            if (!e.effectText) {
                withoutEffectText.insert(e.id);
                continue;
            }
            // Every placeholder names a parameter the entry sets.
            const std::string text = e.effectText;
            int32_t placeholders = 0;
            for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
                ++placeholders;
                ASSERT_EQ(text.compare(at, 6, "[param"), 0) << text;
                ASSERT_LT(at + 7, text.size());
                EXPECT_EQ(text[at + 7], ']') << text;
                const int32_t n = text[at + 6] - '0';
                ASSERT_TRUE(n >= 1 && n <= 7) << text;
                EXPECT_TRUE(e.params[n - 1].set) << text;
            }
            EXPECT_GT(placeholders, 0) << text;
        }
    }
    EXPECT_EQ(ids.size(), 129u);
    EXPECT_EQ(withoutEffectText, (std::set<int32_t>{611, 628, 631, 639, 654, 691}));

    // The effect skills are every id up to 740 but the stat skills, and no
    // other id has an effect row.
    int32_t count = 0;
    for (int32_t id = 590; id <= 790; ++id) {
        const bool expected = id >= 600 && id <= 740 && !kStatSkillIds.count(id);
        EXPECT_EQ(skill_table::findEffect(id) != nullptr, expected) << id;
        EXPECT_EQ(skill_effects::findEntry(id) != nullptr, expected) << id;
        count += expected ? 1 : 0;
    }
    EXPECT_EQ(count, 129);

    // Every record has a description, at level 1 and at its maximum.
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        SkillData skill(id, 0, 1);
        EXPECT_FALSE(skill.description.empty());
        EXPECT_EQ(skill.description.find("\n\n"), std::string::npos);
        EXPECT_EQ(skill.maxLevel, skill_table::findRow(id)->maxLevel);
        EXPECT_EQ(skill.effectText.empty(), withoutEffectText.count(id) == 1);
        if (id != 708) EXPECT_TRUE(skill.statModifiers.empty());
        upgradeTo(skill, skill.maxLevel);
        EXPECT_FALSE(skill.description.empty());
    }
}

TEST_F(SkillEffectsTest, FormulasComputeInIntegersOrDoubleAndClamp) {
    using namespace skill_effects;
    const float none[SVData::kParamCount] = {};
    const float earlier[SVData::kParamCount] = {0, 0, 7, 0.5f, 0, 0, 0};
    struct Case {
        Param param;
        int32_t level;
        const float (&params)[SVData::kParamCount];
        float expected;
    };
    const Case cases[] = {
        {num(30), 4, none, 30.0f},
        {num(999999), 1, none, 999999.0f},
        {lvl(3, 7), 2, none, 13.0f},
        {lvl(-1, 6), 5, none, 1.0f},
        {lvl(-10, 70), 5, none, 20.0f},
        {fracNum(0.8), 3, none, 0.8f},
        {frac(0.25, 0.15), 1, none, static_cast<float>(0.25 + 0.15 * 1)},
        {frac(0.275, -0.025), 2, none, static_cast<float>(0.275 - 0.025 * 2)},
        {fracLvl(0.1), 3, none, static_cast<float>(0.1 * 3)},
        {fracLvl(0.34).atMost(1), 2, none, 0.68f},
        {fracLvl(0.34).atMost(1), 3, none, 1.0f},
        {times(15, 3), 9, earlier, 105.0f},
        {fracTimes(0.1, 3), 9, earlier, static_cast<float>(0.1 * 7)},
        {fracTimes(0.01, 4), 9, earlier, static_cast<float>(0.01 * 0.5)},
        {Param{}, 3, earlier, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitsOf(evaluate(c.param, c.level, c.params)), bitsOf(c.expected)) << c.expected;
    }
}

TEST_F(SkillEffectsTest, PiecesWriteValuesByTheirFormat) {
    using namespace skill_effects;
    SkillData skill(630, 0, 1);
    const float p[SVData::kParamCount] = {2.0f, 0.235f, 0.0f, 0.5f, -3.0f, 0.07f, 12.5f};
    for (int32_t i = 0; i < SVData::kParamCount; ++i) skill.params[i] = p[i];
    ASSERT_NE(skill.skillWeapon, nullptr);
    skill.skillWeapon->setStat("chance", 0.25f);
    Entry entry;
    // 0.235 × 100 is 23.5 in float (23.4999... in double), written as 24.
    entry.description = {val(1), t(" "), val1(1), t(" "), plus(3), t(" "), plus1(4), t(" "), pct(2),
                         t(" "), plusPct(6), t(" "), plus(5)};
    EXPECT_EQ(describe(entry, skill), "2 2.0 +0 +0.5 24 +7 -3");
    Entry chance;
    chance.description = {pct(kWeaponChance), t("% "), val(7)};
    EXPECT_EQ(describe(chance, skill), "25% 12");
    // 630's description reads the chance its weapon carries now.
    EXPECT_EQ(describe(*findEntry(630), skill),
              "Each hit on an enemy has a 25% chance to chain lightning to nearby enemies, dealing 2 damage.");
    // Without its weapon the chance reads 0.
    SkillData bare(630, 0, 1);
    bare.skillWeapon->destroy(true);
    bare.skillWeapon = nullptr;
    EXPECT_EQ(describe(chance, bare), "0% 0");
}

// The typographic apostrophe stays in 638's description; its effect text has
// the plain one. Misspellings are the skill's own.
TEST_F(SkillEffectsTest, TextsKeepTheirOwnSpelling) {
    SkillData silence(638, 2, 2);
    EXPECT_NE(silence.description.find("can\u2019t attack"), std::string::npos);
    EXPECT_EQ(silence.effectText, "Can't attack for [param2]s");
    EXPECT_NE(SkillData(611, 0, 4).description.find("the hero will blocks"), std::string::npos);
    EXPECT_EQ(SkillData(675, 4, 4).description.rfind("Everytime", 0), 0u);
    EXPECT_EQ(SkillData(687, 5, 3).description.rfind("Everytime", 0), 0u);
    // The very large constants are kept as written.
    const std::pair<int32_t, int32_t> large[] = {{647, 3}, {648, 2}, {686, 2}, {735, 2}};
    const float values[] = {999999.0f, 99999.0f, 99999.0f, 999999.0f};
    for (size_t i = 0; i < 4; ++i) {
        SkillData skill(large[i].first, 0, 1);
        EXPECT_EQ(skill.params[large[i].second - 1], values[i]) << large[i].first;
    }
}

}  // namespace
}  // namespace keld
