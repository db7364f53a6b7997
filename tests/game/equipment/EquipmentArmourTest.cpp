// Armour items: the groups kept by level, the race, starter sets, the stat
// tail, the human and dwarf tables' rules checked over a range of seeds, the
// whole-table checks against the stand-in models, and the golden dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"
#include "tools/item_generator/ItemDump.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {

int64_t armourTestClock() { return 1000; }

struct Look {
    std::string model;
    std::string bone;
    int32_t variant = 0;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    bool mirrored = false;
    std::map<std::string, std::string, std::less<>> shown;
    std::map<std::string, std::string, std::less<>> hidden;
};

struct Armour {
    int32_t seed = 0;
    int32_t level = 0;
    int32_t race = 0;
    int32_t variant = 0;
    bool natureSpirit = false;
    bool imbuedCape = false;
    bool hasHorns = false;
    std::vector<Look> pieces;
    std::map<std::string, float> stats;

    bool has(const std::string& model) const {
        return std::any_of(pieces.begin(), pieces.end(), [&](const Look& l) { return l.model == model; });
    }
    bool hasPrefix(const std::string& prefix) const {
        return std::any_of(pieces.begin(), pieces.end(), [&](const Look& l) { return l.model.rfind(prefix, 0) == 0; });
    }
    size_t onBone(const std::string& bone) const {
        return static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(), [&](const Look& l) { return l.bone == bone; }));
    }
    std::string where() const {
        return "seed " + std::to_string(seed) + " level " + std::to_string(level) + " race " + std::to_string(race);
    }
};

// Saves and restores the streams and the clock; a campaign for the perks.
class ArmourScope {
public:
    ArmourScope() : localSeed_(getLocalRandomSeed()), syncSeed_(getRandomSeed()) {
        setEquipmentClock(&armourTestClock);
    }
    ~ArmourScope() {
        deleteDeferredObjects();
        setEquipmentClock(nullptr);
        seedLocalRandom(localSeed_);
        seedRandom(syncSeed_);
    }
    ArmourScope(const ArmourScope&) = delete;
    ArmourScope& operator=(const ArmourScope&) = delete;

private:
    itemtools::StandInCampaign campaign_;
    int32_t localSeed_;
    int32_t syncSeed_;
};

Equipment* newArmour(int32_t seed, int32_t level, int32_t race, int32_t starter = -1) {
    auto* item = new Equipment();
    item->randSeed = seed;
    item->raceType = race;
    item->starterEquipmentForRace = starter;
    item->generate(level, Equipment::kArmour);
    return item;
}

Armour summarise(const Equipment& item, int32_t seed) {
    Armour a;
    a.seed = seed;
    a.level = item.level;
    a.race = item.raceType;
    a.variant = item.extraInt;
    a.natureSpirit = item.natureSpirit != 0;
    a.imbuedCape = item.imbuedCape != 0;
    a.hasHorns = item.hasHorns != 0;
    a.stats = item.statBonuses;
    for (const Equipment* p : item.pieces) {
        a.pieces.push_back(
            {p->modelName, p->extraText2, p->extraInt, p->offsetY, p->offsetZ, p->mirrored != 0, p->extraTables[0], p->extraTables[1]});
    }
    return a;
}

// Seeds from 0 at every level, human and dwarf, made once. Each item costs
// ~2 ms under the sanitizers, so fewer seeds than a full sweep.
constexpr int32_t kGridSeeds = 36;

const std::vector<Armour>& grid() {
    static const std::vector<Armour> items = [] {
        const ArmourScope scope;
        std::vector<Armour> out;
        for (int32_t race : {0, 1}) {
            for (int32_t level = 1; level <= 6; ++level) {
                for (int32_t seed = 0; seed < kGridSeeds; ++seed) {
                    Equipment* item = newArmour(seed, level, race);
                    out.push_back(summarise(*item, seed));
                    item->destroy();
                }
            }
        }
        return out;
    }();
    return items;
}

template <class Test>
void forEach(int32_t race, int32_t minLevel, int32_t maxLevel, Test test) {
    for (const Armour& a : grid()) {
        if (a.race == race && a.level >= minLevel && a.level <= maxLevel) test(a);
    }
}

const itemmodels::ItemModel* findModel(const std::string& file) {
    for (const auto& m : itemmodels::itemModels()) {
        if (m.file == file) return &m;
    }
    return nullptr;
}

bool hasMesh(const itemmodels::ItemModel& model, const std::string& mesh) {
    return std::find(model.meshes.begin(), model.meshes.end(), mesh) != model.meshes.end();
}

