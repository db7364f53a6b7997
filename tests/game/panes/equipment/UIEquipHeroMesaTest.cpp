// The hero equipment pane drawn on Mesa at 1280 x 720: the item grid and
// the tabs on the right, the preview hero on its rune circle, the stats
// column on the left. The grid, on the right of a scaled screen, makes one
// button per listed item, drawn in its cell, and keeps them when the
// selection moves. The frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/lists/DynamicList.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/EquipmentButton.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {
namespace equip_pane_mesa {

int64_t mesaClock() { return 9000; }

// Rarity colours a button can be told by.
struct RarityState : test::TestGameState {
    int32_t getRarityColor(int32_t rarity) override { return 0x200000 * rarity + 0x0C; }
};

// The buttons the grid shows (not set aside).
std::vector<EquipmentButton*> shownButtons(const DynamicList& list) {
    std::vector<EquipmentButton*> out;
    for (int32_t v = 0; v < list.getViewCount(); ++v) {
        auto* button = dynamic_cast<EquipmentButton*>(list.getViewAt(v));
        if (button && button->cullMode != 2) out.push_back(button);
    }
    return out;
}

using UIEquipHeroMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, UIEquipHeroMesaTest, ::testing::Values(30), versionName);

TEST_P(UIEquipHeroMesaTest, ThePaneWithItsListPreviewAndStats) {
    setUpScene();
    RarityState state;
    resetGameGlobals();
    setEquipmentClock(&mesaClock);
    seedLocalRandom(51);
    auto* record = new HeroData(0, true);
    record->heroId = 7;
    record->name = "Aldren";
    gameGlobals().heroList.push_back(record);
    for (int32_t i = 0; i < 12; ++i) {
        auto* item = new Equipment();
        item->generate(1 + i % 6, i % 3 == 2 ? Equipment::kArmour : Equipment::kRightHand);
        item->raceType = item->baseType == Equipment::kArmour ? 0 : -1;
        if (i == 0 || i == 2) item->equippedOnUnitId = 7;
        gameGlobals().inventory.push_back(item);
    }
    auto* hero = new Hero(0, true);
    hero->setUpFromData(record);
    hero->equippedFlag = 1;
    setEquipHero(hero);
    setMarkUnusableItems(true);

    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    auto* pane = new UIEquipHero(w, h);
    pane->setPosition(safeAreaBounds().getX(), safeAreaBounds().getY(), 0.0f);
    layer->addChild(pane);
    pane->clearItems();
    pane->refresh();
    ASSERT_NE(pane->previewHero.get(), nullptr);
    ASSERT_NE(pane->selection(), nullptr);
    const Bytes pixels = drawFrame("equip_hero_pane.png");
    // Something of the pane is drawn over the white clear on both halves.
    int drawnLeft = 0, drawnRight = 0;
    for (float x = 5.0f; x < w; x += 5.0f) {
        for (float y = 5.0f; y < h; y += 5.0f) {
            if (distance(rgbAt(pixels, x, y), 0xFFFFFF) < 20) continue;
            (x < w / 2.0f ? drawnLeft : drawnRight) += 1;
        }
    }
    EXPECT_GT(drawnLeft, 50);
    EXPECT_GT(drawnRight, 50);

    // The grid: every weapon fits in its 120 units, so each listed item has
    // its own button showing it.
    DynamicList* list = pane->itemList();
    const std::vector<Equipment*> listed = pane->listedItems();
    ASSERT_EQ(listed.size(), 8u);
    const std::vector<EquipmentButton*> buttons = shownButtons(*list);
    ASSERT_EQ(buttons.size(), listed.size());
    std::set<const Equipment*> seen;
    for (EquipmentButton* button : buttons) {
        Equipment* item = button->item();
        ASSERT_NE(item, nullptr);
        seen.insert(item);
        EXPECT_EQ(button->icon()->getTextureName(), item->iconName);
        EXPECT_EQ(button->onColor, state.getRarityColor(item->level));
        const bool worn = item->equippedOnUnitId == record->heroId;
        EXPECT_EQ(button->onLabel()->getText(), worn ? "E" : "") << item->iconName;
        if (worn) EXPECT_EQ(button->onLabel()->getColor(), EquipmentButton::kOwnMarkColor);
    }
    EXPECT_EQ(seen.size(), listed.size());

    // Each button is drawn in its cell: most of the cell changes when the
    // grid's content is hidden.
    DisplayObject* content = list->getContent();
    content->alpha = 0.0f;
    content->queueCumulative();
    const Bytes bare = drawFrame("equip_hero_pane_bare_grid.png");
    content->alpha = 1.0f;
    content->queueCumulative();
    for (EquipmentButton* button : buttons) {
        const Vector2 middle = button->localToGlobal2D(false, false, 0.0f, 0.0f);
        int changed = 0, samples = 0;
        for (float dx = -12.0f; dx <= 12.0f; dx += 4.0f) {
            for (float dy = -12.0f; dy <= 12.0f; dy += 4.0f) {
                const float x = middle.x / kScale + dx, y = middle.y / kScale + dy;
                changed += distance(rgbAt(pixels, x, y), rgbAt(bare, x, y)) > 30;
                ++samples;
            }
        }
        EXPECT_GT(changed, samples / 2) << button->item()->iconName;
    }

    // Choosing another item and back, as a player's clicks do, rebinds the
    // same buttons: no new one is made.
    std::vector<const ListItem*> before;
    for (int32_t v = 0; v < list->getViewCount(); ++v) before.push_back(list->getViewAt(v));
    Equipment* first = pane->selection();
    auto click = [&](const Equipment* item) {
        for (EquipmentButton* button : shownButtons(*list)) {
            if (button->item() == item && !button->isOn()) button->toggle();
        }
        stepper->step(1);
    };
    click(listed[3]);
    EXPECT_EQ(pane->selection(), listed[3]);
    click(first);
    EXPECT_EQ(pane->selection(), first);
    std::vector<const ListItem*> after;
    for (int32_t v = 0; v < list->getViewCount(); ++v) after.push_back(list->getViewAt(v));
    EXPECT_EQ(after, before);

    pane->destroy();
    deleteDeferredObjects();
    setEquipHero(nullptr);
    setMarkUnusableItems(false);
    hero->destroy();
    deleteDeferredObjects();
    for (Equipment* item : gameGlobals().inventory) item->destroy();
    record->destroy();
    resetGameGlobals();
    setEquipmentClock(nullptr);
    deleteDeferredObjects();
}

}  // namespace equip_pane_mesa
}  // namespace
}  // namespace keld::testing
