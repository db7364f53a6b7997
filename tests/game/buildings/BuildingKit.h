#pragma once
// What the building tests add to the combat kit: the castle's stand-in
// models and the structures' sounds in the harness's bundle, two teams in
// the battle, building records by property name, and a building that shows
// its hit notification step.
//
//   test::BuildingKit k;
//   Building* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/TopLayerForwarders.h"
#include "engine/files/File.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/ServiceDoubles.h"
#include "tools/combat_models/BuildingModels.h"

namespace keld::test {

class ShownBuilding : public Building {
public:
    using Building::Building;
    using Building::notifyHit;
};

// The sounds a building plays, each a short tone in the bundle.
inline const std::vector<std::string>& buildingSounds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"warhorn.wav",       "gate_open.wav",     "gate_close.wav",
                                        "building_collapse.wav", "hit_wood1.wav", "hit_wood2.wav",
                                        "hit_wood3.wav",     "cannon.wav",        "ballista.wav",
                                        "crystal_turret.wav"};
        for (int i = 1; i <= 6; ++i) out.push_back("attacked" + std::to_string(i) + ".wav");
        for (const char* line : {"01a", "01b", "02a", "02b", "02c", "03a", "03b", "03c", "04a", "04b", "04c", "05b"})
            out.push_back(std::string("General Battle Info - ") + line + ".wav");
        return out;
    }();
    return names;
}

class BuildingKit {
public:
    explicit BuildingKit(int32_t seed = 7) : h(seed) {
        const std::filesystem::path root = File::resourceRoot();
        for (const auto& [name, bytes] : combatmodels::buildingModelFiles()) write(root / name, bytes);
        const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x10'));
        for (const std::string& name : buildingSounds()) write(root / name, tone);
        File::scanResourceRoot();
        h.state.teams[1] = &teamA;
        h.state.teams[2] = &teamB;
        h.state.teams[3] = &teamC;
        h.world().teams = {1, 2};
        h.asDevice(1, nullptr);
        setTopLayerInterface(&shown);
    }
    ~BuildingKit() {
        setTopLayerInterface(nullptr);
        for (SVData* r : records_) r->destroy();
    }

    // A building record of the kind by property name: level, building
    // index, model sub-type and the four parameters.
    SVData* record(int32_t kind, int32_t level, int32_t index, int32_t subType = -1,
                   std::vector<float> params = {0, 0, 0, 0}) {
        auto* r = new SVData(kind);
        r->recordKind = SVData::RecordKind::kBuilding;
        r->level = level;
        r->addIntProperty("buildingIndex", index);
        const int32_t defaultSubType = kind == Building::kWall ? 3 : kind == Building::kHeart ? 4 : 5;
        r->addIntProperty("modelSubType", subType < 0 ? defaultSubType : subType);
        for (size_t i = 0; i < 4 && i < params.size(); ++i)
            r->addFloatProperty("param" + std::to_string(i + 1), params[i]);
        records_.push_back(r);
        return r;
    }
    // Built for the team (from the record when given) and placed at (x, z).
    ShownBuilding* build(int32_t kind, int32_t team, float x, float z, SVData* rec = nullptr) {
        auto* b = rec ? new ShownBuilding(rec, team) : new ShownBuilding(kind, team);
        return h.place(b, team, x, z);
    }

    // Teams outlive the harness's fighters: declared first.
    GameTeam teamA{1, false};
    GameTeam teamB{2, false};
    GameTeam teamC{3, false};
    CombatHarness h;
    RecordingTopLayer shown;

private:
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::vector<SVData*> records_;
};

}  // namespace keld::test
