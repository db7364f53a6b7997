// The armour branch: names, the race, the groups kept by level, the race's
// section and the stat tail; and the rules the race tables share.

#include "game/equipment/EquipmentArmour.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"

namespace keld {

namespace armour {

namespace {

constexpr int32_t kHeadGroup = 26;
constexpr int32_t kBackGroup = 27;
constexpr int32_t kShoulderGroup = 28;
// Groups kept by level 1..6.
constexpr std::array<int32_t, 6> kGroupsKept = {0, 1, 2, 3, 3, 3};

int32_t drawIndex(size_t size) { return localRandomInt(0, static_cast<int32_t>(size) - 1); }

template <class Set>
typename Set::const_iterator nthOf(const Set& set, int32_t index) {
    return std::next(set.begin(), std::clamp<int32_t>(index, 0, static_cast<int32_t>(set.size()) - 1));
}

void setFlag(Equipment& item, PieceFlag flag) {
    switch (flag) {
    case PieceFlag::kImbuedCape: item.imbuedCape = 1; break;
    case PieceFlag::kRuneAnvil: item.runeAnvil = 1; break;
    case PieceFlag::kHasHorns: item.hasHorns = 1; break;
    case PieceFlag::kNone: break;
    }
}

std::string hornModel(ArmourBuild& build) {
    std::set<int32_t>& numbers = build.hornNumbers;
    if (numbers.empty()) return {};
    const int32_t number = *nthOf(numbers, drawIndex(numbers.size()));
    numbers.erase(number);
    // Horns 1 and 2 never sit on one helmet together.
    if (number == 1 || number == 2) {
        numbers.erase(1);
        numbers.erase(2);
    }
    return "dwarf_equipment_helmet_addon_horns" + std::to_string(number) + ".rkm2";
}

void dropOneSide(std::vector<bool>& sides) {
    if (localRandomChance(0.5f)) {
        sides.erase(sides.begin());
    } else {
        sides.pop_back();
    }
}

}  // namespace

void showAgain(Equipment* piece, const char* mesh) { piece->extraTables[1].erase(mesh); }

void showMesh(Equipment* piece, const char* mesh) {
    piece->extraTables[0][mesh] = "";
    showAgain(piece, mesh);
}

void hideMesh(Equipment* piece, const char* mesh) { piece->extraTables[1][mesh] = ""; }

Equipment* makePiece(ArmourBuild& build, const PieceRecipe& recipe) {
    Equipment& item = build.item;
    Equipment* piece = item.addPiece("", recipe.bone);
    if (recipe.fromHornNumbers) {
        piece->modelName = hornModel(build);
        item.hasHorns = 1;
    } else if (recipe.numberMax > 0) {
        if (!build.reuseNumber) build.number = localRandomInt(recipe.numberMin, recipe.numberMax);
        piece->modelName = recipe.model + std::to_string(build.number) + ".rkm2";
    } else if (recipe.model) {
        piece->modelName = recipe.model;
    }
    // A shoulder pad's second side takes the variant the first one drew.
    const auto drawn = [&build] { return build.reuseNumber ? build.drawnVariant : localRandomInt(0, 1); };
    const bool wolf = build.peltKind == "wolf" && build.furVariant != -1;
    const bool lion = build.peltKind == "lion" && build.furVariant != -1;
    switch (recipe.variant) {
    case PieceVariant::kZero: break;
    case PieceVariant::kQuality: piece->extraInt = -1; break;
    case PieceVariant::kTwo: piece->extraInt = 2; break;
    case PieceVariant::kDrawn: piece->extraInt = build.drawnVariant = drawn(); break;
    case PieceVariant::kDrawnThenTwo:
        build.drawnVariant = drawn();
        piece->extraInt = 2;
        break;
    case PieceVariant::kFur:
        piece->extraInt = build.furVariant != -1 ? build.furVariant : localRandomInt(0, 1);
        build.furVariant = build.drawnVariant = piece->extraInt;
        break;
    case PieceVariant::kFurDrawn: piece->extraInt = build.furVariant = build.drawnVariant = drawn(); break;
    case PieceVariant::kWolfFur:
        piece->extraInt = build.reuseNumber ? build.drawnVariant : wolf ? build.furVariant : localRandomInt(0, 1);
        build.furVariant = build.drawnVariant = piece->extraInt;
        break;
    case PieceVariant::kLionFur:
        piece->extraInt = build.reuseNumber ? build.drawnVariant : lion ? build.furVariant : localRandomInt(0, 1);
        build.drawnVariant = piece->extraInt;
        break;
    case PieceVariant::kPadRoll: piece->extraInt = build.padRoll ? 1 : 0; break;
    }
    if (recipe.tint >= 0) piece->extraColor = item.randomTint(recipe.tint);
    piece->extraScale = recipe.scale;
    piece->offsetX = recipe.offset[0];
    piece->offsetY = recipe.offset[1];
    piece->offsetZ = recipe.offset[2];
    piece->mirrored = recipe.mirrored ? 1 : 0;
    for (const char* mesh : recipe.show) {
        if (mesh) showMesh(piece, mesh);
    }
    for (const char* mesh : recipe.hide) {
        if (mesh) hideMesh(piece, mesh);
    }
    piece->hidesQuiver = recipe.hidesQuiver ? 1 : 0;
    setFlag(item, recipe.flag);
    return piece;
}

const ArmourRow* pickRow(ArmourBuild& build, std::span<const ArmourRow> rows) {
    Equipment& item = build.item;
    item.clearValueWeights();
    std::vector<const ArmourRow*> offered;
    offered.reserve(rows.size());
    for (const ArmourRow& row : rows) {
        // A false condition adds nothing, so it cannot lower the others.
        if (build.level < row.minLevel || (row.when && !row.when(build))) continue;
        item.addValueWeight(static_cast<float>(row.key), row.weight);
        offered.push_back(&row);
    }
    const auto key = static_cast<int32_t>(item.pickValue());
    for (const ArmourRow* row : offered) {
        if (row->key == key) return row;
    }
    return nullptr;
}

const ArmourRow* runTable(ArmourBuild& build, std::span<const ArmourRow> rows) {
    const ArmourRow* row = pickRow(build, rows);
    if (!row) return nullptr;
    Equipment* piece = row->piece.model || row->piece.fromHornNumbers ? makePiece(build, row->piece) : nullptr;
    if (row->then) row->then(build, piece);
    return row;
}

const ArmourRow* runAddOnTable(ArmourBuild& build, std::span<const ArmourRow> rows,
                               std::initializer_list<int32_t> hornNumbers) {
    const ArmourRow* row = pickRow(build, rows);
    if (!row) return nullptr;
    build.hornNumbers = hornNumbers;
    const bool horns = row->piece.fromHornNumbers;
    const int32_t count = horns && build.level >= 3 ? localRandomInt(1, 2) : 1;
    for (int32_t i = 0; i < count; ++i) makePiece(build, row->piece);
    return row;
}

void runShoulderPair(ArmourBuild& build, std::span<const ArmourRow> rows, bool dropOnlyUpToLevel3, bool padRoll) {
    const ArmourRow* row = pickRow(build, rows);
    if (!row) return;
    std::vector<bool> sides = {false, true};  // right?
    const bool fur = row->key == 17;
    const bool mayDrop = !dropOnlyUpToLevel3 || build.level <= 3;
    if (!fur && mayDrop && localRandomChance(0.15f)) dropOneSide(sides);
    build.padRoll = padRoll && localRandomChance(build.item.qualityFactor);
    build.reuseNumber = false;
    build.sideIndex = 0;
    for (const bool right : sides) {
        PieceRecipe recipe = row->piece;
        recipe.bone = right ? "r_shoulder" : "l_shoulder";
        recipe.mirrored = right != row->piece.mirrored;
        build.rightSide = right;
        Equipment* pad = makePiece(build, recipe);
        if (row->then) row->then(build, pad);
        // The second side reuses what the first drew.
        build.reuseNumber = true;
        ++build.sideIndex;
    }
    build.reuseNumber = false;
}

void furBackRolls(ArmourBuild& build, Equipment* fur) {
    if (localRandomChance(build.chanceByLevel(0.1f))) showAgain(fur, "addon_bigfur");
    if (!localRandomChance(0.35f)) return;
    Equipment* pack = makePiece(build, {.bone = "back",
                                        .model = "dwarf_equipment_back_fur.rkm2",
                                        .variant = PieceVariant::kQuality,
                                        .show = {"addon_backpack"},
                                        .hidesQuiver = true});
    if (localRandomChance(build.chanceByLevel(0.15f))) showMesh(pack, "addon_scrolls");
    if (localRandomChance(build.chanceByLevel(0.15f))) showMesh(pack, "addon_bigscroll");
}

void backOffsetFixUp(Equipment& item) {
    for (Equipment* piece : item.pieces) {
        if (piece->offsetX != 0.0f || piece->offsetY != 0.0f) continue;
        const std::string& file = piece->modelName;
        if (file.rfind("dwarf_equipment_back", 0) != 0) continue;
        if (file == "dwarf_equipment_back_bigbackpack.rkm2") {
            piece->offsetY = -5.0f;
            piece->offsetZ = 2.0f;
        } else if (file == "dwarf_equipment_back_smallbackpack.rkm2") {
            piece->offsetY = -3.0f;
            piece->offsetZ = 1.0f;
        } else {
            piece->offsetY = -4.0f;
            piece->offsetZ = 2.0f;
        }
    }
}

const RaceSection* raceSection(int32_t race) {
    switch (race) {
    case 0: return &humanSection();
    case 1: return &dwarfSection();
    case 2: return &elfSection();
    case 100: return &skeletonSection();
    case 101: return &goblinSection();
    case 102: return &mummySection();
    // Any other race gets the frame's names and the tail only.
    default: return nullptr;
    }
}

namespace {

std::set<int32_t> keptGroups(const Equipment& item) {
    std::set<int32_t> codes = {kHeadGroup, kBackGroup, kShoulderGroup};
    const int32_t level = item.level;
    const int32_t kept = level >= 1 && level <= 6 ? kGroupsKept[static_cast<size_t>(level - 1)] : 0;
    if (item.starterEquipmentForRace != -1 || kept == 0) {
        codes.clear();
        return codes;
    }
    while (static_cast<int32_t>(codes.size()) > kept) codes.erase(nthOf(codes, drawIndex(codes.size())));
    return codes;
}

void runSection(ArmourBuild& build, const RaceSection& section, const std::set<int32_t>& groups) {
    Equipment& item = build.item;
    item.setName(section.name);
    item.iconName = section.icon;
    item.modelName = section.model;
    // A race without body variants has no body step: no roll, no pick.
    if (!section.variants.empty()) {
        item.clearValueWeights();
        build.qualityRoll = !section.noQualityRoll && localRandomChance(item.qualityFactor);
        for (const BodyVariant& body : section.variants) {
            if (!body.qualityOnly || build.qualityRoll) item.addValueWeight(static_cast<float>(body.variant), 0.0f);
        }
        item.extraInt = static_cast<int32_t>(item.pickValue());
        if (item.starterEquipmentForRace == item.raceType) item.extraInt = section.starterVariant;
        for (const BodyVariant& body : section.variants) {
            if (body.variant == item.extraInt) item.iconName = body.icon;
        }
    }
    if (groups.count(kHeadGroup)) section.head(build);
    if (groups.count(kBackGroup)) section.back(build);
    if (section.extras) section.extras(build);
    if (groups.count(kShoulderGroup)) section.shoulders(build);
    section.waist(build);
}

void statTail(ArmourBuild& build) {
    Equipment& item = build.item;
    if (!item.natureSpirit && (!build.peltKind.empty() || build.furVariant != -1)) item.natureSpirit = 1;
    if (item.starterEquipmentForRace != -1) return;
    auto& stats = item.statBonuses;
    std::vector<std::string> names = {"hpStat", "mobilityStat", "armorStat"};
    for (const std::string& name : names) stats[name] = 0.0f;
    const auto l = static_cast<float>(item.level);
    const int32_t count = localRandomInt(1, 2);
    const auto share = static_cast<float>(count);
    for (int32_t i = 0; i < count && !names.empty(); ++i) {
        const auto at = std::next(names.begin(), drawIndex(names.size()));
        const float amount = *at == "hpStat" ? 50.0f * l : *at == "armorStat" ? 12.0f * l : 0.15f * l;
        stats[*at] = amount / share;
        names.erase(at);
    }
    float& hp = stats["hpStat"];
    float& armor = stats["armorStat"];
    float& mobility = stats["mobilityStat"];
    if (localRandomChance(0.33f)) {
        if (localRandomChance(0.5f) && (hp > 0.0f || armor > 0.0f)) {
            mobility += 0.05f * l;
            if (localRandomChance(0.5f) && hp > 0.0f && armor > 0.0f) {
                hp -= 6.0f * l;
                armor -= 3.0f * l;
            } else if (localRandomChance(0.5f) && hp > 0.0f) {
                hp -= 12.0f * l;
            } else if (armor > 0.0f) {
                armor -= 6.0f * l;
            }
        } else if (mobility > 0.0f) {
            mobility -= 0.05f * l;
            if (localRandomChance(0.5f)) {
                hp += 6.0f * l;
                armor += 3.0f * l;
            } else if (localRandomChance(0.5f)) {
                hp += 12.0f * l;
            } else {
                armor += 6.0f * l;
            }
        }
    }
    for (auto it = stats.begin(); it != stats.end();) {
        const bool keep = it->second > 0.0f || (it->second < 0.0f && it->first == "mobilityStat");
        it = keep ? std::next(it) : stats.erase(it);
    }
    for (auto& entry : stats) entry.second *= localRandomFloat(0.9f, 1.1f);
}

}  // namespace

}  // namespace armour

void Equipment::buildArmour() {
    setName("Armor");
    iconName = "human_armor";
    if (raceType == -1) raceType = drawRace();
    armour::ArmourBuild build(*this, level);
    const std::set<int32_t> groups = armour::keptGroups(*this);
    if (const armour::RaceSection* section = armour::raceSection(raceType)) armour::runSection(build, *section, groups);
    armour::statTail(build);
}

}  // namespace keld
