// The armour tables of the enemy races: skeleton (100), goblin (101) and
// mummy (102). Rows stand in the order of the weight calls. Their departures
// from the shared rules (pad roll, side dropping, fur variants) are in the
// section functions below.

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"

namespace keld::armour {

namespace {

using V = PieceVariant;

constexpr PieceRecipe kHorns{.bone = "head", .fromHornNumbers = true, .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kSmallBackpack{.bone = "back",
                                     .model = "dwarf_equipment_back_smallbackpack.rkm2",
                                     .variant = V::kQuality,
                                     .hide = {"addon_hammer", "addon_gear", "addon_scrolls"},
                                     .hidesQuiver = true};
constexpr PieceRecipe kBigBackpack{.bone = "back",
                                   .model = "dwarf_equipment_back_bigbackpack.rkm2",
                                   .variant = V::kQuality,
                                   .hide = {"addon_scroll", "addon_hammer", "addon_barrel", "addon_bombs"},
                                   .hidesQuiver = true};
constexpr PieceRecipe kGoodBanner{.bone = "back2", .model = "equipment_standard_good2.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kBackFur{.bone = "back",
                               .model = "dwarf_equipment_back_fur.rkm2",
                               .variant = V::kFur,
                               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer",
                                        "addon_bigfur"}};

void showAgainByLevel(ArmourBuild& build, Equipment* piece, const char* mesh) {
    if (localRandomChance(build.chanceByLevel(0.15f))) showAgain(piece, mesh);
}

void scrollsAgain(ArmourBuild& build, Equipment* pack) { showAgainByLevel(build, pack, "addon_scrolls"); }
void scrollAgain(ArmourBuild& build, Equipment* pack) { showAgainByLevel(build, pack, "addon_scroll"); }

void rollFor(ArmourBuild& build, float perLevel, const PieceRecipe& recipe) {
    if (localRandomChance(build.chanceByLevel(perLevel))) makePiece(build, recipe);
}

// --- Skeleton -------------------------------------------------------------------

namespace skeleton {

constexpr PieceRecipe kEvilBanner{.bone = "back2", .model = "equipment_standard_evil2.rkm2"};
constexpr PieceRecipe kWings{.bone = "head", .model = "human_equipment_helmet_addon_wings.rkm2", .variant = V::kTwo};
constexpr PieceRecipe kRamHorns{.bone = "head",
                                .model = "human_equipment_helmet_addon_ramhorns.rkm2",
                                .variant = V::kTwo,
                                .flag = PieceFlag::kHasHorns};

bool noHairAddOn(const ArmourBuild& build) { return !build.hairAddOn; }

constexpr ArmourRow kH1[] = {
    {.key = 8,
     .weight = 0.33f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_mohawk.rkm2", .variant = V::kDrawnThenTwo}},
    {.key = 9,
     .weight = 0.33f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_feather.rkm2", .variant = V::kDrawnThenTwo}},
    {.key = 10,
     .weight = 0.34f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_ponytail.rkm2", .variant = V::kDrawnThenTwo}},
};

constexpr ArmourRow kH2[] = {
    {.key = 5, .weight = 0.5f, .piece = kWings},
    {.key = 7, .weight = 0.5f, .piece = kHorns},
    {.key = 6, .weight = 0.33f, .when = noHairAddOn, .piece = kRamHorns},
};

constexpr ArmourRow kH3[] = {
    {.key = 5, .weight = 0.34f, .piece = kWings},
    {.key = 7, .weight = 0.33f, .piece = kHorns},
    {.key = 6, .weight = 0.33f, .piece = kRamHorns},
};

constexpr ArmourRow kH4[] = {
    {.key = 7, .weight = 1.0f, .piece = kHorns},
};

void helmetSteps(ArmourBuild& build, Equipment*) {
    const int32_t n = build.number;
    if (n != 3 && localRandomChance(build.chanceByLevel(0.1f))) {
        makePiece(build, {.bone = "head", .model = "human_equipment_helmet_visor", .numberMin = n, .numberMax = n,
                          .variant = V::kTwo});
    }
    if (localRandomChance(build.chanceByLevel(0.1f))) {
        const ArmourRow* hair = runTable(build, kH1);
        build.hairAddOn = hair && (hair->key == 8 || hair->key == 9);
    }
    if (localRandomChance(build.chanceByLevel(0.1f))) runAddOnTable(build, kH2, {1, 2, 3, 4});
}

void afterPelt(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.25f)) runAddOnTable(build, kH4, {3, 4});
}

void hood(ArmourBuild& build, Equipment*) {
    static constexpr PieceRecipe kHoods[] = {
        {.bone = "head", .model = "human_equipment_hood_chainmail.rkm2", .variant = V::kTwo},
        {.bone = "head", .model = "human_equipment_hood1.rkm2", .variant = V::kTwo, .tint = 11},
        {.bone = "head", .model = "human_equipment_hood2.rkm2", .variant = V::kTwo, .tint = 11},
        {.bone = "head", .model = "human_equipment_turban.rkm2", .variant = V::kTwo, .tint = 11},
    };
    makePiece(build, kHoods[localRandomInt(1, 4) - 1]);
}

void afterLionHelm(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.5f)) runAddOnTable(build, kH3, {1, 2, 3, 4});
}

constexpr ArmourRow kHead[] = {
    {.key = 1,
     .weight = 0.5f,
     .piece = {.bone = "head", .model = "human_equipment_helmet", .numberMin = 1, .numberMax = 3, .variant = V::kTwo},
     .then = helmetSteps},
    {.key = 3,
     .weight = 0.25f,
     .piece = {.bone = "head", .model = "dwarf_equipment_wolfpelt.rkm2", .variant = V::kFur},
     .then = afterPelt},
    {.key = 4, .weight = 0.25f, .then = hood},
    {.key = 2,
     .weight = 0.1f,
     .minLevel = 3,
     .piece = {.bone = "head", .model = "human_equipment_helmet5_lionhelm.rkm2", .variant = V::kTwo},
     .then = afterLionHelm},
};

void head(ArmourBuild& build) { runTable(build, kHead); }

void heavyArmourPlates(ArmourBuild& build, Equipment* plate) {
    if (build.number != 3) return;
    hideMesh(plate, "addon_front");
    hideMesh(plate, "addon_wings");
    if (localRandomChance(0.25f)) showAgain(plate, "addon_front");
}

constexpr ArmourRow kB1[] = {
    {.key = 17, .weight = 0.15f, .piece = kBackFur, .then = furBackRolls},
    {.key = 18,
     .weight = 0.15f,
     .piece = {.bone = "back", .model = "human_equipment_heavyarmor.rkm2", .variant = V::kTwo,
               .offset = {0.0f, 0.0f, 2.0f}}},
    {.key = 19,
     .weight = 0.15f,
     .piece = {.bone = "back", .model = "human_equipment_heavyarmor2.rkm2", .variant = V::kTwo, .scale = 1.1f,
               .offset = {0.0f, 0.0f, 2.5f}}},
    {.key = 48, .weight = 0.15f, .piece = {.bone = "back", .model = "skeleton_equipment_back_breastplate.rkm2"}},
    {.key = 34,
     .weight = 0.3f,
     .piece = {.bone = "back", .model = "human_equipment_heavyarmor", .numberMin = 3, .numberMax = 5,
               .variant = V::kTwo, .offset = {0.0f, 0.0f, 2.0f}},
     .then = heavyArmourPlates},
};

constexpr ArmourRow kB2[] = {
    {.key = 20, .weight = 0.4f, .piece = kSmallBackpack, .then = scrollsAgain},
    {.key = 21, .weight = 0.4f, .piece = kBigBackpack, .then = scrollAgain},
    {.key = 50, .weight = 0.2f, .piece = {.bone = "back", .model = "skeleton_equipment_back_spikes.rkm2"}},
};

void smallBackpackWithBanner(ArmourBuild& build, Equipment* pack) {
    scrollsAgain(build, pack);
    rollFor(build, 0.05f, kGoodBanner);
}

void bigBackpackWithBanner(ArmourBuild& build, Equipment* pack) {
    scrollAgain(build, pack);
    rollFor(build, 0.05f, kGoodBanner);
}

void evilBannerChance(ArmourBuild& build, Equipment*) { rollFor(build, 0.05f, kEvilBanner); }

constexpr ArmourRow kB3[] = {
    {.key = 20, .weight = 0.33f, .piece = kSmallBackpack, .then = smallBackpackWithBanner},
    {.key = 21, .weight = 0.33f, .piece = kBigBackpack, .then = bigBackpackWithBanner},
    {.key = 22,
     .weight = 0.34f,
     .piece = {.bone = "back", .model = "dwarf_equipment_back_skulls.rkm2", .scale = 1.1f,
               .offset = {0.0f, -3.0f, 1.0f}},
     .then = evilBannerChance},
    {.key = 23,
     .weight = 0.15f,
     .minLevel = 3,
     .piece = {.bone = "back", .model = "dwarf_equipment_back_anvil.rkm2", .variant = V::kQuality,
               .hidesQuiver = true, .flag = PieceFlag::kRuneAnvil}},
    {.key = 24,
     .weight = 0.1f,
     .minLevel = 4,
     .piece = {.bone = "back2", .model = "dwarf_equipment_back2_mekpack.rkm2", .variant = V::kQuality,
               .hidesQuiver = true}},
};

void heavyBack(ArmourBuild& build, Equipment*) {
    const ArmourRow* heavy = runTable(build, kB1);
    // Drawn before its condition is looked at.
    const bool pack = localRandomChance(0.33f);
    if (pack && heavy && (heavy->key == 18 || heavy->key == 19 || heavy->key == 48)) runTable(build, kB2);
    rollFor(build, 0.05f, kEvilBanner);
}

void pack(ArmourBuild& build, Equipment*) { runTable(build, kB3); }

constexpr ArmourRow kBack[] = {
    {.key = 14,
     .weight = 0.05f,
     .piece = {.model = "human_equipment_addon_cape.rkm2", .variant = V::kTwo, .offset = {0.0f, -2.0f, 0.0f},
               .flag = PieceFlag::kImbuedCape}},
    {.key = 49, .weight = 0.1f, .piece = {.model = "skeleton_equipment_addon_tunic.rkm2"}},
    {.key = 15, .weight = 0.4f, .then = heavyBack},
    {.key = 16, .weight = 0.45f, .then = pack},
};

void back(ArmourBuild& build) {
    runTable(build, kBack);
    backOffsetFixUp(build.item);
}

void extras(ArmourBuild& build) {
    rollFor(build, 0.05f, {.model = "skeleton_equipment_addon_gauntlets.rkm2"});
    rollFor(build, 0.05f, {.model = "skeleton_equipment_addon_legarmor.rkm2"});
}

void padSteps(ArmourBuild& build, Equipment* pad) {
    pad->extraInt = build.number < 7 ? 2 : 0;
    if (localRandomChance(build.chanceByLevel(0.05f))) {
        makePiece(build, {.bone = build.rightSide ? "r_shoulder" : "l_shoulder",
                          .model = "skeleton_equipment_shoulder_spikes.rkm2",
                          .mirrored = build.rightSide});
    }
}

constexpr ArmourRow kShoulders[] = {
    {.key = 25, .weight = 0.8f, .piece = {.model = "human_equipment_shoulder", .numberMin = 1, .numberMax = 9},
     .then = padSteps},
    {.key = 22, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_skulls.rkm2", .mirrored = true}},
    {.key = 17, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kFur}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, true, false); }

void waist(ArmourBuild& build) {
    if (build.item.starterEquipmentForRace != -1) return;
    rollFor(build, 0.15f, {.bone = "waist", .model = "human_equipment_waist_pouches.rkm2"});
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"H1", kH1}, {"H2", kH2}, {"H3", kH3}, {"H4", kH4},
    {"back", kBack}, {"B1", kB1}, {"B2", kB2}, {"B3", kB3}, {"shoulders", kShoulders},
};

}  // namespace skeleton

