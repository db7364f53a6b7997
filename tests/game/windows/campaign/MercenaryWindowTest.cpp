// The mercenary offer: the rows by main-mission losses, a draw from the
// local stream only, the free build with the squad size put back, "No",
// and no offer inside a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/SVData.h"
#include "game/windows/campaign/MercenaryWindow.h"
#include "game/windows/kit/SVSquareButton.h"
#include "support/TeamDoubles.h"
#include "support/TestClock.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

// Reads the record's squad size at each build; answers false (an early out).
class SquadWatchingTeamGame : public test::TeamGameDouble {
public:
    bool buildUnit(int32_t team, int32_t unit, int32_t player, int32_t flags) override {
        squadAtBuild.push_back(record ? record->squadMembers : -1.0f);
        builtFlags.push_back(flags);
        return TeamGameDouble::buildUnit(team, unit, player, flags);
    }
    SVData* record = nullptr;
    std::vector<float> squadAtBuild;
    std::vector<int32_t> builtFlags;
};

class MercenaryWindowTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("diamond_accent", 8, 8);
        addTexture("unit_icon", 20, 20);
        resetGameGlobals();
        shown.icon = "unit_icon";
        shown.color = 0x336699;
        state.registry[1073] = &shown;
        teamRecord.squadMembers = 3.0f;
        team.localTeam = 2;
        team.record = &teamRecord;
        state.teamData[{2, 1073}] = &teamRecord;
    }
    void TearDown() override {
        resetGameGlobals();
        GameWindowRig::TearDown();
    }
    MercenaryWindow* openOffer() {
        auto* window = make<MercenaryWindow>();
        controls->addWindow(window);
        window->open(false, -1);
        return window;
    }

    // An offer whose draw came out as `type` (losses 0): the first seed that draws it.
    MercenaryWindow* openOfferOf(int32_t type) {
        for (int32_t seed = 1; seed < 200; ++seed) {
            seedLocalRandom(seed);
            MercenaryWindow* window = openOffer();
            if (window->mercenaryType == type) return window;
            window->close(false);
            deleteDeferredObjects();
        }
        return nullptr;
    }

    FakeClockScope clock;
    test::RecordingBattleHud hud;
    SVData shown{1073};
    SVData teamRecord{1073};
    SquadWatchingTeamGame team;
    test::TeamGameScope teamScope{&team};
};

TEST_F(MercenaryWindowTest, RowsByLossesSumToOne) {
    struct Case {
        int32_t losses;
        std::vector<int32_t> types;
    };
    const Case cases[] = {{0, {1090, 1073, 1088, 1087, 1060}},
                          {1, {1090, 1073, 1088, 1087, 1060}},
                          {2, {1090, 1073, 1060, 1088, 1068, 1087}},
                          {3, {1091, 1073, 1060, 1090, 1088, 1069, 1068}},
                          {7, {1091, 1073, 1060, 1090, 1088, 1069, 1068}}};
    for (const Case& c : cases) {
        const auto& rows = MercenaryWindow::offersFor(c.losses);
        std::vector<int32_t> types;
        float sum = 0.0f;
        for (const auto& row : rows) {
            types.push_back(row.unitType);
            sum += row.weight;
        }
        EXPECT_EQ(types, c.types) << c.losses;
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << c.losses;
    }
    EXPECT_FLOAT_EQ(MercenaryWindow::offersFor(2)[4].weight, 0.16f);
    EXPECT_FLOAT_EQ(MercenaryWindow::offersFor(3)[1].weight, 0.15f);
    EXPECT_FLOAT_EQ(MercenaryWindow::offersFor(3)[2].weight, 0.14f);
}

