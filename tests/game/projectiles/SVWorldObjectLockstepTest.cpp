// One battle of world objects run as either device of a match: every kind at
// work among the fighters of two teams (fire, poison, a fuse, a mine walked
// onto, a snare, the black hole's rolls, the circle's pulses), the local
// streams apart. The turns' checksums and the fighters come out the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "game/projectiles/SVWorldObject.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"
#include "tools/combat_models/TrapModels.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

struct DeviceRun {
    std::vector<int32_t> checksums;
    std::string fighters;
    int32_t draws = 0;
    int objectsLeft = 0;
};

DeviceRun runAsDevice(int32_t localTeam) {
    CombatHarness h(47);
    {
        const std::filesystem::path root = File::resourceRoot();
        for (const auto& [name, bytes] : combatmodels::trapModelFiles()) {
            std::ofstream out(root / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        File::scanResourceRoot();
    }
    StandInCombatant* a = h.spawn(StandIn::Melee, 1, -150.0f, 0.0f);
    StandInCombatant* b = h.spawn(StandIn::Bow, 2, 150.0f, 0.0f);
    std::vector<StandInCombatant*> crowd;
    for (int i = 0; i < 6; ++i) {
        StandInCombatant* c = h.spawn(StandIn::Melee, i % 2 == 0 ? 2 : 1, -100.0f + 40.0f * float(i), 60.0f);
        c->setIntProperty("modelType", 1);
        c->setIntProperty("modelSubType", 1);
        c->hpStat = 200.0f;
        c->syncStatProperties();
        c->changeFloat("hp", 200.0f);
        crowd.push_back(c);
    }
    h.asDevice(localTeam, localTeam == 1 ? a : b);
    // The devices' local streams part here.
    seedLocalRandom(localTeam * 1000 + 7);

    std::vector<SVWeapon*> weapons;
    const auto weapon = [&](Game3DModel* owner) {
        auto* w = new SVWeapon();
        w->setOwner(owner);
        w->setDamage(4.0f, 12.0f);
        w->setStat("aoe", 120.0f);
        w->setStat("range", 120.0f);
        w->setStat("duration", 4.0f);
        w->setStat("poisonTime", 2.0f);
        w->setPoisonDamage(1.0f, 3.0f);
        w->param1 = 60.0f;
        w->param2 = 5.0f;
        w->param3 = 0.3f;
        w->param4 = 4.0f;
        weapons.push_back(w);
        return w;
    };
    const float y = 0.0f;
    SVWorldObject::create(SVWorldObject::kFireField, weapon(a), 0.0f, y, 60.0f);
    SVWorldObject::create(SVWorldObject::kPoisonCloud, weapon(b), -40.0f, y, 60.0f);
    SVWorldObject::create(SVWorldObject::kTnt, weapon(a), 20.0f, y, 70.0f);
    SVWorldObject::create(SVWorldObject::kMine, weapon(b), 100.0f, y, 100.0f);
    SVWorldObject::create(SVWorldObject::kSnareTrap, weapon(a), -100.0f, y, 100.0f);
    SVWorldObject* hole = SVWorldObject::create(SVWorldObject::kBlackHole, weapon(b), 0.0f, y, 40.0f);
    if (GameWeapon* copy = hole ? hole->sourceWeapon.get() : nullptr) {
        copy->power = 150.0f;
        copy->chance = 0.5f;
        copy->effectAmount = 50.0f;
        copy->effectPercent = 0.1f;
    }
    SVWorldObject::create(SVWorldObject::kCircleOfProtection, weapon(a), -20.0f, y, 60.0f);

    DeviceRun run;
    const int32_t before = syncRandomDrawCount();
    h.step(60);
    // Someone walks onto the mine; the hole's targets lose their immunity.
    crowd[1]->setPosition(100.0f, crowd[1]->y, 110.0f);
    h.step(4 * 60);
    run.draws = syncRandomDrawCount() - before;
    run.checksums = h.checksums();
    run.fighters = h.digest();
    for (Game3DModel* f : CombatHarness::liveFighters()) run.objectsLeft += dynamic_cast<SVWorldObject*>(f) != nullptr;
    for (SVWeapon* w : weapons) w->destroy(false);
    return run;
}

TEST(SVWorldObjectLockstep, EitherDeviceComputesTheSameBattleOfObjects) {
    const DeviceRun first = runAsDevice(1);
    const DeviceRun second = runAsDevice(2);
    EXPECT_GT(first.draws, 0);
    EXPECT_EQ(first.draws, second.draws);
    ASSERT_FALSE(first.checksums.empty());
    EXPECT_EQ(first.checksums, second.checksums);
    EXPECT_EQ(first.fighters, second.fighters);
    EXPECT_EQ(first.objectsLeft, second.objectsLeft);
    EXPECT_LT(first.objectsLeft, 7) << "the battle ended some of them";
}

}  // namespace
}  // namespace keld
