// Right-hand items: the family table (with models that exist), the families'
// looks and stats, the weapon step, the bonus step (replayed by hand for the
// axe), the bounded penalty, the unknown type, piece variants and forged
// copies of weapons. A weapon item is costly to build (four weapons with
// their stats), so each check walks few seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"
#include "tools/item_generator/ItemDump.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {

int64_t rightHandClock() { return 1000; }

// The weapons as the family branch left them, copied before the bonus step.
struct BranchWeapons {
    SVWeapon* basic = nullptr;
    SVWeapon* heavy = nullptr;
};

void keepBranchWeapons(Equipment& item, void* context) {
    auto* kept = static_cast<BranchWeapons*>(context);
    kept->basic = new SVWeapon(item.weapon.get());
    if (item.heavyWeapon) kept->heavy = new SVWeapon(item.heavyWeapon.get());
}

class RightHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSeed_ = getLocalRandomSeed();
        setEquipmentClock(&rightHandClock);
    }
    void TearDown() override {
        clear();
        setEquipmentClock(nullptr);
        seedLocalRandom(savedSeed_);
    }
    void clear() {
        for (Equipment* item : made_) item->destroy();
        for (BranchWeapons* b : branches_) {
            if (b->basic) b->basic->destroy();
            if (b->heavy) b->heavy->destroy();
            delete b;
        }
        made_.clear();
        branches_.clear();
        deleteDeferredObjects();
    }
    Equipment* make(int32_t seed, int32_t level, int32_t type, int32_t evil = 0, int32_t starter = -1,
                    int32_t version = 1) {
        auto* item = new Equipment();
        item->randSeed = seed;
        item->equipmentType = type;
        item->evil = evil;
        item->starterEquipmentForRace = starter;
        item->version = version;
        auto* kept = new BranchWeapons();
        item->weaponBranchHook = keepBranchWeapons;
        item->weaponBranchContext = kept;
        item->generate(level, Equipment::kRightHand);
        made_.push_back(item);
        branches_.push_back(kept);
        return item;
    }
    const BranchWeapons& branch() const { return *branches_.back(); }

    test::TestGameState state_;
    itemtools::StandInCampaign campaign_;
    std::vector<Equipment*> made_;
    std::vector<BranchWeapons*> branches_;

private:
    int32_t savedSeed_ = 0;
};

bool shows(const Equipment& look, const std::string& mesh) { return look.extraTables[0].count(mesh) != 0; }

const Equipment* pieceWith(const Equipment& item, const std::string& model) {
    for (const Equipment* p : item.pieces) {
        if (p->modelName == model) return p;
    }
    return nullptr;
}

