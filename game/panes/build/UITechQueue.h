#pragma once
// The research queue row at the end of the research pane's list: one small
// card per research slot of the local team, grouped by the player who owns
// the slots (white squares between the groups), the slot's number under the
// local player's own slots and the time left of each group's first research
// still running. A card's id is the tech in its slot (-1 empty). Reads the
// team, never writes it. Game thread only.
#include <cstdint>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace keld {

class GameTeam;
class Layout;
class SVSquareButton;
class TextField;

class UITechQueue : public DisplayObject {
public:
    static constexpr float kCardSize = 40.0f;
    static constexpr int32_t kCompletedColor = 0xA3B5CE;
    static constexpr int32_t kCompletedIconTint = 0xC7D7E6;

    UITechQueue();
    ~UITechQueue() override;
    UITechQueue(const UITechQueue&) = delete;
    UITechQueue& operator=(const UITechQueue&) = delete;

    // Every slot from the team's queue.
    virtual void update();

    // The owner of one slot: the player and the slot's index among theirs.
    struct SlotOwner {
        int32_t player = -1;
        int32_t index = 0;
    };
    // The local team's slots, walked by ascending player number; the last
    // player takes any slot the players' shares leave over.
    static std::vector<SlotOwner> slotOwners(GameTeam& team);

    Layout* row = nullptr;
    std::vector<SVSquareButton*> slotCards;
    std::vector<TextField*> timeLabels;
    std::vector<SlotOwner> owners;
};

}  // namespace keld
