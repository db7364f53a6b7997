// The equipment grid's item buttons: the wear mark by who wears the item,
// the icon's size and alpha, the rarity colours, the dimmed foreign armour,
// an empty cell, the copy the list makes and the hold that raises the
// list's item-held event.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/ui/button/Button.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/EquipmentButton.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace equipment_button_cases {

// Rarity colours the tests can tell apart.
struct RarityState : test::TestGameState {
    int32_t getRarityColor(int32_t rarity) override { return 0x100000 * rarity + 0x0A; }
};

class EquipmentButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* style : {"description", "bigDescription", "button"}) {
            registerTextStyle(style, "Arial.ttf", 8, 0xFFFFFF, 2, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        addTexture("sword_icon", 60, 60);
        // A type beyond the races: a hero without a body.
        hero = new Hero(50, true);
        hero->unitId = 7;
        hero->raceTypeId = 0;
        setEquipHero(hero);
        setMarkUnusableItems(false);
    }
    void TearDown() override {
        setEquipHero(nullptr);
        setMarkUnusableItems(false);
        for (Equipment* item : items) item->destroy();
        hero->destroy();
        UiTest::TearDown();
    }
    Equipment* item(int32_t wearer, int32_t rarity = 3, int32_t baseType = Equipment::kRightHand,
                    int32_t race = -1) {
        auto* made = new Equipment();
        made->iconName = "sword_icon";
        made->equippedOnUnitId = wearer;
        made->level = rarity;
        made->baseType = baseType;
        made->raceType = race;
        items.push_back(made);
        return made;
    }
    EquipmentButton* button(Equipment* shown) {
        auto* made = new EquipmentButton(shown);
        layer->addChild(made);
        return made;
    }

    RarityState state;
    SVModel* hero = nullptr;
    std::vector<Equipment*> items;
};

TEST_F(EquipmentButtonTest, TheWearMarkTellsWhoWearsTheItem) {
    struct Case {
        const char* name;
        int32_t wearer;
        bool on;
        std::string text;
        std::string style;
        int32_t colour;
        float iconAlpha;
    };
    const Case cases[] = {
        {"worn by the shown hero", 7, false, "E", "bigDescription", 0x7FA67C, 1.0f},
        {"worn by another hero", 9, false, "E", "description", 0xFFFFFF, 1.0f},
        {"worn by an unknown id", 4242, false, "E", "description", 0xFFFFFF, 1.0f},
        {"worn by nobody, off", -1, false, "", "", -1, 0.85f},
        {"worn by nobody, on", -1, true, "", "", -1, 1.0f},
    };
    for (const Case& c : cases) {
        EquipmentButton* b = button(item(c.wearer));
        b->setState(c.on);
        ASSERT_NE(b->icon(), nullptr) << c.name;
        EXPECT_FLOAT_EQ(b->icon()->alpha, c.iconAlpha) << c.name;
        for (TextField* label : {b->onLabel(), b->offLabel()}) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getText(), c.text) << c.name;
            EXPECT_EQ(label->alignX, 3) << c.name;
            if (c.colour >= 0) {
                EXPECT_EQ(label->styleName, c.style) << c.name;
                EXPECT_EQ(label->getColor(), c.colour) << c.name;
            }
        }
        EXPECT_TRUE(b->isEnabled()) << c.name;
    }
}

TEST_F(EquipmentButtonTest, CellIconAndColoursFollowTheItem) {
    EquipmentButton* b = button(item(-1, 5));
    EXPECT_FLOAT_EQ(b->width, EquipmentButton::kCellSide);
    EXPECT_FLOAT_EQ(b->height, EquipmentButton::kCellSide);
    ASSERT_NE(b->icon(), nullptr);
    EXPECT_EQ(b->icon()->getTextureName(), "sword_icon");
    // 0.85 of the cell's width over the icon's own.
    EXPECT_NEAR(b->icon()->scaleX, 0.85f * 30.0f / 60.0f, 1e-4f);
    EXPECT_EQ(b->onColor, 0x50000A);
    EXPECT_EQ(b->offColor, 0x50000A);
    EXPECT_FLOAT_EQ(b->onScale, 1.0f);
    EXPECT_FLOAT_EQ(b->offScale, 0.9f);
    EXPECT_FLOAT_EQ(b->getChildById(1000)->alpha, 0.5f);
    b->setState(true);
    EXPECT_FLOAT_EQ(b->getChildById(1000)->alpha, 1.0f);
    // A rarity outside the known six has no colour of its own.
    EquipmentButton* odd = button(item(-1, 9));
    EXPECT_EQ(odd->onColor, 0xFFFFFF);
    EXPECT_EQ(odd->offColor, 0xFFFFFF);
}