TEST_F(RightHandTest, TheSixteenFamiliesFollowTheirTable) {
    // -1: set by the handle, head or blade.
    const struct {
        int32_t family;
        std::vector<std::string> names;
        std::string baseName;
        std::set<std::string> icons;
        int twoHanded, usesArrows, leftHanded, usesLeftHand, rangedStance;
    } rows[] = {
        {0, {"Axe"}, "", {"axe", "axe_2handed"}, -1, 0, 0, 0, 0},
        {1, {"Hammer"}, "", {"hammer", "hammer_2handed"}, -1, 0, 0, 0, 0},
        {2, {"Club"}, "", {"club"}, 0, 0, 0, 0, 0},
        {3, {"Double Sword", "Sword"}, "", {"sword", "sword_2handed", "sword_curved", "angel_sword", "double_sword"}, -1, 0, 0, 0, 0},
        {4, {"Emerald Sword"}, "", {"greenblade"}, 0, 0, 0, 0, 0},
        {5, {"Shortbow"}, "Bow", {"bow"}, 0, 1, 1, 0, 0},
        {6, {"Longbow", "Magic Bow"}, "Bow", {"bow"}, 1, 1, 0, 1, 1},
        {7, {"Crossbow"}, "", {"crossbow"}, 1, 1, 0, 1, 1},
        {8, {"Blunderbuss", "Repeater Rifle", "Rifle"}, "Gun", {"blunderbuss", "repeater_rifle", "rifle"}, 1, 0, 0, 1, 1},
        {9, {"Mace"}, "", {"mace", "mace_2handed"}, -1, 0, 0, 0, 0},
        {10, {"Pick"}, "", {"pick", "pick_2handed"}, -1, 0, 0, 0, 0},
        {11, {"Scythe"}, "", {"scythe"}, 1, 0, 0, 0, 0},
        {12, {"Spear"}, "", {"spear"}, 1, 0, 0, 0, 0},
        {13, {"Staff"}, "", {"staff", "staff2"}, 1, 0, 0, 0, 0},
        {14, {"Blade"}, "", {"sword"}, 0, 0, 0, 0, 0},
        {15, {"Double Sword"}, "", {"double_sword"}, 1, 0, 0, 0, 0},
    };
    std::map<std::string, std::set<std::string>> meshes;
    for (const auto& model : itemmodels::itemModels()) meshes[model.file].insert(model.meshes.begin(), model.meshes.end());
    auto modelExists = [&](const Equipment& look, const std::string& where) {
        const auto found = meshes.find(look.modelName);
        ASSERT_NE(found, meshes.end()) << where << " " << look.modelName;
        for (const auto& [mesh, unused] : look.extraTables[0]) {
            EXPECT_EQ(found->second.count(mesh), 1u) << where << " " << look.modelName << " " << mesh;
        }
    };
    for (const auto& row : rows) {
        for (int32_t seed = 0; seed < 4; ++seed) {
            const Equipment* item = make(seed, seed % 3 == 0 ? 3 : 6, row.family, seed % 2);
            const std::string where = std::to_string(row.family) + " seed " + std::to_string(seed);
            EXPECT_EQ(item->family, row.family) << where;
            const auto named = std::find_if(row.names.begin(), row.names.end(), [&](const std::string& n) {
                return item->getName().find(n) != std::string::npos;
            });
            ASSERT_NE(named, row.names.end()) << where << " " << item->getName();
            EXPECT_EQ(item->baseName, row.baseName.empty() ? *named : row.baseName) << where;
            EXPECT_EQ(row.icons.count(item->iconName), 1u) << where << " " << item->iconName;
            modelExists(*item, where);
            for (const Equipment* p : item->pieces) modelExists(*p, where);
            if (row.twoHanded != -1) EXPECT_EQ(item->twoHanded, row.twoHanded) << where;
            EXPECT_EQ(item->usesArrows, row.usesArrows) << where;
            EXPECT_EQ(item->leftHanded, row.leftHanded) << where;
            EXPECT_EQ(item->usesLeftHand, row.usesLeftHand) << where;
            EXPECT_EQ(item->rangedStance, row.rangedStance) << where;
            EXPECT_TRUE(item->perks.empty()) << where;
            ASSERT_NE(item->weapon.get(), nullptr) << where;
            EXPECT_LE(item->weapon->armorPiercing, 100.0f) << where;
            if (item->heavyWeapon) EXPECT_LE(item->heavyWeapon->armorPiercing, 100.0f) << where;
            EXPECT_TRUE(item->weapon->basicAttack && item->weapon->cooldownFromAnimation) << where;
            EXPECT_EQ(item->weapon->item, static_cast<IWeaponItem*>(const_cast<Equipment*>(item))) << where;
            if (row.family == 5) {
                EXPECT_EQ(item->heavyWeapon.get(), nullptr);
            } else {
                ASSERT_NE(item->heavyWeapon.get(), nullptr) << where;
                EXPECT_TRUE(item->heavyWeapon->heavyHit && item->heavyWeapon->cooldownFromAnimation) << where;
            }
        }
        clear();
    }
}

