// Writes stand-in hero portraits into the folder given (with a trailing "/")
// through the engine's PNG writer: "hero_human1" to "hero_human11",
// "hero_dwarf1" to "hero_dwarf8" and "hero_elf1" to "hero_elf12". Each is a
// head-and-shoulders silhouette on a backdrop in the race's colour, its
// shade stepped by the number, with a headgear shape by race (helmet crest,
// beard, pointed ears) and the number shown as a row of pips. Also the
// abilities' stand-in icons, one per ability skill icon name: a square in a
// colour of its own with the name's initial, and "double_sided_underlay",
// a thin white line fading out at both ends; the map's edge lines
// "gradient_line_h" and "gradient_line_v"; the slash wave's crescent
// "special_slash" (SlashArt.h); the world map, its clouds and their border
// (MapArt.h). Run by the build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/PictureTool.h"
#include "tools/game_art/MapArt.h"
#include "tools/game_art/SlashArt.h"

namespace {

constexpr int kPortraitSize = 128;

struct PortraitRace {
    const char* prefix;
    int count;
    float r, g, b;  // the backdrop colour
};

constexpr PortraitRace kPortraitRaces[] = {
    {"hero_human", 11, 0.30f, 0.42f, 0.78f},
    {"hero_dwarf", 8, 0.72f, 0.42f, 0.22f},
    {"hero_elf", 12, 0.26f, 0.66f, 0.34f},
};

struct Portrait {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kPortraitSize) * kPortraitSize * 4, 255);
    void set(int x, int y, float r, float g, float b) {
        if (x < 0 || y < 0 || x >= kPortraitSize || y >= kPortraitSize) return;
        uint8_t* p = &rgba[(size_t(y) * kPortraitSize + size_t(x)) * 4];
        p[0] = uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
        p[1] = uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
        p[2] = uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
        p[3] = 255;
    }
};

bool insideEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

Portrait makePortrait(int race, int number) {
    const PortraitRace& look = kPortraitRaces[race];
    Portrait picture;
    const float shade = 0.65f + 0.35f * float(number) / float(look.count);
    const float skin[3] = {0.93f, 0.78f, 0.64f};
    const float dark[3] = {0.16f, 0.14f, 0.13f};
    for (int y = 0; y < kPortraitSize; ++y) {
        for (int x = 0; x < kPortraitSize; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            // Backdrop: lighter at the top.
            const float light = shade * (1.0f - 0.4f * fy / kPortraitSize);
            float c[3] = {look.r * light, look.g * light, look.b * light};
            const bool shoulders = insideEllipse(fx, fy, 64, 128, 50, 34);
            const bool head = insideEllipse(fx, fy, 64, 58, 24, 28);
            bool gear = false;
            if (race == 0) gear = fy < 50 && insideEllipse(fx, fy, 64, 52, 27, 30);              // helmet
            if (race == 0 && std::fabs(fx - 64) < 3 && fy > 18 && fy < 32) gear = true;          // crest
            if (race == 1) gear = fy > 64 && insideEllipse(fx, fy, 64, 72, 22, 26);              // beard
            if (race == 2) gear = (std::fabs(fy - 56 + (std::fabs(fx - 64) - 24) * 0.8f) < 3 &&  // ears
                                   std::fabs(fx - 64) > 22 && std::fabs(fx - 64) < 36);
            if (shoulders) {
                for (int i = 0; i < 3; ++i) c[i] = dark[i] + 0.25f * (i == 0 ? look.r : i == 1 ? look.g : look.b);
            }
            if (head) std::copy(skin, skin + 3, c);
            if (gear) {
                const float metal = race == 1 ? 0.45f : 0.75f;
                c[0] = c[1] = c[2] = metal;
                if (race == 1) c[0] = 0.55f;
            }
            // The number as pips along the bottom.
            const int pip = (x - 6) / 10;
            if (y >= 114 && y < 120 && pip >= 0 && pip < number && (x - 6) % 10 < 6) c[0] = c[1] = c[2] = 1.0f;
            picture.set(x, y, c[0], c[1], c[2]);
        }
    }
    return picture;
}

