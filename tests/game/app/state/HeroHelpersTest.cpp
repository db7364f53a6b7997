// The hero combatant built from a record (dressed in copies of what the
// hero wears) and the check that every hero has a weapon and armour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/HeroHelpers.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleHud.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {
namespace hero_helpers_cases {

const char* const kUnequipped = "All heroes must be equipped with a weapon and a set of armor!";

// Counts the hero selection windows opened.
struct SelectWindowHud : IBattleHud {
    SelectWindowHud() { setBattleHud(this); }
    ~SelectWindowHud() override { setBattleHud(nullptr); }
    int32_t opened = 0;
    void openHeroSelectWindow() override { ++opened; }
};

int64_t heroHelpersClock() { return 1000; }

class HeroHelpersTest : public ::testing::Test {
protected:
    HeroHelpersTest() {
        resetGameGlobals();
        setEquipmentClock(&heroHelpersClock);
        seedLocalRandom(21);
    }
    ~HeroHelpersTest() override {
        for (Object* model : models_) model->destroy();
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        for (HeroData* hero : gameGlobals().heroList) hero->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
    // A hero numbered as the list numbers them (from 1). A type beyond the
    // six races builds a combatant without a body.
    HeroData* addHero(int32_t type = 50) {
        auto* hero = new HeroData(type, true);
        gameGlobals().heroList.push_back(hero);
        hero->heroId = static_cast<int32_t>(gameGlobals().heroList.size());
        return hero;
    }
    Equipment* addItem(int32_t location, int32_t heroNumber) {
        auto* item = new Equipment();
        item->generate(1, location);
        item->equippedOnUnitId = heroNumber;
        gameGlobals().inventory.push_back(item);
        return item;
    }
    void equipFully(int32_t heroNumber) {
        addItem(Equipment::kRightHand, heroNumber);
        addItem(Equipment::kArmour, heroNumber);
    }
    Hero* keep(Hero* model) {
        if (model) models_.push_back(model);
        return model;
    }

    test::TestGameState state_;
    test::TestCampaign campaign_;
    std::vector<Object*> models_;
};

TEST_F(HeroHelpersTest, AModelTakesTheRecordAndWithEquipCopiesOfItsItems) {
    struct Case {
        bool equip;
        bool preview;
        float battleTime;
        size_t worn;
    };
    const Case cases[] = {
        {false, false, 3.0f, 0},
        {false, true, 3.0f, 0},
        {true, false, 3.0f, 2},
        {true, true, 0.01f, 2},
    };
    HeroData* hero = addHero();
    HeroData* other = addHero();
    addItem(Equipment::kRune, hero->heroId);
    addItem(Equipment::kRune, other->heroId);
    addItem(Equipment::kRightHand, hero->heroId);
    addItem(Equipment::kLeftHand, -1);
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    std::vector<std::string> saved;
    for (const Equipment* item : inventory) saved.push_back(item->serializeProperties());
    for (const Case& c : cases) {
        hero->battleTime = 3.0f;
        Hero* model = keep(createHeroModel(hero, c.equip, c.preview));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->raceTypeId, hero->type);
        EXPECT_FLOAT_EQ(hero->battleTime, c.battleTime) << c.equip << c.preview;
        EXPECT_EQ(model->equippedFlag != 0, c.equip);
        EXPECT_EQ(model->equippedItems.size(), c.worn) << c.equip << c.preview;
        for (const auto& [slot, worn] : model->equippedItems) {
            for (const Equipment* item : inventory) EXPECT_NE(static_cast<const void*>(worn), item);
        }
    }
    ASSERT_EQ(gameGlobals().inventory, inventory);
    for (size_t i = 0; i < inventory.size(); ++i) {
        EXPECT_EQ(inventory[i]->serializeProperties(), saved[i]) << i;
    }
    EXPECT_EQ(createHeroModel(nullptr, true, true), nullptr);
}

TEST_F(HeroHelpersTest, EveryHeroNeedsAWeaponAndArmour) {
    struct Case {
        const char* name;
        // Per hero (numbered from 1): 1 weapon only, 2 armour only, 3 both, 0 none.
        std::vector<int32_t> worn;
        int32_t preselected;
    };
    const Case cases[] = {
        {"no heroes", {}, 0},
        {"all equipped", {3, 3}, 0},
        {"hero 2 without armour", {3, 1, 3}, 2},
        {"hero 1 without weapon", {2, 3}, 1},
        {"hero 3 bare", {3, 3, 0}, 3},
        {"first of two unequipped", {3, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        for (HeroData* hero : gameGlobals().heroList) hero->destroy();
        resetGameGlobals();
        std::vector<HeroData*> heroes;
        for (int32_t worn : c.worn) {
            HeroData* hero = addHero();
            heroes.push_back(hero);
            if (worn & 1) addItem(Equipment::kRightHand, hero->heroId);
            if (worn & 2) addItem(Equipment::kArmour, hero->heroId);
        }
        // Unworn items count for nobody.
        addItem(Equipment::kArmour, -1);
        addItem(Equipment::kRightHand, -1);
        test::RecordingTopLayer layer;
        test::TopLayerScope scope(&layer);
        SelectWindowHud hud;
        const bool ready = checkRazureEquipped();
        EXPECT_EQ(ready, c.preselected == 0) << c.name;
        if (c.preselected == 0) {
            EXPECT_EQ(hud.opened, 0) << c.name;
            EXPECT_TRUE(layer.calls.empty()) << c.name;
            EXPECT_EQ(gameGlobals().heroPreselection, nullptr) << c.name;
        } else {
            EXPECT_EQ(hud.opened, 1) << c.name;
            EXPECT_EQ(layer.calls, std::vector<std::string>{std::string("alert ") + kUnequipped}) << c.name;
            EXPECT_EQ(gameGlobals().heroPreselection, heroes[size_t(c.preselected - 1)]) << c.name;
        }
    }
}

TEST_F(HeroHelpersTest, ItemsOnAnotherHeroDoNotCount) {
    HeroData* first = addHero();
    addHero();
    equipFully(first->heroId);
    addItem(Equipment::kRightHand, 2);
    addItem(Equipment::kArmour, 3);
    test::RecordingTopLayer layer;
    test::TopLayerScope scope(&layer);
    SelectWindowHud hud;
    EXPECT_FALSE(checkRazureEquipped());
    EXPECT_EQ(gameGlobals().heroPreselection, gameGlobals().heroList[1]);
}

}  // namespace hero_helpers_cases
}  // namespace
}  // namespace keld
