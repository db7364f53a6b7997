#include "game/npcs/NpcKinds.h"

#include <iterator>

#include "engine/core/math/Random.h"

namespace keld::npcs {

namespace {

constexpr const char* kHead = "human_head.rkm2";
constexpr const char* kPouches = "human_equipment_waist_pouches.rkm2";
constexpr const char* kHammerHandle = "hammer_handle03.rkm2";
constexpr const char* kHammerHeads = "hammers.rkm2";
constexpr int32_t kDarkBrown = 0x4A3528;
constexpr int32_t kTurbanGrey = 0x333333;

constexpr NpcPart kBlacksmithParts[] = {
    {kHead, "head", 1},
    {"NPC_equipment_blacksmith.rkm2", nullptr},
    {kPouches, "waist"},
    {kHammerHandle, "r_hand", -1, -1, false, kHammerHeads, "hammer"},
};
constexpr NpcPart kEngineerParts[] = {
    {kPouches, "waist"},
    {"dwarf_equipment_back_anvil.rkm2", "back"},
    {"dwarf_equipment_topgoggles.rkm2", "head"},
    {"dwarf_equipment_shoulder1.rkm2", "l_shoulder"},
    {"dwarf_equipment_shoulder1.rkm2", "r_shoulder", -1, -1, true},
};
constexpr NpcPart kScribeParts[] = {
    {kHead, "head"},
    {"human_equipment_hood2.rkm2", "head", -1, kDarkBrown},
};
constexpr NpcPart kVillagerParts[] = {
    {kHead, "head", 0},
};
constexpr NpcPart kGuardParts[] = {
    {kHead, "head", 0},
    {"human_equipment_hood_chainmail.rkm2", "head"},
    {"sword_handle02.rkm2", "back_weapon2-2", -1, -1, false, "sword_blades.rkm2", "blade"},
    {"human_equipment_shield1.rkm2", "l_hand", 0},
};
// The soldier's set; the Master Sergeant wears it from the pouches on.
constexpr NpcPart kSoldierParts[] = {
    {kHead, "head", 1},
    {kPouches, "waist"},
    {"sword_handle.rkm2", "back_weapon1", -1, -1, false, "sword_blades_2handed.rkm2", "blade"},
    {"equipment_standard_good2.rkm2", "back2"},
    {"human_equipment_heavyarmor2.rkm2", "back"},
    {"human_equipment_heavyarmor4.rkm2", "back"},
    {"human_equipment_shoulder3.rkm2", "r_shoulder", 0, -1, true},
    {"human_equipment_shoulder3.rkm2", "l_shoulder", 0},
};
constexpr NpcPart kSergeantParts[] = {
    {kHead, "head", 1},
    {"human_equipment_helmet2.rkm2", "head"},
    {"human_equipment_helmet_visor1.rkm2", "head", 0},
    {"human_equipment_helmet_addon_wings.rkm2", "head"},
    {kPouches, "waist"},
    {"sword_handle.rkm2", "back_weapon1", -1, -1, false, "sword_blades_2handed.rkm2", "blade"},
    {"equipment_standard_good2.rkm2", "back2"},
    {"human_equipment_heavyarmor2.rkm2", "back"},
    {"human_equipment_heavyarmor4.rkm2", "back"},
    {"human_equipment_shoulder3.rkm2", "r_shoulder", 0, -1, true},
    {"human_equipment_shoulder3.rkm2", "l_shoulder", 0},
};
constexpr NpcPart kGuildMasterParts[] = {
    {kHead, "head", 1},
    {"human_equipment_hood1.rkm2", "head", -1, kDarkBrown},
    {"elf_equipment_back_cloak1.rkm2", "back3", -1, kDarkBrown},
    {kPouches, "waist"},
};
constexpr NpcPart kWorkerParts[] = {
    {kHead, "head"},
    {kPouches, "waist"},
    {"dwarf_equipment_goggles.rkm2", "head"},
    {"dwarf_equipment_back2_gunpowderkeg.rkm2", "back2"},
    {kHammerHandle, "r_hand", -1, -1, false, kHammerHeads, "hammer"},
};
constexpr NpcPart kArenaMasterParts[] = {
    {kHead, "head", 1},
    {"human_equipment_turban.rkm2", "head", -1, kTurbanGrey},
    {kPouches, "waist"},
};

template <size_t N>
constexpr int32_t count(const NpcPart (&)[N]) {
    return int32_t(N);
}

constexpr const char* kCastleIdle = "human_castle_idle.rkm2";
constexpr const char* kPeasant = "female_peasant.rkm2";
constexpr const char* kNotification = "main_notification.wav";
constexpr const char* kScribeVoice = "NPC Human - 03c.wav";

#define NPC_PARTS(list) list, count(list)
constexpr NpcKind kKinds[] = {
    {5000, "Blacksmith", "Blacksmith Human - 01c.wav", 5027, 14, false, kCastleIdle, 3, 3, -1, 1.0f, "idle3", true,
     true, false, NPC_PARTS(kBlacksmithParts)},
    {5001, "Castle Engineer", "Castle Builder Dwarf - 01a.wav", 5027, 26, false, "dwarf_castle_idle.rkm2", 0, 0, -1,
     1.3f, "idle2", true, true, false, NPC_PARTS(kEngineerParts)},
    {5002, "Scribe", kScribeVoice, 5027, 27, false, "scribe.rkm2", 0, 0, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kScribeParts)},
    {5003, "", kNotification, 5022, -1, true, kCastleIdle, 13, 15, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kVillagerParts)},
    {5004, "", kNotification, 5022, -1, false, kCastleIdle, 13, 15, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kVillagerParts)},
    {5005, "", kNotification, 5024, -1, true, kCastleIdle, 3, 3, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kGuardParts)},
    {5006, "", kNotification, 5024, -1, false, kCastleIdle, 3, 3, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kGuardParts)},
    {5007, "", kNotification, 5025, -1, false, kCastleIdle, 13, 15, -1, 1.0f, "idle4", false, true, true,
     NPC_PARTS(kVillagerParts)},
    {5008, "", kNotification, 5025, -1, false, kCastleIdle, 13, 15, -1, 1.0f, "idle5", false, true, true,
     NPC_PARTS(kVillagerParts)},
    {5009, "", kNotification, 5022, -1, true, kPeasant, 0, 2, 0, 1.0f, "idle", true, true, false, nullptr, 0},
    {5010, "", kNotification, 5022, -1, false, kPeasant, 0, 2, 0, 1.0f, "idle", true, true, false, nullptr, 0},
    {5011, "", kNotification, 5023, -1, false, kPeasant, 0, 2, 1, 1.0f, "idle3", false, true, true, nullptr, 0},
    {5012, "", kNotification, 5025, -1, false, kPeasant, 0, 2, 0, 1.0f, "idle4", false, true, true, nullptr, 0},
    {5013, "", kNotification, 5025, -1, false, kPeasant, 0, 2, 0, 1.0f, "idle5", false, true, true, nullptr, 0},
    {5014, "", kNotification, 5026, -1, false, kCastleIdle, 0, 0, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kSoldierParts)},
    {5015, "Master Sergeant", "Master Sergeant Human - 02b.wav", 5027, 25, false, kCastleIdle, 0, 0, -1, 1.0f, "idle",
     true, true, false, NPC_PARTS(kSergeantParts)},
    {5016, "Guild Master", "Master Sergeant Human - 01a.wav", 5027, 42, false, kCastleIdle, 2, 2, -1, 1.0f, "idle2",
     true, true, false, NPC_PARTS(kGuildMasterParts)},
    {5017, "", "", -1, -1, false, "human.rkm2", 3, 3, -1, 1.0f, "hammer", false, false, true,
     NPC_PARTS(kWorkerParts)},
    {5018, "Scribe", kScribeVoice, 5027, 27, false, "scribe.rkm2", 0, 0, -1, 1.0f, "idle", true, true, false,
     NPC_PARTS(kScribeParts)},
    {5019, "Treasure", "", -1, -1, false, "treasure_chest.rkm2", 3, 3, -1, 1.0f, "close_idle", false, false, true,
     nullptr, 0},
    {5020, "Arena Master", "Master Sergeant Human - 01a.wav", 5027, 88, false, kCastleIdle, 9, 9, -1, 1.0f, "idle",
     true, true, false, NPC_PARTS(kArenaMasterParts)},
};
#undef NPC_PARTS
static_assert(std::size(kKinds) == kLastKind - kFirstKind + 1);

