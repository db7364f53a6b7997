#include "tools/item_models/ItemModels.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/item_models/LocomotionClips.h"
#include "tools/item_models/UnitKindModels.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::itemmodels {

namespace {

constexpr float kPositionScale = 1024.0f;
constexpr const char* kTexture = "item_stand_in.png";

std::unique_ptr<Rkm2Collection> newCollection(const std::string& name) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = name;
    c->version = 1.03f;
    c->positionScale = kPositionScale;
    c->positionScaleInverse = 1.0f / kPositionScale;
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, "skin");
    return c;
}

// Two texture sets, so that a variant can be told.
std::string sideFile() {
    namespace build = standin::build;
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", kGearTexture)) +
                                    textureSetsMarkup(kGearTexture, 2)) +
           "\n";
}

// The race bodies' clips over their frames (one key held throughout): the
// sheathing ones, then the locomotion clips.
constexpr int kSheathFrames[][2] = {{0, 20}, {21, 44}};
constexpr const char* kSheathClips[] = {"sheath", "sheath_big"};
constexpr int kSheathFrameCount = 45;

int bodyFrameCount() { return kSheathFrameCount + locomotionFrameCount() + unitKindBodyClipFrames(); }

// Where a carried weapon hangs on the back, beside the generator's bones.
constexpr const char* kBackWeaponBones[] = {"back_weapon1", "back_weapon2", "back_weapon3", "back_weapon4"};

std::string bodySideFile(const std::string& file) {
    namespace build = standin::build;
    std::string ranges;
    for (size_t i = 0; i < std::size(kSheathClips); ++i) {
        ranges += build::rangeMarkup(kSheathClips[i], kSheathFrames[i][0], kSheathFrames[i][1]);
    }
    for (const Clip& clip : locomotionClips(kSheathFrameCount)) {
        ranges += build::rangeMarkup(clip.name, clip.first, clip.last);
    }
    for (const Clip& clip : unitKindBodyClips(kSheathFrameCount + locomotionFrameCount())) {
        ranges += build::rangeMarkup(clip.name, clip.first, clip.last);
    }
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", kTexture)) +
                                    textureSetsMarkup(kTexture, raceBodyTextureSets(file)) +
                                    build::text("animations", ranges)) +
           "\n";
}

std::unique_ptr<Rkm2Collection> body(const std::string& file) {
    namespace build = standin::build;
    auto c = newCollection(file);
    c->setTimeline(1, bodyFrameCount());
    addRaceBodyShape(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> item(const ItemModel& model) {
    auto c = newCollection(model.file);
    addGearShape(*c, model);
    return c;
}

}  // namespace

const std::vector<std::string>& bodyFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const char* race : {"human", "dwarf", "elf", "goblin", "mummy_hero"}) {
            out.push_back(std::string(race) + ".rkm2");
            out.push_back(std::string(race) + "_ranged.rkm2");
        }
        return out;
    }();
    return files;
}

const std::vector<std::string>& boneNames() {
    static const std::vector<std::string> bones = {"r_hand", "l_hand", "l_hand_bow", "head",  "back",
                                                   "back2",  "waist",  "l_shoulder", "r_shoulder", "pommel",
                                                   "blade",  "hammer", "mace",       "spear", "staff"};
    return bones;
}

