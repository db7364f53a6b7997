// The combat harness's shared bodies: written once a process and linked into
// every harness's folder. A kit that writes one of those names over the
// link must get its own bytes there, and the next harness the shared ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/CombatHarness.h"
#include "support/CombatShotKit.h"
#include "tools/combat_models/CombatModels.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {

using test::CombatHarness;
using Files = std::vector<std::pair<std::string, std::string>>;

std::string harnessFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The harness's bodies by name: a name made twice holds its last bytes.
std::map<std::string, std::string> bodiesByName() {
    std::map<std::string, std::string> out;
    for (auto& [name, bytes] : itemmodels::itemModelFiles()) out[name] = std::move(bytes);
    return out;
}

bool shared(const std::string& name) {
    const std::vector<std::string>& names = CombatHarness::sharedBodyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CombatHarnessBodies, EveryHarnessFindsTheBodiesAndTheDigSounds) {
    const std::map<std::string, std::string> bodies = bodiesByName();
    for (int round = 0; round < 2; ++round) {
        CombatHarness h(3);
        for (const auto& [name, bytes] : bodies) {
            ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(File::resourceRoot()) / name)) << name;
            EXPECT_TRUE(harnessFile(name) == bytes) << name;
        }
        for (const std::string& name : CombatHarness::digSounds()) EXPECT_FALSE(harnessFile(name).empty()) << name;
    }
}

// A kit that writes names the harness shares: what it writes, and a run of
// a check inside its harness.
struct SharingKit {
    const char* name;
    std::function<Files()> files;
    std::function<void(const std::function<void()>&)> within;
};

TEST(CombatHarnessBodies, AKitsBytesReplaceASharedNameForItsHarnessAlone) {
    const std::map<std::string, std::string> bodies = bodiesByName();
    const SharingKit kits[] = {
        {"shots", [] { return combatmodels::combatModelFiles(); },
         [](const std::function<void()>& check) {
             CombatHarness h(5);
             test::writeShotBundle();
             check();
         }},
    };
    for (const SharingKit& kit : kits) {
        SCOPED_TRACE(kit.name);
        const Files written = kit.files();
        std::vector<std::string> overlap;
        kit.within([&] {
            for (const auto& [name, bytes] : written) {
                if (!shared(name)) continue;
                overlap.push_back(name);
                EXPECT_TRUE(harnessFile(name) == bytes) << name << " kept the shared bytes";
            }
        });
        // Each kit here does write shared names (else the check above is empty).
        EXPECT_FALSE(overlap.empty());
        CombatHarness next(6);
        for (const auto& [name, bytes] : bodies) {
            if (std::find(overlap.begin(), overlap.end(), name) == overlap.end()) continue;
            EXPECT_TRUE(harnessFile(name) == bytes) << name << " changed for the next harness";
        }
    }
}

}  // namespace
}  // namespace keld
