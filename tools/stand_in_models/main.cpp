// Writes the stand-in models (their model files, side files, textures and
// the tube's animation), the stand-in fighter with its ground, and the
// ground's navigation mesh into the folder given as the argument. Run by
// the build.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "tools/navigation/NavMeshWriter.h"
#include "tools/stand_in_models/StandInAnimations.h"
#include "tools/stand_in_models/StandInBird.h"
#include "tools/stand_in_models/StandInEffectProps.h"
#include "tools/stand_in_models/StandInFighter.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInRigs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    auto files = keld::standin::standInFiles();
    auto rigs = keld::standin::standInRigFiles();
    auto fighter = keld::standin::fighterFiles();
    auto props = keld::standin::effectPropFiles();
    auto bird = keld::standin::standInBirdFiles();
    if (files.empty() || rigs.empty() || fighter.empty() || props.empty() || bird.empty()) {
        std::fprintf(stderr, "a stand-in model could not be written\n");
        return 1;
    }
    for (auto& file : rigs) files.push_back(std::move(file));
    for (auto& file : keld::standin::standInAnimationFiles()) files.push_back(std::move(file));
    for (auto& file : fighter) files.push_back(std::move(file));
    for (auto& file : props) files.push_back(std::move(file));
    for (auto& file : bird) files.push_back(std::move(file));
    // The ground's walkable square (400 x 400 about the origin) as 20 x 20
    // zones of 20 units, all on layer 0.
    files.emplace_back("battle_ground.bounds2d",
                       keld::navtools::writeNavMeshBytes(
                           keld::navtools::squareGridPolygons(20, 20, 20.0f, -200.0f, -200.0f,
                                                              [](int32_t, int32_t) { return 1u; }),
                           true, 1));
    for (const auto& [name, bytes] : files) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
