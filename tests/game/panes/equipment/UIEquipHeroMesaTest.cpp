// The hero equipment pane drawn on Mesa at 1280 x 720: the item grid and
// the tabs on the right, the preview hero on its rune circle, the stats
// column on the left. The frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/lists/DynamicList.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {
namespace equip_pane_mesa {

int64_t mesaClock() { return 9000; }

using UIEquipHeroMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, UIEquipHeroMesaTest, ::testing::Values(30), versionName);

TEST_P(UIEquipHeroMesaTest, ThePaneWithItsListPreviewAndStats) {
    setUpScene();
    test::TestGameState state;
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
