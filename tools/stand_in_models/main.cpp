// Writes the stand-in models (their model files, side files, textures and
// the tube's animation) into the folder given as the argument. Run by the
// build.
#include <cstdio>
#include <string>
#include <utility>

#include "tools/stand_in_models/StandInAnimations.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInRigs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    auto files = keld::standin::standInFiles();
    auto rigs = keld::standin::standInRigFiles();
    if (files.empty() || rigs.empty()) {
        std::fprintf(stderr, "a stand-in model could not be written\n");
        return 1;
    }
    for (auto& file : rigs) files.push_back(std::move(file));
    for (auto& file : keld::standin::standInAnimationFiles()) files.push_back(std::move(file));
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
