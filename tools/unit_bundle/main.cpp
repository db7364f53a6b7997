// Writes the unit kinds' stand-in content (the race bodies and item models,
// the kinds' own bodies and gear) as the unit
// tests lay it out for themselves: a name two groups make is the kinds'
// one. Run by the build.
//
//   keld_unit_bundle_tool --list
//       every name, one a line (the list in UnitBundleFiles.cmake)
//   keld_unit_bundle_tool OUTPUT_FOLDER LISTED_NAMES EXTRA_FOLDER
//       writes the listed files into OUTPUT_FOLDER (the bundle table copies
//       them from there); a file the list lacks goes straight into
//       EXTRA_FOLDER (the program's bundle), with a warning to list it.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/combat_models/CombatModels.h"
#include "tools/combat_models/HordeModels.h"
#include "tools/item_models/HumanKindModels.h"
#include "tools/item_models/ItemModels.h"
#include "tools/item_models/SkeletonGoblinModels.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Same bytes already there: left alone, so its time stamp holds.
bool sameFile(const std::string& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return now == bytes;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::map<std::string, std::string> unitContent(bool& complete) {
    using namespace keld;
    // The kind groups first, a name two of them make kept from the first;
    // the race bodies and item models under them fill only what is left
    // (the kinds' files are supersets of theirs).
    std::map<std::string, std::string> files;
    complete = true;
    const auto add = [&](Files more) {
        if (more.empty()) complete = false;
        for (auto& [name, bytes] : more) files.emplace(std::move(name), std::move(bytes));
    };
    add(itemmodels::skeletonGoblinModelFiles());
    add(itemmodels::humanKindModelFiles());
    const Files combat = combatmodels::combatModelFiles();
    add(combat);
    add(combatmodels::hordeSpiderFiles());
    add(itemmodels::itemModelFiles());
    // The bundle has the combatants' models already: only a kind's
    // superset of one replaces it.
    for (const auto& [name, bytes] : combat) {
        auto it = files.find(name);
        if (it != files.end() && it->second == bytes) files.erase(it);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const bool listOnly = argc == 2 && std::string(argv[1]) == "--list";
    if (!listOnly && argc != 4) {
        std::fprintf(stderr, "usage: %s --list | OUTPUT_FOLDER LISTED_NAMES EXTRA_FOLDER\n", argv[0]);
        return 2;
    }
    bool complete = false;
    const std::map<std::string, std::string> files = unitContent(complete);
    if (!complete) {
        std::fprintf(stderr, "a unit model could not be written\n");
        return 1;
    }
    if (listOnly) {
        for (const auto& [name, bytes] : files) std::printf("%s\n", name.c_str());
        return 0;
    }
    std::set<std::string> listed;
    {
        std::ifstream in(argv[2]);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) listed.insert(line);
        }
    }
    // A listed name nothing makes would leave the bundle's copy without a
    // source.
    int unmade = 0;
    for (const std::string& name : listed) {
        if (files.count(name)) continue;
        std::fprintf(stderr, "listed but not made: %s\n", name.c_str());
        ++unmade;
    }
    if (unmade > 0) return 1;
    const std::string out = std::string(argv[1]) + "/";
    const std::string extra = std::string(argv[3]) + "/";
    for (const auto& [name, bytes] : files) {
        const bool isListed = listed.count(name) > 0;
        if (!isListed) std::fprintf(stderr, "warning: %s is not in the unit bundle list; written unlisted\n", name.c_str());
        const std::string path = (isListed ? out : extra) + name;
        if (sameFile(path, bytes)) continue;
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