// --- Goblin ---------------------------------------------------------------------

namespace goblin {

constexpr BodyVariant kBodies[] = {
    {0, "elf_armor1", false}, {1, "elf_armor5", false}, {2, "elf_armor6", false}, {3, "elf_armor3", false}};

constexpr PieceRecipe kGoggles{.bone = "head", .model = "dwarf_equipment_goggles.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kBionicEye{.bone = "head", .model = "dwarf_equipment_bioniceye.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kTopGoggles{.bone = "head", .model = "dwarf_equipment_topgoggles.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kMinerLight{
    .bone = "head", .model = "dwarf_equipment_helmet_addon_minerlight.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kEvilBanner{.bone = "back", .model = "equipment_standard_evil2.rkm2", .variant = V::kQuality};

// Both pieces on a 0.2 chance, else one by a number: the bionic eye on
// `bionicNumber`.
void goggles(ArmourBuild& build, int32_t bionicNumber) {
    if (localRandomChance(0.2f)) {
        makePiece(build, kGoggles);
        makePiece(build, kBionicEye);
        return;
    }
    makePiece(build, localRandomInt(0, 1) == bionicNumber ? kBionicEye : kGoggles);
}

void gogglesByChance(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.1f)) goggles(build, 0);
}

bool noHairAddOn(const ArmourBuild& build) { return !build.hairAddOn; }

constexpr ArmourRow kH1[] = {
    {.key = 8,
     .weight = 0.0f,
     .piece = {.bone = "head", .model = "dwarf_equipment_helmet_addon_mohawk.rkm2", .variant = V::kDrawnThenTwo}},
};

constexpr PieceRecipe kZigzags{.bone = "head", .model = "dwarf_equipment_helmet_addon_zigzags.rkm2"};
constexpr PieceRecipe kWings{.bone = "head", .model = "dwarf_equipment_helmet_addon_wings", .numberMin = 1, .numberMax = 2};
constexpr PieceRecipe kRamHorns{
    .bone = "head", .model = "dwarf_equipment_helmet_addon_ramhorns.rkm2", .flag = PieceFlag::kHasHorns};

// Keys 32 and 5 keep weight 0 and are never picked.
constexpr ArmourRow kH2[] = {
    {.key = 32, .weight = 0.0f, .piece = kZigzags},
    {.key = 5, .weight = 0.0f, .piece = kWings},
    {.key = 7, .weight = 1.0f, .piece = kHorns},
    {.key = 6, .weight = 0.25f, .when = noHairAddOn, .piece = kRamHorns},
};

constexpr ArmourRow kH3[] = {
    {.key = 5, .weight = 0.0f, .piece = kWings},
    {.key = 7, .weight = 0.5f, .piece = kHorns},
    {.key = 6, .weight = 0.5f, .piece = kRamHorns},
};

void eyes(ArmourBuild& build, Equipment*) {
    goggles(build, 1);
    if (localRandomChance(0.05f)) makePiece(build, kTopGoggles);
}

void helmetSteps(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.1f)) goggles(build, 0);
    bool minerLight = false;
    if (localRandomChance(0.2f)) {
        minerLight = localRandomInt(0, 1) == 0;
        makePiece(build, minerLight ? kMinerLight : kTopGoggles);
    }
    if (!minerLight && localRandomChance(build.chanceByLevel(0.05f))) {
        makePiece(build, {.bone = "head", .model = "dwarf_equipment_helmet_addon_skull.rkm2"});
    }
    if (localRandomChance(build.chanceByLevel(0.1f))) {
        build.hairAddOn = true;
        runTable(build, kH1);
    }
    if (localRandomChance(build.chanceByLevel(0.1f))) runAddOnTable(build, kH2, {1, 2, 3, 4});
}

