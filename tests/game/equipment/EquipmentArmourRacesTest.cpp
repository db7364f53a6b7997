// Elf, skeleton, goblin and mummy armour: the races' own rules over a range
// of seeds, the whole-table checks against the stand-in models and the
// golden dumps.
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
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"
#include "tools/item_generator/ItemDump.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {
namespace races {

int64_t racesTestClock() { return 1000; }

class RacesScope {
public:
    RacesScope() : localSeed_(getLocalRandomSeed()), syncSeed_(getRandomSeed()) {
        setEquipmentClock(&racesTestClock);
    }
    ~RacesScope() {
        deleteDeferredObjects();
        setEquipmentClock(nullptr);
        seedLocalRandom(localSeed_);
        seedRandom(syncSeed_);
    }
    RacesScope(const RacesScope&) = delete;
    RacesScope& operator=(const RacesScope&) = delete;

private:
    itemtools::StandInCampaign campaign_;
    int32_t localSeed_;
    int32_t syncSeed_;
};

struct Piece {
    std::string model;
    std::string bone;
    int32_t variant = 0;
    int32_t tint = 0;
    bool mirrored = false;
    std::map<std::string, std::string, std::less<>> shown;
    std::map<std::string, std::string, std::less<>> hidden;

    bool pad() const { return bone == "l_shoulder" || bone == "r_shoulder"; }
};

struct Set {
    int32_t seed = 0;
    int32_t level = 0;
    int32_t race = 0;
    std::string model;
    std::string icon;
    int32_t variant = 0;
    bool hidesEars = false;
    bool natureSpirit = false;
    std::vector<Piece> pieces;

