// The elf armour tables (race 2). Rows stand in the order of the weight
// calls. Every add-on table makes one piece (no horn numbers), and there is
// no back offset fix-up. Only this race keeps a pelt kind and a head tint.

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"

namespace keld::armour {

namespace elf {

using V = PieceVariant;

constexpr BodyVariant kBodies[] = {
    {0, "elf_armor1", false},  {1, "elf_armor5", false},  {2, "elf_armor6", false},  {3, "elf_armor3", false},
    {4, "elf_armor9", false},  {5, "elf_armor10", false}, {6, "elf_armor11", false}, {7, "elf_armor7", false},
    {8, "elf_armor2", false},  {9, "elf_armor8", false},  {10, "elf_armor4", false}, {11, "elf_armor12", false},
    {12, "elf_armor13", true},
};

constexpr PieceRecipe kMooseHorns{.bone = "head",
                                  .model = "elf_equipment_helmet_addons_moosehorns.rkm2",
                                  .hide = {"moose horns2"},
                                  .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kStagHorns{.bone = "head",
                                 .model = "elf_equipment_helmet_addons_staghorns.rkm2",
                                 .hide = {"stag horns2"},
                                 .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kRamHorns{
    .bone = "head", .model = "human_equipment_helmet_addon_ramhorns.rkm2", .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kFaceMask{.bone = "head", .model = "elf_equipment_facemask.rkm2"};
constexpr PieceRecipe kBanner{.bone = "back", .model = "elf_equipment_back_banner.rkm2"};

void secondMeshByHornFactor(ArmourBuild& build, Equipment* horns, const char* mesh) {
    if (localRandomChance(build.hornFactor)) showAgain(horns, mesh);
}

void mooseRoll(ArmourBuild& build, Equipment* horns) { secondMeshByHornFactor(build, horns, "moose horns2"); }
void stagRoll(ArmourBuild& build, Equipment* horns) { secondMeshByHornFactor(build, horns, "stag horns2"); }

// Moose first, its roll before the stag piece is made.
void bothHorns(ArmourBuild& build, Equipment*) {
    mooseRoll(build, makePiece(build, kMooseHorns));
    stagRoll(build, makePiece(build, kStagHorns));
}

// --- Head -----------------------------------------------------------------------

constexpr ArmourRow kH1[] = {
    {.key = 42,
     .weight = 0.0f,
     .piece = {.bone = "head", .model = "elf_equipment_helmet1_addon_bladeplume.rkm2", .variant = V::kQuality}},
    {.key = 10,
     .weight = 0.0f,
     .piece = {.bone = "head", .model = "elf_equipment_helmet_addon_ponytail.rkm2", .variant = V::kDrawn}},
};

constexpr ArmourRow kH2[] = {
    {.key = 5,
     .weight = 0.5f,
     .piece = {.bone = "head", .model = "elf_equipment_helmet_addon_wings", .numberMin = 1, .numberMax = 4,
               .variant = V::kQuality}},
    {.key = 38, .weight = 0.17f, .piece = kMooseHorns, .then = mooseRoll},
    {.key = 39, .weight = 0.17f, .piece = kStagHorns, .then = stagRoll},
    {.key = 6, .weight = 0.16f, .piece = kRamHorns},
};

constexpr ArmourRow kH3[] = {
    {.key = 38, .weight = 0.34f, .piece = kMooseHorns, .then = mooseRoll},
    {.key = 39, .weight = 0.33f, .piece = kStagHorns, .then = stagRoll},
    {.key = 6, .weight = 0.33f, .piece = kRamHorns},
};

constexpr ArmourRow kH4[] = {
    {.key = 38, .weight = 0.5f, .piece = kMooseHorns, .then = mooseRoll},
    {.key = 39, .weight = 0.5f, .piece = kStagHorns, .then = stagRoll},
    {.key = 40, .weight = 0.2f, .minLevel = 3, .then = bothHorns},
};

void accessory(ArmourBuild& build) {
    static constexpr const char* kMeshes[] = {"1", "2", "3", "4", "gem", "horn1"};
    const int32_t a = localRandomInt(1, 6);
    Equipment* piece = makePiece(build, {.bone = "head",
                                         .model = "elf_equipment_helmet_addons_accessories.rkm2",
                                         .variant = V::kQuality});
    showMesh(piece, kMeshes[a - 1]);
    if (a != 6) return;
    build.item.hasHorns = 1;
    if (localRandomChance(build.hornFactor)) showMesh(piece, "horn2");
}

void helmetSteps(ArmourBuild& build, Equipment*) {
    const int32_t n = build.number;
    if (n == 3) build.item.hidesHair = 1;
    if (localRandomChance(build.chanceByLevel(0.1f))) accessory(build);
    // Helmet 2 has no room for hair: its chance is not drawn.
    if ((n == 1 || n == 3) && localRandomChance(build.chanceByLevel(0.1f))) runTable(build, kH1);
    if (localRandomChance(build.chanceByLevel(0.1f))) runTable(build, kH2);
}

void afterWoodHelmet(ArmourBuild& build, Equipment*) {
    if (localRandomChance(build.chanceByLevel(0.1f))) runTable(build, kH3);
}

void pelt(ArmourBuild& build, Equipment*) {
    Equipment* piece = build.item.addPiece("", "head");
    const bool wolf = localRandomChance(0.5f);
    piece->modelName = wolf ? "elf_equipment_head_wolfpelt.rkm2" : "elf_equipment_lionpelt.rkm2";
    build.peltKind = wolf ? "wolf" : "lion";
    piece->extraInt = build.furVariant = localRandomInt(0, 1);
    if (localRandomChance(0.25f)) runTable(build, kH4);
}

void hood(ArmourBuild& build, Equipment*) {
    build.item.hidesHair = 1;
    const int32_t number = localRandomInt(1, 2);
    Equipment* hood = makePiece(build, {.bone = "head",
                                        .model = number == 1 ? "elf_equipment_hood1.rkm2" : "elf_equipment_hood2.rkm2",
                                        .tint = 37});
    if (localRandomChance(0.33f)) makePiece(build, kFaceMask)->extraColor = hood->extraColor;
    build.headTint = hood->extraColor;
    makePiece(build, {.bone = "head", .model = "elf_equipment_hood_ears.rkm2"});
}

void faceMaskAlone(ArmourBuild& build, Equipment* mask) {
    build.item.hidesEars = 0;
    build.headTint = mask->extraColor;
}

constexpr ArmourRow kHead[] = {
    {.key = 1,
     .weight = 0.51f,
     .piece = {.bone = "head", .model = "elf_equipment_helmet", .numberMin = 1, .numberMax = 3,
               .variant = V::kQuality},
     .then = helmetSteps},
    {.key = 41,
     .weight = 0.1f,
     .piece = {.bone = "head", .model = "elf_equipment_helmet_wood.rkm2", .variant = V::kDrawn},
     .then = afterWoodHelmet},
    {.key = 3, .weight = 0.09f, .then = pelt},
    {.key = 4, .weight = 0.2f, .then = hood},
    {.key = 47, .weight = 0.1f, .piece = {.bone = "head", .model = "elf_equipment_facemask.rkm2", .tint = 37},
     .then = faceMaskAlone},
};

void head(ArmourBuild& build) {
    build.headTint = -1;
    build.item.hidesEars = 1;
    build.hornFactor = build.level < 3 ? 0.0f : 0.2f + static_cast<float>(build.level - 3) * 0.15f;
    runTable(build, kHead);
}

// --- Back -----------------------------------------------------------------------

void showAgainByLevel(ArmourBuild& build, Equipment* piece, const char* mesh) {
    if (localRandomChance(build.chanceByLevel(0.15f))) showAgain(piece, mesh);
}

void bannerByLevel(ArmourBuild& build) {
    if (localRandomChance(build.chanceByLevel(0.07f))) makePiece(build, kBanner);
}

void bigBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_pouch1", "addon_pouch2", "addon_scroll"}) showAgainByLevel(build, pack, mesh);
}

void smallBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_pouch1", "addon_scroll"}) showAgainByLevel(build, pack, mesh);
}

constexpr ArmourRow kB2[] = {
    {.key = 21,
     .weight = 0.0f,
     .piece = {.bone = "back",
               .model = "elf_equipment_back_bigbackpack.rkm2",
               .hide = {"addon_pouch1", "addon_pouch2", "addon_scroll"},
               .hidesQuiver = true},
     .then = bigBackpack},
    {.key = 20,
     .weight = 0.0f,
     .piece = {.bone = "back",
               .model = "elf_equipment_back_smallbackpack.rkm2",
               .hide = {"addon_pouch1", "addon_scroll"},
               .hidesQuiver = true},
     .then = smallBackpack},
    {.key = 44, .weight = 0.0f, .piece = {.bone = "back", .model = "elf_equipment_back_scrollpack.rkm2", .hidesQuiver = true}},
};

void backPack(ArmourBuild& build) {
    runTable(build, kB2);
    bannerByLevel(build);
}

void backPackChance(ArmourBuild& build) {
    if (localRandomChance(0.33f)) backPack(build);
}

void elfFur(ArmourBuild& build, Equipment* fur) {
    if (localRandomChance(build.chanceByLevel(0.1f))) showAgain(fur, "big_fur");
}

void plateAddOn(ArmourBuild& build, Equipment*) {
    if (localRandomChance(build.chanceByLevel(0.15f))) {
        makePiece(build, {.bone = "back", .model = "elf_equipment_armor_addon1.rkm2", .variant = V::kQuality});
    }
}

void cloak(ArmourBuild& build, Equipment*) {
    // The head piece's tint when there is one, else one drawn before the number.
    const int32_t tint = build.headTint != -1 ? build.headTint : build.item.randomTint(37);
    Equipment* piece = makePiece(build, {.bone = "back", .model = "elf_equipment_back_cloak", .numberMin = 1,
                                         .numberMax = 2});
    piece->extraColor = tint;
    makePiece(build, {.bone = "back", .model = "elf_equipment_back_cloak_medallion.rkm2"});
}

constexpr ArmourRow kB1[] = {
    {.key = 17,
     .weight = 0.1f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_fur.rkm2",
               .variant = V::kWolfFur,
               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer", "addon_bigfur"}},
     .then = furBackRolls},
    {.key = 45,
     .weight = 0.2f,
     .piece = {.bone = "back", .model = "elf_equipment_back_fur.rkm2", .variant = V::kLionFur, .hide = {"big_fur"}},
     .then = elfFur},
    {.key = 41, .weight = 0.15f, .piece = {.bone = "back", .model = "elf_equipment_armor_wood.rkm2", .variant = V::kDrawn}},
    {.key = 18,
     .weight = 0.3f,
     .piece = {.bone = "back", .model = "elf_equipment_armor", .numberMin = 1, .numberMax = 3, .variant = V::kQuality},
     .then = plateAddOn},
    {.key = 46, .weight = 0.25f, .then = cloak},
};

void leafCloak(ArmourBuild& build, Equipment*) {
    if (localRandomChance(build.chanceByLevel(0.07f))) {
        makePiece(build, {.bone = "back", .model = "elf_equipment_back_banner.rkm2", .variant = V::kQuality});
    }
    backPackChance(build);
}

void backPiece(ArmourBuild& build, Equipment*) {
    const ArmourRow* row = runTable(build, kB1);
    bannerByLevel(build);
    if (row && (row->key == 45 || row->key == 46)) backPackChance(build);
}

void packOnly(ArmourBuild& build, Equipment*) { backPack(build); }

constexpr ArmourRow kBack[] = {
    {.key = 14, .weight = 0.05f, .piece = {.model = "elf_equipment_addon_cape.rkm2", .flag = PieceFlag::kImbuedCape}},
    {.key = 43,
     .weight = 0.1f,
     .piece = {.bone = "back", .model = "elf_equipment_back_leafcloak", .numberMin = 1, .numberMax = 2},
     .then = leafCloak},
    {.key = 15, .weight = 0.65f, .then = backPiece},
    {.key = 16, .weight = 0.2f, .then = packOnly},
};

void back(ArmourBuild& build) { runTable(build, kBack); }

// --- Shoulders and waist ------------------------------------------------------------

constexpr ArmourRow kShoulders[] = {
    {.key = 25,
     .weight = 0.7f,
     .piece = {.model = "elf_equipment_shoulder", .numberMin = 1, .numberMax = 6, .variant = V::kPadRoll}},
    {.key = 17, .weight = 0.15f, .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kWolfFur}},
    {.key = 41, .weight = 0.15f, .piece = {.model = "elf_equipment_shoulder_wood.rkm2", .variant = V::kDrawn}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, false); }

void waist(ArmourBuild& build) {
    if (build.item.starterEquipmentForRace != -1) return;
    if (localRandomChance(build.chanceByLevel(0.15f))) {
        makePiece(build, {.bone = "waist", .model = "elf_equipment_waist_pouches.rkm2"});
    }
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"H1", kH1}, {"H2", kH2}, {"H3", kH3},       {"H4", kH4},
    {"back", kBack}, {"B1", kB1}, {"B2", kB2}, {"shoulders", kShoulders},
};

}  // namespace elf

const RaceSection& elfSection() {
    static const RaceSection section = {2,         "Elven Armor", "elf_armor",   "elf.rkm2",  elf::kBodies, 3,
                                        elf::head, elf::back,     elf::shoulders, elf::waist, elf::kTables};
    return section;
}

}  // namespace keld::armour