void afterLionHelm(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.5f)) runAddOnTable(build, kH3, {1, 2, 3, 4});
}

constexpr ArmourRow kHead[] = {
    {.key = 0, .weight = 0.05f, .then = eyes},
    {.key = 1,
     .weight = 0.5f,
     .piece = {.bone = "head", .model = "goblin_equipment_helmet", .numberMin = 1, .numberMax = 4,
               .variant = V::kQuality},
     .then = helmetSteps},
    {.key = 3,
     .weight = 0.15f,
     .piece = {.bone = "head", .model = "dwarf_equipment_wolfpelt.rkm2", .variant = V::kFur, .scale = 1.1f},
     .then = skeleton::afterPelt},
    {.key = 4,
     .weight = 0.15f,
     .piece = {.bone = "head", .model = "goblin_equipment_hood1.rkm2", .tint = 33},
     .then = gogglesByChance},
    {.key = 35,
     .weight = 0.15f,
     .piece = {.bone = "head", .model = "goblin_equipment_helmet_stone.rkm2"},
     .then = gogglesByChance},
    {.key = 2,
     .weight = 0.1f,
     .minLevel = 3,
     .piece = {.bone = "head", .model = "human_equipment_helmet5_lionhelm.rkm2", .variant = V::kTwo},
     .then = afterLionHelm},
};

