// The research card's list drawn on Mesa at 1280 x 720 (UI bounds 568.9 x
// 320) over a white clear with the game's frames: the group header and the
// tech cards in their grid, the researched one in its pale blue. The frame
// is kept as a PNG artifact.
#include <gtest/gtest.h>

#include "engine/ui/lists/List.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/panes/build/UIBuildData.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVSquareButton.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class UIBuildDataMesaTest : public GameWindowMesaTest {
protected:
    test::TestGameState state;
    GameTeam side{1, false};
};

INSTANTIATE_TEST_SUITE_P(Versions, UIBuildDataMesaTest, ::testing::Values(30), versionName);

TEST_P(UIBuildDataMesaTest, TheResearchListOverWhite) {
    setUpScene();
    state.inBattle = true;
    state.teams[1] = &side;
    UnitData unlocked(BattleTech::kTnt);
    unlocked.unlocked = 1;
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        if (!BattleTech::row(id)) continue;
        side.techs[id] = new TeamTechRecord(new BattleTech(id));
        state.registry[id] = &unlocked;
    }
    side.finishResearch(BattleTech::kTnt, -1);
    auto* pane = new UIBuildData(-1.0f, -1.0f);
    pane->setCategory(UIBuildData::kTechs);
    layer->addChild(pane);
    pane->setTeam(1, 1);
    SVSquareButton* done = pane->cardOf(BattleTech::kTnt);
    ASSERT_NE(done, nullptr);
    const Bytes pixels = drawFrame("build_card_research.png");

    // The cards' faces tint the white: somewhere a researched card's pale
    // blue shows.
    int paleBlue = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int32_t rgb = int32_t(pixels[i]) << 16 | int32_t(pixels[i + 1]) << 8 | int32_t(pixels[i + 2]);
        if (pixels[i + 2] > pixels[i] + 10 && rgb != 0xFFFFFF) ++paleBlue;
    }
    EXPECT_GT(paleBlue, 0);
    pane->destroy(false);
    state.teams.clear();
    state.registry.clear();
}

}  // namespace
}  // namespace keld::testing
