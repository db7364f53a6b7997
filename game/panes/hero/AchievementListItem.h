#pragma once
// One row of the achievements pane: the achievement's text and progress on
// the left and, at the right edge, its reward. A complete achievement whose
// reward is not collected yet turns the whole row into a "COLLECT" button;
// a collected one reads "COMPLETED". The collect button's id is the
// achievement id. Game thread only.
#include <cstdint>

#include "engine/display/sprite/Sprite.h"

namespace keld {

class Button;
class GameAchievement;
class Layout;
class TextField;

class AchievementListItem : public Sprite {
public:
    static constexpr int32_t kCollectedColor = 0xA8C4B2;
    static constexpr float kRewardWidth = 120.0f;

    AchievementListItem(float rowWidth, float rowHeight);
    ~AchievementListItem() override;
    AchievementListItem(const AchievementListItem&) = delete;
    AchievementListItem& operator=(const AchievementListItem&) = delete;

    // --- New virtual operations, in slot order ----------------------------------
    virtual void setAchievement(GameAchievement* achievement);

    // Complete with its reward still waiting.
    static bool isCollectable(const GameAchievement* achievement);

    // --- Children -----------------------------------------------------------------
    TextField* title = nullptr;
    TextField* progress = nullptr;
    Button* collectButton = nullptr;
    // A child of the button.
    Layout* rewardBox = nullptr;

private:
    enum class Shown : uint8_t { kNothing, kCollected, kCollectable, kInProgress };
    Shown shown_ = Shown::kNothing;
    int32_t shownReward_ = 0;
    float backWidth_ = -1.0f;
    float backHeight_ = -1.0f;
};

}  // namespace keld
