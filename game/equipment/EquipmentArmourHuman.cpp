// The human armour tables (race 0). Rows stand in the order of the weight
// calls: the lowering of an overfull table depends on it. Many human pieces
// use dwarf model files.

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"

namespace keld::armour {

namespace human {

using V = PieceVariant;

constexpr BodyVariant kBodies[] = {
    {0, "human_armor1", false},  {1, "human_armor11", false}, {2, "human_armor10", false},
    {3, "human_armor2", false},  {4, "human_armor6", false},  {5, "human_armor5", false},
    {6, "human_armor7", true},   {7, "human_armor3", false},  {8, "human_armor8", false},
    {9, "human_armor9", false},  {10, "human_armor4", false}, {11, "human_armor12", false},
    {12, "human_armor13", true},
};

constexpr PieceRecipe kGoggles{.bone = "head", .model = "dwarf_equipment_goggles.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kBanner{.bone = "back2", .model = "equipment_standard_good2.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kWings{.bone = "head", .model = "human_equipment_helmet_addon_wings.rkm2"};
constexpr PieceRecipe kHorns{.bone = "head", .fromHornNumbers = true, .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kRamHorns{
    .bone = "head", .model = "human_equipment_helmet_addon_ramhorns.rkm2", .flag = PieceFlag::kHasHorns};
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

bool noHairAddOn(const ArmourBuild& build) { return !build.hairAddOn; }

// --- Head -----------------------------------------------------------------------

constexpr ArmourRow kH1[] = {
    {.key = 8,
     .weight = 0.33f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_mohawk.rkm2", .variant = V::kDrawn}},
    {.key = 9,
     .weight = 0.33f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_feather.rkm2", .variant = V::kDrawn}},
    {.key = 10,
     .weight = 0.34f,
     .piece = {.bone = "head", .model = "human_equipment_helmet_addon_ponytail.rkm2", .variant = V::kDrawn}},
};

constexpr ArmourRow kH2[] = {
    {.key = 5, .weight = 0.5f, .piece = kWings},
    {.key = 7, .weight = 0.5f, .piece = kHorns},
    {.key = 6, .weight = 0.33f, .when = noHairAddOn, .piece = kRamHorns},
};

constexpr ArmourRow kH3[] = {
    {.key = 7, .weight = 1.0f, .piece = kHorns},
};

constexpr ArmourRow kH4[] = {
    {.key = 5, .weight = 0.34f, .piece = kWings},
    {.key = 7, .weight = 0.33f, .piece = kHorns},
    {.key = 6, .weight = 0.33f, .piece = kRamHorns},
};

void visor(ArmourBuild& build) {
    const int32_t number = localRandomInt(0, 3);
    if (number == 0) {
        makePiece(build, kGoggles);
        return;
    }
    // A range of one number draws nothing.
    makePiece(build, {.bone = "head", .model = "human_equipment_helmet_visor", .numberMin = number,
                      .numberMax = number, .variant = V::kQuality});
}

void afterHelmet(ArmourBuild& build, Equipment*) {
    if (build.number != 3 && localRandomChance(build.chanceByLevel(0.1f))) visor(build);
    if (localRandomChance(build.chanceByLevel(0.1f))) {
        const ArmourRow* hair = runTable(build, kH1);
        build.hairAddOn = hair && (hair->key == 8 || hair->key == 9);
    }
    if (localRandomChance(build.chanceByLevel(0.1f))) runAddOnTable(build, kH2, {1, 2, 3, 4});
}

void afterPelt(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.25f)) runAddOnTable(build, kH3, {3, 4});
}

void hood(ArmourBuild& build, Equipment*) {
    static constexpr PieceRecipe kHoods[] = {
        {.bone = "head", .model = "human_equipment_hood_chainmail.rkm2"},
        {.bone = "head", .model = "human_equipment_hood1.rkm2", .tint = 11},
        {.bone = "head", .model = "human_equipment_hood2.rkm2", .tint = 11},
        {.bone = "head", .model = "human_equipment_turban.rkm2", .tint = 11},
    };
    const int32_t number = localRandomInt(1, 4);
    makePiece(build, kHoods[number - 1]);
    if (localRandomChance(0.1f)) makePiece(build, kGoggles);
}

void afterLionHelm(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.5f)) runAddOnTable(build, kH4, {1, 2, 3, 4});
}

constexpr ArmourRow kHead[] = {
    {.key = 0, .weight = 0.05f, .piece = kGoggles},
    {.key = 1,
     .weight = 0.5f,
     .piece = {.bone = "head", .model = "human_equipment_helmet", .numberMin = 1, .numberMax = 3,
               .variant = V::kQuality},
     .then = afterHelmet},
    {.key = 3,
     .weight = 0.25f,
     .piece = {.bone = "head", .model = "dwarf_equipment_wolfpelt.rkm2", .variant = V::kFur},
     .then = afterPelt},
    {.key = 4, .weight = 0.25f, .then = hood},
    {.key = 2,
     .weight = 0.1f,
     .minLevel = 3,
     .piece = {.bone = "head", .model = "human_equipment_helmet5_lionhelm.rkm2"},
     .then = afterLionHelm},
};

void head(ArmourBuild& build) { runTable(build, kHead); }

// --- Back -----------------------------------------------------------------------

void banner(ArmourBuild& build) { makePiece(build, kBanner); }

void scrollsAgain(ArmourBuild& build, Equipment* pack) {
    if (localRandomChance(build.chanceByLevel(0.15f))) showAgain(pack, "addon_scrolls");
}

void scrollAgain(ArmourBuild& build, Equipment* pack) {
    if (localRandomChance(build.chanceByLevel(0.15f))) showAgain(pack, "addon_scroll");
}

void smallBackpackWithBanner(ArmourBuild& build, Equipment* pack) {
    scrollsAgain(build, pack);
    if (localRandomChance(build.chanceByLevel(0.05f))) banner(build);
}

void bigBackpackWithBanner(ArmourBuild& build, Equipment* pack) {
    scrollAgain(build, pack);
    if (localRandomChance(build.chanceByLevel(0.05f))) banner(build);
}

void bannerChance(ArmourBuild& build, Equipment*) {
    if (localRandomChance(build.chanceByLevel(0.05f))) banner(build);
}

void heavyArmourPlates(ArmourBuild& build, Equipment* plate) {
    if (build.number != 3) return;
    hideMesh(plate, "addon_front");
    hideMesh(plate, "addon_wings");
    if (localRandomChance(0.25f)) showAgain(plate, "addon_front");
}

constexpr ArmourRow kB1[] = {
    {.key = 17,
     .weight = 0.3f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_fur.rkm2",
               .variant = V::kFur,
               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer", "addon_bigfur"}},
     .then = furBackRolls},
    {.key = 18,
     .weight = 0.2f,
     .piece = {.bone = "back", .model = "human_equipment_heavyarmor.rkm2", .variant = V::kQuality}},
    {.key = 19,
     .weight = 0.2f,
     .piece = {.bone = "back",
               .model = "human_equipment_heavyarmor2.rkm2",
               .variant = V::kQuality,
               .scale = 1.1f,
               .offset = {0.0f, 0.0f, 0.5f}}},
    {.key = 34,
     .weight = 0.3f,
     .piece = {.bone = "back", .model = "human_equipment_heavyarmor", .numberMin = 3, .numberMax = 5,
               .variant = V::kQuality},
     .then = heavyArmourPlates},
};

constexpr ArmourRow kB2[] = {
    {.key = 20, .weight = 0.33f, .piece = kSmallBackpack, .then = smallBackpackWithBanner},
    {.key = 21, .weight = 0.33f, .piece = kBigBackpack, .then = bigBackpackWithBanner},
    {.key = 22,
     .weight = 0.34f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_skulls.rkm2",
               .scale = 1.1f,
               .offset = {0.0f, -3.0f, 1.0f}},
     .then = bannerChance},
    {.key = 23,
     .weight = 0.15f,
     .minLevel = 3,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_anvil.rkm2",
               .variant = V::kQuality,
               .hidesQuiver = true,
               .flag = PieceFlag::kRuneAnvil}},
    {.key = 24,
     .weight = 0.1f,
     .minLevel = 4,
     .piece = {.bone = "back2",
               .model = "dwarf_equipment_back2_mekpack.rkm2",
               .variant = V::kQuality,
               .hidesQuiver = true}},
};

