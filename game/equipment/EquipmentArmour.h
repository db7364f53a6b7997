#pragma once
// The armour branch of the item generator: the frame every race runs, the
// rules the races share and the table form their data is written in. The
// race tables are constant data in EquipmentArmour<Race>.cpp. Every draw is
// on the local stream in a fixed order, the ones thrown away included, so a
// seed always rebuilds the same set.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>
#include <string>

namespace keld {

class Equipment;

namespace armour {

enum class PieceVariant : uint8_t {
    kZero,
    kQuality,  // -1: the generator's end rolls it with the quality factor
    kDrawn,    // a number from 0 to 1 drawn right after the piece is made
    kFur,      // the fur variant rule
    kPadRoll,  // 1 when the shoulder pad roll succeeded
    kTwo,
    kDrawnThenTwo,  // a number from 0 to 1 drawn (the draw counts), then 2
    kFurDrawn,      // always drawn; stored as the fur variant
    kWolfFur,       // the fur variant after a wolf pelt, else drawn and stored
    kLionFur,       // the fur variant after a lion pelt, else drawn, not stored
};

enum class PieceFlag : uint8_t { kNone, kImbuedCape, kRuneAnvil, kHasHorns };

inline constexpr size_t kMaxMeshNames = 5;

// One piece: bone, model, then the attributes a row sets. A model with a
// number range is a built name: text, the number drawn, ".rkm2".
struct PieceRecipe {
    const char* bone = "";
    const char* model = nullptr;
    int32_t numberMin = 0;
    int32_t numberMax = 0;
    // The number is taken from the horn numbers instead (sets hasHorns).
    bool fromHornNumbers = false;
    PieceVariant variant = PieceVariant::kZero;
    int32_t tint = -1;  // palette; -1 keeps white
    float scale = 1.0f;
    std::array<float, 3> offset{};
    bool mirrored = false;  // for shoulder pads: mirroring inverted
    std::array<const char*, kMaxMeshNames> show{};
    std::array<const char*, kMaxMeshNames> hide{};
    bool hidesQuiver = false;
    PieceFlag flag = PieceFlag::kNone;
};

struct ArmourBuild;
using WhenTest = bool (*)(const ArmourBuild&);
using ThenStep = void (*)(ArmourBuild&, Equipment* piece);

// One option of a weighted group table, in the order of the calls.
struct ArmourRow {
    int32_t key = 0;
    float weight = 0.0f;
    int32_t minLevel = 0;    // offered from this level
    WhenTest when = nullptr;  // any further condition
    PieceRecipe piece{};        // no model: the then step makes the pieces
    ThenStep then = nullptr;  // the follow-up rolls, in order
};

struct ArmourTable {
    const char* name;
    std::span<const ArmourRow> rows;
};

struct BodyVariant {
    int32_t variant;
    const char* icon;
    bool qualityOnly;
};

// The working values of one generation.
struct ArmourBuild {
    ArmourBuild(Equipment& armour, int32_t itemLevel) : item(armour), level(itemLevel) {}

    Equipment& item;
    int32_t level;
    bool qualityRoll = false;
    bool padRoll = false;
    int32_t furVariant = -1;
    std::string peltKind;
    std::set<int32_t> hornNumbers;
    // The number the last built name drew; reused instead of drawn for a
    // shoulder pad's second side.
    int32_t number = 0;
    bool reuseNumber = false;
    // The variant the first side drew; the second side reuses it.
    int32_t drawnVariant = 0;
    // Shoulder pads: 0 the first side made, 1 the second; the bone in use.
    int32_t sideIndex = 0;
    bool rightSide = false;
    // Race scratch: what a table made that a later row asks about.
    bool hairAddOn = false;
    float hornFactor = 0.0f;
    int32_t headTint = -1;
    Equipment* jewelPiece = nullptr;
    std::array<Equipment*, 2> padJewels{};
    std::array<const char*, 3> padHidden{};

    float chanceByLevel(float perLevel) const { return perLevel * static_cast<float>(level); }
};

struct RaceSection {
    int32_t race;
    const char* name;
    const char* icon;
    const char* model;
    std::span<const BodyVariant> variants;
    int32_t starterVariant;
    void (*head)(ArmourBuild&);
    void (*back)(ArmourBuild&);
    void (*shoulders)(ArmourBuild&);
    void (*waist)(ArmourBuild&);
    // For the whole-table checks: every group and sub table.
    std::span<const ArmourTable> tables;
    // Run whatever groups are kept, right after the back group's slot.
    void (*extras)(ArmourBuild&) = nullptr;
    // No quality roll before the body pick.
    bool noQualityRoll = false;
};

// The section of a race, null for a race without one.
const RaceSection* raceSection(int32_t race);
const RaceSection& humanSection();
const RaceSection& dwarfSection();
const RaceSection& elfSection();
const RaceSection& skeletonSection();
const RaceSection& goblinSection();
const RaceSection& mummySection();

// --- Shared rules ---------------------------------------------------------------
Equipment* makePiece(ArmourBuild& build, const PieceRecipe& recipe);
// Adds the offered rows in order, picks one; null when the pick is no row.
const ArmourRow* pickRow(ArmourBuild& build, std::span<const ArmourRow> rows);
// Picks a row, makes its pieces, runs its then step.
const ArmourRow* runTable(ArmourBuild& build, std::span<const ArmourRow> rows);
// An add-on table under the horn add-on rule with these horn numbers.
const ArmourRow* runAddOnTable(ArmourBuild& build, std::span<const ArmourRow> rows,
                               std::initializer_list<int32_t> hornNumbers);
// The shoulder pair rule; the row's then step runs after each side's pad.
void runShoulderPair(ArmourBuild& build, std::span<const ArmourRow> rows, bool dropOnlyUpToLevel3,
                     bool padRoll = true);
// The fur back's rolls: the big fur shown again, then the fur pack.
void furBackRolls(ArmourBuild& build, Equipment* fur);
// Shows a name again: out of the hidden list.
void showAgain(Equipment* piece, const char* mesh);
void showMesh(Equipment* piece, const char* mesh);
void hideMesh(Equipment* piece, const char* mesh);
void backOffsetFixUp(Equipment& item);

}  // namespace armour
}  // namespace keld