TEST_F(RightHandTest, AStarterIsAPlainSwordWithoutDamageOrBonus) {
    for (int32_t type : {-1, 7}) {
        for (int32_t seed = 0; seed < 10; ++seed) {
            const Equipment* item = make(seed * 37 + 5, 1 + seed % 6, type, seed % 2, 0);
            EXPECT_EQ(item->family, 3);
            EXPECT_EQ(item->iconName, "sword");
            EXPECT_EQ(item->modelName, "sword_handle02.rkm2");
            const Equipment* blade = pieceWith(*item, "sword_blades.rkm2");
            ASSERT_NE(blade, nullptr) << seed;
            EXPECT_TRUE(shows(*blade, "1"));
            EXPECT_TRUE(shows(*pieceWith(*item, "sword_pommels.rkm2"), "1"));
            EXPECT_TRUE(shows(*pieceWith(*item, "sword_hilts.rkm2"), "1"));
            EXPECT_EQ(pieceWith(*item, "sword_hilt_skull_addon.rkm2"), nullptr);
            for (const SVWeapon* w : {item->weapon.get(), item->heavyWeapon.get()}) {
                EXPECT_EQ(w->minDamage, 0.0f);
                EXPECT_EQ(w->maxDamage, 0.0f);
            }
            // No bonus: the final values are the branch's.
            EXPECT_EQ(item->weapon->criticalChance, branch().basic->criticalChance);
            EXPECT_EQ(item->weapon->staminaCost, branch().basic->staminaCost);
            EXPECT_EQ(item->weapon->armorPiercing, branch().basic->armorPiercing);
        }
        clear();
    }
}

TEST_F(RightHandTest, TheFamilyDrawFollowsItsWeights) {
    std::map<int32_t, int32_t> low;
    std::map<int32_t, int32_t> six;
    for (int32_t seed = 0; seed < 40; ++seed) {
        if (seed < 20) ++low[make(seed, 1 + seed % 2, -1)->family];
        ++six[make(seed, 6, -1)->family];
        if (seed < 5) EXPECT_EQ(make(seed, 3, 7)->family, 7);
        if (seed % 20 == 19) clear();
    }
    EXPECT_EQ(low[14], 0);
    // Weight 0.4 at level 6: 16 of 40 expected.
    EXPECT_GT(six[14], 7);
    EXPECT_LT(six[14], 25);
    EXPECT_GT(low[3], 2);
}

// Every family is drawn about as often as its weight says, the first and the
// last of the table too, over many seeds (the draw alone: a whole weapon item
// is costly to build). Rows: level and version; the sword's and the special
// blade's weights, the fourteen others sharing the rest.
TEST_F(RightHandTest, EveryFamilyIsDrawnInProportionToItsWeight) {
    // The items' family is this draw, the first of the seeded stream.
    for (int32_t seed = 0; seed < 4; ++seed) {
        const int32_t family = make(seed, 1 + seed, -1)->family;
        auto* alone = new Equipment();
        alone->level = 1 + seed;
        seedLocalRandom(seed);
        EXPECT_EQ(drawRightHandFamily(*alone), family) << seed;
        alone->destroy();
    }
    const struct {
        int32_t level, version;
        double sword, special;
    } rows[] = {{1, 1, 0.2, 0.0}, {2, 0, 0.25, 0.0}, {6, 1, 0.2, 0.4}};
    constexpr int32_t kSeeds = 6000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        auto* item = new Equipment();
        item->level = row.level;
        item->version = row.version;
        std::array<int32_t, 16> drawn{};
        for (int32_t seed = 0; seed < kSeeds; ++seed) {
            seedLocalRandom(seed * 7919 + 13);
            const int32_t family = drawRightHandFamily(*item);
            ASSERT_GE(family, 0);
            ASSERT_LT(family, 16);
            ++drawn[size_t(family)];
        }
        item->destroy();
        const double other = (1.0 - row.sword - row.special) / 14.0;
        for (int32_t family = 0; family < 16; ++family) {
            const double weight = family == 3 ? row.sword : family == 14 ? row.special : other;
            // The draw runs over [0, 0.99): the last family loses 0.01.
            const double expected = kSeeds * (family == 15 ? weight - 0.01 : weight) / 0.99;
            EXPECT_NEAR(drawn[size_t(family)], expected, 5.0 * std::sqrt(expected) + 1.0) << "family " << family;
        }
    }
}