// The ability skills' icon names, in skill order (741 to 779).
constexpr const char* kAbilityIcons[] = {
    "heal", "sword_strike", "valiant_charge", "taunt", "juggernaught", "retribution", "holy_shield",
    "vengeance_aura", "fire_blast", "ice_blast", "lightning_storm", "black_hole", "time_shift", "heavy_shot",
    "fortify", "dynamite", "auto_turret", "rage", "warrior_blow", "unstoppable", "feral_instincts", "tremor",
    "rune_inscription", "steadfast_defense", "forge", "cutting_arrows", "sniper_shot", "barrage", "elven_arrows",
    "heightened_senses", "guillotine", "incapacitate", "omega_cut", "treeman_retinue", "bark_armor",
    "damage_channel", "circle_of_protection", "mana_blast", "arcane_magic"};

// The other skills' icon names, in skill order (600 to 740), each once.
constexpr const char* kSkillIcons[] = {
    "knightly_training", "leadership", "counter_attack", "first_strike", "revenge", "valor", "sword_master",
    "heavy_armor", "shield_prowess", "offensive_shield", "power_swipe", "into_the_fray", "charge", "parry",
    "adrenaline", "bolster", "stalwart", "divine_intervention", "holy_protection", "holy_light",
    "holy_punishment", "imbued_cape", "inspire", "holy_vengeance", "resolute", "tremor_smash", "trauma",
    "prayer", "rush", "blessed", "god_rays", "smite", "mana", "staff_prowess", "magi-blood", "mana_marker",
    "unstable_magic", "uninhibited_magic", "ability_silence", "shimmer", "mana_channel", "magic_blast",
    "overload", "mana_save", "higher_learning", "lightning_block", "resolve", "advanced_weaponry",
    "advanced_artillery", "dwarven_optics", "unstable_powder", "mines", "barricade", "tinker",
    "stalwart_defense", "repulsion_armor", "siege_shells", "craftsman", "last_resort", "shrapnel", "repair",
    "gunpowder_proficiency", "ferocity", "tradeoff", "grudge", "dual_wield", "adrenaline_rush", "axeman",
    "nature_spirit", "savagery", "flurry", "reckless", "hatred", "blood_lust", "enrage", "berzerk", "stampede",
    "rune_of_protection", "hammersmith", "runic_curse", "lightning_rune", "counter_spell", "fire_rune",
    "hammer_smash", "rune_crafting", "dwarven_inscription", "healing_rune", "magic_channel", "rune_anvil",
    "hammer_blow", "iron_strength", "shield_forge", "ice_rune", "swift", "camoflauge", "sniper", "quickness",
    "precision_aim", "no_mercy", "poison_tip", "sharpened_arrows", "critical", "conditioning", "evasive_arrow",
    "natures_touch", "brambles", "triple_shot", "nimble", "forest_magic", "weapon_master_ability",
    "quickstrike", "offensive_stance", "cleave", "battlefield_awareness", "counter_blow", "weakspot",
    "greater_weapon_skill", "charge_attack", "backstab", "master_parry", "elven_magic", "warlock_blast",
    "disarm_ability", "rending_blow", "spirit_magic", "strangle_vines", "root", "medicinal_herbs",
    "wild_growth", "forest_might", "wind_spirit", "wisp_ally", "sapling", "nature_shield", "regrowth",
    "natures_wrath", "spirit_of_the_bear", "elemental_power"};

constexpr int kIconSize = 64;
constexpr int kGlyphScale = 6;

// 5 x 7 capitals, top row first, bit 4 the left column.
struct Glyph {
    char letter;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
};

const Glyph* glyphFor(char letter) {
    for (const Glyph& g : kGlyphs) {
        if (g.letter == letter) return &g;
    }
    return nullptr;
}

// Hue by place around the colour wheel, so no two icons share a colour.
void hueColour(float hue, float out[3]) {
    const float h = hue * 6.0f;
    const int sector = int(h) % 6;
    const float f = h - std::floor(h);
    const float v = 0.85f, s = 0.7f;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    std::copy(table[sector], table[sector] + 3, out);
}

// The index'th of count icons: its hue by place, its initial in white.
std::vector<uint8_t> makeIcon(int index, int count, const char* name) {
    std::vector<uint8_t> rgba(size_t(kIconSize) * kIconSize * 4, 255);
    float colour[3];
    hueColour(float(index) / float(count), colour);
    const char initial = char(name[0] - 'a' + 'A');
    const Glyph* glyph = glyphFor(initial);
    const int left = (kIconSize - 5 * kGlyphScale) / 2, top = (kIconSize - 7 * kGlyphScale) / 2;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            float c[3] = {colour[0], colour[1], colour[2]};
            const bool border = x < 3 || y < 3 || x >= kIconSize - 3 || y >= kIconSize - 3;
            if (border) {
                for (float& v : c) v *= 0.5f;
            }
            const int gx = (x - left) / kGlyphScale, gy = (y - top) / kGlyphScale;
            if (glyph && x >= left && y >= top && gx < 5 && gy < 7 && (glyph->rows[gy] >> (4 - gx) & 1)) {
                c[0] = c[1] = c[2] = 1.0f;
            }
            uint8_t* p = &rgba[(size_t(y) * kIconSize + size_t(x)) * 4];
            for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
        }
    }
    return rgba;
}

