// The build card's details column drawn on Mesa at 1280 x 720 (UI bounds
// 568.9 x 320) over a dark ground with the game's frames and styles: a
// unit at level 2 of its cap with two marks lit, its stat lines and the
// green next-level values beside them. The frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <memory>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "framework/teams/GameTeam.h"
#include "game/data/TeamContentRecord.h"
#include "game/panes/build/LevelMarks.h"
#include "game/panes/build/UIBuildData.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVButton.h"
#include "support/GameDoubles.h"
#include "support/TeamDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class UIBuildDataDetailsMesaTest : public GameWindowMesaTest {
protected:
    test::TestGameState state;
    test::TeamGameDouble sides;
};

INSTANTIATE_TEST_SUITE_P(Versions, UIBuildDataDetailsMesaTest, ::testing::Values(30), versionName);

TEST_P(UIBuildDataDetailsMesaTest, AUnitsDetailsOverWhite) {
    setUpScene();
    setTeamGame(&sides);
    GameTeam side(1, false);
    side.addPlayer(1);
    state.local = 1;
    state.teams[1] = &side;
    auto* footman = new UnitData(1055);
    footman->unlocked = 1;
    footman->level = 2;
    footman->setUpData();
    footman->ownerTeam = 1;
    side.content[1055] = new TeamContentRecord(footman);

    // A dark ground: the description's text is white.
    layer->addChild(new Fill(0x202020, 600.0f, 400.0f, 1.0f));
    auto* pane = new UIBuildData();
    layer->addChild(pane);
    pane->setCategory(UIBuildData::kUnits);
    pane->setTeam(1, 1);
    ASSERT_EQ(pane->selectedRecord, footman);
    const Bytes pixels = drawFrame("build_details_pane.png");

    EXPECT_EQ(pane->title->getText(), footman->name);
    EXPECT_FALSE(pane->previewRows->children().empty());
    // The marks row lies inside the pane, right of the list.
    ASSERT_FALSE(pane->levelMarks->children().empty());
    const float marksX = pane->detailsColumn->x + pane->levelMarks->x;
    EXPECT_GT(marksX, pane->itemList->x + pane->itemList->width * 0.5f);
    EXPECT_LT(marksX + pane->levelMarks->width, pane->width);
    // Something other than the ground is drawn where the title is.
    const float titleY = pane->detailsColumn->y + pane->title->y + pane->title->height * 0.5f;
    const float titleX = pane->detailsColumn->x + pane->title->x;
    int drawn = 0;
    for (float dx = 0.0f; dx < pane->title->width; dx += 2.0f) {
        const float y = pane->height - titleY;
        if (y > 0.0f && y < 320.0f && titleX + dx < 568.0f) drawn += rgbAt(pixels, titleX + dx, y) != 0x202020;
    }
    EXPECT_GT(drawn, 0);
    pane->destroy(false);
    state.teams.clear();
    setTeamGame(nullptr);
}

}  // namespace
}  // namespace keld::testing