void addRaceBodyShape(Rkm2Collection& collection) {
    namespace build = standin::build;
    Rkm2Collection* c = &collection;
    build::addBox(*c, "body", {0.0f, 5.0f, 0.0f}, {2.0f, 5.0f, 1.0f});
    build::addBox(*c, "head", {0.0f, 11.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    build::setBounds(*c);
    // The gear's bones on the body's outside, where what hangs on them shows:
    // hands at the sides, the head and shoulders on top, the back behind the
    // shoulders, the waist in front. The weapon pieces' points rise beside
    // the right hand.
    const std::map<std::string, std::array<float, 3>> placed = {
        {"r_hand", {2.8f, 4.0f, 0.5f}},     {"l_hand", {-2.8f, 4.0f, 0.5f}},   {"l_hand_bow", {-2.8f, 5.0f, 0.5f}},
        {"head", {0.0f, 12.0f, 0.0f}},      {"back", {1.3f, 9.5f, -1.4f}},     {"back2", {-1.3f, 9.5f, -1.4f}},
        {"waist", {0.0f, 2.5f, 1.3f}},      {"l_shoulder", {-2.2f, 10.0f, 0.0f}}, {"r_shoulder", {2.2f, 10.0f, 0.0f}},
    };
    float height = 5.5f;
    for (const std::string& bone : boneNames()) {
        const auto at = placed.find(bone);
        if (at != placed.end()) {
            build::addDummy(*c, bone, {{{at->second[0], at->second[1], at->second[2], 0.0f, 0.0f, 0.0f}}});
        } else {
            build::addDummy(*c, bone, {{{3.2f, height, 0.0f, 0.0f, 0.0f, 0.0f}}});
            height += 0.5f;
        }
    }
    float across = -1.5f;
    for (const char* bone : kBackWeaponBones) {
        build::addDummy(*c, bone, {{{across, 8.0f, -1.2f, 0.0f, 0.0f, 0.0f}}});
        across += 1.0f;
    }
}

// Meshes "1" to "n", then the named ones.
std::vector<std::string> numbered(int n, std::vector<std::string> named = {}) {
    std::vector<std::string> meshes;
    for (int i = 1; i <= n; ++i) meshes.push_back(std::to_string(i));
    meshes.insert(meshes.end(), named.begin(), named.end());
    return meshes;
}

std::vector<ItemModel> weaponAndShieldModels() {
    const std::vector<std::string> handlePoints = {"pommel", "blade", "hammer", "mace"};
    std::vector<ItemModel> out;
    out.push_back({"axe_handle.rkm2", {"handle"}, handlePoints});
    out.push_back({"mace_handle.rkm2", {"handle"}, handlePoints});
    for (int i = 1; i <= 7; ++i) out.push_back({"hammer_handle0" + std::to_string(i) + ".rkm2", {"handle"}, handlePoints});
    for (int i = 1; i <= 4; ++i) out.push_back({"spear_handle0" + std::to_string(i) + ".rkm2", {"handle"}, {"pommel", "spear"}});
    for (int i = 1; i <= 3; ++i) out.push_back({"staff_handle0" + std::to_string(i) + ".rkm2", {"handle"}, {"staff"}});
    out.push_back({"sword_handle.rkm2", {"handle"}, {"pommel", "blade"}});
    out.push_back({"sword_handle02.rkm2", {"handle"}, {"pommel", "blade"}});
    out.push_back({"green_sword_handle.rkm2", {"handle"}, {"pommel", "blade"}});
    const std::pair<const char*, int> heads[] = {
        {"hammer_pommels.rkm2", 7},  {"axes.rkm2", 5},           {"hammers.rkm2", 4},
        {"hammers_large.rkm2", 3},   {"hammers_spiked.rkm2", 3}, {"maces.rkm2", 5},
        {"picks.rkm2", 1},           {"scythes.rkm2", 3},        {"spears.rkm2", 4},
        {"undead_spears.rkm2", 1},   {"staffs.rkm2", 7},         {"sword_hilts.rkm2", 19},
        {"sword_hilts_no_pommel.rkm2", 1}, {"sword_hilt_skull_addon.rkm2", 1}, {"sword_pommels.rkm2", 11},
        {"sword_blades.rkm2", 11},   {"sword_blades_2handed.rkm2", 5}, {"sword_blades_curved.rkm2", 4},
        {"sword_blades_fencing.rkm2", 2}, {"sword_blades_katana.rkm2", 2}, {"sword_blades_angel.rkm2", 3},
        {"undead_blades_2handed.rkm2", 1}, {"undead_blades_med.rkm2", 1}, {"undead_blades_small.rkm2", 1},
        {"green_sword_pommel.rkm2", 1}, {"green_sword_blades.rkm2", 3}, {"bow_extra_handle.rkm2", 1},
        {"bow_extra_skulls.rkm2", 1}, {"lance.rkm2", 1},          {"2sided_sword.rkm2", 1},
        {"special_swords.rkm2", 4},  {"battle_clubs.rkm2", 3},   {"undead_bone_clubs.rkm2", 3},
        {"bows.rkm2", 4}};
    // A staff's head carries the point its glow rises from.
    for (const auto& [file, n] : heads) {
        out.push_back({file, numbered(n), std::string(file) == "staffs.rkm2" ? std::vector<std::string>{"aura"}
                                                                          : std::vector<std::string>{}});
    }
    out.push_back({"clubs.rkm2", {"club", "spikes"}, {}});
    out.push_back({"crossbow.rkm2", {"crossbow", "scope", "repeater magazine"}, {}});
    out.push_back({"weapon_dwarf_blunderbuss.rkm2",
                   {"blunderbuss", "addon_gears", "addon_barrel", "addon_scope", "addon_barrel2"},
                   {}});
    out.push_back({"weapon_dwarf_repeaterrifle.rkm2", {"repeater_rifle", "addon_barrel", "addon_scope"}, {}});
    out.push_back({"weapon_dwarf_rifle.rkm2", {"rifle", "addon_barrel"}, {}});
    for (int i = 1; i <= 6; ++i) out.push_back({"human_equipment_shield" + std::to_string(i) + ".rkm2", {"shield"}, {}});
    out.push_back({"dwarf_equipment_shield_stone.rkm2", {"shield"}, {}});
    for (int i = 1; i <= 3; ++i) out.push_back({"dwarf_equipment_shield" + std::to_string(i) + ".rkm2", {"shield"}, {}});
    for (int i = 1; i <= 5; ++i) out.push_back({"elf_equipment_shield" + std::to_string(i) + ".rkm2", {"shield"}, {}});
    return out;
}

namespace {

// The files only the elf and enemy armour tables make, with the meshes their
// rows show or hide.
std::vector<ItemModel> elfAndEnemyArmourModels() {
    std::vector<ItemModel> out = {
        {"elf_equipment_helmet_addons_moosehorns.rkm2", {"moose horns1", "moose horns2"}, {}},
        {"elf_equipment_helmet_addons_staghorns.rkm2", {"stag horns1", "stag horns2"}, {}},
        {"elf_equipment_helmet_addons_accessories.rkm2", {"1", "2", "3", "4", "gem", "horn1", "horn2"}, {}},
        {"elf_equipment_helmet1_addon_bladeplume.rkm2", {"plume"}, {}},
        {"elf_equipment_helmet_addon_ponytail.rkm2", {"ponytail"}, {}},
        {"elf_equipment_helmet_wood.rkm2", {"helmet"}, {}},
        {"elf_equipment_head_wolfpelt.rkm2", {"pelt"}, {}},
        {"elf_equipment_lionpelt.rkm2", {"pelt"}, {}},
        {"elf_equipment_hood1.rkm2", {"hood"}, {}},
        {"elf_equipment_hood2.rkm2", {"hood"}, {}},
        {"elf_equipment_hood_ears.rkm2", {"ears"}, {}},
        {"elf_equipment_facemask.rkm2", {"mask"}, {}},
        {"elf_equipment_addon_cape.rkm2", {"cape"}, {}},
        {"elf_equipment_back_banner.rkm2", {"banner"}, {}},
        {"elf_equipment_back_fur.rkm2", {"fur", "big_fur"}, {}},
        {"elf_equipment_armor_wood.rkm2", {"plate"}, {}},
        {"elf_equipment_armor_addon1.rkm2", {"addon"}, {}},
        {"elf_equipment_back_cloak_medallion.rkm2", {"medallion"}, {}},
        {"elf_equipment_back_bigbackpack.rkm2", {"pack", "addon_pouch1", "addon_pouch2", "addon_scroll"}, {}},
        {"elf_equipment_back_smallbackpack.rkm2", {"pack", "addon_pouch1", "addon_scroll"}, {}},
        {"elf_equipment_back_scrollpack.rkm2", {"pack"}, {}},
        {"elf_equipment_shoulder_wood.rkm2", {"pad"}, {}},
        {"elf_equipment_waist_pouches.rkm2", {"pouches"}, {}},
        {"equipment_standard_evil2.rkm2", {"banner"}, {}},
        {"skeleton_equipment_addon_tunic.rkm2", {"tunic"}, {}},
        {"skeleton_equipment_back_breastplate.rkm2", {"plate"}, {}},
        {"skeleton_equipment_back_spikes.rkm2", {"spikes"}, {}},
        {"skeleton_equipment_addon_gauntlets.rkm2", {"gauntlets"}, {}},
        {"skeleton_equipment_addon_legarmor.rkm2", {"legs"}, {}},
        {"skeleton_equipment_shoulder_spikes.rkm2", {"spikes"}, {}},
        {"goblin_equipment_hood1.rkm2", {"hood"}, {}},
        {"goblin_equipment_helmet_stone.rkm2", {"helmet"}, {}},
        {"goblin_equipment_back_bombpack.rkm2", {"pack"}, {}},
        {"goblin_equipment_back_totem.rkm2", {"totem"}, {}},
        {"goblin_equipment_back_skulls.rkm2", {"skulls"}, {}},
        {"goblin_equipment_back_wrench.rkm2", {"wrench"}, {}},
        {"goblin_equipment_back_minerpack.rkm2", {"pack"}, {}},
        {"goblin_equipment_back_mushrooms_small.rkm2", {"mushrooms"}, {}},
        {"goblin_equipment_back_rocketpack.rkm2", {"rocket"}, {}},
        {"goblin_equipment_back_armor_addon1.rkm2", {"addon"}, {}},
        {"goblin_equipment_shoulder_skull.rkm2", {"pad"}, {}},
        {"mummy_equipment_helmet_addon1.rkm2", {"addon"}, {}},
        {"mummy_equipment_helmet_addon2.rkm2", {"addon"}, {}},
        {"mummy_equipment_helmet_addon3.rkm2", {"addon"}, {}},
        {"mummy_equipment_helmet_addon4.rkm2", {"addon"}, {}},
        {"mummy_equipment_hat1.rkm2", {"hat"}, {}},
        {"mummy_equipment_headdress1.rkm2", {"headdress"}, {}},
        {"mummy_equipment_headdress2.rkm2", {"headdress"}, {}},
        {"mummy_equipment_pharoah_hat.rkm2", {"hat"}, {}},
        {"mummy_equipment_helmet_skullkeeper.rkm2", {"helmet"}, {}},
        {"mummy_equipment_helmet_anubis.rkm2", {"helmet"}, {}},
        {"mummy_equipment_tunic_top.rkm2", {"tunic"}, {}},
        {"mummy_equipment_armor_addon1.rkm2", {"addon"}, {}},
        {"mummy_equipment_armor_addon2.rkm2", {"addon"}, {}},
        {"mummy_equipment_armor_addon3.rkm2", {"addon"}, {}},
        {"mummy_equipment_addon_tunic_bottom.rkm2", {"tunic"}, {}},
        {"mummy_equipment_addon_tunic_top.rkm2", {"tunic"}, {}},
        {"mummy_equipment_addon_armor.rkm2", {"armor"}, {}},
    };
    const auto numbered = [&out](const std::string& stem, int last, std::vector<std::string> meshes) {
        for (int i = 1; i <= last; ++i) out.push_back({stem + std::to_string(i) + ".rkm2", meshes, {}});
    };
    numbered("elf_equipment_helmet", 3, {"helmet"});
    numbered("elf_equipment_helmet_addon_wings", 4, {"wings"});
    numbered("elf_equipment_back_leafcloak", 2, {"cloak"});
    numbered("elf_equipment_armor", 3, {"plate"});
    numbered("elf_equipment_back_cloak", 2, {"cloak"});
    numbered("elf_equipment_shoulder", 6, {"pad"});
    numbered("goblin_equipment_helmet", 4, {"helmet"});
    numbered("goblin_equipment_back_armor", 2, {"plate"});
    numbered("goblin_equipment_shoulder", 5, {"pad"});
    numbered("mummy_equipment_helmet", 3, {"helmet"});
    numbered("mummy_equipment_armor", 4, {"plate"});
    numbered("mummy_equipment_shoulder", 6, {"pad"});
    return out;
}

}  // namespace

const std::vector<ItemModel>& itemModels() {
    static const std::vector<ItemModel> models = [] {
        std::vector<ItemModel> table = {
            {"human_equipment_addon_cape.rkm2", {"cape", "cape_clasp"}, {}},
            {"human_equipment_addon_cape_ranged.rkm2", {"cape", "cape_clasp"}, {}},
            // The quivers a combatant carries on its back while an item needs one.
            {"equipment_quiver.rkm2", {"quiver", "arrows"}, {}},
            {"elf_equipment_quiver.rkm2", {"quiver", "arrows"}, {}},
            {"human_equipment_shield.rkm2", {"shield", "shield_boss"}, {}},
            {"stand_in_weapon.rkm2", {"grip", "guard", "spikes"}, {"pommel", "blade"}},
            // Armour pieces, human then dwarf tables.
            {"dwarf_equipment_goggles.rkm2", {"goggles"}, {}},
            {"human_equipment_helmet1.rkm2", {"helmet"}, {}},
            {"human_equipment_helmet2.rkm2", {"helmet"}, {}},
            {"human_equipment_helmet3.rkm2", {"helmet"}, {}},
            {"human_equipment_helmet_visor1.rkm2", {"visor"}, {}},
            {"human_equipment_helmet_visor2.rkm2", {"visor"}, {}},
            {"human_equipment_helmet_visor3.rkm2", {"visor"}, {}},
            {"dwarf_equipment_wolfpelt.rkm2", {"pelt"}, {}},
            {"human_equipment_hood_chainmail.rkm2", {"hood"}, {}},
            {"human_equipment_hood1.rkm2", {"hood"}, {}},
            {"human_equipment_hood2.rkm2", {"hood"}, {}},
            {"human_equipment_turban.rkm2", {"turban"}, {}},
            {"human_equipment_helmet5_lionhelm.rkm2", {"helmet"}, {}},
            {"human_equipment_helmet_addon_mohawk.rkm2", {"mohawk"}, {}},
            {"human_equipment_helmet_addon_feather.rkm2", {"feather"}, {}},
            {"human_equipment_helmet_addon_ponytail.rkm2", {"ponytail"}, {}},
            {"human_equipment_helmet_addon_wings.rkm2", {"wings"}, {}},
            {"human_equipment_helmet_addon_ramhorns.rkm2", {"horns"}, {}},
            {"dwarf_equipment_helmet_addon_horns1.rkm2", {"horns"}, {}},
            {"dwarf_equipment_helmet_addon_horns2.rkm2", {"horns"}, {}},
            {"dwarf_equipment_helmet_addon_horns3.rkm2", {"horns"}, {}},
            {"dwarf_equipment_helmet_addon_horns4.rkm2", {"horns"}, {}},
            {"equipment_standard_good2.rkm2", {"banner"}, {}},
            {"dwarf_equipment_back_fur.rkm2",
             {"fur", "addon_backpack", "addon_scrolls", "addon_bigscroll", "addon_hammer", "addon_bigfur"},
             {}},
            {"human_equipment_heavyarmor.rkm2", {"plate"}, {}},
            {"human_equipment_heavyarmor2.rkm2", {"plate"}, {}},
            {"human_equipment_heavyarmor3.rkm2", {"plate", "addon_front", "addon_wings"}, {}},
            {"human_equipment_heavyarmor4.rkm2", {"plate"}, {}},
            {"human_equipment_heavyarmor5.rkm2", {"plate"}, {}},
            {"dwarf_equipment_back_smallbackpack.rkm2", {"pack", "addon_hammer", "addon_gear", "addon_scrolls"}, {}},
            {"dwarf_equipment_back_bigbackpack.rkm2",
             {"pack", "addon_scroll", "addon_hammer", "addon_barrel", "addon_bombs"},
             {}},
            {"dwarf_equipment_back_skulls.rkm2", {"skulls"}, {}},
            {"dwarf_equipment_back_anvil.rkm2", {"anvil"}, {}},
            {"dwarf_equipment_back2_mekpack.rkm2", {"mekpack"}, {}},
            {"human_equipment_shoulder1.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder2.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder3.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder4.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder5.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder6.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder7.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder8.rkm2", {"pad"}, {}},
            {"human_equipment_shoulder9.rkm2", {"pad"}, {}},
            {"dwarf_equipment_shoulder_skulls.rkm2", {"pad"}, {}},
            {"dwarf_equipment_shoulder_fur.rkm2", {"pad"}, {}},
            {"human_equipment_waist_pouches.rkm2", {"pouches"}, {}},
            {"dwarf_equipment_bioniceye.rkm2", {"eye"}, {}},
            {"dwarf_equipment_topgoggles.rkm2", {"goggles"}, {}},
            {"dwarf_equipment_helmet1.rkm2", {"helmet", "addon_medallion"}, {}},
            {"dwarf_equipment_helmet2.rkm2", {"helmet"}, {}},
            {"dwarf_equipment_helmet3.rkm2", {"helmet", "addon_jewel"}, {}},
            {"dwarf_equipment_helmet4.rkm2", {"helmet", "addon_jewel"}, {}},
            {"dwarf_equipment_hood.rkm2", {"hood"}, {}},
            {"dwarf_equipment_leatherhelm.rkm2", {"helmet"}, {}},
            {"dwarf_equipment_helmet_stone.rkm2", {"helmet"}, {}},
            {"dwarf_equipment_helmet_addon_minerlight.rkm2", {"light"}, {}},
            {"dwarf_equipment_helmet_addon_skull.rkm2", {"skull"}, {}},
            {"dwarf_equipment_helmet_addon_mohawk.rkm2", {"mohawk"}, {}},
            {"dwarf_equipment_helmet_addon_zigzags.rkm2", {"zigzags"}, {}},
            {"dwarf_equipment_helmet_addon_wings1.rkm2", {"wings"}, {}},
            {"dwarf_equipment_helmet_addon_wings2.rkm2", {"wings"}, {}},
            {"dwarf_equipment_helmet_addon_ramhorns.rkm2", {"horns"}, {}},
            {"dwarf_equipment_back_cape.rkm2", {"cape", "addon_backpack", "addon_scrolls", "addon_bigscroll"}, {}},
            {"dwarf_equipment_heavyarmor.rkm2", {"plate", "addon_jewel", "addon_medallion"}, {}},
            {"dwarf_equipment_carapace_small.rkm2", {"carapace"}, {}},
            {"dwarf_equipment_carapace_big.rkm2", {"carapace"}, {}},
            {"dwarf_equipment_forge_plate.rkm2", {"plate"}, {}},
            {"dwarf_equipment_back_stone.rkm2", {"stone"}, {}},
            {"dwarf_equipment_back_engineerpack.rkm2", {"pack"}, {}},
            {"dwarf_equipment_back2_gunpowderkeg.rkm2", {"keg"}, {}},
            {"dwarf_equipment_shoulder1.rkm2", {"pad", "addon_medallions"}, {}},
            {"dwarf_equipment_shoulder2.rkm2", {"pad"}, {}},
            {"dwarf_equipment_shoulder3.rkm2", {"pad", "addon_medallions", "addon_jewel"}, {}},
            {"dwarf_equipment_shoulder4.rkm2", {"pad", "addon_smalljewels", "addon_medallions", "addon_jewel"}, {}},
            {"dwarf_equipment_shoulder5.rkm2", {"pad", "addon_smalljewels", "addon_bigjewel"}, {}},
            {"dwarf_equipment_shoulder6.rkm2", {"pad"}, {}},
            {"dwarf_equipment_shoulder_stone.rkm2", {"pad"}, {}},
            {"dwarf_equipment_waist_pouches.rkm2", {"pouches"}, {}},
        };
        for (ItemModel& m : weaponAndShieldModels()) table.push_back(std::move(m));
        for (ItemModel& m : elfAndEnemyArmourModels()) table.push_back(std::move(m));
        addUnitKindItemModels(table);
        return table;
    }();
    return models;
}

std::vector<std::pair<std::string, std::string>> itemModelFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::unique_ptr<Rkm2Collection>> models;
    for (const std::string& file : bodyFiles()) models.push_back(body(file));
    const size_t bodies = models.size();
    for (const ItemModel& model : itemModels()) models.push_back(item(model));
    const std::string side = sideFile();
    for (size_t i = 0; i < models.size(); ++i) {
        std::string bytes = models[i]->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(models[i]->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(models[i]->name), i < bodies ? bodySideFile(models[i]->name) : side);
    }
    auto kindBodies = unitKindBodyFiles();
    if (kindBodies.empty()) return {};
    for (auto& file : kindBodies) files.push_back(std::move(file));
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    files.emplace_back(kGearTexture, gearTextureFile());
    for (auto& file : variantTextureFiles()) files.push_back(std::move(file));
    return files;
}

}  // namespace keld::itemmodels
