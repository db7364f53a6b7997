// The dwarf armour tables (race 1). Rows stand in the order of the weight
// calls. No back offset fix-up and no banner here.

#include <algorithm>
#include <iterator>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/equipment/EquipmentArmour.h"

namespace keld::armour {

namespace dwarf {

using V = PieceVariant;

constexpr BodyVariant kBodies[] = {
    {0, "dwarf_armor2", false},  {1, "dwarf_armor10", false}, {2, "dwarf_armor11", true},
    {4, "dwarf_armor13", false}, {5, "dwarf_armor8", false},  {6, "dwarf_armor4", false},
    {7, "dwarf_armor7", false},  {8, "dwarf_armor9", true},   {9, "dwarf_armor12", false},
    {10, "dwarf_armor3", false}, {11, "dwarf_armor1", false}, {12, "dwarf_armor5", false},
    {13, "dwarf_armor6", false},
};

constexpr PieceRecipe kGoggles{.bone = "head", .model = "dwarf_equipment_goggles.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kBionicEye{.bone = "head", .model = "dwarf_equipment_bioniceye.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kTopGoggles{.bone = "head", .model = "dwarf_equipment_topgoggles.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kMinerLight{
    .bone = "head", .model = "dwarf_equipment_helmet_addon_minerlight.rkm2", .variant = V::kQuality};
constexpr PieceRecipe kWings{.bone = "head", .model = "dwarf_equipment_helmet_addon_wings", .numberMin = 1, .numberMax = 2};
constexpr PieceRecipe kHorns{.bone = "head", .fromHornNumbers = true, .flag = PieceFlag::kHasHorns};
constexpr PieceRecipe kRamHorns{
    .bone = "head", .model = "dwarf_equipment_helmet_addon_ramhorns.rkm2", .flag = PieceFlag::kHasHorns};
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

bool noMohawk(const ArmourBuild& build) { return !build.hairAddOn; }

void goggledPair(ArmourBuild& build) {
    makePiece(build, kGoggles);
    makePiece(build, kBionicEye);
}

// The pair on a 0.2 chance, else one eye piece by a number: the bionic eye
// on `bionicNumber`.
void eyePieces(ArmourBuild& build, int32_t bionicNumber) {
    if (localRandomChance(0.2f)) {
        goggledPair(build);
        return;
    }
    makePiece(build, localRandomInt(0, 1) == bionicNumber ? kBionicEye : kGoggles);
}

// --- Head -----------------------------------------------------------------------

constexpr ArmourRow kH1[] = {
    {.key = 8,
     .weight = 0.0f,
     .piece = {.bone = "head", .model = "dwarf_equipment_helmet_addon_mohawk.rkm2", .variant = V::kDrawn}},
};

constexpr ArmourRow kH2[] = {
    {.key = 32, .weight = 0.34f, .piece = {.bone = "head", .model = "dwarf_equipment_helmet_addon_zigzags.rkm2"}},
    {.key = 5, .weight = 0.33f, .piece = kWings},
    {.key = 7, .weight = 0.33f, .piece = kHorns},
    {.key = 6, .weight = 0.25f, .when = noMohawk, .piece = kRamHorns},
};

constexpr ArmourRow kH3[] = {
    {.key = 5, .weight = 0.33f, .piece = kWings},
    {.key = 7, .weight = 0.33f, .piece = kHorns},
    {.key = 6, .weight = 0.34f, .piece = kRamHorns},
};

constexpr ArmourRow kH4[] = {
    {.key = 7, .weight = 1.0f, .piece = kHorns},
};

void dropJewelPiece(ArmourBuild& build) {
    Equipment* jewel = build.jewelPiece;
    if (!jewel) return;
    auto& pieces = build.item.pieces;
    pieces.erase(std::remove(pieces.begin(), pieces.end(), jewel), pieces.end());
    jewel->destroy(true);
    build.jewelPiece = nullptr;
}

void helmetSteps(ArmourBuild& build, Equipment* helmet) {
    const int32_t n = build.number;
    const float perLevel = build.chanceByLevel(0.1f);
    if (n == 3 || n == 4) {
        hideMesh(helmet, "addon_jewel");
        if (localRandomChance(perLevel)) {
            build.jewelPiece = makePiece(build, {.bone = "head", .model = "dwarf_equipment_helmet", .numberMin = n,
                                                 .numberMax = n, .variant = V::kDrawn, .show = {"addon_jewel"}});
        }
    } else if (n == 1) {
        hideMesh(helmet, "addon_medallion");
        if (localRandomChance(perLevel)) {
            makePiece(build, {.bone = "head", .model = "dwarf_equipment_helmet1.rkm2", .show = {"addon_medallion"}});
        }
    }
    const bool smallHelmet = n == 1 || n == 2;
    if (localRandomChance(0.1f)) {
        if (smallHelmet && localRandomChance(0.2f)) {
            goggledPair(build);
        } else {
            const int32_t number = localRandomInt(0, 1);
            makePiece(build, smallHelmet && number == 0 ? kBionicEye : kGoggles);
        }
    }
    bool minerLight = false;
    if (localRandomChance(0.2f)) {
        const int32_t x = localRandomInt(0, 1);
        minerLight = n == 4 || x == 0;
        makePiece(build, minerLight ? kMinerLight : kTopGoggles);
        if (minerLight) dropJewelPiece(build);
    }
    if (!minerLight && localRandomChance(build.chanceByLevel(0.05f))) {
        makePiece(build, {.bone = "head", .model = "dwarf_equipment_helmet_addon_skull.rkm2"});
    }
    if (localRandomChance(perLevel)) build.hairAddOn = runTable(build, kH1) != nullptr;
    if (localRandomChance(perLevel)) runAddOnTable(build, kH2, {1, 2, 3, 4});
}

void eyes(ArmourBuild& build, Equipment*) {
    eyePieces(build, 1);
    if (localRandomChance(0.05f)) makePiece(build, kTopGoggles);
}

void afterPelt(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.25f)) runAddOnTable(build, kH4, {3, 4});
}

void hood(ArmourBuild& build, Equipment*) {
    const int32_t number = localRandomInt(1, 2);
    if (number == 1) {
        makePiece(build, {.bone = "head", .model = "dwarf_equipment_hood.rkm2", .tint = 33});
        if (localRandomChance(0.15f)) makePiece(build, kTopGoggles);
        if (localRandomChance(0.1f)) {
            localRandomInt(0, 1);  // drawn, whatever it gives
            makePiece(build, kGoggles);
        }
        return;
    }
    makePiece(build, {.bone = "head", .model = "dwarf_equipment_leatherhelm.rkm2", .variant = V::kQuality});
    if (localRandomChance(0.15f)) makePiece(build, localRandomInt(0, 1) == 1 ? kTopGoggles : kMinerLight);
    if (localRandomChance(0.1f)) eyePieces(build, 0);
}

void afterStoneHelmet(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.1f)) eyePieces(build, 0);
}

