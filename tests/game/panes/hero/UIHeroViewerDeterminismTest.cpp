// Hero previews built, dressed and dropped during a headless battle leave
// its turns as they were: a preview takes no unit number, joins no team and
// draws nothing from the synchronised stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {
namespace hero_viewer_determinism {

struct PreviewBattleRun {
    std::vector<int32_t> checksums;
    int32_t syncDraws = 0;
};

PreviewBattleRun runPreviewBattle(test::HeadlessBattle& b, bool withPreviews) {
    constexpr int kPerTeam = 6, kTurns = 200, kPreviews = 10;
    constexpr int kEvery = kTurns / kPreviews;
    b.begin({kPerTeam, kTurns});
    auto* hero = new HeroData(0, true);
    hero->heroId = 7;
    std::vector<Equipment*> items;
    for (int32_t location : {Equipment::kRightHand, Equipment::kArmour}) {
        auto* item = new Equipment();
        item->generate(1, location);
        item->equippedOnUnitId = hero->heroId;
        items.push_back(item);
    }
    gameGlobals().inventory = items;
    const int32_t syncBefore = syncRandomDrawCount();
    for (int turn = 0; turn < kTurns; turn += kEvery) {
        UIHeroViewer* viewer = withPreviews ? new UIHeroViewer(150.0f, 260.0f) : nullptr;
        if (viewer) {
            viewer->createPreviewHero(hero, true);
            viewer->refreshPreview();
        }
        b.step(kEvery / 2);
        if (viewer) {
            viewer->dressPreviewHero();
            viewer->destroy();
        }
        b.step(kEvery / 2);
    }
    const PreviewBattleRun run{b.checksums(), syncRandomDrawCount() - syncBefore};
    gameGlobals().inventory.clear();
    for (Equipment* item : items) item->destroy();
    hero->destroy();
    deleteDeferredObjects();
    return run;
}

TEST(UIHeroViewerDeterminism, PreviewsDuringABattleLeaveTheTurnsAlone) {
    test::HeadlessBattle b;
    const PreviewBattleRun plain = runPreviewBattle(b, false);
    const PreviewBattleRun previewed = runPreviewBattle(b, true);
    ASSERT_EQ(plain.checksums.size(), 200u);
    size_t first = 0;
    while (first < plain.checksums.size() && first < previewed.checksums.size() &&
           plain.checksums[first] == previewed.checksums[first]) {
        ++first;
    }
    EXPECT_EQ(first, plain.checksums.size()) << "the turns part at turn " << first;
    EXPECT_EQ(previewed.syncDraws, plain.syncDraws);
}

}  // namespace hero_viewer_determinism
}  // namespace
}  // namespace keld