constexpr int kUnderlayWidth = 128, kUnderlayHeight = 8;

// White, opaque in the middle and fading out towards both ends.
std::vector<uint8_t> makeUnderlay() {
    std::vector<uint8_t> rgba(size_t(kUnderlayWidth) * kUnderlayHeight * 4, 255);
    for (int y = 0; y < kUnderlayHeight; ++y) {
        for (int x = 0; x < kUnderlayWidth; ++x) {
            const float fromEdge = std::min(x + 0.5f, kUnderlayWidth - x - 0.5f) / (kUnderlayWidth * 0.5f);
            rgba[(size_t(y) * kUnderlayWidth + size_t(x)) * 4 + 3] =
                uint8_t(std::lround(std::clamp(fromEdge * 1.5f, 0.0f, 1.0f) * 255.0f));
        }
    }
    return rgba;
}

// The map's edge lines: white, opaque at one end fading out towards the
// other, along x ("gradient_line_h") or along y ("gradient_line_v").
constexpr int kGradientLength = 64;
constexpr int kGradientThickness = 4;

std::vector<uint8_t> makeGradientLine(bool horizontal) {
    const int w = horizontal ? kGradientLength : kGradientThickness;
    const int h = horizontal ? kGradientThickness : kGradientLength;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float along = (horizontal ? x + 0.5f : y + 0.5f) / float(kGradientLength);
            rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = uint8_t(std::lround((1.0f - along) * 255.0f));
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = keld::tools::pictureToolFolder(argc, argv);
    if (!folder) return 2;
    for (int race = 0; race < 3; ++race) {
        for (int n = 1; n <= kPortraitRaces[race].count; ++n) {
            const Portrait picture = makePortrait(race, n);
            const std::string path = std::string(folder) + kPortraitRaces[race].prefix + std::to_string(n) + ".png";
            if (!keld::tools::writePicturePng(path, picture.rgba.data(), kPortraitSize, kPortraitSize)) return 1;
        }
    }
    for (size_t i = 0; i < std::size(kAbilityIcons); ++i) {
        const std::vector<uint8_t> icon = makeIcon(int(i), int(std::size(kAbilityIcons)), kAbilityIcons[i]);
        const std::string path = std::string(folder) + kAbilityIcons[i] + ".png";
        if (!keld::tools::writePicturePng(path, icon.data(), kIconSize, kIconSize)) return 1;
    }
    for (size_t i = 0; i < std::size(kSkillIcons); ++i) {
        const std::vector<uint8_t> icon = makeIcon(int(i), int(std::size(kSkillIcons)), kSkillIcons[i]);
        const std::string path = std::string(folder) + kSkillIcons[i] + ".png";
        if (!keld::tools::writePicturePng(path, icon.data(), kIconSize, kIconSize)) return 1;
    }
    const std::vector<uint8_t> underlay = makeUnderlay();
    if (!keld::tools::writePicturePng(std::string(folder) + "double_sided_underlay.png", underlay.data(),
                                      kUnderlayWidth, kUnderlayHeight)) {
        return 1;
    }
    const std::vector<uint8_t> slash = keld::gameart::makeSlash();
    if (!keld::tools::writePicturePng(std::string(folder) + "special_slash.png", slash.data(),
                                      keld::gameart::kSlashWidth, keld::gameart::kSlashHeight)) {
        return 1;
    }
    for (bool horizontal : {true, false}) {
        const std::vector<uint8_t> line = makeGradientLine(horizontal);
        const std::string name = horizontal ? "gradient_line_h.png" : "gradient_line_v.png";
        if (!keld::tools::writePicturePng(std::string(folder) + name, line.data(),
                                          horizontal ? kGradientLength : kGradientThickness,
                                          horizontal ? kGradientThickness : kGradientLength)) {
            return 1;
        }
    }
    if (!keld::gameart::writeMapArt(folder)) return 1;
    return 0;
}