constexpr ArmourRow kB3[] = {
    {.key = 20, .weight = 0.5f, .piece = kSmallBackpack, .then = scrollsAgain},
    {.key = 21, .weight = 0.5f, .piece = kBigBackpack, .then = scrollAgain},
};

void heavyBack(ArmourBuild& build, Equipment*) {
    const ArmourRow* heavy = runTable(build, kB1);
    // Drawn before its condition is looked at.
    const bool pack = localRandomChance(0.33f);
    if (pack && heavy && (heavy->key == 18 || heavy->key == 19)) runTable(build, kB3);
    if (localRandomChance(build.chanceByLevel(0.05f))) banner(build);
}

void pack(ArmourBuild& build, Equipment*) { runTable(build, kB2); }

constexpr ArmourRow kBack[] = {
    {.key = 14,
     .weight = 0.05f,
     .piece = {.model = "human_equipment_addon_cape.rkm2", .flag = PieceFlag::kImbuedCape}},
    {.key = 15, .weight = 0.4f, .then = heavyBack},
    {.key = 16, .weight = 0.55f, .then = pack},
};

void back(ArmourBuild& build) {
    runTable(build, kBack);
    backOffsetFixUp(build.item);
}

// --- Shoulders and waist ------------------------------------------------------------

constexpr ArmourRow kShoulders[] = {
    {.key = 25,
     .weight = 0.8f,
     .piece = {.model = "human_equipment_shoulder", .numberMin = 1, .numberMax = 9, .variant = V::kPadRoll}},
    {.key = 22, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_skulls.rkm2", .mirrored = true}},
    {.key = 17, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kFur}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, true); }

void waist(ArmourBuild& build) {
    if (build.item.starterEquipmentForRace != -1) return;
    if (localRandomChance(build.chanceByLevel(0.15f))) {
        makePiece(build, {.bone = "waist", .model = "human_equipment_waist_pouches.rkm2"});
    }
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"H1", kH1}, {"H2", kH2}, {"H3", kH3},       {"H4", kH4},
    {"back", kBack}, {"B1", kB1}, {"B2", kB2}, {"B3", kB3}, {"shoulders", kShoulders},
};

}  // namespace human

const RaceSection& humanSection() {
    static const RaceSection section = {0,     "Human Armor", "human_armor",    "human.rkm2",   human::kBodies, 3,
                                        human::head, human::back, human::shoulders, human::waist, human::kTables};
    return section;
}

}  // namespace keld::armour
