#include "tools/item_models/HumanKindModels.h"

#include <algorithm>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/item_models/ItemModels.h"
#include "tools/item_models/LocomotionClips.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::itemmodels {

// Named, not anonymous: the unity build puts the item models beside it.
namespace humankindfiles {

namespace build = standin::build;

constexpr float kPositionScale = 1024.0f;
constexpr const char* kTexture = "item_stand_in.png";
// Bodies up to variant 14 (the footman's), gear up to 2.
constexpr int kBodyTextureSets = 15;
constexpr int kGearTextureSets = 3;
// The item bodies' sheathing frames come first, then the locomotion clips.
constexpr int kSheathFrameCount = 45;
constexpr const char* kSheathClips[] = {"sheath", "sheath_big"};
constexpr int kSheathFrames[][2] = {{0, 20}, {21, 44}};

std::unique_ptr<Rkm2Collection> newCollection(const std::string& name, int frames) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = name;
    c->version = 1.03f;
    c->positionScale = kPositionScale;
    c->positionScaleInverse = 1.0f / kPositionScale;
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "skin");
    return c;
}

std::string textureSets(int count, const char* texture = kTexture) { return textureSetsMarkup(texture, count); }

int bodyFrameCount() {
    int last = 0;
    for (const KindClip& clip : humanKindClips()) last = std::max(last, clip.last);
    return last + 1;
}

std::string bodySideFile() {
    std::string ranges;
    for (size_t i = 0; i < std::size(kSheathClips); ++i) {
        ranges += build::rangeMarkup(kSheathClips[i], kSheathFrames[i][0], kSheathFrames[i][1]);
    }
    for (const Clip& clip : locomotionClips(kSheathFrameCount)) {
        ranges += build::rangeMarkup(clip.name, clip.first, clip.last);
    }
    for (const KindClip& clip : humanKindClips()) ranges += build::rangeMarkup(clip.name, clip.first, clip.last);
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", kTexture)) +
                                    textureSets(kBodyTextureSets) + build::text("animations", ranges)) +
           "\n";
}

std::string gearSideFile() {
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", kGearTexture)) +
                                    textureSets(kGearTextureSets, kGearTexture)) +
           "\n";
}