struct Refusal {
    int32_t kind;
    const char* text;
};
constexpr Refusal kRefusals[] = {
    {kBlacksmith,
     "\"Ordinarily I can craft new Weapons, Shields, Armor, and Runes... Come back later and I'll make sure you're "
     "well prepared for battle!\""},
    {kCastleEngineer, "\"When the time is right I'll help you build towers and upgrade your castle.\""},
    {kScribe,
     "\"Here you will be able to replay completed Waves, learn about enemies, and collect rewards for completing "
     "achievements. I'll teach you more in due time.\""},
    {kMasterSergeant,
     "\"Normally, this is where you will upgrade your units, but I can't be of much use to you yet.\""},
    {kGuildMaster,
     "\"This is where you will be able to play Multiplayer, though it looks like you've got other things to attend "
     "to for now...\""},
    {kArenaMaster,
     "\"Trust me, you're not ready for the arena yet. Come back after you've got some more experience!\""},
};

// Rarity weights 1 to 6; 0 marks no entry.
using Weights = float[6];
constexpr Weights kByBaseLevel[] = {
    {0.85f, 0.15f, 0, 0, 0, 0},              // base level 4 or less
    {0.75f, 0.2f, 0.05f, 0, 0, 0},           // 5-8
    {0.65f, 0.2f, 0.1f, 0.05f, 0, 0},        // 9-12
    {0.55f, 0.23f, 0.12f, 0.07f, 0.03f, 0},  // 13-16
    {0.45f, 0.25f, 0.15f, 0.1f, 0.05f, 0},   // 17 or more
};
// New Game+ counts 1 to 5 (5 also serves every count above). Counts 3 and
// up list rarity 1 (and 2) with weight 0: outcomes that are never drawn.
constexpr Weights kByNewGamePlus[] = {
    {0.4f, 0.25f, 0.15f, 0.1f, 0.05f, 0.05f},
    {0.3f, 0.25f, 0.15f, 0.1f, 0.1f, 0.1f},
    {0, 0.25f, 0.25f, 0.2f, 0.15f, 0.15f},
    {0, 0, 0.3f, 0.3f, 0.2f, 0.2f},
    {0, 0, 0, 0.5f, 0.25f, 0.25f},
};

}  // namespace

