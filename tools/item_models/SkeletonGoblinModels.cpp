#include "tools/item_models/SkeletonGoblinModels.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/item_models/EnemyEliteModels.h"
#include "tools/item_models/ItemModels.h"
#include "tools/item_models/LocomotionClips.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::itemmodels {

namespace {
namespace skeletongoblin {

namespace build = standin::build;

constexpr float kPositionScale = 1024.0f;
// The item models' texture, written with them.
constexpr const char* kTexture = "item_stand_in.png";
// Every model here has five texture sets, so that the kinds' variants 0 to 4
// are there.
constexpr int kTextureSets = 5;
// 30 frames a second: loops 0.4 s, attacks 1.3 s (the latest blow lands at
// 1 s), the rest 0.6 s.
constexpr int kLoopFrames = 12;
constexpr int kAttackFrames = 40;
constexpr int kOtherFrames = 18;

struct NamedClip {
    std::string name;
    int frames;
};

bool isLoop(const std::string& name) {
    return name.find("idle") != std::string::npos || name.find("walk") != std::string::npos ||
           name == "run" || name == "strafe" || name == "stun";
}

bool isAttack(const std::string& name) {
    return name.find("attack") != std::string::npos || name.find("shoot") != std::string::npos ||
           name == "bomb_throw" || name == "jump" || name == "undig";
}

std::vector<NamedClip> clipsOf(const std::vector<std::string>& names) {
    std::vector<NamedClip> clips;
    for (const std::string& n : names) {
        clips.push_back({n, isLoop(n) ? kLoopFrames : isAttack(n) ? kAttackFrames : kOtherFrames});
    }
    return clips;
}

const std::vector<std::string> kReactions = {"hit", "death", "knockback", "knockdown", "getup", "stun"};

std::vector<std::string> withReactions(std::vector<std::string> names) {
    for (const std::string& r : kReactions) {
        if (std::find(names.begin(), names.end(), r) == names.end()) names.push_back(r);
    }
    return names;
}

std::vector<std::string> ghoulClips() {
    return withReactions({"idle", "walk", "strafe", "dig", "attack1", "attack2", "attack3", "attack4", "heavyattack",
                          "claw_heavyattack", "undig"});
}

std::vector<std::string> spiderClips() {
    return withReactions({"idle", "walk", "run", "strafe", "jump", "attack1"});
}

// The goblin bodies' attacks, beside their locomotion.
std::vector<std::string> goblinClips() {
    return withReactions({"attack", "attack1", "attack2", "attack3", "attack4", "heavyattack1", "heavyattack2",
                          "bomb_throw", "attack1_down_close", "attack1_down_med", "attack1_up_med", "bow_shoot_unit"});
}

std::string textureSets(const char* texture) { return textureSetsMarkup(texture, kTextureSets); }

// A side file with the clips, on the bodies' texture or the gear's.
std::string sideFile(const std::vector<Clip>& clips, const char* texture = kTexture) {
    std::string body = build::text("materialSets", build::materialMarkup("skin", texture)) + textureSets(texture);
    if (!clips.empty()) {
        std::string ranges;
        for (const Clip& c : clips) ranges += build::rangeMarkup(c.name, c.first, c.last);
        body += build::text("animations", ranges);
    }
    return build::text("model", body) + "\n";
}

// The clips laid out from the first frame on.
std::vector<Clip> layOut(const std::vector<NamedClip>& named, int first, std::vector<std::string>& names) {
    std::vector<Clip> clips;
    names.reserve(named.size());
    for (const NamedClip& c : named) names.push_back(c.name);
    int frame = first;
    for (size_t i = 0; i < named.size(); ++i) {
        clips.push_back({names[i].c_str(), frame, frame + named[i].frames - 1});
        frame += named[i].frames;
    }
    return clips;
}

int lastFrame(const std::vector<Clip>& clips) { return clips.empty() ? 0 : clips.back().last; }

std::unique_ptr<Rkm2Collection> collection(const std::string& name, int frames) {
    auto c = build::newCollection(name, kPositionScale);
    c->setTimeline(1, std::max(1, frames));
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "skin");
    return c;
}

struct Point {
    const char* name;
    std::array<float, 3> at;
};

struct Built {
    std::unique_ptr<Rkm2Collection> collection;
    std::string side;
};

// A body of boxes with its points and clips.
Built body(const std::string& file, const std::vector<std::pair<std::string, std::array<float, 6>>>& boxes,
           const std::vector<Point>& points, const std::vector<NamedClip>& named) {
    std::vector<std::string> names;
    const std::vector<Clip> clips = layOut(named, 0, names);
    auto c = collection(file, lastFrame(clips) + 1);
    for (const auto& [mesh, b] : boxes) build::addBox(*c, mesh, {b[0], b[1], b[2]}, {b[3], b[4], b[5]});
    build::setBounds(*c);
    for (const Point& p : points) build::addDummy(*c, p.name, {{{p.at[0], p.at[1], p.at[2], 0.0f, 0.0f, 0.0f}}});
    return {std::move(c), sideFile(clips)};
}

// The heroes' skeleton (its meshes, its four points where they were, "idle"
// and "getup" first) with the units' bones and clips.
Built skeleton() {
    std::vector<std::string> names = {"idle", "getup"};
    for (const std::string& n : skeletonUnitClips()) names.push_back(n);
    std::vector<NamedClip> named = clipsOf(names);
    named[0].frames = named[1].frames = 30;
    return body("skeleton.rkm2", {{"body", {0, 5, 0, 1.2f, 5, 0.6f}}, {"ribs", {0, 7, 0, 1.8f, 1.5f, 0.8f}}},
                // The hands clear of the ribs, so what they hold shows.
                {{"head", {0, 11, 0}},
                 {"r_hand", {-2.2f, 9, 0.5f}},
                 {"l_hand", {2.4f, 7, 0.5f}},
                 {"back_weapon1", {0, 5, 0}},
                 {"l_hand_bow", {1.5f, 7, 0.5f}},
                 {"back", {0, 8, -0.8f}},
                 {"back2", {0, 9, -1.0f}},
                 {"l_shoulder", {1.6f, 9.5f, 0}},
                 {"r_shoulder", {-1.6f, 9.5f, 0}}},
                named);
}

Built ghoul() {
    return body("ghoul.rkm2", {{"body", {0, 4.5f, 0.5f, 1.6f, 4.5f, 1.0f}}, {"head", {0, 9.5f, 1.2f, 1, 1, 1}}},
                {{"r_hand", {-2.2f, 5, 1}},
                 {"l_hand", {2.2f, 5, 1}},
                 {"head", {0, 9.5f, 1.2f}},
                 {"back", {0, 7, -0.6f}},
                 {"back2", {0, 8, -0.8f}},
                 {"l_shoulder", {1.8f, 8.5f, 0.5f}},
                 {"r_shoulder", {-1.8f, 8.5f, 0.5f}}},
                clipsOf(ghoulClips()));
}

// Eight legs under a wide body; the rider sits on "saddle".
Built spider() {
    std::vector<std::pair<std::string, std::array<float, 6>>> boxes = {{"body", {0, 4, 0, 3, 1.5f, 4}},
                                                                        {"armor", {0, 5.6f, 0, 2.5f, 0.3f, 3}}};
    for (int i = 0; i < 4; ++i) {
        const float z = -3.0f + 2.0f * float(i);
        boxes.push_back({"leg_l" + std::to_string(i + 1), {4, 2, z, 1.5f, 0.3f, 0.3f}});
        boxes.push_back({"leg_r" + std::to_string(i + 1), {-4, 2, z, 1.5f, 0.3f, 0.3f}});
    }
    return body("spider.rkm2", boxes, {{"head", {0, 5, 4}}, {"saddle", {0, 6, 0}}}, clipsOf(spiderClips()));
}

// The goblin on the spider: a part with the points its gear hangs on.
Built rider() {
    return body("goblin_spider_rider.rkm2", {{"rider", {0, 8, 0, 1, 2, 0.6f}}},
                {{"head", {0, 10.5f, 0}}, {"r_hand", {-1.5f, 8, 0.5f}}, {"l_hand", {1.5f, 8, 0.5f}}}, {});
}

// A goblin body as the item tables make it (its meshes, every generator
// bone, the back weapons, the sheathing and locomotion clips), with the
// kinds' attacks after them.
Built goblinBody(const std::string& file) {
    std::vector<Clip> clips = {{"sheath", 0, 20}, {"sheath_big", 21, 44}};
    for (const Clip& c : locomotionClips(45)) clips.push_back(c);
    std::vector<std::string> names;
    for (const Clip& c : layOut(clipsOf(goblinClips()), lastFrame(clips) + 1, names)) clips.push_back(c);
    auto c = collection(file, lastFrame(clips) + 1);
    addRaceBodyShape(*c);
    // The side file is read while the names live.
    return {std::move(c), sideFile(clips)};
}

// The gear the kinds wear or hold.
const char* const kGear[] = {
    "bows.rkm2", "dwarf_equipment_back2_gunpowderkeg.rkm2", "dwarf_equipment_back_bigbackpack.rkm2",
    "dwarf_equipment_back_skulls.rkm2", "dwarf_equipment_back_smallbackpack.rkm2", "dwarf_equipment_goggles.rkm2",
    "dwarf_equipment_helmet_addon_minerlight.rkm2", "dwarf_equipment_shield_stone.rkm2",
    "dwarf_equipment_shoulder_fur.rkm2", "dwarf_equipment_shoulder_skulls.rkm2", "dwarf_equipment_shoulder_stone.rkm2",
    "elf_equipment_back_cloak1.rkm2", "elf_equipment_hood2.rkm2", "equipment_ghoul_back2_trophyrack.rkm2",
    "equipment_ghoul_boneclaws.rkm2", "equipment_quiver.rkm2", "equipment_standard_evil1.rkm2",
    "equipment_standard_evil2.rkm2", "goblin_equipment_addon_doctorapron.rkm2", "goblin_equipment_back_armor2.rkm2",
    "goblin_equipment_back_bombpack.rkm2", "goblin_equipment_back_bone_necklace.rkm2",
    "goblin_equipment_back_fur.rkm2", "goblin_equipment_back_minerpack.rkm2", "goblin_equipment_back_rocketpack.rkm2",
    "goblin_equipment_back_wrench.rkm2", "goblin_equipment_helmet1.rkm2", "goblin_equipment_helmet4.rkm2",
    "goblin_equipment_helmet_stone.rkm2", "goblin_equipment_hood1.rkm2", "goblin_equipment_shield1.rkm2",
    "goblin_equipment_shield2.rkm2", "goblin_equipment_shoulder2.rkm2", "goblin_equipment_shoulder3.rkm2",
    "goblin_equipment_shoulder5.rkm2", "goblin_equipment_shoulder_skull.rkm2", "goblin_weapon_bonesaw.rkm2",
    "green_sword_handle.rkm2", "green_sword_blades.rkm2", "hammer_handle03.rkm2", "hammer_handle06.rkm2",
    "hammers.rkm2", "hammers_large.rkm2", "picks.rkm2", "human_equipment_helmet1.rkm2",
    "human_equipment_helmet2.rkm2", "human_equipment_helmet_addon_feather.rkm2", "human_equipment_helmet_visor3.rkm2",
    "human_equipment_shield1.rkm2", "human_equipment_shield2.rkm2", "human_equipment_shield3.rkm2",
    "human_equipment_shield4.rkm2", "human_equipment_shoulder1.rkm2", "human_equipment_shoulder3.rkm2",
    "skeleton_equipment_addon_gauntlets.rkm2", "skeleton_equipment_addon_legarmor.rkm2",
    "skeleton_equipment_addon_tunic.rkm2", "skeleton_equipment_back_breastplate.rkm2",
    "skeleton_equipment_shoulder_spikes.rkm2", "skeleton_head2.rkm2", "staff_handle01.rkm2", "staffs.rkm2",
    "sword_handle.rkm2", "sword_handle02.rkm2", "undead_blades_2handed.rkm2", "undead_blades_med.rkm2",
    "undead_blades_small.rkm2", "undead_bone_clubs.rkm2", "weapon_dwarf_heavy_musket.rkm2",
};

// Points the kinds' per-frame work reads beyond the item tables' own.
const std::map<std::string, std::vector<std::string>>& extraPoints() {
    static const std::map<std::string, std::vector<std::string>> points = {
        {"goblin_equipment_back_rocketpack.rkm2", {"smoke"}},
    };
    return points;
}

// The multi-variant heads, blades, clubs and bows: sub-meshes "1" to "4"
// at least, the kinds showing one of them.
bool isMultiVariant(const std::string& file) {
    for (const char* stem : {"undead_blades", "undead_bone_clubs", "hammers", "picks", "staffs", "green_sword_blades",
                             "bows"}) {
        if (file.rfind(stem, 0) == 0) return true;
    }
    return false;
}

ItemModel gearSpec(const std::string& file) {
    ItemModel spec{file, {"part"}, {}};
    for (const ItemModel& m : itemModels()) {
        if (m.file == file) spec = m;
    }
    if (isMultiVariant(file)) {
        if (spec.meshes == std::vector<std::string>{"part"}) spec.meshes.clear();
        for (const char* n : {"1", "2", "3", "4"}) {
            if (std::find(spec.meshes.begin(), spec.meshes.end(), n) == spec.meshes.end()) spec.meshes.push_back(n);
        }
    }
    const auto extra = extraPoints().find(file);
    if (extra != extraPoints().end()) {
        for (const std::string& p : extra->second) {
            if (std::find(spec.points.begin(), spec.points.end(), p) == spec.points.end()) spec.points.push_back(p);
        }
    }
    return spec;
}

Built gear(const ItemModel& spec) {
    auto c = collection(spec.file, 1);
    addGearShape(*c, spec);
    return {std::move(c), sideFile({}, kGearTexture)};
}

}  // namespace skeletongoblin
}  // namespace

