// The same battle on two devices: the base heart and a side gate give
// every peer the same approach points, blocked zones and state, whichever
// team is local and whichever hero the camera follows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/Base64.h"
#include "engine/data/DataFile.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "framework/levels/GameLevel.h"
#include "tests/game/buildings/BuildingKit.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

// The castle of the navigation tools as the level's mesh, the ground
// square outside its east gate (14, 10) on a side approach (0x400).
class BuildingCastleLevel {
public:
    BuildingCastleLevel() {
        std::vector<navtools::NavPolygon> zones = navtools::castlePolygons();
        for (navtools::NavPolygon& z : zones) {
            float lx = 1e9f, lz = 1e9f;
            for (const PointXZ& p : z.points) lx = std::min(lx, p.x), lz = std::min(lz, p.z);
            if (lx == 100.0f && lz == 0.0f) z.layerMask |= Building::kSideGateZoneBit;
        }
        const std::string bytes = navtools::writeNavMeshBytes(zones, true, 1);
        const std::string markup = "<keld><version>1</version><scenes name=\"building_castle\"><objects name=\"navMesh\" "
                                   "data=\"" + base64Encode(bytes) + "\"/></scenes></keld>";
        installDataFile("building_castle", markup);
        loadDataFile("building_castle");
        auto* level = new GameLevel(0);
        level->navigationScene = "building_castle";
        level->navMeshName = "navMesh";
        mesh = GameLevel::loadNavigation();
    }
    ~BuildingCastleLevel() {
        GameLevel::destroyAll();
        deleteDeferredObjects();
        GameLevel::loadNavigation();
        clearDataFiles();
    }
    NavMesh* mesh = nullptr;
};

std::string runCastleAsDevice(int32_t localTeam) {
    test::BuildingKit k(17);
    BuildingCastleLevel castle;
    EXPECT_NE(castle.mesh, nullptr);
    if (!castle.mesh) return {};
    // A match land the record gives to team 1.
    k.h.state.landId = 6032;
    k.h.state.landSide = 0;
    k.h.state.landOwners[6032] = 1;
    k.teamA.facing = {1.0f, 0.0f, 0.0f};
    k.teamA.gatePosition = {90.0f, 0.0f, 10.0f};
    auto* hero1 = k.h.spawn(test::StandIn::Melee, 1, -60, 0);
    auto* hero2 = k.h.spawn(test::StandIn::Melee, 2, 300, 150);
    for (auto* hero : {hero1, hero2}) hero->playerControlled = 1;
    k.h.asDevice(localTeam, localTeam == 1 ? hero1 : hero2);
    auto* heart = k.build(Building::kHeart, 1, -100, 0, k.record(2000, 2, 1));
    auto* gate = k.build(Building::kWall, 1, 90, 10, k.record(2001, 2, 0));
    gate->sideGate = true;
    seedRandom(99);
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "heart r=%g c=%g body=%s\n", double(heart->radius), double(heart->centerOffset[1]),
                  heart->bodyModelName().c_str());
    out += line;
    for (float z : {0.0f, 40.0f, -40.0f, 0.0f}) {
        const Vector3 p = heart->findApproachDirection(hero2, 200.0f, 0.0f, z, 120.0f);
        std::snprintf(line, sizeof line, "approach %.4f %.4f\n", double(p.x), double(p.z));
        out += line;
    }
    // Team 2's hero walks onto the side approach: the gate locks on both devices.
    k.h.step(2);
    hero2->setPosition(110.0f, hero2->y, 10.0f);
    k.h.step(2);
    out += std::string("locked ") + (gate->locked ? "1" : "0") + "\n";
    out += "blocked";
    for (int32_t i = 0; i < castle.mesh->zoneCount(); ++i) {
        if (castle.mesh->getZone(i)->blocked) out += " " + std::to_string(i);
    }
    out += "\n";
    for (int i = 0; i < 3; ++i) {
        const Vector3 s = gate->getWallStandPoint();
        std::snprintf(line, sizeof line, "stand %.4f %.4f %.4f\n", double(s.x), double(s.y), double(s.z));
        out += line;
    }
    out += k.h.digest();
    return out;
}

TEST(BuildingLockstep, HeartAndSideGateAgreeOnBothDevices) {
    const std::string a = runCastleAsDevice(1);
    const std::string b = runCastleAsDevice(2);
    EXPECT_EQ(a, b);
    // The owner's heart on its castle land has no body, on either device.
    EXPECT_NE(a.find("heart r=140 c=60 body=\n"), std::string::npos) << a;
    EXPECT_NE(a.find("locked 1"), std::string::npos) << a;
}

}  // namespace
}  // namespace keld
