// The research queue row over a team of two players: columns, numbers and
// separators per player, each player's first running research timed, the
// completed and empty looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/panes/build/UITechQueue.h"
#include "game/windows/kit/SVSquareButton.h"
#include "support/GameDoubles.h"
#include "support/TeamDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class UITechQueueTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        setTeamGame(&teams);
        state.local = 1;
        state.teams[1] = &side;
        for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
            if (BattleTech::row(id)) side.techs[id] = new TeamTechRecord(new BattleTech(id));
        }
    }
    void TearDown() override {
        for (UITechQueue* queue : queues) queue->destroy(false);
        deleteDeferredObjects();
        state.teams.clear();
        setTeamGame(nullptr);
        GameWindowRig::TearDown();
    }
    UITechQueue* makeQueue() {
        auto* queue = new UITechQueue();
        controls->addChild(queue);
        queues.push_back(queue);
        return queue;
    }
    // Queues the research for the player with the seconds left.
    void research(int32_t techId, int32_t player, float secondsLeft) {
        side.getTech(techId)->setResearcher(player);
        side.researchQueue.push_back({techId, player, secondsLeft});
    }
    // The row's children: "1"/"2"/"" for a column's number, "|" a separator.
    static std::vector<std::string> shape(const UITechQueue& queue) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < queue.row->getNumChildren(); ++i) {
            DisplayObject* child = queue.row->getChildAt(i);
            if (dynamic_cast<Fill*>(child)) {
                out.push_back(child->width == 4.0f && child->height == 4.0f && child->getColor() == 0xFFFFFF ? "|"
                                                                                                            : "?");
            } else if (auto* column = dynamic_cast<Layout*>(child)) {
                auto* number = dynamic_cast<TextField*>(column->getChildAt(0));
                out.push_back(number ? number->getText() : "?");
            }
        }
        return out;
    }

    test::TeamGameDouble teams;
    GameTeam side{1, false};
    std::vector<UITechQueue*> queues;
};

TEST_F(UITechQueueTest, NoSlotsMakeAnEmptyRow) {
    side.researchLimit = 0;
    UITechQueue* queue = makeQueue();
    EXPECT_TRUE(queue->slotCards.empty());
    EXPECT_EQ(queue->row->getNumChildren(), 0);
    EXPECT_EQ(queue->width, 0.0f);
    EXPECT_EQ(queue->height, 0.0f);
    queue->update();
}

TEST_F(UITechQueueTest, TwoPlayersOfTwoSlots) {
    side.addPlayer(1);
    side.addPlayer(2);
    // Player 1: one done, one running, one queued behind it; player 2 one queued.
    side.finishResearch(BattleTech::kTnt, 1);
    side.getTech(BattleTech::kTnt)->setResearcher(1);
    research(BattleTech::kLeadFoot, 1, 9.6f);
    research(BattleTech::kHeavyBlows, 2, 0.4f);
    UITechQueue* queue = makeQueue();
    EXPECT_EQ(shape(*queue), (std::vector<std::string>{"1", "2", "|", "", ""}));
    ASSERT_EQ(queue->slotCards.size(), 4u);
    ASSERT_EQ(queue->timeLabels.size(), 4u);
    EXPECT_GT(queue->width, 0.0f);

    struct Slot {
        int32_t id;
        const char* time;
        int32_t on, off;
        bool enabled;
    };
    const Slot expected[] = {
        {BattleTech::kTnt, "", UITechQueue::kCompletedColor, UITechQueue::kCompletedColor, true},
        {BattleTech::kLeadFoot, "10s", 0xFFFFFF, 0x000000, true},
        {BattleTech::kHeavyBlows, "0s", 0xFFFFFF, 0x000000, true},
        {-1, "", 0x000000, 0x000000, false},
    };
    for (size_t j = 0; j < 4; ++j) {
        SVSquareButton* card = queue->slotCards[j];
        EXPECT_EQ(card->buttonId, expected[j].id) << j;
        EXPECT_EQ(queue->timeLabels[j]->getText(), expected[j].time) << j;
        EXPECT_EQ(card->onColor, expected[j].on) << j;
        EXPECT_EQ(card->offColor, expected[j].off) << j;
        EXPECT_EQ(card->isInputEnabled(), expected[j].enabled) << j;
    }
    ASSERT_NE(queue->slotCards[0]->icon(), nullptr);
    EXPECT_EQ(queue->slotCards[0]->icon()->getColor(), UITechQueue::kCompletedIconTint);

    // Only the first running research of a player's group is timed.
    research(BattleTech::kRegeneration, 2, 30.0f);
    queue->update();
    EXPECT_EQ(queue->slotCards[3]->buttonId, BattleTech::kRegeneration);
    EXPECT_EQ(queue->timeLabels[2]->getText(), "0s");
    EXPECT_EQ(queue->timeLabels[3]->getText(), "");
    // A research cancelled leaves its slot empty again.
    side.cancelResearch(BattleTech::kLeadFoot, 1);
    queue->update();
    EXPECT_EQ(queue->slotCards[1]->buttonId, -1);
    EXPECT_FALSE(queue->slotCards[1]->isInputEnabled());
    EXPECT_EQ(queue->timeLabels[1]->getText(), "");
}

TEST_F(UITechQueueTest, SlotOwnersFollowThePlayersShares) {
    struct Case {
        const char* name;
        int32_t limit;
        std::vector<int32_t> players;
        std::vector<int32_t> owners;
    };
    const Case cases[] = {
        {"one player", 3, {1}, {1, 1, 1}},
        {"odd share", 3, {1, 2}, {1, 1, 2}},
        {"no players", 2, {}, {-1, -1}},
    };
    for (const Case& c : cases) {
        GameTeam team{2, false};
        team.researchLimit = c.limit;
        for (int32_t p : c.players) team.addPlayer(p);
        std::vector<int32_t> owners;
        for (const UITechQueue::SlotOwner& o : UITechQueue::slotOwners(team)) owners.push_back(o.player);
        EXPECT_EQ(owners, c.owners) << c.name;
    }
}

}  // namespace
}  // namespace keld::testing
