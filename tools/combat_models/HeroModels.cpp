#include "tools/combat_models/HeroModels.h"

#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::combatmodels {

namespace {
namespace heromodels {

constexpr float kPositionScale = 1024.0f;
constexpr const char* kTexture = "hero_parts_stand_in.png";
// "idle" then "getup", a second each at 30 frames.
constexpr int kClipFrames = 30;

std::unique_ptr<Rkm2Collection> collection(const std::string& name, int frames) {
    auto c = standin::build::newCollection(name, kPositionScale);
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, "skin");
    return c;
}

std::string sideFile(bool clips) {
    namespace build = standin::build;
    std::string body = build::text("materialSets", build::materialMarkup("skin", kTexture)) +
                       build::text("textureSets", build::text("texture", kTexture));
    if (clips) {
        body += build::text("animations", build::rangeMarkup("idle", 0, kClipFrames - 1) +
                                              build::rangeMarkup("getup", kClipFrames, 2 * kClipFrames - 1));
    }
    return build::text("model", body) + "\n";
}

// A thin figure of bones: body, ribs and skull, the skull on the "head" bone.
std::unique_ptr<Rkm2Collection> skeleton() {
    namespace build = standin::build;
    auto c = collection("skeleton.rkm2", 2 * kClipFrames);
    build::addBox(*c, "body", {0.0f, 5.0f, 0.0f}, {1.2f, 5.0f, 0.6f});
    build::addBox(*c, "ribs", {0.0f, 7.0f, 0.0f}, {1.8f, 1.5f, 0.8f});
    build::setBounds(*c);
    float height = 11.0f;
    for (const char* bone : {"head", "r_hand", "l_hand", "back_weapon1"}) {
        build::addDummy(*c, bone, {{{0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f}}});
        height -= 2.0f;
    }
    return c;
}

std::unique_ptr<Rkm2Collection> part(const std::string& name, float width, float height) {
    namespace build = standin::build;
    auto c = collection(name, 1);
    build::addBox(*c, "part", {0.0f, height, 0.0f}, {width, height, width});
    build::setBounds(*c);
    return c;
}

}  // namespace heromodels
}  // namespace

std::vector<std::pair<std::string, std::string>> heroModelFiles() {
    using namespace heromodels;
    std::vector<std::unique_ptr<Rkm2Collection>> models;
    models.push_back(skeleton());
    models.push_back(part("skeleton_head.rkm2", 0.9f, 0.9f));
    models.push_back(part("elf_hair.rkm2", 1.1f, 0.6f));
    models.push_back(part("elf_ears.rkm2", 1.4f, 0.2f));
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < models.size(); ++i) {
        std::string bytes = models[i]->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(models[i]->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(models[i]->name), sideFile(i == 0));
    }
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    return files;
}

}  // namespace keld::combatmodels