TEST(EquipmentArmour, GroupsFollowTheLevel) {
    for (int32_t race : {0, 1}) {
        forEach(race, 1, 1, [](const Armour& a) {
            for (const char* bone : {"head", "back", "back2", "l_shoulder", "r_shoulder"}) {
                EXPECT_EQ(a.onBone(bone), 0u) << a.where() << " " << bone;
            }
        });
    }
    // A level 4 human always dresses all three groups.
    forEach(0, 4, 6, [](const Armour& a) {
        EXPECT_GT(a.onBone("head"), 0u) << a.where();
        EXPECT_GT(a.onBone("back") + a.onBone("back2") + a.onBone(""), 0u) << a.where();
        EXPECT_GT(a.onBone("l_shoulder") + a.onBone("r_shoulder"), 0u) << a.where();
    });
    // Level 2 keeps one group, level 3 two.
    for (int32_t level : {2, 3}) {
        forEach(0, level, level, [level](const Armour& a) {
            const int32_t groups = (a.onBone("head") > 0) + (a.onBone("back") + a.onBone("") > 0) +
                                   (a.onBone("l_shoulder") + a.onBone("r_shoulder") > 0);
            EXPECT_EQ(groups, level - 1) << a.where();
        });
    }
}

TEST(EquipmentArmour, AStarterSetHasItsRacesVariantAndNothingElse) {
    const ArmourScope scope;
    struct Case {
        int32_t race;
        int32_t variant;
        const char* icon;
    };
    for (const Case c : {Case{0, 3, "human_armor2"}, Case{1, 11, "dwarf_armor1"}}) {
        for (int32_t level : {1, 4, 6}) {
            for (int32_t seed : {1, 7, 123456}) {
                Equipment* item = newArmour(seed, level, c.race, c.race);
                EXPECT_EQ(item->extraInt, c.variant);
                EXPECT_EQ(item->iconName, c.icon);
                EXPECT_TRUE(item->pieces.empty());
                EXPECT_TRUE(item->statBonuses.empty());
                if (level == 1) {
                    // The variant pick, then the name's chance and pick: the pick is drawn.
                    EXPECT_EQ(item->generationDraws, 3);
                }
                item->destroy();
            }
        }
    }
    // A starter of another race is still a starter: no groups, waist or stats.
    Equipment* other = newArmour(5, 6, 0, 1);
    EXPECT_TRUE(other->pieces.empty());
    EXPECT_TRUE(other->statBonuses.empty());
    EXPECT_NE(other->iconName, "human_armor2");
    other->destroy();
}

TEST(EquipmentArmour, TheRaceIsOneSynchronisedDrawOnlyWithoutARace) {
    const ArmourScope scope;
    seedRandom(4321);
    std::set<int32_t> races;
    for (int32_t seed = 0; seed < 40; ++seed) {
        auto* item = new Equipment();
        item->randSeed = seed;
        item->evil = seed % 2;
        const int32_t before = syncRandomDrawCount();
        item->generate(3, Equipment::kArmour);
        EXPECT_EQ(syncRandomDrawCount() - before, 1);
        const int32_t low = item->evil ? 100 : 0;
        EXPECT_GE(item->raceType, low);
        EXPECT_LE(item->raceType, low + 2);
        races.insert(item->raceType);
        // An evil item lands in its enemy race's section.
        EXPECT_EQ(item->baseName, armour::raceSection(item->raceType)->name);
        item->destroy();
    }
    EXPECT_GE(races.size(), 4u);
    const int32_t before = syncRandomDrawCount();
    newArmour(3, 3, 1)->destroy();
    EXPECT_EQ(syncRandomDrawCount(), before);
}

TEST(EquipmentArmour, TheSameSeedGivesTheSameSetAndALoadedItemToo) {
    const ArmourScope scope;
    for (int32_t race : {0, 1}) {
        for (int32_t level : {2, 6}) {
            Equipment* a = newArmour(77, level, race);
            seedLocalRandom(9);
            Equipment* b = newArmour(77, level, race);
            auto* loaded = new Equipment(a->serializeProperties());
            EXPECT_EQ(itemtools::dumpEquipment(*a), itemtools::dumpEquipment(*b));
            EXPECT_EQ(itemtools::dumpEquipment(*a), itemtools::dumpEquipment(*loaded));
            for (Equipment* e : {a, b, loaded}) e->destroy();
        }
    }
}