void head(ArmourBuild& build) { runTable(build, kHead); }

void evilBannerChance(ArmourBuild& build, Equipment*) { rollFor(build, 0.07f, kEvilBanner); }

void bigBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_pouch1", "addon_pouch2", "addon_scroll"}) showAgainByLevel(build, pack, mesh);
}

void smallBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_pouch1", "addon_scroll"}) showAgainByLevel(build, pack, mesh);
}

constexpr ArmourRow kB2[] = {
    {.key = 21,
     .weight = 0.1f,
     .piece = {.bone = "back",
               .model = "elf_equipment_back_bigbackpack.rkm2",
               .hide = {"addon_pouch1", "addon_pouch2", "addon_scroll"},
               .hidesQuiver = true},
     .then = bigBackpack},
    {.key = 20,
     .weight = 0.2f,
     .piece = {.bone = "back",
               .model = "elf_equipment_back_smallbackpack.rkm2",
               .hide = {"addon_pouch1", "addon_scroll"},
               .hidesQuiver = true},
     .then = smallBackpack},
    {.key = 44, .weight = 0.0f, .piece = {.bone = "back", .model = "elf_equipment_back_scrollpack.rkm2", .hidesQuiver = true}},
    {.key = 53, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_bombpack.rkm2"},
     .then = evilBannerChance},
    {.key = 58, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_totem.rkm2"}},
    {.key = 57, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_skulls.rkm2"},
     .then = evilBannerChance},
    {.key = 59, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_wrench.rkm2"}},
    {.key = 54, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_minerpack.rkm2"},
     .then = evilBannerChance},
    {.key = 55, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_mushrooms_small.rkm2"}},
    {.key = 56, .weight = 0.1f, .piece = {.bone = "back", .model = "goblin_equipment_back_rocketpack.rkm2"}},
};

void packChance(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.33f)) runTable(build, kB2);
}

void elfFur(ArmourBuild& build, Equipment* fur) {
    if (localRandomChance(build.chanceByLevel(0.1f))) showAgain(fur, "big_fur");
    packChance(build, fur);
}

void cloak(ArmourBuild& build, Equipment*) {
    const int32_t tint = build.item.randomTint(37);
    Equipment* piece = makePiece(build, {.bone = "back", .model = "elf_equipment_back_cloak", .numberMin = 1,
                                         .numberMax = 2});
    piece->extraColor = tint;
    makePiece(build, {.bone = "back", .model = "elf_equipment_back_cloak_medallion.rkm2"});
    packChance(build, piece);
}

constexpr ArmourRow kB1[] = {
    {.key = 17,
     .weight = 0.1f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_fur.rkm2",
               .variant = V::kFurDrawn,
               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer", "addon_bigfur"}},
     .then = furBackRolls},
    {.key = 45,
     .weight = 0.2f,
     .piece = {.bone = "back", .model = "elf_equipment_back_fur.rkm2", .variant = V::kDrawn, .hide = {"big_fur"}},
     .then = elfFur},
    {.key = 41, .weight = 0.15f, .piece = {.bone = "back", .model = "elf_equipment_armor_wood.rkm2", .variant = V::kDrawn}},
    {.key = 18,
     .weight = 0.3f,
     .piece = {.bone = "back", .model = "goblin_equipment_back_armor", .numberMin = 1, .numberMax = 2,
               .variant = V::kQuality}},
    {.key = 46, .weight = 0.25f, .then = cloak},
};

void backPiece(ArmourBuild& build, Equipment*) { runTable(build, kB1); }
void packOnly(ArmourBuild& build, Equipment*) { runTable(build, kB2); }

constexpr ArmourRow kBack[] = {
    {.key = 43,
     .weight = 0.15f,
     .piece = {.bone = "back", .model = "elf_equipment_back_leafcloak", .numberMin = 1, .numberMax = 2},
     .then = packChance},
    {.key = 15, .weight = 0.5f, .then = backPiece},
    {.key = 16, .weight = 0.35f, .then = packOnly},
};

void back(ArmourBuild& build) { runTable(build, kBack); }

void extras(ArmourBuild& build) {
    rollFor(build, 0.05f, {.bone = "back", .model = "goblin_equipment_back_armor_addon1.rkm2"});
}

constexpr ArmourRow kShoulders[] = {
    {.key = 25,
     .weight = 0.6f,
     .piece = {.model = "goblin_equipment_shoulder", .numberMin = 1, .numberMax = 5, .variant = V::kPadRoll}},
    {.key = 22, .weight = 0.1f, .piece = {.model = "goblin_equipment_shoulder_skull.rkm2", .variant = V::kDrawn}},
    {.key = 17, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kFurDrawn}},
    {.key = 35, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_stone.rkm2", .variant = V::kDrawn}},
    {.key = 41, .weight = 0.1f, .piece = {.model = "elf_equipment_shoulder_wood.rkm2", .variant = V::kDrawn}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, false); }

void waist(ArmourBuild& build) {
    if (build.item.starterEquipmentForRace != -1) return;
    rollFor(build, 0.15f, {.bone = "waist", .model = "elf_equipment_waist_pouches.rkm2"});
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"H1g", kH1}, {"H2g", kH2}, {"H3g", kH3},
    {"back", kBack}, {"B1g", kB1}, {"B2g", kB2}, {"shoulders", kShoulders},
};

}  // namespace goblin