TEST_F(RightHandTest, AGunNeverRollsTheStaminaBonusOrPenalty) {
    int32_t doubled = 0;
    for (int32_t seed = 0; seed < 30; ++seed) {
        const Equipment* item = make(seed, 6, 8);
        // Kind 1 is the only one that moves the basic cooldown.
        EXPECT_EQ(item->weapon->cooldownMultiplier, branch().basic->cooldownMultiplier) << seed;
        const float gained = item->weapon->minDamage - branch().basic->minDamage;
        if (gained > std::max(2.5f, branch().basic->minDamage * 0.4f) * 6.0f * 0.5f * 1.5f) ++doubled;
        if (seed % 20 == 19) clear();
    }
    // Kind 0 applied twice for a gun that drew kinds 0 and 1.
    EXPECT_GT(doubled, 0);
}

// Damage, armour piercing and critical chance all far too small: every kind
// but 1 is excluded, and a gun reads 1 as 0.
void ruinGun(Equipment& item, void*) {
    item.weapon->setDamage(-1000.0f, -1000.0f);
    item.weapon->setStat("armorPiercing", -1000.0f);
    item.weapon->setStat("criticalChance", -1.0f);
}

TEST_F(RightHandTest, APenaltyThatFindsNoKindEndsWithoutOne) {
    int32_t exceptional = 0;
    for (int32_t seed = 0; seed < 30; ++seed) {
        auto* item = new Equipment();
        made_.push_back(item);
        item->randSeed = seed;
        item->equipmentType = 8;
        item->weaponBranchHook = ruinGun;
        item->generate(6, Equipment::kRightHand);
        // Without an exceptional roll no penalty is sought; with one, the
        // kinds run out and nothing is taken away.
        if (item->weapon->criticalChance > -1.0f + 0.3f + 1e-4f || item->weapon->armorPiercing > -1000.0f + 60.0f + 1e-3f ||
            item->weapon->minDamage > -1000.0f + 2 * 15.0f + 1e-3f)
            ++exceptional;
        EXPECT_GE(item->weapon->minDamage, -1000.0f) << seed;
        EXPECT_GE(item->weapon->armorPiercing, -1000.0f) << seed;
    }
    EXPECT_GT(exceptional, 0);
}

TEST_F(RightHandTest, HandlesAndHeadsDecideTwoHandsAndReach) {
    int32_t large = 0;
    std::set<std::string> handles;
    for (int32_t seed = 0; seed < 14; ++seed) {
        const Equipment* hammer = make(seed, 3, 1);
        if (pieceWith(*hammer, "hammers_large.rkm2")) {
            ++large;
            EXPECT_TRUE(hammer->twoHanded) << seed;
            EXPECT_EQ(hammer->iconName, "hammer_2handed");
            EXPECT_TRUE(hammer->modelName == "hammer_handle05.rkm2" || hammer->modelName == "hammer_handle06.rkm2" ||
                        hammer->modelName == "hammer_handle07.rkm2")
                << hammer->modelName;
        }
        for (int32_t family : {0, 9, 10}) {
            const Equipment* item = make(seed, 3, family);
            const BranchWeapons& b = branch();
            handles.insert(item->modelName);
            const std::string& m = item->modelName;
            const bool five = m.find("handle05") != std::string::npos;
            const bool longer = m.find("handle06") != std::string::npos || m.find("handle07") != std::string::npos;
            EXPECT_EQ(item->twoHanded != 0, five || longer) << family << " " << m;
            if (five || longer) {
                EXPECT_EQ(b.basic->range, 60.0f) << m;
                EXPECT_EQ(b.basic->maxRange, five ? 60.0f : 80.0f) << m;
                EXPECT_EQ(b.heavy->range, 0.0f) << m;
                EXPECT_EQ(b.heavy->maxRange, five ? 100.0f : 120.0f) << m;
            } else {
                EXPECT_EQ(b.basic->range, 0.0f) << m;
            }
        }
        if (seed % 10 == 9) clear();
    }
    EXPECT_GT(large, 0);
    EXPECT_EQ(handles.size(), 9u);
}