TEST_F(EquipmentButtonTest, AButtonWithoutAnItemIsABlackCell) {
    EquipmentButton* empty = button(nullptr);
    EXPECT_FLOAT_EQ(empty->width, EquipmentButton::kCellSide);
    EXPECT_EQ(empty->getChildById(1000)->getColor(), 0x000000);
    EXPECT_TRUE(!empty->icon() || empty->icon()->getTextureName().empty());
    EXPECT_EQ(empty->onLabel()->getText(), "");
    EXPECT_EQ(empty->onLabel()->styleName, "button");
    // A cell whose item goes away keeps no stale icon.
    Equipment* gone = item(7);
    EquipmentButton* recycled = button(gone);
    items.pop_back();
    gone->destroy();
    recycled->setData(recycled->getData());
    EXPECT_EQ(recycled->item(), nullptr);
    EXPECT_TRUE(recycled->icon()->getTextureName().empty());
    EXPECT_EQ(recycled->onLabel()->getText(), "");
}

TEST_F(EquipmentButtonTest, ForeignArmourIsDimmedOnlyWhileMarked) {
    struct Case {
        const char* name;
        bool marked;
        int32_t baseType;
        int32_t race;
        bool enabled;
    };
    const Case cases[] = {
        {"foreign armour, marked", true, Equipment::kArmour, 1, false},
        {"foreign armour, not marked (selling)", false, Equipment::kArmour, 1, true},
        {"own armour, marked", true, Equipment::kArmour, 0, true},
        {"foreign weapon, marked", true, Equipment::kRightHand, 1, true},
    };
    for (const Case& c : cases) {
        setMarkUnusableItems(c.marked);
        EquipmentButton* b = button(item(-1, 2, c.baseType, c.race));
        b->setState(true);
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.name;
        EXPECT_FLOAT_EQ(b->icon()->alpha, c.enabled ? 1.0f : 0.5f) << c.name;
    }
    // Without a hero nothing counts as foreign.
    setMarkUnusableItems(true);
    setEquipHero(nullptr);
    EquipmentButton* b = button(item(-1, 2, Equipment::kArmour, 1));
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(EquipmentButtonTest, TheListsCopyIsAnEquipmentButtonThatHolds) {
    EquipmentButton* prototype = button(nullptr);
    Equipment* shown = item(9);
    ListItem* copy = prototype->clone(shown);
    layer->addChild(copy);
    auto* made = dynamic_cast<EquipmentButton*>(copy);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassName(), "EquipmentButton");
    EXPECT_EQ(made->item(), shown);
    EXPECT_EQ(made->onLabel()->getText(), "E");
    EXPECT_TRUE(made->isHoldEnabled());
    EXPECT_FLOAT_EQ(made->holdTime, EquipmentButton::kHoldSeconds);
    EXPECT_EQ(made->clickSound, "icon_select_alt.wav");
    // The labels sit on the bottom edge, 3 in from the right.
    EXPECT_FLOAT_EQ(made->onLabel()->y, 0.0f);
    EXPECT_FLOAT_EQ(made->onLabelOffsetX, -3.0f);
    // The icon draws below the labels.
    EXPECT_LT(made->getChildIndex(made->icon()), made->getChildIndex(made->onLabel()));
}

}  // namespace equipment_button_cases
}  // namespace
}  // namespace keld::testing
