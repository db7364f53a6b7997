#include "game/campaign/world/MapLandTable.h"

#include <iterator>

namespace keld {

namespace {
namespace landtable {

// Scenery by land family, in the order the battle world scatters it.
constexpr MapLandGroundProp kCastleProps[] = {{0, 0.05f, 1500}, {3, 0.3f, 300},   {3, 0.1f, 1000},
                                              {3, 0.03f, 1500}, {3, 0.01f, 3500}, {8, 0.02f, 1500}};
constexpr MapLandGroundProp kKeepProps[] = {{0, 0.07f, 1500}, {10, 0.07f, 1500}, {3, 0.08f, 1500},
                                            {3, 0.05f, 3500}, {6, 0.15f, 1500},  {6, 0.2f, 3500}};
constexpr MapLandGroundProp kSwampProps[] = {{0, 0.15f, 1500}, {6, 0.15f, 1500}, {6, 0.2f, 3500}, {10, 0.07f, 1500}};
constexpr MapLandGroundProp kMarshProps[] = {{0, 0.15f, 1500}, {6, 0.15f, 1500}, {6, 0.2f, 3500}};
constexpr MapLandGroundProp kPlainsProps[] = {{3, 1.0f, 1000}, {8, 0.25f, 3500}, {2, 0.25f, 3500}};
constexpr MapLandGroundProp kForestProps[] = {
    {2, 0.15f, 1500}, {8, 0.25f, 1500}, {4, 0.2f, 1500}, {4, 0.15f, 3500}, {1, 0.15f, 1500}};
constexpr MapLandGroundProp kDesertProps[] = {{0, 0.15f, 1500}};
constexpr MapLandGroundProp kMountainProps[] = {{0, 0.35f, 1500}};
constexpr MapLandGroundProp kMountainVillageProps[] = {{0, 0.5f, 1500}};
constexpr MapLandGroundProp kIceProps[] = {{9, 0.05f, 1500}};
constexpr MapLandGroundProp kMirrorCastleProps[] = {
    {0, 0.07f, 1500}, {3, 0.08f, 1500}, {3, 0.05f, 3500}, {8, 0.02f, 1500}};

#define KELD_LAND_PROPS(list) list, static_cast<int32_t>(std::size(list))
#define KELD_NO_PROPS nullptr, 0

// Type 0: crystals every param days; 2: equipment chance; 3: unit discount.
constexpr MapLandReward kCrystalEvery5 = {0, 1.0f, 5.0f};
constexpr MapLandReward kJintaroCrystals = {0, 5.0f, 10.0f};
constexpr MapLandReward kStappletonCrystals = {0, 3.0f, 5.0f};
constexpr MapLandReward kBogChance = {2, 0.04f, 0.0f};
constexpr MapLandReward kDesecratedChance = {2, 0.03f, 0.0f};
constexpr MapLandReward kSorrowChance = {2, 0.06f, 0.0f};
constexpr MapLandReward kWastelandChance = {2, 0.1f, 0.0f};
constexpr MapLandReward kWoodElfDiscount = {3, 1087.0f, 0.1f};
constexpr MapLandReward kRiflemanDiscount = {3, 1073.0f, 0.1f};
constexpr MapLandReward kGiantDiscount = {3, 1070.0f, 0.2f};
constexpr MapLandReward kPlainsmanDiscount = {3, 1079.0f, 0.25f};
constexpr MapLandReward kPikemanDiscount = {3, 1059.0f, 0.1f};

constexpr int32_t kCastle = 0;
constexpr int32_t kKeep = 1;
constexpr int32_t kOutpost = 2;
constexpr int32_t kNone = -1;
constexpr int32_t kPlains = 0;
constexpr int32_t kDesert = 1;
constexpr int32_t kSwamp = 2;
constexpr int32_t kForest = 3;
constexpr int32_t kIce = 4;
constexpr int32_t kMountains = 5;

// id, name, description, kind, terrain, strength, x, y, model, links,
// village, main castle, hidden, mirrors castle, mission type, obelisks,
// props, reward.
const MapLandRow kRows[] = {
    {6000, "Castle Rizavad", "The last remaining bastion of defense.", kCastle, kNone, 3, 0.68f, 0.06f, "",
     {6002, 6003, 6004}, false, true, false, false, -1, 0, KELD_LAND_PROPS(kCastleProps), nullptr},
    {6001, "Scarwood Keep", "The enemy\u2019s stronghold.", kKeep, kNone, 3, 0.47f, 0.94f, "", {6026, 6028}, false,
     false, false, false, 1, 3, KELD_LAND_PROPS(kKeepProps), nullptr},
    {6002, "Rozevir's Bog", "Rozevir's spirit is said to rest here. ", kOutpost, kSwamp, 1, 0.47f, 0.11f,
     "swamp1.rkm2", {6000, 6003, 6009}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kSwampProps),
     &kBogChance},
    {6003, "Vodara Plains", "A quiet land, once used for grazing livestock.", kOutpost, kPlains, 1, 0.67f, 0.2f,
     "plains1.rkm2", {6000, 6002, 6004, 6005, 6007, 6008}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kPlainsProps), &kCrystalEvery5},
    {6004, "Varle Monestary", "Home of the Varle Priests, renowned for their healing abilities.", kOutpost, kPlains,
     1, 0.82f, 0.06f, "plains_church.rkm2", {6000, 6003, 6005}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kPlainsProps), nullptr},
    {6005, "Desecated Swamp", "Many great heroes have been lost here.", kOutpost, kSwamp, 3, 0.83f, 0.22f,
     "swamp_long.rkm2", {6003, 6004, 6006, 6007}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kSwampProps),
     &kDesecratedChance},
    {6006, "Garring Village", "The locals here are said to be allies with the Wood Elves.", kOutpost, kForest, 7,
     0.94f, 0.27f, "forest_village.rkm2", {6005, 6007, 6031}, true, false, false, false, -1, 0,
     KELD_LAND_PROPS(kForestProps), &kWoodElfDiscount},
    {6007, "Rizori", "A desert wasteland.", kOutpost, kDesert, 7, 0.73f, 0.41f, "desert1.rkm2",
     {6003, 6005, 6006, 6016, 6025, 6031}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kDesertProps),
     &kCrystalEvery5},
    {6008, "Longdale", "A small village nestled in the plains.", kOutpost, kPlains, 6, 0.54f, 0.33f,
     "plains5_village.rkm2", {6003, 6009, 6013, 6025}, true, false, false, false, -1, 0,
     KELD_LAND_PROPS(kPlainsProps), &kCrystalEvery5},
    {6009, "Wolvesley", "A dark forest.", kOutpost, kForest, 6, 0.35f, 0.17f, "forest_obstacles.rkm2",
     {6002, 6008, 6010, 6011}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kForestProps), &kCrystalEvery5},
    {6010, "Swamp of Sorrow", "A land once used as a place to dispose of diseased bodies.", kOutpost, kSwamp, 7,
     0.21f, 0.08f, "swamp_obstacles.rkm2", {6009, 6011}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kSwampProps), &kSorrowChance},
    {6011, "Dresden Forest", "A quiet strip of forest.", kOutpost, kForest, 6, 0.13f, 0.24f, "forest_long.rkm2",
     {6009, 6010, 6029}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kForestProps), &kCrystalEvery5},
    {6012, "Widow's Peak", "Once a Dwarf outpost.", kOutpost, kMountains, 12, 0.26f, 0.44f,
     "mountains_obstacles_dwarf_statue.rkm2", {6013, 6017, 6023, 6029}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kMountainProps), &kRiflemanDiscount},
    {6013, "Windsor Desert", "A barren, dusty land.", kOutpost, kDesert, 10, 0.42f, 0.44f, "desert_long.rkm2",
     {6008, 6012, 6017, 6025}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kDesertProps), &kCrystalEvery5},
    {6014, "Falkerstone Mountains", "A dangerous mountain pass.", kOutpost, kMountains, 15, 0.77f, 0.67f,
     "mountains_long.rkm2", {6015, 6016, 6021, 6022, 6025}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kMountainProps), &kCrystalEvery5},
    {6015, "Kraggs Keep", "A once majestic Dwarf Keep, long since destroyed by the Undead.", kOutpost, kMountains,
     18, 0.91f, 0.75f, "mountains1_dwarfkeep.rkm2", {6014, 6021}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kMountainProps), nullptr},
    {6016, "Auglire Wood", "It is said faires once resided here.", kOutpost, kForest, 12, 0.85f, 0.52f,
     "forest1.rkm2", {6007, 6014, 6025, 6031}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kForestProps),
     &kCrystalEvery5},
    {6017, "Blire Village", "Those who live here have adapted to the harsh ways of the desert.", kOutpost, kDesert,
     13, 0.35f, 0.53f, "desert_village.rkm2", {6012, 6013, 6018}, true, false, false, false, -1, 0,
     KELD_LAND_PROPS(kDesertProps), &kCrystalEvery5},
    {6018, "Twin Towers", "The school of the Fire Mages.", kOutpost, kDesert, 15, 0.34f, 0.65f,
     "desert_obstacles_mage_towers.rkm2", {6017, 6019, 6026, 6027}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kDesertProps), nullptr},
    {6019, "Jintaro", "A barren iceland.", kOutpost, kIce, 17, 0.28f, 0.8f, "ice_obstacles.rkm2",
     {6018, 6020, 6023, 6026, 6030}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kIceProps),
     &kJintaroCrystals},
    {6020, "Talkut", "The few giants that remain are from here.", kOutpost, kIce, 20, 0.26f, 0.9f, "ice1.rkm2",
     {6019, 6030}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kIceProps), &kGiantDiscount},
    {6021, "Allerton Village", "They were once a thriving fishing village.", kOutpost, kIce, 19, 0.82f, 0.82f,
     "ice_village.rkm2", {6014, 6015, 6022, 6024, 6028}, true, false, false, false, -1, 0, KELD_LAND_PROPS(kIceProps),
     &kPlainsmanDiscount},
    {6022, "Ice Temple", "The last remnant of the Ice Mages.", kOutpost, kIce, 17, 0.69f, 0.73f,
     "ice_long_mage_tower.rkm2", {6014, 6021, 6027, 6028}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kIceProps), nullptr},
    {6023, "Woodsford", "A dangerous place to be at night.", kOutpost, kForest, 15, 0.06f, 0.67f, "forest1.rkm2",
     {6012, 6019, 6029, 6030}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kForestProps), &kCrystalEvery5},
    {6024, "Marshwood", "A terrible wasteland.", kOutpost, kSwamp, 20, 0.8f, 0.96f, "swamp1.rkm2", {6021, 6028},
     false, false, false, false, -1, 0, KELD_LAND_PROPS(kMarshProps), &kWastelandChance},
    {6025, "Aysel", "A verdent pasture.", kOutpost, kPlains, 12, 0.58f, 0.5f, "plains3_long.rkm2",
     {6007, 6008, 6013, 6014, 6016, 6027}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kPlainsProps),
     &kPikemanDiscount},
    {6026, "Stappleton Plains", "Once home to a great city, it is now barren.", kOutpost, kPlains, 20, 0.41f, 0.8f,
     "plains1.rkm2", {6001, 6018, 6019, 6027, 6028}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kPlainsProps), &kStappletonCrystals},
    {6027, "Rillion Highlands", "A quiet grassland.", kOutpost, kPlains, 16, 0.54f, 0.7f, "plains4_obstacles.rkm2",
     {6018, 6022, 6025, 6026, 6028}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kPlainsProps),
     &kCrystalEvery5},
    {6028, "Gallbury", "Home of the famous Gall Flower.", kOutpost, kPlains, 20, 0.59f, 0.88f, "plains3_long.rkm2",
     {6001, 6021, 6022, 6024, 6026, 6027}, false, false, false, false, -1, 0, KELD_LAND_PROPS(kPlainsProps),
     &kCrystalEvery5},
    {6029, "Treefolk Woods", "An old Elven Temple rests here.", kOutpost, kForest, 15, 0.06f, 0.38f,
     "forest_obstacles_elven_house.rkm2", {6011, 6012, 6023}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kForestProps), nullptr},
    {6030, "Calterburry", "The people settled here to try to escape the scourge.", kOutpost, kMountains, 18, 0.07f,
     0.82f, "mountain_village.rkm2", {6019, 6020, 6023}, true, false, false, false, -1, 0,
     KELD_LAND_PROPS(kMountainVillageProps), &kCrystalEvery5},
    {6031, "Shimze Bog", "Shimze was an infamous assassin, said to have perished here.", kOutpost, kSwamp, 17, 0.96f,
     0.42f, "swamp_obstacles.rkm2", {6006, 6007, 6016}, false, false, false, false, -1, 0,
     KELD_LAND_PROPS(kSwampProps), &kWastelandChance},
    {6032, "Castle Rizavad", "", kCastle, kNone, 0, 0.0f, 0.0f, "", {}, false, false, true, true, -1, 0,
     KELD_LAND_PROPS(kMirrorCastleProps), nullptr},
    {6033, "Dueling Lands", "", kOutpost, kPlains, 0, 0.0f, 0.0f, "", {}, false, false, true, true, -1, 0,
     KELD_LAND_PROPS(kPlainsProps), nullptr},
    {6034, "Rizavad Arena", "", kOutpost, kPlains, 0, 0.0f, 0.0f, "arena.rkm2", {}, false, false, true, false, 5, 0,
     KELD_NO_PROPS, nullptr},
};

#undef KELD_LAND_PROPS
#undef KELD_NO_PROPS

}  // namespace landtable
}  // namespace

const MapLandRow* findMapLandRow(int32_t id) {
    using landtable::kRows;
    const int32_t first = kRows[0].id;
    if (id < first || id >= first + static_cast<int32_t>(std::size(kRows))) return nullptr;
    return &kRows[id - first];
}

}  // namespace keld