const NpcKind* npcKind(int32_t kind) {
    if (kind < kFirstKind || kind > kLastKind) return nullptr;
    return &kKinds[kind - kFirstKind];
}

std::string keeperRefusal(int32_t kind) {
    for (const Refusal& r : kRefusals) {
        if (r.kind == kind) return r.text;
    }
    return {};
}

void fillTreasureWeights(const std::string& table, int32_t newGamePlusCount, int32_t baseLevel) {
    const float* weights = nullptr;
    if (newGamePlusCount <= 0) {
        const int32_t band = baseLevel <= 4 ? 0 : baseLevel <= 8 ? 1 : baseLevel <= 12 ? 2 : baseLevel <= 16 ? 3 : 4;
        weights = kByBaseLevel[band];
    } else {
        weights = kByNewGamePlus[(newGamePlusCount >= 5 ? 5 : newGamePlusCount) - 1];
    }
    for (int32_t rarity = 1; rarity <= 6; ++rarity) {
        const float w = weights[rarity - 1];
        // A dash in the base-level rows is no entry at all; the New Game+ rows'
        // zeros are entries of weight 0, which draw the same.
        if (w > 0.0f || newGamePlusCount > 0) setRandomWeight(table, rarity, w);
    }
}

}  // namespace keld::npcs
