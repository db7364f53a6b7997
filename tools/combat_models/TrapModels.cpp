#include "tools/combat_models/TrapModels.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::combatmodels {

namespace {

// Positions are stored as int16 x this: both traps fit within +-32 units.
constexpr float kTrapPositionScale = 1024.0f;
// A multiple of 32: a PNG is padded to one, and a model samples the whole
// padded texture, so a smaller picture would cover only a corner of it.
constexpr int kTrapTextureSide = 32;

std::unique_ptr<Rkm2Collection> trapCollection(const char* file, const char* material) {
    auto c = standin::build::newCollection(file, kTrapPositionScale);
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, material);
    return c;
}

// Three sticks side by side on the ground, a band round them and a fuse.
std::unique_ptr<Rkm2Collection> tnt() {
    namespace build = standin::build;
    auto c = trapCollection("TNT.rkm2", "tnt");
    const float half = kTntHeight * 0.5f;
    for (int i = 0; i < 3; ++i) {
        build::addBox(*c, "stick" + std::to_string(i + 1), {(float(i) - 1.0f) * 3.2f, half, 0.0f},
                      {1.5f, half, 1.5f});
    }
    build::addBox(*c, "band", {0.0f, half, 0.0f}, {4.9f, 1.2f, 1.7f});
    build::addBox(*c, "fuse", {0.0f, kTntHeight + 2.0f, 0.0f}, {0.25f, 2.0f, 0.25f});
    build::setBounds(*c);
    return c;
}

// A low disc (an octagon of boxes) with a raised plate in the middle.
std::unique_ptr<Rkm2Collection> mine() {
    namespace build = standin::build;
    auto c = trapCollection("mine.rkm2", "mine");
    const float half = kMineWidth * 0.5f;
    build::addBox(*c, "body", {0.0f, 1.0f, 0.0f}, {half, 1.0f, half * 0.42f});
    build::addBox(*c, "body2", {0.0f, 1.0f, 0.0f}, {half * 0.42f, 1.0f, half});
    build::addBox(*c, "body3", {0.0f, 1.0f, 0.0f}, {half * 0.8f, 1.0f, half * 0.8f});
    build::addBox(*c, "plate", {0.0f, 2.5f, 0.0f}, {2.0f, 0.5f, 2.0f});
    build::setBounds(*c);
    return c;
}

// A face of one colour with a band of another across its middle rows.
std::string bandedTexture(std::array<uint8_t, 3> body, std::array<uint8_t, 3> band) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(kTrapTextureSide) * kTrapTextureSide * 4);
    for (int y = 0; y < kTrapTextureSide; ++y) {
        const bool inBand = y >= kTrapTextureSide / 2 - 2 && y < kTrapTextureSide / 2 + 2;
        for (int x = 0; x < kTrapTextureSide; ++x) {
            const std::array<uint8_t, 3>& c = inBand ? band : body;
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    }
    return standin::build::writePng(kTrapTextureSide, kTrapTextureSide, rgba);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> trapModelFiles() {
    namespace build = standin::build;
    struct Trap {
        std::unique_ptr<Rkm2Collection> model;
        const char* material;
        const char* texture;
        std::array<uint8_t, 3> body, band;
    };
    Trap traps[] = {{tnt(), "tnt", "TNT.png", {176, 34, 24}, {222, 204, 160}},
                    {mine(), "mine", "mine.png", {58, 62, 54}, {120, 120, 108}}};
    std::vector<std::pair<std::string, std::string>> files;
    for (Trap& trap : traps) {
        std::string bytes = trap.model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(trap.model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(trap.model->name),
                           build::sideFile(trap.material, trap.texture, ""));
        files.emplace_back(trap.texture, bandedTexture(trap.body, trap.band));
    }
    return files;
}

}  // namespace keld::combatmodels