TEST_F(RightHandTest, BranchStatsOfChosenFamilies) {
    bool oneHandedAxe = false, magicBow = false, repeater = false;
    for (int32_t seed = 0; seed < 12; ++seed) {
        const Equipment* axe = make(seed, 3, 0);
        if (!axe->twoHanded) {
            oneHandedAxe = true;
            const BranchWeapons& b = branch();
            EXPECT_EQ(b.basic->minDamage, 9.0f);
            EXPECT_FLOAT_EQ(b.basic->criticalChance, 0.15f);
            EXPECT_EQ(b.basic->staminaCost, 8.0f);
            EXPECT_EQ(b.heavy->minDamage, 5.0f);
            EXPECT_EQ(b.heavy->force, 100.0f);
            EXPECT_EQ(b.heavy->effectArc, 120.0f);
            EXPECT_FLOAT_EQ(b.heavy->stunChance, 0.25f);
            EXPECT_EQ(b.heavy->stunTime, 5.0f);
        }
        const Equipment* bow = make(seed, 3, 6);
        if (shows(*bow, "4")) {
            magicBow = true;
            EXPECT_NE(bow->getName().find("Magic Bow"), std::string::npos);
            EXPECT_EQ(bow->baseName, "Bow");
            for (const SVWeapon* w : {bow->weapon.get(), bow->heavyWeapon.get()}) {
                EXPECT_EQ(w->getDamageType(), 11);
                EXPECT_EQ(w->projectileRef, 4);
            }
            const std::set<int32_t> light = {0xFFFFFF, 0x000000, 0xFFAAAB, 0x97F1FF, 0xEEFFAF, 0xA6FFAA};
            EXPECT_EQ(light.count(bow->extraColor), 1u);
        } else {
            EXPECT_EQ(bow->weapon->projectileRef, 1);
            EXPECT_EQ(bow->extraColor, 0xFFFFFF);
        }
        const Equipment* gun = make(seed, 2, 8);
        if (gun->modelName == "weapon_dwarf_repeaterrifle.rkm2") {
            repeater = true;
            const BranchWeapons& b = branch();
            EXPECT_EQ(b.basic->range, 1300.0f);
            EXPECT_EQ(b.basic->getGroupSize(), 5);
            EXPECT_EQ(b.basic->reloadDuration, 5.0f);
            EXPECT_EQ(b.heavy->minDamage, 32.0f);
            EXPECT_EQ(b.heavy->force, 350.0f);
            EXPECT_TRUE(b.basic->isGun && b.heavy->isGun);
        }
        if (seed % 10 == 9) clear();
    }
    EXPECT_TRUE(oneHandedAxe && magicBow && repeater);
}

TEST_F(RightHandTest, ClubsRollTheQualityTextureButBoneClubsNever) {
    std::map<std::string, std::set<int32_t>> variants;
    for (int32_t seed = 0; seed < 36; ++seed) {
        const Equipment* club = make(seed, 6, 2, seed % 3 == 0);
        variants[club->modelName].insert(club->extraInt);
        if (club->modelName == "clubs.rkm2") EXPECT_TRUE(shows(*club, "club"));
    }
    EXPECT_EQ(variants["clubs.rkm2"], (std::set<int32_t>{0, 1}));
    EXPECT_EQ(variants["battle_clubs.rkm2"], (std::set<int32_t>{0, 1}));
    EXPECT_EQ(variants["undead_bone_clubs.rkm2"], (std::set<int32_t>{0}));
}

