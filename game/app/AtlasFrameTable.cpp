#include "game/app/AtlasFrameTable.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/resources/texture/AtlasFrames.h"

namespace keld::game {

namespace {

// The 4x pictures are four times the 1x ones, wider where a fixed 4x
// rectangle reaches further ("craft_window_bg").
constexpr std::array<AtlasSheet, AtlasFrameTable::kSheetCount> kAtlasSheets{{
    {"hiResSheet1.pvr", 499, 503, 1996, 2012, 32, 32},
    {"hiResSheet2.pvr", 496, 512, 1984, 2048, 30, 30},
    {"hiResSheet3.pvr", 514, 511, 2056, 2044, 40, 40},
    {"hiResSheet4.pvr", 467, 257, 1869, 1028, 0, 0},
    {"sheet5.pvr", 323, 416, 0, 0, 64, 64},
}};

// The three screen-recording frames of hiResSheet2 keep their places in the
// list under neutral names.
constexpr const char* kSheet1Names[] = {
    "TNT", "ability_silence", "adrenaline", "adrenaline_rush", "advanced_artillery", "advanced_weaponry",
    "arcane_magic", "auto_turret", "axeman", "backstab", "ballista_tower", "bark_armor", "barrage", "barricade",
    "battlefield_awareness", "berzerk", "black_hole", "bleed", "blessed", "blood_lust", "bolster", "brambles",
    "bruise", "camoflauge", "cannon_tower", "castle_crystal", "charge", "charge_attack", "circle_of_protection",
    "cleave", "conditioning", "counter_attack", "counter_blow", "counter_spell", "craftsman", "critical",
    "crystal_tower", "curse", "cutting_arrows", "damage_channel", "disarm", "disarm_ability", "divine_intervention",
    "dual_wield", "dwarven_inscription", "dwarven_optics", "dynamite", "elemental_power", "elven_arrows",
    "elven_magic", "enrage", "evasive_arrow", "feral_instincts", "ferocity", "fire_blast", "fire_rune",
    "first_strike", "flurry", "forest_magic", "forest_might", "forge", "fortify", "god_rays", "greater_weapon_skill",
    "grudge", "guillotine", "gunpowder_proficiency", "hammer_blow", "hammer_smash", "hammersmith", "hatred", "heal",
    "healing_rune", "heavy_armor", "heavy_shot", "heightened_senses", "higher_learning", "holy_light",
    "holy_protection", "holy_punishment", "holy_shield", "holy_vengeance", "ice_blast", "ice_rune", "imbued_cape",
    "incapacitate", "inspire", "into_the_fray", "iron_strength", "juggernaught", "keep", "knightly_training",
    "last_resort", "leadership", "lightning_block", "lightning_rune", "lightning_storm", "magi-blood", "magic_blast",
    "magic_channel", "mana", "mana_blast", "mana_channel", "mana_marker", "mana_save", "master_parry",
    "medicinal_herbs", "mines", "nature_shield", "nature_spirit", "natures_touch", "natures_wrath", "nimble",
    "no_mercy", "no_run", "offensive_shield", "offensive_stance", "omega_cut", "overload", "parry", "poison",
    "poison_tip", "power_swipe", "prayer", "precision_aim", "quickness", "quickstrike", "rage", "reckless",
    "regrowth", "rending_blow", "repair", "repulsion_armor", "resolute", "resolve", "retribution", "revenge", "root",
    "rune_anvil", "rune_crafting", "rune_inscription", "rune_of_protection", "runic_curse", "rush", "sapling",
    "savagery", "sharpened_arrows", "shield_forge", "shield_prowess", "shimmer", "shrapnel", "siege_shells",
    "silence", "smite", "sniper", "sniper_shot", "spirit_magic", "spirit_of_the_bear", "staff_prowess", "stalwart",
    "stalwart_defense", "stampede", "steadfast_defense", "strangle_vines", "stun", "swift", "sword_master",
    "sword_strike", "taunt", "time_shift", "tinker", "tradeoff", "trauma", "treeman_retinue", "tremor",
    "tremor_smash", "triple_shot", "uninhibited_magic", "unstable_magic", "unstable_powder", "unstoppable",
    "valiant_charge", "valor", "vengeance_aura", "walls", "warlock_blast", "warrior_blow", "weakspot",
    "weapon_master_ability", "wild_growth", "wind_spirit", "wisp_ally",
};
constexpr const char* kSheet2Names[] = {
    "ally_land", "angel_sword", "armor_armor", "armor_health", "armor_mobility", "axe", "axe_2handed", "big_arrow2",
    "blunderbuss", "bolstered_defense", "bow", "club", "crossbow", "damage1", "damage2", "double_sided_blades",
    "double_sword", "dwarf_armor10", "dwarf_armor11", "dwarf_armor12", "dwarf_armor13", "dwarf_armor1",
    "dwarf_armor2", "dwarf_armor3", "dwarf_armor4", "dwarf_armor5", "dwarf_armor6", "dwarf_armor7", "dwarf_armor8",
    "dwarf_armor9", "dwarf_armor", "dwarf_armor_armor1", "dwarf_armor_armor2", "dwarf_armor_health1",
    "dwarf_armor_health2", "dwarf_armor_mobility1", "dwarf_armor_mobility2", "dwarf_shield1", "dwarf_shield2",
    "dwarf_shield3", "dwarf_shield4", "dwarf_shield", "dwarven_rune", "elf_armor10", "elf_armor11", "elf_armor12",
    "elf_armor13", "elf_armor1", "elf_armor2", "elf_armor3", "elf_armor4", "elf_armor5", "elf_armor6", "elf_armor7",
    "elf_armor8", "elf_armor9", "elf_armor", "elf_armor_armor1", "elf_armor_armor2", "elf_armor_health1",
    "elf_armor_health2", "elf_armor_mobility1", "elf_armor_mobility2", "elf_shield1", "elf_shield2", "elf_shield3",
    "elf_shield4", "elf_shield5", "elf_shield", "enemy_land", "fast_shot", "footmen_training", "greenblade", "gun",
    "hammer", "hammer_2handed", "health1", "health2", "hero_dwarf1", "hero_dwarf2", "hero_dwarf3", "hero_dwarf4",
    "hero_dwarf5", "hero_dwarf6", "hero_dwarf7", "hero_dwarf8", "hero_elf10", "hero_elf11", "hero_elf12", "hero_elf1",
    "hero_elf2", "hero_elf3", "hero_elf4", "hero_elf5", "hero_elf6", "hero_elf7", "hero_elf8", "hero_elf9",
    "hero_human10", "hero_human11", "hero_human1", "hero_human2", "hero_human3", "hero_human4", "hero_human5",
    "hero_human6", "hero_human7", "hero_human8", "hero_human9", "human_armor10", "human_armor11", "human_armor12",
    "human_armor13", "human_armor1", "human_armor2", "human_armor3", "human_armor4", "human_armor5", "human_armor6",
    "human_armor7", "human_armor8", "human_armor9", "human_armor", "human_armor_armor1", "human_armor_armor2",
    "human_armor_armor", "human_armor_health1", "human_armor_health2", "human_armor_health3", "human_armor_health4",
    "human_armor_health", "human_armor_mobility1", "human_armor_mobility2", "human_armor_mobility", "human_shield1",
    "human_shield2", "human_shield3", "human_shield4", "human_shield5", "human_shield", "icon_archer",
    "icon_bannerman", "icon_blackguard", "icon_blunderbuss", "icon_captain", "icon_catapult", "icon_dreadnaught",
    "icon_dryad", "icon_dwarf_cannon", "icon_dwarf_graybeard", "icon_dwarf_miner", "icon_dwarf_pathfinder",
    "icon_dwarf_repairman", "icon_elf_archer", "icon_elf_assassin", "icon_elf_hunter", "icon_elf_lionguard",
    "icon_elf_sniper", "icon_elven_healer", "icon_fire_mage", "icon_footman", "icon_forge_master", "icon_giant",
    "icon_giant_archer", "icon_ice_mage", "icon_ironbreaker", "icon_knight", "icon_paladin", "icon_pikeman",
    "icon_plainsman", "icon_priest", "icon_redguard", "icon_repairman", "icon_rifleman", "icon_shield_knight",
    "icon_siege_archer", "icon_torch_bearer", "icon_treeman", "icon_war_elephant", "icon_war_rhino",
    "icon_wood_elf_warrior", "infinity_spears", "recording_icon", "recording_share", "recording_view", "lance",
    "laurels", "lead_foot", "longbows", "mace", "mace_2handed", "mages_fortune", "magic_imbuement",
    "mankinds_resolve", "map_enemy_attack", "map_enemy_flag", "map_enemy_tower", "map_keep", "map_village",
    "obelisk_icon", "pick", "pick_2handed", "regeneration", "reinforcements", "repeater_rifle", "rifle", "rune1",
    "rune2", "rune3", "rune4", "rune5", "rune", "rune_stone", "scythe", "siege_hero", "spear", "staff2", "staff",
    "stunner", "sword", "sword_2handed", "sword_curved", "the_elite", "veterancy", "walls1", "walls2", "warrior_path",
    "wizard-staff",
};
constexpr const char* kSheet3Names[] = {
    "IAP_button", "abilities_icon", "ally_banner", "ally_outpost", "armor_icon", "arrow", "attack_arrow_icon",
    "attack_icon", "back", "bestiary_icon", "big_arrow", "block_icon", "bone_shard", "boots_icon", "bow_icon",
    "button_blue", "button_green", "button_red", "castle_icon", "circle_button_bg", "circle_button_small",
    "command_points", "coop_icon", "craft_icon_large", "craft_icon_small", "crystal", "crystal_icon",
    "diamond_accent", "diamond_accent_gem", "dot2", "dot3", "dot", "double_sided_underlay", "enemy_banner",
    "enemy_flag", "enemy_outpost", "forge_icon_large", "forge_icon_small", "global_icon", "header_cap",
    "heavy_attack_icon", "hero_glow1", "hero_glow2", "history_icon", "home_icon", "horn_icon", "inventory_icon",
    "local_icon", "lock_icon", "pause", "plus2", "plus", "pointer", "rewards_icon", "run_icon", "rune_icon",
    "shield_icon", "shields_icon", "square_button_bg", "stamina_icon", "sword_icon", "talk_icon", "time",
    "to_battle_icon", "turret_build_icon", "under_attack_icon", "underlay", "underlay_bordered", "versus_icon",
    "village", "wall_icon", "weapon_switch_button_bg", "weapons_icon",
};
constexpr const char* kSheet4Names[] = {
    "craft_window_bg", "rainbow_ring", "rune_circle",
};
constexpr const char* kSheet5Names[] = {
    "lightbloom", "reticle", "slash1", "spark_ember", "special_slash",
};

struct SheetNames {
    const char* const* names;
    size_t count;
};

constexpr std::array<SheetNames, AtlasFrameTable::kSheetCount> kSheetNames{{
    {kSheet1Names, std::size(kSheet1Names)},
    {kSheet2Names, std::size(kSheet2Names)},
    {kSheet3Names, std::size(kSheet3Names)},
    {kSheet4Names, std::size(kSheet4Names)},
    {kSheet5Names, std::size(kSheet5Names)},
}};

struct FixedFrame {
    std::string_view name;
    AtlasFrameRect low;
    AtlasFrameRect high;
};

// Width, height, x, y at 1x and at 4x.
constexpr FixedFrame kFixedFrames[] = {
    {"TNT", {32, 32, 1, 388}, {128, 128, 4, 1552}},
    {"IAP_button", {28, 28, 372, 42}, {113, 113, 1489, 166}},
    {"bestiary_icon", {96, 96, 255, 156}, {384, 384, 1019, 625}},
    {"heavy_attack_icon", {20, 20, 494, 308}, {71, 72, 1977, 1231}},
    {"craft_window_bg", {209, 126, 258, 1}, {837, 504, 1032, 4}},
    {"rainbow_ring", {256, 256, 1, 1}, {1024, 1024, 4, 4}},
    {"rune_circle", {120, 120, 258, 128}, {480, 480, 1032, 512}},
    {"lightbloom", {256, 256, 1, 1}, {}},
    {"reticle", {33, 28, 1, 388}, {}},
    {"special_slash", {64, 129, 1, 258}, {}},
};

const FixedFrame* fixedFrame(std::string_view name) {
    for (const FixedFrame& frame : kFixedFrames) {
        if (name == frame.name) return &frame;
    }
    return nullptr;
}

// Frames keep one pixel between them and from the sheet's edge.
constexpr float kGap = 1.0f;

bool apart(const AtlasFrameRect& a, const AtlasFrameRect& b) {
    return a.x + a.width + kGap <= b.x || b.x + b.width + kGap <= a.x || a.y + a.height + kGap <= b.y ||
           b.y + b.height + kGap <= a.y;
}

// Shelves of the sheet's frame size, left to right, top to bottom, each
// frame past every rectangle already there.
void packSheet(int sheetIndex, std::vector<AtlasFrameEntry>& out) {
    const AtlasSheet& sheet = kAtlasSheets[size_t(sheetIndex)];
    const SheetNames& names = kSheetNames[size_t(sheetIndex)];
    const size_t first = out.size();
    std::vector<AtlasFrameRect> taken;
    for (size_t i = 0; i < names.count; ++i) {
        AtlasFrameEntry entry{names.names[i], uint8_t(sheetIndex), {}, {}};
        if (const FixedFrame* fixed = fixedFrame(entry.name)) {
            entry.low = fixed->low;
            entry.high = fixed->high;
            taken.push_back(entry.low);
        }
        out.push_back(entry);
    }
    const float w = float(sheet.frameWidth), h = float(sheet.frameHeight);
    float x = kGap, y = kGap;
    for (size_t i = first; i < out.size(); ++i) {
        AtlasFrameEntry& entry = out[i];
        if (fixedFrame(entry.name)) continue;
        AtlasFrameRect place{w, h, x, y};
        for (;;) {
            if (place.x + w + kGap > float(sheet.width)) place = {w, h, kGap, place.y + h + kGap};
            const auto blocking = std::find_if(taken.begin(), taken.end(),
                                               [&](const AtlasFrameRect& r) { return !apart(place, r); });
            if (blocking == taken.end()) break;
            place.x = blocking->x + blocking->width + kGap;
        }
        // The table is fixed: a sheet too small for it is a broken build.
        fatalAssert(place.y + h + kGap <= float(sheet.height));
        entry.low = place;
        if (sheet.highWidth > 0) {
            entry.high = {place.width * AtlasFrameTable::kHighScale, place.height * AtlasFrameTable::kHighScale,
                          place.x * AtlasFrameTable::kHighScale, place.y * AtlasFrameTable::kHighScale};
        }
        taken.push_back(place);
        x = place.x + w + kGap;
        y = place.y;
    }
}

std::vector<AtlasFrameEntry> packAll() {
    std::vector<AtlasFrameEntry> entries;
    entries.reserve(AtlasFrameTable::kNameCount);
    for (int sheet = 0; sheet < AtlasFrameTable::kSheetCount; ++sheet) packSheet(sheet, entries);
    return entries;
}

}  // namespace

std::span<const AtlasSheet> AtlasFrameTable::sheets() { return kAtlasSheets; }

std::span<const AtlasFrameEntry> AtlasFrameTable::entries() {
    static const std::vector<AtlasFrameEntry> packed = packAll();
    return packed;
}

const AtlasFrameEntry* AtlasFrameTable::find(std::string_view name) {
    for (const AtlasFrameEntry& entry : entries()) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

bool AtlasFrameTable::wantsHighDensity(bool highDensityOption, float pixelScale) {
    return highDensityOption || pixelScale >= kHighDensityPixelScale;
}

int AtlasFrameTable::registerAll(bool highDensityOption, float pixelScale) {
    const std::span<const AtlasFrameEntry> all = entries();
    int registered = 0;
    for (const AtlasFrameEntry& entry : all) {
        const AtlasFrameRect& r = entry.low;
        registerAtlasFrame(entry.name, kAtlasSheets[entry.sheet].file, r.width, r.height, r.x, r.y, kLowScale);
        ++registered;
    }
    if (!wantsHighDensity(highDensityOption, pixelScale)) return registered;
    for (const AtlasFrameEntry& entry : all) {
        if (kAtlasSheets[entry.sheet].highWidth == 0) continue;
        const AtlasFrameRect& r = entry.high;
        registerAtlasFrame(entry.name, kAtlasSheets[entry.sheet].file, r.width, r.height, r.x, r.y, kHighScale);
        ++registered;
    }
    return registered;
}

int AtlasFrameTable::registerForScreen() {
    return registerAll(getGlobalOption(kHighDensityOption) != 0, contentScale());
}

}  // namespace keld::game