// The item bodies' boxes and bones, so a body here keeps what the item
// body of its name has.
std::unique_ptr<Rkm2Collection> body(const std::string& file) {
    auto c = newCollection(file, bodyFrameCount());
    // The dark casters who wear the mage's body hide its book.
    if (file == "human_mage.rkm2") build::addBox(*c, "book", {1.5f, 6.0f, 0.5f}, {0.5f, 0.7f, 0.2f});
    addRaceBodyShape(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> gear(const ItemModel& model) {
    auto c = newCollection(model.file, 1);
    addGearShape(*c, model);
    return c;
}

// The item model of the name with the extra meshes, or a new one.
ItemModel withMeshes(const std::string& file, const std::vector<std::string>& extra) {
    for (const ItemModel& m : itemModels()) {
        if (m.file != file) continue;
        ItemModel grown = m;
        for (const std::string& mesh : extra) {
            if (std::find(grown.meshes.begin(), grown.meshes.end(), mesh) == grown.meshes.end()) {
                grown.meshes.push_back(mesh);
            }
        }
        return grown;
    }
    return {file, extra, {}};
}

}  // namespace humankindfiles

const std::vector<KindClip>& humanKindClips() {
    // After the locomotion clips (which end at frame 284); attack clips last
    // over a second and a third, past their latest effect.
    static const std::vector<KindClip> clips = [] {
        std::vector<KindClip> out;
        int frame = 300;
        const auto add = [&](const char* name, int frames) {
            out.push_back({name, frame, frame + frames - 1});
            frame += frames;
        };
        for (const char* loop : {"banner_walk", "banner_idle", "spear_walk", "spear_idle", "unit_2handed_walk",
                                 "unit_2handed_idle"}) {
            add(loop, 12);
        }
        for (const char* attack : {"attack", "attack1", "attack4", "heavyattack", "unit_2handed_attack",
                                   "unit_2handed_attack3", "bow_shoot_unit"}) {
            add(attack, 40);
        }
        // The repairmen's hammering over the frames of their sounds.
        out.push_back({"hammer", 2800, 2839});
        out.push_back({"attack2", 230, 269});
        return out;
    }();
    return clips;
}

std::vector<std::pair<std::string, std::string>> humanKindModelFiles() {
    std::vector<std::unique_ptr<Rkm2Collection>> bodies;
    for (const char* file : {"human.rkm2", "dwarf.rkm2", "dwarf_ranged.rkm2", "human_shielder.rkm2",
                             "human_cavalry.rkm2", "human_mage.rkm2"}) {
        bodies.push_back(humankindfiles::body(file));
    }
    const std::vector<ItemModel> gearModels = {
        {"human_head.rkm2", {"head"}, {}},
        {"human_head2.rkm2", {"head"}, {}},
        {"equipment_resource_banner_good.rkm2", {"pole", "banner"}, {}},
        // The flame and its light ride on the torch's point.
        {"equipment_torch.rkm2", {"torch"}, {"torch"}},
        {"mage_equipment_hat.rkm2", {"hat"}, {}},
        {"mage_equipment_scrolls.rkm2", {"scrolls"}, {}},
        {"giant_equipment_back_fur.rkm2", {"fur"}, {}},
        {"giant_equipment_addon_fur.rkm2", {"fur"}, {}},
        {"orc_equipment_fur.rkm2", {"fur", "big_fur"}, {}},
        {"dwarf_equipment_back2_totem.rkm2", {"totem"}, {}},
        humankindfiles::withMeshes("weapon_dwarf_rifle.rkm2", {"addon_scope"}),
        humankindfiles::withMeshes("dwarf_equipment_shoulder2.rkm2", {"NEW_LOW_import"}),
        humankindfiles::withMeshes("dwarf_equipment_helmet4.rkm2", {"NEW_LOW_import"}),
    };
    std::vector<std::pair<std::string, std::string>> files;
    const std::string bodySide = humankindfiles::bodySideFile();
    for (const auto& c : bodies) {
        std::string bytes = c->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(c->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(c->name), bodySide);
    }
    const std::string gearSide = humankindfiles::gearSideFile();
    for (const ItemModel& m : gearModels) {
        std::string bytes = humankindfiles::gear(m)->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(m.file, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(m.file), gearSide);
    }
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(humankindfiles::kTexture, std::string(texture.begin(), texture.end()));
    files.emplace_back(kGearTexture, gearTextureFile());
    for (auto& file : variantTextureFiles()) files.push_back(std::move(file));
    return files;
}

const std::vector<std::string>& humanKindSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (char c = 'a'; c <= 'd'; ++c) out.push_back(std::string("Human Elite - Attack Heavy - 01") + c + ".wav");
        for (char c = 'a'; c <= 'k'; ++c) out.push_back(std::string("Human Elite - Attack - 01") + c + ".wav");
        for (int i = 1; i <= 4; ++i) out.push_back("catapult_att" + std::to_string(i) + ".wav");
        out.push_back("peon_att1.wav");
        out.push_back("peon_att2.wav");
        for (int i = 1; i <= 5; ++i) out.push_back("dwarf_att" + std::to_string(i) + ".wav");
        for (const char* line : {"Dwarf - 10a.wav", "Dwarf - 10b.wav", "Dwarf - 10c.wav", "ice-magic-spell1.wav",
                                 "Priest Human - 02c.wav", "Priest Human - 02g.wav", "hit-metal.wav",
                                 "magic-fireball-shot.wav"}) {
            out.push_back(line);
        }
        return out;
    }();
    return names;
}

}  // namespace keld::itemmodels
