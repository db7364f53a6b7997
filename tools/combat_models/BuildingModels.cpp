#include "tools/combat_models/BuildingModels.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::combatmodels {

namespace {

// Positions are stored as int16 x this: every structure fits within +-512.
constexpr float kBuildingPositionScale = 64.0f;
// A multiple of 32: a PNG is padded to one, and a model samples the whole
// padded texture, so a smaller picture would cover only a corner of it.
constexpr int kBuildingTextureSide = 64;
// The gates' clips over one timeline of 31 frames.
constexpr int kGateFrames = 31;

std::unique_ptr<Rkm2Collection> structure(const std::string& file, const char* material, int keys) {
    auto c = standin::build::newCollection(file, kBuildingPositionScale);
    if (keys == 1) {
        c->setTimeline(1, 1);
        c->timeline.frameOfKey = {0};
    } else {
        c->setTimeline(2, kGateFrames);
        for (int f = 0; f < kGateFrames; ++f) c->timeline.keyOfFrame[size_t(f)] = f < kGateFrames - 1 ? 0 : 1;
        c->timeline.frameOfKey = {0, kGateFrames - 1};
    }
    standin::build::addMaterial(*c, material);
    return c;
}

// A plain section: the wall with battlements; higher levels grow thicker.
std::unique_ptr<Rkm2Collection> wall(int digit) {
    namespace build = standin::build;
    auto c = structure("wall" + std::to_string(digit) + ".rkm2", "stone", 1);
    const float w = kWallWidth * 0.5f, h = kWallHeight * 0.5f;
    const float d = kWallDepth * 0.5f + float(digit);
    build::addBox(*c, "wall", {0.0f, h, 0.0f}, {w, h, d});
    for (int i = 0; i < 5; ++i) {
        build::addBox(*c, "merlon" + std::to_string(i + 1), {-w + 22.0f + 44.0f * float(i), kWallHeight + 8.0f, d - 6.0f},
                      {10.0f, 8.0f, 6.0f});
    }
    build::setBounds(*c);
    return c;
}

// Two towers either side of a wooden door under a lintel.
std::unique_ptr<Rkm2Collection> gate(int number) {
    namespace build = standin::build;
    auto c = structure("gate" + std::to_string(number) + ".rkm2", "stone", 2);
    const float w = kWallWidth * 0.5f, h = kWallHeight * 0.5f, d = kWallDepth * 0.5f + 4.0f * float(number);
    const float tower = 40.0f;
    build::addBox(*c, "tower_left", {-w + tower, h + 10.0f, 0.0f}, {tower, h + 10.0f, d + 6.0f});
    build::addBox(*c, "tower_right", {w - tower, h + 10.0f, 0.0f}, {tower, h + 10.0f, d + 6.0f});
    build::addBox(*c, "lintel", {0.0f, kWallHeight - 20.0f, 0.0f}, {w - 2.0f * tower, 20.0f, d});
    build::addBox(*c, "door", {0.0f, (kWallHeight - 40.0f) * 0.5f, d - 4.0f},
                  {w - 2.0f * tower, (kWallHeight - 40.0f) * 0.5f, 3.0f});
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> keep(const std::string& file, const char* material) {
    namespace build = standin::build;
    auto c = structure(file, material, 1);
    build::addBox(*c, "hall", {0.0f, 90.0f, 0.0f}, {110.0f, 90.0f, 110.0f});
    build::addBox(*c, "tower", {0.0f, 230.0f, 0.0f}, {50.0f, 50.0f, 50.0f});
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> obelisk() {
    namespace build = standin::build;
    auto c = structure("obelisk.rkm2", "crystal", 1);
    build::addBox(*c, "plinth", {0.0f, 15.0f, 0.0f}, {70.0f, 15.0f, 70.0f});
    build::addBox(*c, "needle", {0.0f, 170.0f, 0.0f}, {30.0f, 140.0f, 30.0f});
    build::setBounds(*c);
    build::addDummy(*c, "aura", {{{0.0f, 320.0f, 0.0f, 0.0f, 0.0f, 0.0f}}});
    return c;
}

std::unique_ptr<Rkm2Collection> crystalTower() {
    namespace build = standin::build;
    auto c = structure("crystal_tower.rkm2", "crystal", 1);
    build::addBox(*c, "base", {0.0f, 50.0f, 0.0f}, {50.0f, 50.0f, 50.0f});
    build::addBox(*c, "crystal", {0.0f, 140.0f, 0.0f}, {18.0f, 40.0f, 18.0f});
    build::setBounds(*c);
    build::addDummy(*c, "shoot", {{{0.0f, 180.0f, 0.0f, 0.0f, 0.0f, 0.0f}}});
    return c;
}

std::unique_ptr<Rkm2Collection> towerBase(const std::string& file) {
    namespace build = standin::build;
    auto c = structure(file, "stone", 1);
    build::addBox(*c, "base", {0.0f, kTowerBaseHeight * 0.5f, 0.0f}, {55.0f, kTowerBaseHeight * 0.5f, 55.0f});
    build::setBounds(*c);
    build::addDummy(*c, "swivel", {{{0.0f, kTowerBaseHeight, 0.0f, 0.0f, 0.0f, 0.0f}}});
    return c;
}

// A housing with its barrel along +z (the tower's facing); the ballista's
// is lower and longer.
std::unique_ptr<Rkm2Collection> turret(const std::string& file, bool ballista) {
    namespace build = standin::build;
    auto c = structure(file, "wood", 1);
    const float barrel = ballista ? 60.0f : 45.0f;
    build::addBox(*c, "housing", {0.0f, 20.0f, 0.0f}, {35.0f, 20.0f, 35.0f});
    build::addBox(*c, "barrel", {0.0f, 25.0f, 35.0f + barrel * 0.5f},
                  {ballista ? 6.0f : 12.0f, ballista ? 6.0f : 12.0f, barrel * 0.5f});
    build::setBounds(*c);
    build::addDummy(*c, "shoot", {{{0.0f, 25.0f, 35.0f + barrel, 0.0f, 0.0f, 0.0f}}});
    return c;
}

// Blocks of the colour with darker joints every fourth row and column.
std::string blockTexture(std::array<uint8_t, 3> body, std::array<uint8_t, 3> joint) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(kBuildingTextureSide) * kBuildingTextureSide * 4);
    for (int y = 0; y < kBuildingTextureSide; ++y) {
        for (int x = 0; x < kBuildingTextureSide; ++x) {
            const int shift = (y / 4) % 2 == 0 ? 0 : 4;
            const bool isJoint = y % 4 == 3 || (x + shift) % 8 == 7;
            const std::array<uint8_t, 3>& c = isJoint ? joint : body;
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    }
    return standin::build::writePng(kBuildingTextureSide, kBuildingTextureSide, rgba);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> buildingModelFiles() {
    namespace build = standin::build;
    struct Entry {
        std::unique_ptr<Rkm2Collection> model;
        const char* material;
        const char* texture;
        std::string ranges;
    };
    std::vector<Entry> entries;
    for (int digit = 0; digit <= 9; ++digit) entries.push_back({wall(digit), "stone", "castle_stone.png", ""});
    const std::string clips = build::rangeMarkup("open", 0, 15) + build::rangeMarkup("close", 15, kGateFrames - 1);
    for (int number = 1; number <= 4; ++number) entries.push_back({gate(number), "stone", "castle_stone.png", clips});
    entries.push_back({keep("outpost_keep.rkm2", "stone"), "stone", "castle_stone.png", ""});
    entries.push_back({keep("evil_outpost_keep.rkm2", "dark"), "dark", "castle_dark.png", ""});
    entries.push_back({obelisk(), "crystal", "castle_crystal.png", ""});
    entries.push_back({crystalTower(), "crystal", "castle_crystal.png", ""});
    entries.push_back({towerBase("cannon_tower_base.rkm2"), "stone", "castle_stone.png", ""});
    entries.push_back({towerBase("ballista_tower_base.rkm2"), "stone", "castle_stone.png", ""});
    entries.push_back({turret("cannon_tower_turret.rkm2", false), "wood", "castle_wood.png", ""});
    entries.push_back({turret("ballista_tower_turret.rkm2", true), "wood", "castle_wood.png", ""});
    std::vector<std::pair<std::string, std::string>> files;
    for (Entry& e : entries) {
        std::string bytes = e.model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(e.model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(e.model->name), build::sideFile(e.material, e.texture, e.ranges));
    }
    files.emplace_back("castle_stone.png", blockTexture({150, 142, 126}, {96, 90, 80}));
    files.emplace_back("castle_dark.png", blockTexture({70, 58, 66}, {36, 28, 34}));
    files.emplace_back("castle_wood.png", blockTexture({132, 92, 52}, {84, 56, 30}));
    files.emplace_back("castle_crystal.png", blockTexture({120, 200, 230}, {60, 120, 170}));
    return files;
}

}  // namespace keld::combatmodels