TEST_F(RightHandTest, AnUnknownTypeIsAPlainSwordWithTheFrameDefaults) {
    for (int32_t seed = 0; seed < 10; ++seed) {
        const Equipment* item = make(seed, 4, 20, 1);
        EXPECT_EQ(item->baseName, "Sword");
        EXPECT_TRUE(item->iconName == "sword" || item->iconName == "angel_sword" || item->iconName == "sword_curved" ||
                    (item->iconName == "sword" && item->twoHanded))
            << item->iconName;
        EXPECT_EQ(item->modelName.rfind("sword_handle", 0), 0u);
        EXPECT_EQ(item->modelName == "2sided_sword.rkm2", false);
        bool blade = false;
        for (const Equipment* p : item->pieces) blade = blade || p->modelName.rfind("sword_blades", 0) == 0;
        EXPECT_TRUE(blade) << seed;
        const BranchWeapons& b = branch();
        EXPECT_EQ(b.basic->minDamage, 5.0f);
        EXPECT_EQ(b.basic->staminaCost, 5.0f);
        EXPECT_EQ(b.basic->maxRange, 50.0f);
        EXPECT_EQ(b.basic->effectArc, 80.0f);
        EXPECT_EQ(b.basic->shakeStrength, 6.0f);
        EXPECT_TRUE(b.basic->coneStrike);
        EXPECT_EQ(b.basic->attackAnimation, "combo_attack");
        EXPECT_TRUE(b.basic->comboAttack);
        EXPECT_EQ(b.heavy->minDamage, 0.0f);
        EXPECT_EQ(b.heavy->staminaCost, 50.0f);
        EXPECT_EQ(b.heavy->force, 100.0f);
        EXPECT_EQ(b.heavy->armorPiercing, 35.0f);
        EXPECT_EQ(b.heavy->cooldownMultiplier, 5.0f);
        EXPECT_EQ(b.heavy->shootThrough, 1.0f);
        EXPECT_FLOAT_EQ(b.heavy->stunChance, 0.5f);
        EXPECT_EQ(b.heavy->blockDrain, 1.0f);
        EXPECT_EQ(b.heavy->attackAnimation, "heavyattack");
    }
}

TEST_F(RightHandTest, PiecesWithoutAVariantRollTheQualityTexture) {
    std::set<int32_t> pommels;
    for (int32_t seed = 0; seed < 6; ++seed) {
        for (int32_t level : {1, 6}) {
            const Equipment* staff = make(seed, level, 13);
            EXPECT_EQ(staff->pieces.at(0)->extraInt, 0) << "the staff head keeps its variant";
            const Equipment* axe = make(seed, level, 0);
            for (const Equipment* p : axe->pieces) {
                if (level == 1) EXPECT_EQ(p->extraInt, 0);
                if (level == 6) pommels.insert(p->extraInt);
            }
        }
    }
    EXPECT_EQ(pommels, (std::set<int32_t>{0, 1}));
}

TEST_F(RightHandTest, AForgedItemTakesCopiesOfTheForgedWeapons) {
    const Equipment* source = make(7, 6, 7);
    auto* item = new Equipment();
    made_.push_back(item);
    item->randSeed = 3;
    item->equipmentType = 2;
    item->forgedStatsData = source->serializeProperties();
    item->generate(1, Equipment::kRightHand);
    EXPECT_EQ(item->getName(), source->getName());
    ASSERT_NE(item->weapon.get(), nullptr);
    ASSERT_NE(item->heavyWeapon.get(), nullptr);
    EXPECT_NE(item->weapon.get(), source->weapon.get());
    EXPECT_EQ(item->weapon->item, static_cast<IWeaponItem*>(item));
    EXPECT_EQ(item->heavyWeapon->item, static_cast<IWeaponItem*>(item));
    for (const auto& [mine, theirs] : {std::pair{item->weapon.get(), source->weapon.get()},
                                       std::pair{item->heavyWeapon.get(), source->heavyWeapon.get()}}) {
        EXPECT_EQ(mine->minDamage, theirs->minDamage);
        EXPECT_EQ(mine->armorPiercing, theirs->armorPiercing);
        EXPECT_EQ(mine->range, theirs->range);
        EXPECT_EQ(mine->cooldownMultiplier, theirs->cooldownMultiplier);
        EXPECT_EQ(mine->projectileType, theirs->projectileType);
        EXPECT_EQ(mine->hitSounds, theirs->hitSounds);
    }
}

TEST_F(RightHandTest, ASavedWeaponLoadsAsTheSameItem) {
    for (int32_t family = 0; family < 16; ++family) {
        const Equipment* item = make(123456, 5, family, 1);
        auto* loaded = new Equipment(item->serializeProperties());
        made_.push_back(loaded);
        EXPECT_EQ(itemtools::dumpEquipment(*loaded), itemtools::dumpEquipment(*item)) << family;
    }
}