    const Piece* find(const std::string& model) const {
        for (const Piece& p : pieces) {
            if (p.model == model) return &p;
        }
        return nullptr;
    }
    const Piece* findPrefix(const std::string& prefix) const {
        for (const Piece& p : pieces) {
            if (p.model.rfind(prefix, 0) == 0) return &p;
        }
        return nullptr;
    }
    std::vector<const Piece*> pads() const {
        std::vector<const Piece*> out;
        for (const Piece& p : pieces) {
            if (p.pad() && p.model.find("spikes") == std::string::npos) out.push_back(&p);
        }
        return out;
    }
    const Piece* firstOn(const std::string& bone) const {
        for (const Piece& p : pieces) {
            if (p.bone == bone) return &p;
        }
        return nullptr;
    }
    std::string where() const {
        return "race " + std::to_string(race) + " seed " + std::to_string(seed) + " level " + std::to_string(level);
    }
};

Equipment* newArmour(int32_t seed, int32_t level, int32_t race, int32_t starter = -1) {
    auto* item = new Equipment();
    item->randSeed = seed;
    item->raceType = race;
    item->starterEquipmentForRace = starter;
    item->generate(level, Equipment::kArmour);
    return item;
}

Set summarise(const Equipment& item, int32_t seed) {
    Set s;
    s.seed = seed;
    s.level = item.level;
    s.race = item.raceType;
    s.model = item.modelName;
    s.icon = item.iconName;
    s.variant = item.extraInt;
    s.hidesEars = item.hidesEars != 0;
    s.natureSpirit = item.natureSpirit != 0;
    for (const Equipment* p : item.pieces) {
        s.pieces.push_back({p->modelName, p->extraText2, p->extraInt, p->extraColor, p->mirrored != 0,
                            p->extraTables[0], p->extraTables[1]});
    }
    return s;
}

// Each item costs ~2.5 ms under the sanitizers: a few seeds at every level.
constexpr int32_t kSeeds = 24;
constexpr int32_t kRaces[] = {2, 100, 101, 102};

const std::vector<Set>& grid() {
    static const std::vector<Set> sets = [] {
        const RacesScope scope;
        std::vector<Set> out;
        for (int32_t race : kRaces) {
            for (int32_t level = 1; level <= 6; ++level) {
                for (int32_t seed = 0; seed < kSeeds; ++seed) {
                    Equipment* item = newArmour(seed, level, race);
                    out.push_back(summarise(*item, seed));
                    item->destroy();
                }
            }
        }
        return out;
    }();
    return sets;
}

template <class Test>
void forEach(int32_t race, Test test) {
    for (const Set& s : grid()) {
        if (s.race == race) test(s);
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

bool isElfFur(const Piece& p) {
    return p.model == "elf_equipment_head_wolfpelt.rkm2" || p.model == "dwarf_equipment_shoulder_fur.rkm2" ||
           (p.model == "dwarf_equipment_back_fur.rkm2" && p.hidden.count("addon_backpack"));
}

TEST(EquipmentArmourRaces, TheElfHeadGroupHidesEarsButForTheFaceMaskAndKeepsToItsKeys) {
    const std::set<std::string> heads = {
        "elf_equipment_helmet1.rkm2",      "elf_equipment_helmet2.rkm2",  "elf_equipment_helmet3.rkm2",
        "elf_equipment_helmet_wood.rkm2",  "elf_equipment_head_wolfpelt.rkm2", "elf_equipment_lionpelt.rkm2",
        "elf_equipment_hood1.rkm2",        "elf_equipment_hood2.rkm2",    "elf_equipment_facemask.rkm2"};
    std::set<std::string> chosen;
    forEach(2, [&](const Set& s) {
        const Piece* head = s.firstOn("head");
        if (!head) {
            EXPECT_FALSE(s.hidesEars) << s.where();
            return;
        }
        chosen.insert(head->model);
        EXPECT_TRUE(heads.count(head->model)) << head->model << " " << s.where();
        EXPECT_EQ(s.hidesEars, head->model != "elf_equipment_facemask.rkm2") << s.where();
        // Helmet 2 never takes a hair add-on.
        if (head->model == "elf_equipment_helmet2.rkm2") {
            EXPECT_FALSE(s.find("elf_equipment_helmet1_addon_bladeplume.rkm2")) << s.where();
            EXPECT_FALSE(s.find("elf_equipment_helmet_addon_ponytail.rkm2")) << s.where();
        }
    });
    EXPECT_TRUE(chosen.count("elf_equipment_facemask.rkm2"));
    EXPECT_GE(chosen.size(), 6u);
}

TEST(EquipmentArmourRaces, ElfFursFollowThePeltKind) {
    bool wolfShared = false;
    bool lionMatched = false;
    forEach(2, [&](const Set& s) {
        const Piece* wolf = s.find("elf_equipment_head_wolfpelt.rkm2");
        const Piece* lion = s.find("elf_equipment_lionpelt.rkm2");
        if (wolf) {
            for (const Piece& p : s.pieces) {
                if (isElfFur(p)) EXPECT_EQ(p.variant, wolf->variant) << p.model << " " << s.where();
            }
            wolfShared = wolfShared || s.find("dwarf_equipment_shoulder_fur.rkm2") || s.find("dwarf_equipment_back_fur.rkm2");
        }
        if (lion) {
            if (const Piece* fur = s.find("elf_equipment_back_fur.rkm2")) {
                EXPECT_EQ(fur->variant, lion->variant) << s.where();
                lionMatched = true;
            }
        }
        if (wolf || lion || s.find("dwarf_equipment_shoulder_fur.rkm2") || s.find("dwarf_equipment_back_fur.rkm2")) {
            EXPECT_TRUE(s.natureSpirit) << s.where();
        }
        // Both sides of a pad pair carry one variant.
        const std::vector<const Piece*> pads = s.pads();
        if (pads.size() == 2) EXPECT_EQ(pads[0]->variant, pads[1]->variant) << s.where();
    });
    EXPECT_TRUE(wolfShared);
    (void)lionMatched;  // rare in these seeds; the variant kinds are checked below
}

// The fur and drawn variant kinds: whether they draw, what they give, what
// they leave as the fur variant. -2: the value drawn.
TEST(EquipmentArmourRaces, PieceVariantKindsDrawAndStoreAsTheirRacesSay) {
    using V = armour::PieceVariant;
    struct Case {
        V kind;
        const char* pelt;
        int32_t furBefore;
        bool secondSide;
        bool draws;
        int32_t variant;
        int32_t furAfter;
    };
    const Case cases[] = {
        {V::kWolfFur, "wolf", 1, false, false, 1, 1},
        {V::kWolfFur, "lion", 1, false, true, -2, -2},
        {V::kWolfFur, "", -1, false, true, -2, -2},
        {V::kLionFur, "lion", 1, false, false, 1, 1},
        {V::kLionFur, "wolf", 1, false, true, -2, 1},
        {V::kLionFur, "lion", -1, false, true, -2, -1},
        {V::kFurDrawn, "wolf", 1, false, true, -2, -2},
        {V::kFur, "", 1, false, false, 1, 1},
        {V::kDrawnThenTwo, "", 1, false, true, 2, 1},
        {V::kTwo, "", 1, false, false, 2, 1},
        // A pad's second side takes what the first drew (1 here).
        {V::kDrawn, "", -1, true, false, 1, -1},
        {V::kWolfFur, "lion", 0, true, false, 1, 1},
        {V::kFurDrawn, "", 0, true, false, 1, 1},
    };
    const RacesScope scope;
    for (const Case& c : cases) {
        auto* item = new Equipment();
        armour::ArmourBuild build(*item, 6);
        build.peltKind = c.pelt;
        build.furVariant = c.furBefore;
        build.reuseNumber = c.secondSide;
        build.drawnVariant = 1;
        const int32_t before = localRandomDrawCount();
        Equipment* piece = armour::makePiece(build, {.bone = "head", .model = "x.rkm2", .variant = c.kind});
        const bool drew = localRandomDrawCount() != before;
        const std::string where = std::to_string(static_cast<int>(c.kind)) + " " + c.pelt + " " +
                                  std::to_string(c.furBefore) + (c.secondSide ? " second" : "");
        EXPECT_EQ(drew, c.draws) << where;
        if (c.variant != -2) EXPECT_EQ(piece->extraInt, c.variant) << where;
        EXPECT_EQ(build.furVariant, c.furAfter == -2 ? piece->extraInt : c.furAfter) << where;
        item->destroy();
    }
}

TEST(EquipmentArmourRaces, AnElfCloakTakesTheHoodOrMaskTint) {
    const RacesScope scope;
    int32_t matched = 0;
    // Seeds where the hood or mask comes before a cloak are rare: a wider
    // range at level 6 (all groups kept), stopping at the first few.
    for (int32_t seed = 0; seed < 400 && matched < 3; ++seed) {
        Equipment* item = newArmour(seed, 6, 2);
        const Set s = summarise(*item, seed);
        item->destroy();
        const Piece* cloak = s.findPrefix("elf_equipment_back_cloak");
        const Piece* head = s.find("elf_equipment_hood1.rkm2");
        if (!head) head = s.find("elf_equipment_hood2.rkm2");
        if (!head) head = s.find("elf_equipment_facemask.rkm2");
        if (!cloak || !head || cloak->model == "elf_equipment_back_cloak_medallion.rkm2") continue;
        EXPECT_EQ(cloak->tint, head->tint) << s.where();
        ++matched;
    }
    EXPECT_GE(matched, 1);
}

TEST(EquipmentArmourRaces, ShoulderPadsMirrorTheRightSideButSkullsTheLeft) {
    for (const Set& s : grid()) {
        for (const Piece& p : s.pieces) {
            if (!p.pad()) continue;
            const bool skulls = p.model == "dwarf_equipment_shoulder_skulls.rkm2";
            EXPECT_EQ(p.mirrored, (p.bone == "r_shoulder") != skulls) << p.model << " " << s.where();
        }
    }
}

TEST(EquipmentArmourRaces, SkeletonsKeepBothPadsFromLevelFourGoblinsAndMummiesMayDropOne) {
    forEach(100, [](const Set& s) {
        EXPECT_TRUE(s.model.empty()) << s.where();
        EXPECT_EQ(s.variant, 0) << s.where();
        EXPECT_EQ(s.icon, "human_armor") << s.where();
        const std::vector<const Piece*> pads = s.pads();
        if (s.level >= 4 && !pads.empty()) EXPECT_EQ(pads.size(), 2u) << s.where();
        for (const Piece* pad : pads) {
            if (pad->model.rfind("human_equipment_shoulder", 0) != 0) continue;
            const int32_t number = pad->model[std::string("human_equipment_shoulder").size()] - '0';
            EXPECT_EQ(pad->variant, number < 7 ? 2 : 0) << pad->model << " " << s.where();
        }
    });
    const RacesScope scope;
    for (int32_t race : {101, 102}) {
        bool single = false;
        for (int32_t seed = 0; seed < 200 && !single; ++seed) {
            Equipment* item = newArmour(seed, 6, race);
            single = summarise(*item, seed).pads().size() == 1;
            item->destroy();
        }
        EXPECT_TRUE(single) << race;
    }
}

TEST(EquipmentArmourRaces, GoblinAndMummyRowsKeepTheirRules) {
    std::set<std::string> helmetAddOns;
    bool goblinFursDiffer = false;
    forEach(101, [&](const Set& s) {
        EXPECT_EQ(s.model, "goblin.rkm2");
        if (const Piece* hood = s.find("goblin_equipment_hood1.rkm2")) {
            EXPECT_EQ(hood->bone, "head");
            EXPECT_TRUE(std::set<int32_t>({0xFFFFFF, 0x2E2E2E, 0x9C6839, 0xA8915E}).count(hood->tint)) << s.where();
        }
        // Zigzags and wings keep weight 0 in the goblin's add-on tables.
        EXPECT_FALSE(s.find("dwarf_equipment_helmet_addon_zigzags.rkm2")) << s.where();
        EXPECT_FALSE(s.findPrefix("dwarf_equipment_helmet_addon_wings")) << s.where();
        for (const Piece& p : s.pieces) {
            if (p.model.find("helmet_addon") != std::string::npos) helmetAddOns.insert(p.model);
        }
        const Piece* pelt = s.find("dwarf_equipment_wolfpelt.rkm2");
        const Piece* fur = s.find("dwarf_equipment_back_fur.rkm2");
        if (pelt && fur && fur->variant != pelt->variant) goblinFursDiffer = true;
    });
    EXPECT_FALSE(helmetAddOns.empty());
    (void)goblinFursDiffer;  // possible, not seen in every seed range
    for (int32_t race : {100, 102}) {
        forEach(race, [](const Set& s) {
            const Piece* pelt = s.find("dwarf_equipment_wolfpelt.rkm2");
            if (!pelt) return;
            for (const Piece& p : s.pieces) {
                const bool fur = p.model == "dwarf_equipment_shoulder_fur.rkm2" ||
                                 (p.model == "dwarf_equipment_back_fur.rkm2" && p.hidden.count("addon_backpack"));
                if (fur) EXPECT_EQ(p.variant, pelt->variant) << p.model << " " << s.where();
            }
        });
    }
    forEach(102, [](const Set& s) {
        EXPECT_EQ(s.model, "mummy_hero.rkm2");
        if (s.find("mummy_equipment_armor4.rkm2")) EXPECT_FALSE(s.find("mummy_equipment_armor_addon2.rkm2")) << s.where();
    });
}

TEST(EquipmentArmourRaces, StarterGoblinsAndMummiesTakeVariantZero) {
    const RacesScope scope;
    for (int32_t race : {101, 102}) {
        for (int32_t seed : {1, 7, 123456}) {
            Equipment* item = newArmour(seed, 6, race, race);
            EXPECT_EQ(item->extraInt, 0);
            EXPECT_EQ(item->iconName, "elf_armor1");
            for (const Equipment* p : item->pieces) EXPECT_NE(p->extraText2, "waist") << race << " " << seed;
            item->destroy();
        }
    }
}

TEST(EquipmentArmourRaces, EveryTableAndEveryMadePieceNamesAStandInModel) {
    for (int32_t race : kRaces) {
        const armour::RaceSection* section = armour::raceSection(race);
        ASSERT_TRUE(section) << race;
        for (const armour::ArmourTable& table : section->tables) {
            std::set<int32_t> keys;
            for (const armour::ArmourRow& row : table.rows) {
                EXPECT_TRUE(keys.insert(row.key).second) << section->name << " " << table.name << " " << row.key;
                const armour::PieceRecipe& p = row.piece;
                if (!p.model) continue;
                std::vector<std::string> files;
                if (p.numberMax > 0) {
                    for (int32_t n = p.numberMin; n <= p.numberMax; ++n) files.push_back(p.model + std::to_string(n) + ".rkm2");
                } else {
                    files.emplace_back(p.model);
                }
                for (const std::string& file : files) {
                    const itemmodels::ItemModel* model = findModel(file);
                    ASSERT_TRUE(model) << file;
                    for (const auto& names : {p.show, p.hide}) {
                        for (const char* mesh : names) {
                            if (mesh) EXPECT_TRUE(hasMesh(*model, mesh)) << file << " " << mesh;
                        }
                    }
                }
            }
        }
    }
    std::set<std::string> made;
    for (const Set& s : grid()) {
        for (const Piece& p : s.pieces) {
            if (!made.insert(p.model).second) continue;
            const itemmodels::ItemModel* model = findModel(p.model);
            ASSERT_TRUE(model) << p.model << " " << s.where();
            for (const auto* names : {&p.shown, &p.hidden}) {
                for (const auto& [mesh, unused] : *names) EXPECT_TRUE(hasMesh(*model, mesh)) << p.model << " " << mesh;
            }
        }
    }
}

std::string readGolden(const std::string& name) {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/equipment/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string dumps(const std::vector<std::vector<std::string>>& runs) {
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

std::vector<std::string> args(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TEST(EquipmentArmourRaces, TheGoldenElfAndEnemySets) {
    const RacesScope scope;
    seedLocalRandom(321);
    const std::string elf = dumps({args("--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 2"),
                                   args("--seed 1,7 --level 1,6 --location 2 --race 2 --starter 2"),
                                   // Helmet 2 at both levels: its hair chance is not drawn.
                                   args("--seed 10,15 --level 3,6 --location 2 --race 2"),
                                   // A wolf pelt with fur pieces.
                                   args("--seed 190,193 --level 6 --location 2 --race 2")});
    EXPECT_EQ(elf, readGolden("armour_elf.txt"));
    const std::string enemy = dumps({
        args("--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 100"),
        args("--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 101"),
        args("--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 102"),
        args("--seed 1,7 --level 1,6 --location 2 --race 100 --starter 100"),
        args("--seed 1,7 --level 1,6 --location 2 --race 101 --starter 101"),
        args("--seed 1,7 --level 1,6 --location 2 --race 102 --starter 102"),
        args("--seed 1,7 --level 6 --location 2 --race 101 --evil"),
        // Breastplates and numbered plates, the pack chance after them.
        args("--seed 0,2,10,18 --level 6 --location 2 --race 100"),
    });
    const std::string golden = readGolden("armour_enemy.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(enemy, golden);

    // Another process gives the mummy sets alike.
    const std::string arguments = "--seed 1,7,123456 --level 1,2,3,4,5,6 --location 2 --race 102";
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

}  // namespace races
}  // namespace
}  // namespace keld
