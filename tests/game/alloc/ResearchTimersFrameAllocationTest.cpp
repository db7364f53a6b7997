// A frame of the research timers in battle: the 25 techs (those with a name
// listed), 8 queued over two
// players' slots, a running research selected. While the seconds left tick
// down within the same whole second the cards, the queue row and the
// selected research's caption keep their texts, and the frame allocates
// nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/display/text/TextField.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/panes/build/UIBuildData.h"
#include "game/panes/build/UITechQueue.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVSquareButton.h"
#include "support/GameDoubles.h"
#include "support/TeamDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {
namespace researchtimersalloc {

constexpr int32_t kQueued = 8;

class ResearchTimersFrameAllocation : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        for (const char* frame : {"underlay_bordered", "diamond_accent", "diamond_accent_gem", "lock_icon", "crystal",
                                  "arrow"})
            addTexture(frame, 16, 16);
        setTeamGame(&teams);
        state.local = 1;
        state.inBattle = true;
        state.teams[1] = &side;
        // Five slots each: a free slot after each player's four.
        side.researchLimit = kQueued + 2;
        side.addPlayer(1);
        side.addPlayer(2);
        for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
            auto& record = registered.emplace_back(std::make_unique<UnitData>(id));
            record->unlocked = 1;
            state.registry[id] = record.get();
            auto* tech = new BattleTech(id);
            tech->buildTime = 30.0f;
            // The icons are the atlas's in the game: shown, they keep their name.
            if (!tech->icon.empty()) addTexture(tech->icon.c_str(), 16, 16);
            side.techs[id] = new TeamTechRecord(tech);
        }
        // Four queued for each player, the first of each running.
        for (int32_t i = 0; i < kQueued; ++i)
            side.researchQueue.push_back({BattleTech::kFirstId + i, 1 + i / 4, 10.3f + static_cast<float>(i)});
        // Two researched, in their own look.
        side.finishResearch(BattleTech::kLastId, 1);
        side.finishResearch(BattleTech::kLastId - 1, 2);
    }
    void TearDown() override {
        if (pane) pane->destroy(false);
        deleteDeferredObjects();
        state.teams.clear();
        setTeamGame(nullptr);
        GameWindowRig::TearDown();
    }
    // The labels of the queue's time fields, in slot order.
    std::vector<std::string> queueTimes() const {
        std::vector<std::string> out;
        for (TextField* field : pane->techQueue->timeLabels) out.push_back(field->getText());
        return out;
    }

    test::TeamGameDouble teams;
    GameTeam side{1, false};
    std::vector<std::unique_ptr<UnitData>> registered;
    UIBuildData* pane = nullptr;
};

TEST_F(ResearchTimersFrameAllocation, TimersTickingWithinTheirSecondDoNotAllocate) {
    pane = new UIBuildData(-1.0f, -1.0f);
    pane->setCategory(UIBuildData::kTechs);
    controls->addChild(pane);
    pane->setTeam(1, 1);
    size_t named = 0;
    for (const auto& [id, tech] : side.techs) named += static_cast<TeamTechRecord*>(tech)->record()->name.empty() ? 0 : 1;
    ASSERT_GE(named, 24u);
    ASSERT_EQ(pane->cardsById.size(), named);
    ASSERT_NE(pane->techQueue, nullptr);
    ASSERT_EQ(pane->techQueue->slotCards.size(), size_t(kQueued + 2));
    pane->toggleGroup.toggleById(BattleTech::kFirstId, true);
    ASSERT_NE(pane->selectedRecord, nullptr);
    ASSERT_EQ(pane->selectedRecord->type, BattleTech::kFirstId);
    pane->updateTimers();
    ASSERT_NE(pane->actionButton->caption.get(), nullptr);
    const std::vector<std::string> times = queueTimes();
    EXPECT_EQ(times, (std::vector<std::string>{"10s", "", "", "", "", "14s", "", "", "", ""}));
    EXPECT_EQ(pane->actionButton->caption->getText(), "10s Remaining");

    // 101 frames of a thousandth of a second each: 10.3 s stays "10s".
    const int64_t allocations = countAllocations([&] {
        for (GameTeam::ResearchEntry& entry : side.researchQueue) entry.secondsLeft -= 0.001f;
        pane->updateTimers();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(queueTimes(), times);
    EXPECT_EQ(pane->actionButton->caption->getText(), "10s Remaining");
    SVSquareButton* running = pane->cardOf(BattleTech::kFirstId);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(running->onLabel(), nullptr);
    EXPECT_EQ(running->onLabel()->getText(), "10s");
}

}  // namespace researchtimersalloc
}  // namespace
}  // namespace keld::testing