void afterLionHelm(ArmourBuild& build, Equipment*) {
    if (localRandomChance(0.5f)) runAddOnTable(build, kH3, {1, 2, 3, 4});
}

constexpr ArmourRow kHead[] = {
    {.key = 0, .weight = 0.05f, .then = eyes},
    {.key = 1,
     .weight = 0.5f,
     .piece = {.bone = "head", .model = "dwarf_equipment_helmet", .numberMin = 1, .numberMax = 4,
               .variant = V::kQuality},
     .then = helmetSteps},
    {.key = 3,
     .weight = 0.15f,
     .piece = {.bone = "head", .model = "dwarf_equipment_wolfpelt.rkm2", .variant = V::kFur},
     .then = afterPelt},
    {.key = 4, .weight = 0.15f, .then = hood},
    {.key = 35,
     .weight = 0.15f,
     .piece = {.bone = "head", .model = "dwarf_equipment_helmet_stone.rkm2"},
     .then = afterStoneHelmet},
    {.key = 2,
     .weight = 0.1f,
     .minLevel = 3,
     .piece = {.bone = "head", .model = "human_equipment_helmet5_lionhelm.rkm2"},
     .then = afterLionHelm},
};

void head(ArmourBuild& build) { runTable(build, kHead); }

// --- Back -----------------------------------------------------------------------

void showAgainByLevel(ArmourBuild& build, Equipment* piece, const char* mesh) {
    if (localRandomChance(build.chanceByLevel(0.15f))) showAgain(piece, mesh);
}

void afterCape(ArmourBuild& build, Equipment* cape) {
    if (!localRandomChance(0.35f)) return;
    showAgain(cape, "addon_backpack");
    showAgainByLevel(build, cape, "addon_scrolls");
    showAgainByLevel(build, cape, "addon_bigscroll");
}

void furBack(ArmourBuild& build, Equipment* fur) {
    if (localRandomChance(build.chanceByLevel(0.1f))) showAgain(fur, "addon_bigfur");
    if (!localRandomChance(0.35f)) return;
    Equipment* pack = makePiece(build, {.bone = "back",
                                        .model = "dwarf_equipment_back_fur.rkm2",
                                        .variant = V::kQuality,
                                        .show = {"addon_backpack"},
                                        .hidesQuiver = true});
    for (const char* mesh : {"addon_scrolls", "addon_bigscroll", "addon_hammer"}) {
        if (localRandomChance(build.chanceByLevel(0.15f))) showMesh(pack, mesh);
    }
}

