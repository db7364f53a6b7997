// The developer test set-up of a new profile: a campaign far enough along to
// try every screen at once.
#include <algorithm>
#include <cstdint>

#include "engine/core/math/Random.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"

namespace keld {
namespace {
namespace test_set_up {

constexpr int64_t kCrystals = 150;
constexpr int32_t kFirstHeroLevel = 45;
constexpr int32_t kSecondHeroType = 2;
constexpr int32_t kSecondHeroLevel = 20;
constexpr int32_t kThirdHeroType = 1;
constexpr int32_t kThirdHeroLevel = 10;
constexpr int32_t kCastleBuildingLevel = 7;
constexpr int32_t kTowerLevel = 3;
constexpr int32_t kTowerSlots = 4;

// Each step gains the experience missing to the next level; a step that
// raises nothing ends it (a curve that never moves would loop forever).
void raiseHero(HeroData& hero, int32_t target) {
    const int32_t goal = std::min(target, hero.maxLevel);
    while (hero.level < goal) {
        const int32_t before = hero.level;
        hero.addExperience(std::max(0.0f, hero.getNextLevelExperience() - hero.experience));
        if (hero.level <= before) return;
    }
}

// A locked record's first upgrade only unlocks it; an upgrade that changes
// neither ends it.
void raiseRecord(SVData& record, int32_t target) {
    while (record.level < std::min(target, record.maxLevel)) {
        const int32_t level = record.level;
        const int32_t unlocked = record.unlocked;
        record.upgrade();
        if (record.level == level && record.unlocked == unlocked) return;
    }
}

}  // namespace test_set_up
}  // namespace

void Player::runTestSetUp() {
    GameGlobals& g = gameGlobals();
    GameCurrency::setAmount("crystals", test_set_up::kCrystals, -1);

    if (!g.heroList.empty() && g.heroList.front()) test_set_up::raiseHero(*g.heroList.front(), test_set_up::kFirstHeroLevel);
    test_set_up::raiseHero(*addNewHero(test_set_up::kSecondHeroType), test_set_up::kSecondHeroLevel);
    test_set_up::raiseHero(*addNewHero(test_set_up::kThirdHeroType), test_set_up::kThirdHeroLevel);

    if (auto* castle = dynamic_cast<MapLandData*>(getDataById(GameGlobals::kPlayerCastleLand))) {
        for (size_t i = 0; i < castle->buildings.size(); ++i) {
            if (BuildingData* building = castle->buildingAt(static_cast<int32_t>(i))) {
                test_set_up::raiseRecord(*building, test_set_up::kCastleBuildingLevel);
            }
        }
        for (int32_t slot = 0; slot < test_set_up::kTowerSlots; ++slot) {
            auto* tower = new BuildingData(localRandomInt(BuildingData::kCannonTower, BuildingData::kCrystalTower));
            test_set_up::raiseRecord(*tower, test_set_up::kTowerLevel);
            castle->addBuilding(tower, slot);
        }
    }

    for (int32_t step = 0; step < kTutorialStepCount; ++step) completeTutorialStep(step, true);

    for (int32_t id = GameGlobals::kFirstUnitId; id <= GameGlobals::kLastUnitId; ++id) {
        SVData* unit = getDataById(id);
        if (unit && unit->ownerTeam != g.playerTeam) unit->unlocked = SVData::UnlockState::kUnlockedForGood;
    }

    startNewGamePlus();
}

}  // namespace keld
