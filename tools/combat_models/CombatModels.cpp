#include "tools/combat_models/CombatModels.h"
#include "tools/combat_models/NpcModels.h"
#include "tools/combat_models/BuildingModels.h"
#include "tools/combat_models/HeroModels.h"
#include "tools/combat_models/HordeModels.h"
#include "tools/combat_models/TrapModels.h"

#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::combatmodels {

namespace {

constexpr const char* kArrowFile = "projectile_arrow.rkm2";
constexpr const char* kArrowTexture = "projectile_arrow.png";
constexpr const char* kBombFile = "projectile_bomb.rkm2";
// Positions are stored as int16 x this: the arrow fits within +-32 units.
constexpr float kPositionScale = 1024.0f;

// A shaft along z with a wider head at the tip (-z) and fletching at the nock.
std::unique_ptr<Rkm2Collection> arrow() {
    namespace build = standin::build;
    auto c = standin::build::newCollection(kArrowFile, kPositionScale);
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "arrow");
    const float half = kArrowLength * 0.5f;
    build::addBox(*c, "shaft", {0.0f, 0.0f, 0.0f}, {0.15f, 0.15f, half - 1.0f});
    build::addBox(*c, "head", {0.0f, 0.0f, -half + 1.0f}, {0.5f, 0.2f, 1.0f});
    build::addBox(*c, "fletching", {0.0f, 0.0f, half - 1.5f}, {0.05f, 0.6f, 1.5f});
    build::setBounds(*c);
    return c;
}

// A round bomb of three crossed boxes about its centre, a fuse on top; it
// shares the arrow's texture.
std::unique_ptr<Rkm2Collection> bomb() {
    namespace build = standin::build;
    auto c = standin::build::newCollection(kBombFile, kPositionScale);
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "bomb");
    const float r = kBombRadius;
    build::addBox(*c, "shell_x", {0.0f, 0.0f, 0.0f}, {r, r * 0.7f, r * 0.7f});
    build::addBox(*c, "shell_y", {0.0f, 0.0f, 0.0f}, {r * 0.7f, r, r * 0.7f});
    build::addBox(*c, "shell_z", {0.0f, 0.0f, 0.0f}, {r * 0.7f, r * 0.7f, r});
    build::addBox(*c, "fuse", {0.0f, r + 1.0f, 0.0f}, {0.3f, 1.0f, 0.3f});
    build::setBounds(*c);
    return c;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> combatModelFiles() {
    namespace build = standin::build;
    std::vector<std::pair<std::string, std::string>> files;
    const auto model = arrow();
    std::string bytes = model->writeToBytes();
    if (bytes.empty()) return {};
    files.emplace_back(model->name, std::move(bytes));
    files.emplace_back(Rkm2Collection::sideFileName(model->name), build::sideFile("arrow", kArrowTexture, ""));
    const auto shell = bomb();
    std::string shellBytes = shell->writeToBytes();
    if (shellBytes.empty()) return {};
    files.emplace_back(shell->name, std::move(shellBytes));
    files.emplace_back(Rkm2Collection::sideFileName(shell->name), build::sideFile("bomb", kArrowTexture, ""));
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kArrowTexture, std::string(texture.begin(), texture.end()));
    auto traps = trapModelFiles();
    if (traps.empty()) return {};
    for (auto& file : traps) files.push_back(std::move(file));
    auto npcs = npcModelFiles();
    if (npcs.empty()) return {};
    for (auto& file : npcs) files.push_back(std::move(file));
    auto buildings = buildingModelFiles();
    if (buildings.empty()) return {};
    for (auto& file : buildings) files.push_back(std::move(file));
    auto heroes = heroModelFiles();
    if (heroes.empty()) return {};
    for (auto& file : heroes) files.push_back(std::move(file));
    auto horde = hordeModelFiles();
    if (horde.empty()) return {};
    for (auto& file : horde) files.push_back(std::move(file));
    return files;
}

}  // namespace keld::combatmodels