TEST(EquipmentArmour, StatsStayInTheirRangesAndTradesGoTheRightWay) {
    // Level 5: one stat alone was drawn with count 1 and not traded.
    const std::map<std::string, float> single = {{"armorStat", 60.0f}, {"hpStat", 250.0f}, {"mobilityStat", 0.75f}};
    std::set<std::string> seen;
    for (int32_t race : {0, 1}) {
        forEach(race, 5, 5, [&](const Armour& a) {
            ASSERT_FALSE(a.stats.empty()) << a.where();
            for (const auto& [name, amount] : a.stats) EXPECT_GT(amount, 0.0f) << a.where() << name;
            if (a.stats.size() == 1) {
                const std::string name = a.stats.begin()->first;
                const float amount = a.stats.begin()->second;
                seen.insert(name);
                const auto within = [amount](float base) { return amount >= base * 0.9f - 1e-3f && amount <= base * 1.1f + 1e-3f; };
                // Mobility alone also comes from armour 30 traded away for 0.25.
                EXPECT_TRUE(within(single.at(name)) || (name == "mobilityStat" && within(0.625f))) << a.where() << name;
            }
            // Mobility is bought only with hp or armour: 0.75 alone never rises.
            if (a.stats.count("mobilityStat")) EXPECT_LE(a.stats.at("mobilityStat"), 0.75f * 1.1f + 1e-4f) << a.where();
        });
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(EquipmentArmour, HumanLevelsGateTheLionHelmAnvilAndMekpack) {
    forEach(0, 1, 2, [](const Armour& a) {
        EXPECT_FALSE(a.has("human_equipment_helmet5_lionhelm.rkm2")) << a.where();
        EXPECT_FALSE(a.has("dwarf_equipment_back_anvil.rkm2")) << a.where();
        EXPECT_FALSE(a.has("dwarf_equipment_back2_mekpack.rkm2")) << a.where();
    });
    forEach(0, 3, 3, [](const Armour& a) { EXPECT_FALSE(a.has("dwarf_equipment_back2_mekpack.rkm2")) << a.where(); });
    bool anvilAt3 = false;
    bool mekpackAt4 = false;
    bool lionAt3 = false;
    forEach(0, 3, 3, [&](const Armour& a) {
        anvilAt3 |= a.has("dwarf_equipment_back_anvil.rkm2");
        lionAt3 |= a.has("human_equipment_helmet5_lionhelm.rkm2");
    });
    forEach(0, 4, 4, [&](const Armour& a) { mekpackAt4 |= a.has("dwarf_equipment_back2_mekpack.rkm2"); });
    EXPECT_TRUE(anvilAt3);
    EXPECT_TRUE(lionAt3);
    EXPECT_TRUE(mekpackAt4);
}

TEST(EquipmentArmour, HumanHelmetAddOnsKeepTheirRules) {
    bool visorSeen = false;
    forEach(0, 1, 6, [&](const Armour& a) {
        for (size_t i = 0; i + 1 < a.pieces.size(); ++i) {
            const std::string& next = a.pieces[i + 1].model;
            const bool visor = next.rfind("human_equipment_helmet_visor", 0) == 0 || next == "dwarf_equipment_goggles.rkm2";
            if (a.pieces[i].model == "human_equipment_helmet3.rkm2") EXPECT_FALSE(visor) << a.where();
            if (a.pieces[i].model.rfind("human_equipment_helmet", 0) == 0 && visor) visorSeen = true;
        }
        const bool hair = a.has("human_equipment_helmet_addon_mohawk.rkm2") || a.has("human_equipment_helmet_addon_feather.rkm2");
        if (hair) EXPECT_FALSE(a.has("human_equipment_helmet_addon_ramhorns.rkm2")) << a.where();
        EXPECT_FALSE(a.has("dwarf_equipment_helmet_addon_horns1.rkm2") && a.has("dwarf_equipment_helmet_addon_horns2.rkm2"))
            << a.where();
        if (a.hasPrefix("dwarf_equipment_helmet_addon_horns") || a.has("human_equipment_helmet_addon_ramhorns.rkm2")) {
            EXPECT_TRUE(a.hasHorns) << a.where();
        }
    });
    EXPECT_TRUE(visorSeen);
}

TEST(EquipmentArmour, FurPiecesShareOneVariantAndGiveNatureSpirit) {
    for (int32_t race : {0, 1}) {
        forEach(race, 1, 6, [](const Armour& a) {
            std::set<int32_t> variants;
            for (const Look& l : a.pieces) {
                // The fur pack (shows its backpack) takes the quality roll instead.
                const bool fur = l.model == "dwarf_equipment_wolfpelt.rkm2" || l.model == "dwarf_equipment_shoulder_fur.rkm2" ||
                                 (l.model == "dwarf_equipment_back_fur.rkm2" && l.shown.empty());
                if (fur) variants.insert(l.variant);
            }
            EXPECT_LE(variants.size(), 1u) << a.where();
            EXPECT_EQ(a.natureSpirit, !variants.empty()) << a.where();
        });
    }
}

TEST(EquipmentArmour, ShoulderPadsComeInPairsButWhereASideMayBeDropped) {
    struct Case {
        int32_t race;
        int32_t minLevel;
        int32_t maxLevel;
        bool singlePossible;
    };
    for (const Case c : {Case{0, 2, 3, true}, Case{0, 4, 6, false}, Case{1, 2, 6, true}}) {
        bool single = false;
        forEach(c.race, c.minLevel, c.maxLevel, [&](const Armour& a) {
            const size_t left = a.onBone("l_shoulder");
            const size_t right = a.onBone("r_shoulder");
            if ((left == 0) != (right == 0)) {
                single = true;
                EXPECT_FALSE(a.hasPrefix("dwarf_equipment_shoulder_fur")) << a.where();
            }
            for (const Look& l : a.pieces) {
                // Jewel pieces (they show a mesh) have rules of their own.
                if ((l.bone != "l_shoulder" && l.bone != "r_shoulder") || !l.shown.empty()) continue;
                // Skull pads mirror the left side, the others the right.
                const bool skulls = l.model == "dwarf_equipment_shoulder_skulls.rkm2";
                EXPECT_EQ(l.mirrored, (l.bone == "r_shoulder") != skulls) << a.where() << " " << l.model;
            }
        });
        EXPECT_EQ(single, c.singlePossible) << "race " << c.race << " levels " << c.minLevel;
    }
}

TEST(EquipmentArmour, HumanBackPiecesTakeTheOffsetFixUp) {
    const std::map<std::string, std::pair<float, float>> expected = {
        {"dwarf_equipment_back_fur.rkm2", {-4.0f, 2.0f}},       {"dwarf_equipment_back_smallbackpack.rkm2", {-3.0f, 1.0f}},
        {"dwarf_equipment_back_bigbackpack.rkm2", {-5.0f, 2.0f}}, {"dwarf_equipment_back_anvil.rkm2", {-4.0f, 2.0f}},
        {"dwarf_equipment_back2_mekpack.rkm2", {-4.0f, 2.0f}},  {"dwarf_equipment_back_skulls.rkm2", {-3.0f, 1.0f}},
        {"human_equipment_heavyarmor2.rkm2", {0.0f, 0.5f}},      {"equipment_standard_good2.rkm2", {0.0f, 0.0f}},
    };
    std::set<std::string> seen;
    forEach(0, 1, 6, [&](const Armour& a) {
        for (const Look& l : a.pieces) {
            const auto it = expected.find(l.model);
            if (it == expected.end()) continue;
            seen.insert(l.model);
            EXPECT_EQ(l.offsetY, it->second.first) << a.where() << " " << l.model;
            EXPECT_EQ(l.offsetZ, it->second.second) << a.where() << " " << l.model;
        }
    });
    EXPECT_EQ(seen.size(), expected.size());
    // The dwarf's back pieces keep their own offsets.
    forEach(1, 1, 6, [](const Armour& a) {
        for (const Look& l : a.pieces) {
            if (l.model == "dwarf_equipment_back_fur.rkm2") EXPECT_EQ(l.offsetY, 0.0f) << a.where();
        }
    });
}

TEST(EquipmentArmour, DwarfHelmetStepsAndWaist) {
    bool lightAfterJewelChance = false;
    forEach(1, 1, 6, [&](const Armour& a) {
        const bool light = a.has("dwarf_equipment_helmet_addon_minerlight.rkm2");
        for (const Look& l : a.pieces) {
            // A jewel piece never survives the miner light.
            const bool helmetJewel = l.model.rfind("dwarf_equipment_helmet", 0) == 0 && l.shown.count("addon_jewel");
            if (light && a.hasPrefix("dwarf_equipment_helmet") && !a.has("dwarf_equipment_leatherhelm.rkm2")) {
                EXPECT_FALSE(helmetJewel) << a.where();
            }
        }
        if (a.has("dwarf_equipment_helmet4.rkm2")) EXPECT_FALSE(a.has("dwarf_equipment_topgoggles.rkm2")) << a.where();
        if (a.imbuedCape) EXPECT_FALSE(a.has("dwarf_equipment_waist_pouches.rkm2")) << a.where();
        if (light && (a.has("dwarf_equipment_helmet3.rkm2") || a.has("dwarf_equipment_helmet4.rkm2"))) {
            lightAfterJewelChance = true;
            // Helmet, eye pieces, light: the light stays last of the helmet's run.
            EXPECT_EQ(a.pieces[0].model.rfind("dwarf_equipment_helmet", 0), 0u) << a.where();
        }
    });
    EXPECT_TRUE(lightAfterJewelChance);
}

const armour::ArmourRow& tableRow(const armour::RaceSection& section, const std::string& table, int32_t key) {
    for (const armour::ArmourTable& t : section.tables) {
        if (t.name != table) continue;
        for (const armour::ArmourRow& row : t.rows) {
            if (row.key == key) return row;
        }
    }
    static const armour::ArmourRow none{};
    return none;
}

TEST(EquipmentArmour, TheMinerLightTakesTheJewelOutAndDestroysItDeferred) {
    const ArmourScope scope;
    // At level 10 the jewel chance (0.1 per level) always succeeds.
    const armour::ArmourRow& helmetRow = tableRow(armour::dwarfSection(), "head", 1);
    ASSERT_TRUE(helmetRow.then);
    int32_t lit = 0;
    int32_t jewelled = 0;
    for (int32_t seed = 0; seed < 100; ++seed) {
        Equipment item;
        armour::ArmourBuild build(item, 10);
        deleteDeferredObjects();
        seedLocalRandom(seed);
        Equipment* helmet = armour::makePiece(build, helmetRow.piece);
        helmetRow.then(build, helmet);
        const std::string helmetModel = helmet->modelName;
        if (helmetModel != "dwarf_equipment_helmet3.rkm2" && helmetModel != "dwarf_equipment_helmet4.rkm2") continue;
        const auto& p = item.pieces;
        const auto light = std::find_if(p.begin(), p.end(), [](const Equipment* e) {
            return e->modelName == "dwarf_equipment_helmet_addon_minerlight.rkm2";
        });
        const auto jewels = std::count_if(p.begin(), p.end(), [](const Equipment* e) {
            return e->extraTables[0].count("addon_jewel") != 0;
        });
        const bool topGoggles = std::any_of(p.begin(), p.end(), [](const Equipment* e) {
            return e->modelName == "dwarf_equipment_topgoggles.rkm2";
        });
        ASSERT_EQ(p.front(), helmet);
        EXPECT_TRUE(helmet->extraTables[1].count("addon_jewel")) << seed;
        if (helmetModel == "dwarf_equipment_helmet4.rkm2") EXPECT_FALSE(topGoggles) << seed;
        if (light != p.end()) {
            ++lit;
            EXPECT_EQ(jewels, 0) << seed;
            EXPECT_EQ(deleteDeferredObjects(), 1) << seed;
            // Before the light: the helmet and its eye pieces only.
            for (auto it = p.begin() + 1; it != light; ++it) {
                const std::string& m = (*it)->modelName;
                EXPECT_TRUE(m == "dwarf_equipment_goggles.rkm2" || m == "dwarf_equipment_bioniceye.rkm2") << seed << m;
            }
        } else {
            ++jewelled;
            EXPECT_EQ(jewels, 1) << seed;
            EXPECT_EQ(p[1]->modelName, helmetModel) << seed;
            EXPECT_EQ(deleteDeferredObjects(), 0) << seed;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(jewelled, 0);
}

TEST(EquipmentArmour, TheHornRuleNeverPairsHornsOneAndTwo) {
    const ArmourScope scope;
    const armour::ArmourRow horns[] = {{.key = 7, .weight = 1.0f, .piece = {.bone = "head", .fromHornNumbers = true}}};
    struct Case {
        int32_t level;
        std::initializer_list<int32_t> numbers;
        std::set<size_t> counts;
    };
    const Case cases[] = {{6, {1, 2, 3, 4}, {1, 2}}, {3, {3, 4}, {1, 2}}, {2, {1, 2, 3, 4}, {1}}};
    for (const Case& c : cases) {
        std::set<size_t> counts;
        std::set<std::string> models;
        for (int32_t seed = 0; seed < 30; ++seed) {
            Equipment item;
            armour::ArmourBuild build(item, c.level);
            seedLocalRandom(seed);
            armour::runAddOnTable(build, horns, c.numbers);
            counts.insert(item.pieces.size());
            EXPECT_TRUE(item.hasHorns);
            std::set<std::string> made;
            for (const Equipment* p : item.pieces) {
                EXPECT_EQ(p->extraText2, "head");
                EXPECT_TRUE(made.insert(p->modelName).second) << seed;
                models.insert(p->modelName);
            }
            EXPECT_FALSE(made.count("dwarf_equipment_helmet_addon_horns1.rkm2") &&
                         made.count("dwarf_equipment_helmet_addon_horns2.rkm2"))
                << seed;
        }
        EXPECT_EQ(counts, c.counts) << c.level;
        EXPECT_EQ(models.size(), c.numbers.size()) << c.level;
    }
}

TEST(EquipmentArmour, TheHumanHeadTableAtLevelThreeIsLoweredTwiceInCallOrder) {
    const ArmourScope scope;
    const armour::ArmourTable* head = nullptr;
    for (const armour::ArmourTable& t : armour::humanSection().tables) {
        if (std::string(t.name) == "head") head = &t;
    }
    ASSERT_TRUE(head);
    // 0.05, 0.5, 0.25, then 0.25 overfills by 0.05 (three entries lowered),
    // then the lion helm's 0.1 by 0.1 (four entries lowered).
    const float first = 0.05f / 3.0f;
    const float second = 0.1f / 4.0f;
    const std::map<float, float> expected = {{0.0f, 0.05f - first - second}, {1.0f, 0.5f - first - second},
                                             {2.0f, 0.1f},                   {3.0f, 0.25f - first - second},
                                             {4.0f, 0.25f - second}};
    Equipment item;
    armour::ArmourBuild build(item, 3);
    armour::pickRow(build, head->rows);
    ASSERT_EQ(item.weightedValues.size(), expected.size());
    for (const auto& [key, weight] : expected) EXPECT_NEAR(item.weightedValues.at(key), weight, 1e-5f) << key;
    // Below level 3 the lion helm adds nothing and lowers nothing.
    armour::ArmourBuild low(item, 2);
    armour::pickRow(low, head->rows);
    EXPECT_EQ(item.weightedValues.count(2.0f), 0u);
    EXPECT_NEAR(item.weightedValues.at(0.0f), 0.05f - first, 1e-5f);
    EXPECT_NEAR(item.weightedValues.at(4.0f), 0.25f, 1e-5f);
}

TEST(EquipmentArmour, DwarfPadJewelsAreCopiedMirroredOnTheSecondSide) {
    bool copied = false;
    forEach(1, 2, 6, [&](const Armour& a) {
        std::vector<const Look*> left;
        std::vector<const Look*> right;
        for (const Look& l : a.pieces) {
            if (l.model.rfind("dwarf_equipment_shoulder", 0) != 0 || l.shown.empty()) continue;
            (l.bone == "l_shoulder" ? left : right).push_back(&l);
        }
        if (left.empty() || right.empty()) {
            // One side only: its jewels are the first side's, never mirrored.
            for (const Look* l : left) EXPECT_FALSE(l->mirrored) << a.where();
            for (const Look* l : right) EXPECT_FALSE(l->mirrored) << a.where();
            return;
        }
        copied = true;
        ASSERT_EQ(left.size(), right.size()) << a.where();
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_FALSE(left[i]->mirrored) << a.where();
            EXPECT_TRUE(right[i]->mirrored) << a.where();
            EXPECT_EQ(left[i]->variant, right[i]->variant) << a.where();
            EXPECT_EQ(left[i]->shown, right[i]->shown) << a.where();
        }
    });
    EXPECT_TRUE(copied);
}

TEST(EquipmentArmour, RolledPieceVariantsFollowTheQualityFactor) {
    // Helmets and goggles are left to the generator's end roll: never -1,
    // always 0 where the quality factor is 0, sometimes 1 at level 6.
    const std::set<std::string> rolled = {"human_equipment_helmet1.rkm2", "human_equipment_helmet2.rkm2",
                                          "human_equipment_helmet3.rkm2", "dwarf_equipment_goggles.rkm2",
                                          "dwarf_equipment_helmet2.rkm2"};
    std::map<int32_t, std::set<int32_t>> variantsByLevel;
    for (const Armour& a : grid()) {
        for (const Look& l : a.pieces) {
            EXPECT_NE(l.variant, -1) << a.where();
            if (rolled.count(l.model)) variantsByLevel[a.level].insert(l.variant);
        }
    }
    EXPECT_EQ(variantsByLevel[2], (std::set<int32_t>{0}));
    EXPECT_EQ(variantsByLevel[6], (std::set<int32_t>{0, 1}));
}

TEST(EquipmentArmour, EveryTableAndEveryMadePieceNamesAStandInModel) {
    for (const armour::RaceSection* section : {&armour::humanSection(), &armour::dwarfSection()}) {
        for (const armour::ArmourTable& table : section->tables) {
            std::set<int32_t> keys;
            for (const armour::ArmourRow& row : table.rows) {
                EXPECT_TRUE(keys.insert(row.key).second) << section->name << " " << table.name << " key " << row.key;
                const armour::PieceRecipe& p = row.piece;
                if (!p.model || p.numberMax > 0) continue;
                const itemmodels::ItemModel* model = findModel(p.model);
                ASSERT_TRUE(model) << p.model;
                for (const auto& names : {p.show, p.hide}) {
                    for (const char* mesh : names) {
                        if (mesh) EXPECT_TRUE(hasMesh(*model, mesh)) << p.model << " " << mesh;
                    }
                }
            }
        }
    }
    std::set<std::string> made;
    for (const Armour& a : grid()) {
        for (const Look& l : a.pieces) {
            if (!made.insert(l.model).second) continue;
            const itemmodels::ItemModel* model = findModel(l.model);
            ASSERT_TRUE(model) << l.model << " " << a.where();
            for (const auto* names : {&l.shown, &l.hidden}) {
                for (const auto& [mesh, unused] : *names) EXPECT_TRUE(hasMesh(*model, mesh)) << l.model << " " << mesh;
            }
        }
    }
}

// A level 1 set worked out from a fresh generator of its seed, in the
// order of the draws: no groups and no quality roll; the variant pick, the
// waist chance and the race's extra pieces, the stats (not for a starter),
// then the name's chance and pick.
struct ReplayedArmour {
    int32_t variant = 0;
    std::vector<std::string> pieces;
    std::map<std::string, float> stats;
    int32_t draws = 0;
};

struct LevelOneCase {
    int32_t race;
    const char* waist;
    std::vector<int32_t> offered;
    int32_t starterVariant;
};

ReplayedArmour replayLevelOne(int32_t seed, const LevelOneCase& c, bool starter) {
    RandomGenerator g(seed);
    ReplayedArmour out;
    const auto next = [&] {
        ++out.draws;
        return g.next();
    };
    const auto nextInt = [&](int32_t lo, int32_t hi) {
        if (hi <= lo) return lo;
        ++out.draws;
        return g.nextInt(lo, hi);
    };
    const auto chance = [&](float p) { return next() <= static_cast<double>(p); };
    if (!c.offered.empty()) {
        const float u = static_cast<float>(static_cast<double>(0.99f) * next());
        const float each = 1.0f / static_cast<float>(c.offered.size());
        float running = 0.0f;
        for (int32_t v : c.offered) {
            running += each;
            if (running > u) {
                out.variant = v;
                break;
            }
        }
        if (starter) out.variant = c.starterVariant;
    }
    const auto roll = [&](float p, const char* model) {
        if (chance(p)) out.pieces.emplace_back(model);
    };
    const auto waist = [&] {
        if (!starter) roll(0.15f, c.waist);
    };
    switch (c.race) {
    case 100:
        roll(0.05f, "skeleton_equipment_addon_gauntlets.rkm2");
        roll(0.05f, "skeleton_equipment_addon_legarmor.rkm2");
        waist();
        break;
    case 101:
        roll(0.05f, "goblin_equipment_back_armor_addon1.rkm2");
        waist();
        break;
    case 102:
        waist();
        roll(0.1f, "mummy_equipment_addon_tunic_bottom.rkm2");
        if (chance(0.1f)) {
            out.pieces.emplace_back(chance(0.5f) ? "mummy_equipment_addon_tunic_top.rkm2"
                                                 : "mummy_equipment_addon_armor.rkm2");
        }
        break;
    default: waist(); break;
    }
    if (!starter) {
        std::vector<std::string> names = {"hpStat", "mobilityStat", "armorStat"};
        std::map<std::string, float> amounts = {{"hpStat", 50.0f}, {"armorStat", 12.0f}, {"mobilityStat", 0.15f}};
        auto& stats = out.stats;
        stats = {{"hpStat", 0.0f}, {"armorStat", 0.0f}, {"mobilityStat", 0.0f}};
        const int32_t count = nextInt(1, 2);
        for (int32_t i = 0; i < count; ++i) {
            const auto at = names.begin() + nextInt(0, static_cast<int32_t>(names.size()) - 1);
            stats[*at] = amounts[*at] / static_cast<float>(count);
            names.erase(at);
        }
        float& hp = stats["hpStat"];
        float& armor = stats["armorStat"];
        float& mobility = stats["mobilityStat"];
        if (chance(0.33f)) {
            if (chance(0.5f) && (hp > 0 || armor > 0)) {
                mobility += 0.05f;
                if (chance(0.5f) && hp > 0 && armor > 0) {
                    hp -= 6.0f;
                    armor -= 3.0f;
                } else if (chance(0.5f) && hp > 0) {
                    hp -= 12.0f;
                } else if (armor > 0) {
                    armor -= 6.0f;
                }
            } else if (mobility > 0) {
                mobility -= 0.05f;
                if (chance(0.5f)) {
                    hp += 6.0f;
                    armor += 3.0f;
                } else if (chance(0.5f)) {
                    hp += 12.0f;
                } else {
                    armor += 6.0f;
                }
            }
        }
        std::erase_if(stats,
                      [](const auto& e) { return e.second == 0.0f || (e.second < 0.0f && e.first != "mobilityStat"); });
        for (auto& [name, amount] : stats) {
            const double r = next();
            amount *= static_cast<float>(static_cast<double>(0.9f) + (static_cast<double>(1.1f) - 0.9f) * r);
        }
    }
    next();
    next();
    return out;
}

TEST(EquipmentArmour, LevelOneSetsReplayTheirDrawsByHand) {
    const ArmourScope scope;
    const LevelOneCase cases[] = {
        {0, "human_equipment_waist_pouches.rkm2", {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}, 3},
        {1, "dwarf_equipment_waist_pouches.rkm2", {0, 1, 4, 5, 6, 7, 9, 10, 11, 12, 13}, 11},
        {2, "elf_equipment_waist_pouches.rkm2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3},
        // The enemy races: no quality roll; the skeleton has no body pick.
        {100, "human_equipment_waist_pouches.rkm2", {}, 0},
        {101, "elf_equipment_waist_pouches.rkm2", {0, 1, 2, 3}, 0},
        {102, "dwarf_equipment_waist_pouches.rkm2", {0, 1}, 0},
    };
    std::set<std::string> seen;
    for (const LevelOneCase& c : cases) {
        std::vector<int32_t> seeds = {1, 7, 123456};
        for (int32_t seed = 20; seed < 40; ++seed) seeds.push_back(seed);
        for (const bool starter : {false, true}) {
            for (int32_t seed : seeds) {
                if (starter && seed >= 30) break;
                Equipment* item = newArmour(seed, 1, c.race, starter ? c.race : -1);
                const ReplayedArmour expected = replayLevelOne(seed, c, starter);
                const std::string where =
                    std::to_string(c.race) + " " + std::to_string(seed) + (starter ? " starter" : "");
                EXPECT_EQ(item->extraInt, expected.variant) << where;
                ASSERT_EQ(item->pieces.size(), expected.pieces.size()) << where;
                for (size_t i = 0; i < expected.pieces.size(); ++i) {
                    EXPECT_EQ(item->pieces[i]->modelName, expected.pieces[i]) << where;
                    seen.insert(expected.pieces[i]);
                }
                ASSERT_EQ(item->statBonuses.size(), expected.stats.size()) << where;
                for (const auto& [name, amount] : expected.stats) {
                    EXPECT_FLOAT_EQ(item->statBonuses[name], amount) << where << name;
                }
                EXPECT_EQ(item->generationDraws, expected.draws) << where;
                item->destroy();
            }
        }
    }
    // The seeds reach a waist piece of each kind and the enemies' extras.
    for (const char* model : {"human_equipment_waist_pouches.rkm2", "dwarf_equipment_waist_pouches.rkm2",
                              "elf_equipment_waist_pouches.rkm2"}) {
        EXPECT_TRUE(seen.count(model)) << model;
    }
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& m) {
        return m.rfind("skeleton_", 0) == 0 || m.rfind("goblin_", 0) == 0 || m.rfind("mummy_", 0) == 0;
    }));
}

std::string readGolden(const std::string& name) {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/equipment/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string armourDumps() {
    const std::vector<std::vector<std::string>> runs = {
        {"--seed", "1,7,123456", "--level", "1,2,3,4,5,6", "--location", "2", "--race", "0"},
        {"--seed", "1,7,123456", "--level", "1,2,3,4,5,6", "--location", "2", "--race", "1"},
        {"--seed", "1,7", "--level", "1,6", "--location", "2", "--race", "0", "--starter", "0"},
        {"--seed", "1,7", "--level", "1,6", "--location", "2", "--race", "1", "--starter", "1"},
    };
    std::string out;
    for (const auto& arguments : runs) {
        itemtools::DumpRequest request;
        std::string error;
        if (!itemtools::parseDumpArguments(arguments, request, error)) return error;
        out += "#";
        for (const std::string& a : arguments) out += " " + a;
        out += "\n" + itemtools::runDump(request) + "\n";
    }
    return out;
}

TEST(EquipmentArmour, TheGoldenHumanAndDwarfSets) {
    const ArmourScope scope;
    seedLocalRandom(321);
    const std::string dumps = armourDumps();
    const std::string golden = readGolden("armour.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(dumps, golden);

    // Another process gives the dwarf sets alike.
    const std::string arguments = "--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 1";
    FILE* pipe = ::popen((std::string(KELD_ITEM_DUMP) + " " + arguments).c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0);
    const std::string header = "# " + arguments + "\n";
    const size_t at = golden.find(header);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(golden.compare(at + header.size(), output.size(), output), 0) << output;
}

}  // namespace
}  // namespace keld