const std::vector<std::string>& skeletonUnitClips() {
    static const std::vector<std::string> clips = skeletongoblin::withReactions(
        {"walk", "strafe", "attack1", "attack2", "attack3", "attack4", "heavyattack1", "heavyattack2",
         "2handed_attack1", "2handed_attack2", "unit_2handed_attack1", "unit_2handed_walk", "unit_2handed_idle",
         "spear_walk", "spear_idle", "bow_idle", "bow_to_idle", "idle_to_bow", "bow_shoot_unit",
         "bow_shoot_unit_down"});
    return clips;
}

std::vector<std::pair<std::string, std::string>> skeletonGoblinModelFiles() {
    using namespace skeletongoblin;
    std::vector<Built> models;
    models.push_back(skeleton());
    models.push_back(ghoul());
    models.push_back(spider());
    models.push_back(rider());
    models.push_back(goblinBody("goblin.rkm2"));
    models.push_back(goblinBody("goblin_ranged.rkm2"));
    for (const char* file : kGear) models.push_back(gear(gearSpec(file)));
    for (const std::string& file : enemyEliteGear()) models.push_back(gear(gearSpec(file)));
    std::vector<std::pair<std::string, std::string>> files;
    for (Built& m : models) {
        std::string bytes = m.collection->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(m.collection->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(m.collection->name), std::move(m.side));
    }
    files.emplace_back(kGearTexture, gearTextureFile());
    for (auto& file : variantTextureFiles()) files.push_back(std::move(file));
    return files;
}

}  // namespace keld::itemmodels