// The axe replayed by hand from a fresh generator of its seed, in the order
// of draws of the right-hand branch and the generator's frame (name aside).
struct AxeReplay {
    bool twoHanded = false;
    std::string handle;
    int32_t variant = 0, pommel = 0, head = 0, pommelVariant = 0, headVariant = 0;
    float min = 0, stamina = 0, cooldown = 1, pierce = 0, crit = 0;
    float heavyMin = 0, heavyStamina = 0, heavyCrit = 0;
};

float drawFloat(RandomGenerator& g, float lo, float hi) {
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * g.next());
}

// A kind from those listed, all with equal weight.
int32_t pickEqual(RandomGenerator& g, const std::vector<int32_t>& kinds) {
    const float r = drawFloat(g, 0.0f, 0.99f);
    const float each = 1.0f / static_cast<float>(kinds.size());
    float running = 0.0f;
    for (int32_t k : kinds) {
        running += each;
        if (running > r) return k;
    }
    return 0;
}

AxeReplay replayAxe(int32_t seed, int32_t level) {
    RandomGenerator g(seed);
    const float L = static_cast<float>(level);
    const float qf = level < 3 ? 0.0f : static_cast<float>(0.1 + (level - 3) * 0.15);
    AxeReplay a;
    const char* handles[] = {"axe_handle.rkm2",      "hammer_handle01.rkm2", "hammer_handle02.rkm2",
                             "hammer_handle03.rkm2", "hammer_handle04.rkm2", "hammer_handle05.rkm2",
                             "hammer_handle06.rkm2", "hammer_handle07.rkm2"};
    const float r = drawFloat(g, 0.0f, 0.99f);
    float running = 0.0f;
    for (int i = 0; i < 8; ++i) {
        running += i == 0 ? 0.16f : 0.12f;
        if (running > r) {
            a.handle = handles[i];
            break;
        }
    }
    a.twoHanded = a.handle >= "hammer_handle05.rkm2";
    if (qf > 0 && g.next() <= qf) a.variant = 1;
    a.pommel = g.nextInt(1, 7);
    a.head = g.nextInt(1, 5);
    if (a.twoHanded) {
        a.min = 2 * L + 13, a.crit = 0.15f, a.stamina = 15, a.heavyStamina = 75, a.heavyCrit = 0.25f, a.heavyMin = 15;
    } else {
        a.min = L + 6, a.crit = 0.15f, a.stamina = 8, a.heavyStamina = 65, a.heavyCrit = 0.2f, a.heavyMin = 5;
    }
    const float m0 = a.min, s0 = a.stamina, a0 = a.pierce, c0 = a.crit;
    auto clampCrit = [](float c) { return std::min(0.5f, std::max(-1.0f, c)); };
    auto noBelowZero = [](float v) { return std::max(0.0f, v); };
    const int32_t count = g.nextInt(1, 2);
    const float share = 1.0f / static_cast<float>(count);
    std::vector<int32_t> candidates = {0, 1, 2, 3};
    std::vector<int32_t> applied;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = candidates[static_cast<size_t>(g.nextInt(0, static_cast<int32_t>(candidates.size()) - 1))];
        if (k == 0) {
            const float v = std::max(2.5f, m0 * 0.4f) * share * L;
            a.min += v;
            a.heavyMin += v;
        } else if (k == 1) {
            const float v = std::max(1.0f, s0 * 0.2f) * share * L;
            a.stamina = noBelowZero(a.stamina - v);
            a.heavyStamina = noBelowZero(a.heavyStamina - v);
            a.cooldown = noBelowZero(a.cooldown - a.cooldown * 0.05f * share * L);
        } else if (k == 2) {
            a.pierce += std::max(10.0f, a0 * 0.35f) * share * L;
        } else {
            const float v = std::max(0.05f, c0 * 0.25f) * share * L;
            a.crit = clampCrit(a.crit + v);
            a.heavyCrit = clampCrit(a.heavyCrit + v);
        }
        applied.push_back(k);
        candidates.erase(std::find(candidates.begin(), candidates.end(), k));
    }
    if (g.next() <= 0.15) {
        std::sort(applied.begin(), applied.end());
        const int32_t k = pickEqual(g, applied);
        if (k == 0) a.min += std::max(1.0f, m0 * 0.2f) * L;
        if (k == 1) {
            a.stamina = noBelowZero(a.stamina - std::max(0.5f, s0 * 0.1f) * L);
            a.cooldown = noBelowZero(a.cooldown - a.cooldown * 0.025f * share * L);
        }
        if (k == 2) a.pierce += std::max(5.0f, a0 * 0.32f) * L;
        if (k == 3) a.crit = clampCrit(a.crit + std::max(0.025f, c0 * 0.12f) * L);
        std::set<int32_t> excluded;
        int32_t last = k;
        for (;;) {
            std::vector<int32_t> table;
            for (int32_t kind = 0; kind < 4; ++kind) {
                if (kind != last && !excluded.count(kind)) table.push_back(kind);
            }
            const int32_t kind = pickEqual(g, table);
            last = kind;
            if (kind == 1) {
                a.stamina += std::max(0.5f, s0 * 0.1f) * L;
                a.cooldown += a.cooldown * 0.025f * share * L;
                break;
            }
            // The critical penalty is not multiplied by the level.
            const float p = kind == 0 ? std::max(1.0f, m0 * 0.15f) * L
                            : kind == 2 ? std::max(5.0f, a0 * 0.32f) * L
                                        : std::max(0.025f, c0 * 0.12f);
            float& value = kind == 0 ? a.min : kind == 2 ? a.pierce : a.crit;
            if (value - p < 0) {
                excluded.insert(kind);
                continue;
            }
            value -= p;
            break;
        }
    }
    a.pierce = std::min(a.pierce, 100.0f);
    if (qf > 0 && g.next() <= qf) a.pommelVariant = 1;
    if (qf > 0 && g.next() <= qf) a.headVariant = 1;
    return a;
}