// --- Mummy ----------------------------------------------------------------------

namespace mummy {

constexpr BodyVariant kBodies[] = {{0, "elf_armor1", false}, {1, "elf_armor5", false}};

constexpr PieceRecipe kHelmet{.bone = "head", .model = "mummy_equipment_helmet", .numberMin = 1, .numberMax = 3};
constexpr PieceRecipe kHelmetAddOn1{.bone = "head", .model = "mummy_equipment_helmet_addon1.rkm2"};

void helmetAddOns(ArmourBuild& build, Equipment*) {
    rollFor(build, 0.05f, kHelmetAddOn1);
    rollFor(build, 0.05f, {.bone = "head", .model = "mummy_equipment_helmet_addon2.rkm2"});
    rollFor(build, 0.05f, {.bone = "head", .model = "mummy_equipment_helmet_addon3.rkm2"});
    rollFor(build, 0.05f, {.bone = "head", .model = "mummy_equipment_helmet_addon4.rkm2"});
}

void hat(ArmourBuild& build, Equipment*) {
    static constexpr const char* kHats[] = {"mummy_equipment_hat1.rkm2", "mummy_equipment_headdress1.rkm2",
                                            "mummy_equipment_headdress2.rkm2", "mummy_equipment_pharoah_hat.rkm2"};
    const int32_t number = localRandomInt(1, 4);
    makePiece(build, {.bone = "head", .model = kHats[number - 1]});
    if (number == 2 || number == 3) makePiece(build, kHelmet);
    if (number == 4) rollFor(build, 0.05f, kHelmetAddOn1);
}

void keeperOrAnubis(ArmourBuild& build, Equipment*) {
    const int32_t number = localRandomInt(1, 2);
    makePiece(build, {.bone = "head",
                      .model = number == 1 ? "mummy_equipment_helmet_skullkeeper.rkm2"
                                           : "mummy_equipment_helmet_anubis.rkm2"});
}

constexpr ArmourRow kHead[] = {
    {.key = 1, .weight = 0.4f, .piece = kHelmet, .then = helmetAddOns},
    {.key = 51, .weight = 0.4f, .then = hat},
    {.key = 3,
     .weight = 0.2f,
     .piece = {.bone = "head", .model = "dwarf_equipment_wolfpelt.rkm2", .variant = V::kFur, .scale = 1.3f,
               .offset = {0.0f, 1.0f, 0.0f}},
     .then = skeleton::afterPelt},
    {.key = 2, .weight = 0.15f, .minLevel = 3, .then = keeperOrAnubis},
};

void head(ArmourBuild& build) { runTable(build, kHead); }

void breastplateAddOns(ArmourBuild& build, Equipment*) {
    rollFor(build, 0.05f, {.bone = "back", .model = "mummy_equipment_armor_addon1.rkm2"});
    rollFor(build, 0.05f, {.bone = "back", .model = "mummy_equipment_armor_addon3.rkm2"});
    // Drawn before the number is looked at.
    const bool addOn2 = localRandomChance(build.chanceByLevel(0.05f));
    if (addOn2 && build.number != 4) makePiece(build, {.bone = "back", .model = "mummy_equipment_armor_addon2.rkm2"});
}

constexpr ArmourRow kB1[] = {
    {.key = 52, .weight = 0.2f, .piece = {.bone = "back", .model = "mummy_equipment_tunic_top.rkm2"}},
    {.key = 18,
     .weight = 0.8f,
     .piece = {.bone = "back", .model = "mummy_equipment_armor", .numberMin = 1, .numberMax = 4,
               .offset = {0.0f, 1.0f, 0.0f}},
     .then = breastplateAddOns},
};

void bigBackpack(ArmourBuild& build, Equipment* pack) {
    scrollAgain(build, pack);
    showAgainByLevel(build, pack, "addon_barrel");
}

constexpr ArmourRow kB2[] = {
    {.key = 20, .weight = 0.25f, .piece = kSmallBackpack, .then = scrollsAgain},
    {.key = 21, .weight = 0.25f, .piece = kBigBackpack, .then = bigBackpack},
    {.key = 22,
     .weight = 0.25f,
     .piece = {.bone = "back", .model = "dwarf_equipment_back_skulls.rkm2", .scale = 1.4f,
               .offset = {0.0f, -1.0f, 0.0f}}},
    {.key = 31,
     .weight = 0.0f,
     .piece = {.bone = "back", .model = "dwarf_equipment_back2_gunpowderkeg.rkm2", .variant = V::kQuality}},
};

void breastplate(ArmourBuild& build, Equipment*) { runTable(build, kB1); }
void backPack(ArmourBuild& build, Equipment*) { runTable(build, kB2); }

constexpr ArmourRow kBack[] = {
    {.key = 15, .weight = 0.7f, .then = breastplate},
    {.key = 16, .weight = 0.3f, .then = backPack},
};

void back(ArmourBuild& build) { runTable(build, kBack); }

constexpr ArmourRow kShoulders[] = {
    {.key = 25, .weight = 0.6f,
     .piece = {.model = "mummy_equipment_shoulder", .numberMin = 1, .numberMax = 6, .scale = 1.1f}},
    {.key = 22,
     .weight = 0.2f,
     .piece = {.model = "dwarf_equipment_shoulder_skulls.rkm2", .scale = 1.5f, .offset = {2.0f, 0.5f, 0.0f},
               .mirrored = true}},
    {.key = 17,
     .weight = 0.1f,
     .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kFur, .scale = 1.5f,
               .offset = {0.5f, 0.0f, 0.0f}}},
    {.key = 35,
     .weight = 0.1f,
     .piece = {.model = "dwarf_equipment_shoulder_stone.rkm2", .scale = 1.5f, .offset = {-1.0f, 0.0f, 0.0f}}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, false, false); }