void heavyArmourJewel(ArmourBuild& build, Equipment* plate) {
    if (!localRandomChance(build.chanceByLevel(0.15f))) return;
    if (localRandomChance(0.5f)) {
        makePiece(build, {.bone = "back",
                          .model = "dwarf_equipment_heavyarmor.rkm2",
                          .variant = V::kDrawn,
                          .show = {"addon_jewel"}});
    } else {
        showAgain(plate, "addon_medallion");
    }
}

void smallBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_hammer", "addon_gear", "addon_scrolls"}) showAgainByLevel(build, pack, mesh);
}

void bigBackpack(ArmourBuild& build, Equipment* pack) {
    for (const char* mesh : {"addon_scroll", "addon_hammer", "addon_barrel"}) showAgainByLevel(build, pack, mesh);
}

constexpr ArmourRow kB1[] = {
    {.key = 17,
     .weight = 0.22f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_fur.rkm2",
               .variant = V::kFur,
               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer", "addon_bigfur"}},
     .then = furBack},
    {.key = 18,
     .weight = 0.13f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_heavyarmor.rkm2",
               .variant = V::kQuality,
               .hide = {"addon_jewel", "addon_medallion"}},
     .then = heavyArmourJewel},
    {.key = 29,
     .weight = 0.13f,
     .piece = {.bone = "back", .model = "dwarf_equipment_carapace_small.rkm2", .variant = V::kQuality}},
    {.key = 30,
     .weight = 0.13f,
     .piece = {.bone = "back", .model = "dwarf_equipment_carapace_big.rkm2", .variant = V::kQuality}},
    {.key = 34,
     .weight = 0.13f,
     .piece = {.bone = "back", .model = "dwarf_equipment_forge_plate.rkm2", .variant = V::kQuality}},
    {.key = 35, .weight = 0.13f, .piece = {.bone = "back", .model = "dwarf_equipment_back_stone.rkm2"}},
    {.key = 36,
     .weight = 0.13f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_engineerpack.rkm2",
               .scale = 1.3f,
               .offset = {0.0f, 2.0f, 0.0f}}},
};

constexpr ArmourRow kB2[] = {
    {.key = 20, .weight = 0.25f, .piece = kSmallBackpack, .then = smallBackpack},
    {.key = 21, .weight = 0.25f, .piece = kBigBackpack, .then = bigBackpack},
    {.key = 22,
     .weight = 0.25f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_skulls.rkm2",
               .scale = 1.15f,
               .offset = {0.0f, -1.0f, 0.0f}}},
    {.key = 31,
     .weight = 0.25f,
     .piece = {.bone = "back", .model = "dwarf_equipment_back2_gunpowderkeg.rkm2", .variant = V::kQuality}},
    {.key = 23,
     .weight = 0.2f,
     .minLevel = 3,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_anvil.rkm2",
               .variant = V::kQuality,
               .hidesQuiver = true,
               .flag = PieceFlag::kRuneAnvil}},
    {.key = 24,
     .weight = 0.2f,
     .minLevel = 4,
     .piece = {.bone = "back2",
               .model = "dwarf_equipment_back2_mekpack.rkm2",
               .variant = V::kQuality,
               .hidesQuiver = true}},
};

constexpr ArmourRow kB3[] = {
    {.key = 20, .weight = 0.5f, .piece = kSmallBackpack, .then = smallBackpack},
    {.key = 21, .weight = 0.5f, .piece = kBigBackpack, .then = bigBackpack},
};

void heavyBack(ArmourBuild& build, Equipment*) {
    const ArmourRow* heavy = runTable(build, kB1);
    // Drawn before its condition is looked at.
    const bool pack = localRandomChance(0.33f);
    const bool plated = heavy && (heavy->key == 18 || heavy->key == 29 || heavy->key == 30 || heavy->key == 34);
    if (pack && plated) runTable(build, kB3);
}

void pack(ArmourBuild& build, Equipment*) { runTable(build, kB2); }

constexpr ArmourRow kBack[] = {
    {.key = 14,
     .weight = 0.05f,
     .piece = {.bone = "back",
               .model = "dwarf_equipment_back_cape.rkm2",
               .hide = {"addon_backpack", "addon_scrolls", "addon_bigscroll"},
               .flag = PieceFlag::kImbuedCape},
     .then = afterCape},
    {.key = 15, .weight = 0.45f, .then = heavyBack},
    {.key = 16, .weight = 0.5f, .then = pack},
};

