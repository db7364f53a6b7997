#include "tools/combat_models/HordeModels.h"

#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::combatmodels {

namespace {
namespace hordemodels {

constexpr float kPositionScale = 1024.0f;
constexpr const char* kTexture = "horde_stand_in.png";
// Each clip a second at 30 frames.
constexpr int kClipFrames = 30;

// The bones the kinds hang their gear on.
constexpr const char* kBones[] = {"head",       "r_hand",     "l_hand", "l_hand_bow",  "back",
                                  "back2",      "l_shoulder", "r_shoulder", "back_weapon1"};

struct Body {
    const char* file;
    int textureSets;
    // Half size of the trunk; more meshes by name.
    float width, height;
    const char* extraMeshes[3];
};
constexpr Body kBodies[] = {
    {"orc.rkm2", 2, 2.4f, 5.5f, {}},        {"hyena_orc_rider.rkm2", 1, 3.0f, 6.0f, {}},
    {"mummy.rkm2", 2, 2.0f, 5.0f, {}},      {"troll.rkm2", 1, 3.5f, 7.0f, {}},
    {"human_mage.rkm2", 5, 2.0f, 5.0f, {"book"}}, {"wraith.rkm2", 1, 1.8f, 5.5f, {}},
    {"ghost.rkm2", 1, 1.8f, 5.0f, {}},      {"catapult.rkm2", 1, 5.0f, 3.0f, {"arm", "frame", "evil_addons"}},
};

struct Gear {
    const char* file;
    int textureSets;
};
constexpr Gear kGear[] = {
    {"orc_weapon_sword.rkm2", 1},
    {"orc_weapon_axe.rkm2", 1},
    {"orc_equipment_helmet.rkm2", 1},
    {"orc_equipment_horns.rkm2", 1},
    {"orc_equipment_metaljaw.rkm2", 1},
    {"orc_equipment_hood.rkm2", 1},
    {"orc_equipment_shoulder_l.rkm2", 1},
    {"orc_equipment_shoulder_r.rkm2", 1},
    {"orc_equipment_shoulder_skulls.rkm2", 1},
    {"orc_equipment_armor.rkm2", 1},
    {"orc_equipment_fur.rkm2", 1},
    {"troll_equipment_helmet.rkm2", 1},
    {"troll_equipment_armor.rkm2", 1},
    {"equipment_ghoul_back2_trophyrack.rkm2", 1},
    {"goblin_equipment_shield1.rkm2", 1},
    {"mummy_equipment_shield1.rkm2", 3},
    {"mummy_equipment_shield3.rkm2", 1},
    {"mummy_equipment_beard.rkm2", 1},
    {"mummy_equipment_addon_tunic.rkm2", 1},
};

std::unique_ptr<Rkm2Collection> collection(const std::string& name, int frames) {
    auto c = standin::build::newCollection(name, kPositionScale);
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, "skin");
    return c;
}

std::string sideFile(int textureSets, bool clips) {
    namespace build = standin::build;
    std::string sets;
    for (int i = 0; i < textureSets; ++i) sets += build::text("texture", kTexture);
    std::string body =
        build::text("materialSets", build::materialMarkup("skin", kTexture)) + build::text("textureSets", sets);
    if (clips) {
        std::string ranges;
        int start = 0;
        for (const std::string& clip : hordeBodyClips()) {
            ranges += build::rangeMarkup(clip, start, start + kClipFrames - 1);
            start += kClipFrames;
        }
        body += build::text("animations", ranges);
    }
    return build::text("model", body) + "\n";
}

std::unique_ptr<Rkm2Collection> body(const Body& b) {
    namespace build = standin::build;
    auto c = collection(b.file, int(hordeBodyClips().size()) * kClipFrames);
    build::addBox(*c, "body", {0.0f, b.height, 0.0f}, {b.width, b.height, b.width * 0.5f});
    float across = b.width;
    for (const char* mesh : b.extraMeshes) {
        if (!mesh) break;
        build::addBox(*c, mesh, {across, b.height, 0.0f}, {0.6f, 0.8f, 0.4f});
        across += 1.2f;
    }
    build::setBounds(*c);
    float height = 2.0f * b.height;
    for (const char* bone : kBones) {
        build::addDummy(*c, bone, {{{0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f}}});
        height -= 0.5f;
    }
    // Where the catapult's stone leaves its arm.
    build::addDummy(*c, "shoot", {{{0.0f, 2.0f * b.height, b.width, 0.0f, 0.0f, 0.0f}}});
    return c;
}

std::unique_ptr<Rkm2Collection> gear(const Gear& g) {
    namespace build = standin::build;
    auto c = collection(g.file, 1);
    build::addBox(*c, "part", {0.0f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.6f});
    build::setBounds(*c);
    return c;
}

}  // namespace hordemodels
}  // namespace

const std::vector<std::string>& hordeBodyClips() {
    static const std::vector<std::string> clips = {
        "idle",    "walk",    "run",          "attack",       "attack1",     "attack2",      "attack3",
        "heavyattack", "heavyattack1", "heavyattack2", "captain_charge", "bow_idle", "bow_to_idle", "idle_to_bow",
        "bow_shoot_unit", "jump", "shoot", "shoot1", "shoot2", "hit", "stun", "death"};
    return clips;
}

std::vector<std::pair<std::string, std::string>> hordeModelFiles() {
    using namespace hordemodels;
    std::vector<std::pair<std::string, std::string>> files;
    for (const Body& b : kBodies) {
        std::string bytes = body(b)->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(b.file, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(b.file), sideFile(b.textureSets, true));
    }
    for (const Gear& g : kGear) {
        std::string bytes = gear(g)->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(g.file, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(g.file), sideFile(g.textureSets, false));
    }
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    return files;
}

std::vector<std::pair<std::string, std::string>> hordeSpiderFiles() {
    using namespace hordemodels;
    const Body spider{"spider.rkm2", 5, 3.0f, 2.0f, {"armor"}};
    std::string bytes = body(spider)->writeToBytes();
    if (bytes.empty()) return {};
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back(spider.file, std::move(bytes));
    files.emplace_back(Rkm2Collection::sideFileName(spider.file), sideFile(spider.textureSets, true));
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    return files;
}

}  // namespace keld::combatmodels