TEST_F(RightHandTest, AxesMatchTheirHandReplay) {
    std::vector<int32_t> seeds = {1, 7, 123456};
    for (int32_t s = 0; s < 12; ++s) seeds.push_back(s * 7919 + 11);
    for (int32_t seed : seeds) {
        for (int32_t level : {1, 3, 6}) {
            const AxeReplay a = replayAxe(seed, level);
            const Equipment* item = make(seed, level, 0);
            const std::string where = std::to_string(seed) + " level " + std::to_string(level);
            ASSERT_EQ(item->modelName, a.handle) << where;
            EXPECT_EQ(item->twoHanded != 0, a.twoHanded) << where;
            EXPECT_EQ(item->extraInt, a.variant) << where;
            ASSERT_EQ(item->pieces.size(), 2u);
            EXPECT_TRUE(shows(*item->pieces[0], std::to_string(a.pommel))) << where;
            EXPECT_TRUE(shows(*item->pieces[1], std::to_string(a.head))) << where;
            EXPECT_EQ(item->pieces[1]->extraText2, a.handle == "axe_handle.rkm2" ? "blade" : "hammer");
            EXPECT_EQ(item->pieces[0]->extraInt, a.pommelVariant) << where;
            EXPECT_EQ(item->pieces[1]->extraInt, a.headVariant) << where;
            const SVWeapon& w = *item->weapon.get();
            const SVWeapon& h = *item->heavyWeapon.get();
            EXPECT_NEAR(w.minDamage, a.min, 1e-3f) << where;
            EXPECT_NEAR(w.maxDamage, a.min, 1e-3f) << where;
            EXPECT_NEAR(w.staminaCost, a.stamina, 1e-3f) << where;
            EXPECT_NEAR(w.cooldownMultiplier, a.cooldown, 1e-4f) << where;
            EXPECT_NEAR(w.armorPiercing, a.pierce, 1e-3f) << where;
            EXPECT_NEAR(w.criticalChance, a.crit, 1e-5f) << where;
            EXPECT_NEAR(h.minDamage, a.heavyMin, 1e-3f) << where;
            EXPECT_NEAR(h.staminaCost, a.heavyStamina, 1e-3f) << where;
            EXPECT_NEAR(h.criticalChance, a.heavyCrit, 1e-5f) << where;
            EXPECT_EQ(h.armorPiercing, 35.0f) << where;
        }
        if (made_.size() > 30) clear();
    }
}

}  // namespace
}  // namespace keld