void back(ArmourBuild& build) { runTable(build, kBack); }

// --- Shoulders and waist ------------------------------------------------------------

Equipment* jewelPiece(ArmourBuild& build, const Equipment& pad, int32_t variant, const char* mesh) {
    Equipment* jewel = build.item.addPiece(pad.modelName, pad.extraText2);
    jewel->extraInt = variant;
    showMesh(jewel, mesh);
    return jewel;
}

void dropName(std::array<const char*, 3>& names, const char* name) {
    std::replace_if(names.begin(), names.end(), [name](const char* n) { return n && std::string_view(n) == name; },
                    nullptr);
}

// At the first side the jewel variant is drawn and the rolls made; the
// second side copies the jewels (mirrored on the right) and the names.
void jewelSteps(ArmourBuild& build, Equipment* pad) {
    if (build.sideIndex == 0) {
        build.padJewels = {};
        build.padHidden = {};
        const int32_t n = build.number;
        const int32_t variant = localRandomInt(0, 1);
        const float chance = build.chanceByLevel(0.15f);
        size_t jewels = 0;
        const auto addJewel = [&](const char* mesh) { build.padJewels[jewels++] = jewelPiece(build, *pad, variant, mesh); };
        switch (n) {
        case 1:
            build.padHidden = {"addon_medallions"};
            if (localRandomChance(chance)) dropName(build.padHidden, "addon_medallions");
            break;
        case 3:
            build.padHidden = {"addon_medallions", "addon_jewel"};
            if (localRandomChance(chance)) dropName(build.padHidden, "addon_medallions");
            if (localRandomChance(chance)) addJewel("addon_jewel");
            break;
        case 4:
            build.padHidden = {"addon_smalljewels", "addon_medallions", "addon_jewel"};
            if (localRandomChance(chance)) addJewel("addon_smalljewels");
            if (localRandomChance(chance)) {
                dropName(build.padHidden, "addon_medallions");
                if (localRandomChance(chance)) addJewel("addon_jewel");
            }
            break;
        case 5:
            build.padHidden = {"addon_smalljewels", "addon_bigjewel"};
            if (localRandomChance(chance)) {
                addJewel("addon_smalljewels");
                if (localRandomChance(chance)) addJewel("addon_bigjewel");
            }
            break;
        default: break;
        }
    } else {
        for (Equipment* first : build.padJewels) {
            if (!first) continue;
            Equipment* copy = build.item.addPiece(first->modelName, pad->extraText2);
            copy->extraInt = first->extraInt;
            copy->extraTables[0] = first->extraTables[0];
            copy->mirrored = build.rightSide ? 1 : 0;
        }
    }
    for (const char* name : build.padHidden) {
        if (name) hideMesh(pad, name);
    }
}

constexpr ArmourRow kShoulders[] = {
    {.key = 25,
     .weight = 0.7f,
     .piece = {.model = "dwarf_equipment_shoulder", .numberMin = 1, .numberMax = 6, .variant = V::kPadRoll},
     .then = jewelSteps},
    {.key = 22, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_skulls.rkm2", .mirrored = true}},
    {.key = 17, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_fur.rkm2", .variant = V::kFur}},
    {.key = 35, .weight = 0.1f, .piece = {.model = "dwarf_equipment_shoulder_stone.rkm2"}},
};

void shoulders(ArmourBuild& build) { runShoulderPair(build, kShoulders, false); }

void waist(ArmourBuild& build) {
    const Equipment& item = build.item;
    if (item.starterEquipmentForRace != -1 || item.imbuedCape) return;
    if (localRandomChance(build.chanceByLevel(0.15f))) {
        makePiece(build, {.bone = "waist", .model = "dwarf_equipment_waist_pouches.rkm2"});
    }
}

constexpr ArmourTable kTables[] = {
    {"head", kHead}, {"H1", kH1}, {"H2", kH2}, {"H3", kH3},       {"H4", kH4},
    {"back", kBack}, {"B1", kB1}, {"B2", kB2}, {"B3", kB3}, {"shoulders", kShoulders},
};

}  // namespace dwarf

const RaceSection& dwarfSection() {
    static const RaceSection section = {1,     "Dwarven Armor", "dwarf_armor",    "dwarf.rkm2",   dwarf::kBodies, 11,
                                        dwarf::head, dwarf::back, dwarf::shoulders, dwarf::waist, dwarf::kTables};
    return section;
}

}  // namespace keld::armour