// The waist, then the tunic pieces whatever the groups.
void waistAndTunic(ArmourBuild& build) {
    if (build.item.starterEquipmentForRace == -1) {
        rollFor(build, 0.15f, {.bone = "waist", .model = "dwarf_equipment_waist_pouches.rkm2"});
    }
    rollFor(build, 0.1f, {.model = "mummy_equipment_addon_tunic_bottom.rkm2"});
    if (localRandomChance(build.chanceByLevel(0.1f))) {
        Equipment* piece = makePiece(build, {});
        piece->modelName =
            localRandomChance(0.5f) ? "mummy_equipment_addon_tunic_top.rkm2" : "mummy_equipment_addon_armor.rkm2";
    }
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"back", kBack}, {"B1m", kB1}, {"B2m", kB2}, {"shoulders", kShoulders},
};

}  // namespace mummy

}  // namespace

const RaceSection& skeletonSection() {
    static const RaceSection section = {100,
                                        "Skeleton Armor",
                                        "human_armor",
                                        "",
                                        {},
                                        0,
                                        skeleton::head,
                                        skeleton::back,
                                        skeleton::shoulders,
                                        skeleton::waist,
                                        skeleton::kTables,
                                        skeleton::extras};
    return section;
}

const RaceSection& goblinSection() {
    static const RaceSection section = {101,          "Goblin Armor", "elf_armor",      "goblin.rkm2",
                                        goblin::kBodies, 0,           goblin::head,     goblin::back,
                                        goblin::shoulders, goblin::waist, goblin::kTables, goblin::extras,
                                        true};
    return section;
}

const RaceSection& mummySection() {
    static const RaceSection section = {102,        "Mummy Armor",       "elf_armor1", "mummy_hero.rkm2",
                                        mummy::kBodies, 0,               mummy::head,  mummy::back,
                                        mummy::shoulders, mummy::waistAndTunic, mummy::kTables, nullptr,
                                        true};
    return section;
}

}  // namespace keld::armour