TEST_F(MercenaryWindowTest, TheDrawIsLocalAndShowsTheOffer) {
    for (int32_t losses : {0, 2, 3}) {
        gameGlobals().mainMissionLosses = losses;
        const int32_t synced = syncRandomDrawCount();
        const int32_t local = localRandomDrawCount();
        MercenaryWindow* window = openOffer();
        EXPECT_EQ(syncRandomDrawCount(), synced) << losses;
        EXPECT_GT(localRandomDrawCount(), local) << losses;
        const auto& rows = MercenaryWindow::offersFor(losses);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& r) { return r.unitType == window->mercenaryType; });
        ASSERT_NE(row, rows.end()) << losses;
        EXPECT_EQ(window->mercenaryCount, row->count) << losses;
        EXPECT_EQ(window->getClassName(), "MercenaryWindow");
        EXPECT_EQ(window->titleLabel.get()->getText(), "Mercenaries");
        EXPECT_EQ(window->getMessage(),
                  "Use mercenary forces to aid in battle? If you accept and are victorious, you will earn -1 "
                  "Crystals at the end of the battle. Additionally, this wave will not count towards Reward "
                  "criteria until completed again in the Scribe's History section.");
        ASSERT_NE(window->infoRow.get(), nullptr);
        auto* count = dynamic_cast<TextField*>(window->infoRow.get()->getChildAt(1));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getText(), "x" + std::to_string(row->count));
        window->close(false);
        deleteDeferredObjects();
    }
}

TEST_F(MercenaryWindowTest, YesBuildsTheTroopFreeAndPutsTheSquadBack) {
    MercenaryWindow* window = openOfferOf(1073);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mercenaryCount, 3);
    auto* icon = dynamic_cast<SVSquareButton*>(window->infoRow.get()->getChildAt(0));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->icon(), nullptr);
    EXPECT_EQ(icon->icon()->getColor(), 0x336699);
    EXPECT_FALSE(icon->isInputEnabled());
    EXPECT_EQ(dynamic_cast<TextField*>(window->infoRow.get()->getChildAt(1))->getText(), "x3");

    window->getConfirmButton()->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(team.calls, (std::vector<std::string>(3, "buildUnit 2 1073 -1")));
    EXPECT_EQ(team.squadAtBuild, (std::vector<float>(3, 1.0f)));
    EXPECT_EQ(team.builtFlags, (std::vector<int32_t>(3, 1)));
    EXPECT_FLOAT_EQ(teamRecord.squadMembers, 3.0f) << "restored although every build failed";
    EXPECT_EQ(gameGlobals().mercenariesHired, 1);
    EXPECT_FALSE(window->isOpen());
}

TEST_F(MercenaryWindowTest, NoBuildsNothingAndGivesTheGameBack) {
    const int32_t before = GamePauseWindow::pauseCount;
    MercenaryWindow* window = openOffer();
    EXPECT_EQ(GamePauseWindow::pauseCount, before + 1);
    state.windowCalls.clear();
    window->cancel();
    EXPECT_TRUE(team.calls.empty());
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, before);
    EXPECT_NE(std::find(state.windowCalls.begin(), state.windowCalls.end(), "showControls"), state.windowCalls.end());
    EXPECT_EQ(gameGlobals().mercenariesHired, 0);
}

TEST_F(MercenaryWindowTest, NoOfferAndNoBuildInsideAMatch) {
    state.networkBattle = true;
    const int32_t local = localRandomDrawCount();
    MercenaryWindow* offered = openOffer();
    EXPECT_FALSE(offered->isOpen());
    EXPECT_EQ(offered->mercenaryType, -1);
    EXPECT_EQ(localRandomDrawCount(), local);
    deleteDeferredObjects();

    state.networkBattle = false;
    MercenaryWindow* window = openOfferOf(1073);
    ASSERT_NE(window, nullptr);
    state.networkBattle = true;
    window->confirm();
    EXPECT_TRUE(team.calls.empty());
    EXPECT_EQ(gameGlobals().mercenariesHired, 0);
    EXPECT_FLOAT_EQ(teamRecord.squadMembers, 3.0f);
}

}  // namespace
}  // namespace keld::testing
