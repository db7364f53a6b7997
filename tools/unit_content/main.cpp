// keld_unit_content: builds every unit type 1000 to 1120 at levels 1 to 6,
// with and without its team's record, and prints the content the kinds use:
// per model the points (with those the update reads), sub-meshes and highest
// texture variant; per body the animations; every sound. The stand-in
// content is made from this list.
//
//   keld_unit_content [--bundle DIR]    (DIR: where to look names up)
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/units/unit/Unit.h"

namespace {

using namespace keld;

// The teams' records of the tool, made on first use.
class ContentGameState : public IGameState {
public:
    SVData* getTeamData(int32_t team, int32_t id) override {
        if (!withRecords) return nullptr;
        std::unique_ptr<UnitData>& r = records[{team, id}];
        if (!r) r = std::make_unique<UnitData>(id);
        if (r->level != level) {
            r->level = level;
            r->setUpData();
        }
        return r.get();
    }
    bool withRecords = false;
    int32_t level = 1;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<UnitData>> records;
};

// The points the unit's per-frame update looks for on its anchors and body.
constexpr const char* kUpdatePoints[] = {"aura", "smoke", "torch", "swivel", "arrow1", "arrow2", "arrow3", "arrow4"};

void printNames(const char* heading, const std::map<std::string, std::set<std::string>>& byWhere) {
    for (const auto& [where, names] : byWhere) {
        std::printf("%s %s:", heading, where.empty() ? "-" : where.c_str());
        for (const std::string& n : names) std::printf(" %s", n.c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--bundle") == 0) {
            File::setResourceRoot(argv[i + 1]);
            File::scanResourceRoot();
        }
    }
    setLogSink([](const std::string&) {});
    ContentGameState state;
    setGameState(&state);
    std::set<std::string> sounds;
    for (int32_t level = 1; level <= 6; ++level) {
        for (const bool withRecords : {false, true}) {
            state.level = level;
            state.withRecords = withRecords;
            for (int32_t type = 1000; type <= 1120; ++type) {
                auto* unit = new Unit(type, 3, 0);
                sounds.insert(unit->attackShouts.begin(), unit->attackShouts.end());
                sounds.insert(unit->heavyAttackShouts.begin(), unit->heavyAttackShouts.end());
                sounds.insert(unit->dataSounds.begin(), unit->dataSounds.end());
                unit->destroy();
            }
            deleteDeferredObjects();
        }
    }
    setLogSink(nullptr);

    using Kind = UnitContentLog::Kind;
    const UnitContentLog::Manifest& manifest = UnitContentLog::manifest();
    const auto of = [&](Kind kind) -> const std::map<std::string, std::set<std::string>>& {
        static const std::map<std::string, std::set<std::string>> none;
        auto it = manifest.find(kind);
        return it == manifest.end() ? none : it->second;
    };
    std::printf("update points:");
    for (const char* p : kUpdatePoints) std::printf(" %s", p);
    std::printf("\n");
    printNames("models", of(Kind::Model));
    printNames("points", of(Kind::Point));
    printNames("sub-meshes", of(Kind::SubMesh));
    // The highest variant asked of each model.
    for (const auto& [model, variants] : of(Kind::Variant)) {
        int highest = -1;
        for (const std::string& v : variants) highest = std::max(highest, std::atoi(v.c_str()));
        std::printf("variant %s: %d\n", model.c_str(), highest);
    }
    printNames("animations", of(Kind::Animation));
    for (const auto& [where, names] : of(Kind::Sound)) sounds.insert(names.begin(), names.end());
    // One a line: sound names hold spaces.
    for (const std::string& s : sounds) std::printf("sound %s\n", s.c_str());
    std::printf("misses %d\n", UnitContentLog::missCount());
    setGameState(nullptr);
    return 0;
}
