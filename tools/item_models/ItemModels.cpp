#include "tools/item_models/ItemModels.h"

#include <array>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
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
    const std::string set = build::text("texture", kTexture);
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", kTexture)) +
                                    build::text("textureSets", set + set)) +
           "\n";
}

std::unique_ptr<Rkm2Collection> body(const std::string& file) {
    namespace build = standin::build;
    auto c = newCollection(file);
    build::addBox(*c, "body", {0.0f, 5.0f, 0.0f}, {2.0f, 5.0f, 1.0f});
    build::addBox(*c, "head", {0.0f, 11.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    build::setBounds(*c);
    float height = 1.0f;
    for (const std::string& bone : boneNames()) {
        build::addDummy(*c, bone, {{{0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f}}});
        height += 0.5f;
    }
    return c;
}

std::unique_ptr<Rkm2Collection> item(const ItemModel& model) {
    namespace build = standin::build;
    auto c = newCollection(model.file);
    float offset = 0.0f;
    for (const std::string& mesh : model.meshes) {
        build::addBox(*c, mesh, {offset, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f});
        offset += 1.0f;
    }
    build::setBounds(*c);
    for (const std::string& point : model.points) build::addDummy(*c, point, {{{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}});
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

const std::vector<ItemModel>& itemModels() {
    static const std::vector<ItemModel> models = {
        {"human_equipment_addon_cape.rkm2", {"cape", "cape_clasp"}, {}},
        {"human_equipment_addon_cape_ranged.rkm2", {"cape", "cape_clasp"}, {}},
        {"human_equipment_shield.rkm2", {"shield", "shield_boss"}, {}},
        {"stand_in_weapon.rkm2", {"grip", "guard", "spikes"}, {"pommel", "blade"}},
    };
    return models;
}

std::vector<std::pair<std::string, std::string>> itemModelFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::unique_ptr<Rkm2Collection>> models;
    for (const std::string& file : bodyFiles()) models.push_back(body(file));
    for (const ItemModel& model : itemModels()) models.push_back(item(model));
    const std::string side = sideFile();
    for (const auto& model : models) {
        std::string bytes = model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(model->name), side);
    }
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    return files;
}

}  // namespace keld::itemmodels
