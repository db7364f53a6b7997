#include "game/panes/hero/AchievementListItem.h"

#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace achievementrow {

constexpr int32_t kCentre = 6;
constexpr int32_t kRight = 3;
constexpr int32_t kTitleColor = 0xFFFFFF;

TextField* styledField(const char* style, const std::string& text) {
    auto* field = new TextField(style, 0);
    field->setText(text);
    return field;
}

// Only the campaign's achievements know their progress text.
std::string progressTextOf(const GameAchievement* achievement) {
    const auto* own = dynamic_cast<const Achievement*>(achievement);
    return own ? own->getProgressText() : std::string();
}

bool isCompleteAchievement(const GameAchievement* achievement) {
    const auto* own = dynamic_cast<const Achievement*>(achievement);
    return own ? own->isComplete() : achievement->isGoalReached();
}

// The reward as the currency label shows it.
void showReward(Layout* box, int32_t crystals) {
    GameCurrencyAmount amount;
    amount.setAmount("crystals", crystals);
    gameState().showCurrencyAmount(box, "crystalCurrency", &amount);
}

void putFirst(Layout* box, TextField* text) {
    box->addChildAt(text, 0);
    text->setPosition(text->x, text->y - 2.0f, text->z);
}

}  // namespace achievementrow
}  // namespace

AchievementListItem::AchievementListItem(float rowWidth, float rowHeight) {
    className_ = "AchievementListItem";
    width = rowWidth;
    height = rowHeight;
    invalidateAnimated(AnimatedProperty::Dimension);

    title = achievementrow::styledField("bigDescription", "");
    addChild(title);
    progress = achievementrow::styledField("description", "");
    addChild(progress);
    collectButton = new Button();
    addChild(collectButton);
    rewardBox = new Layout(1, 0.0f, 5.0f);
    rewardBox->alignment = Layout::kAlignCentre;
    collectButton->addChild(rewardBox);
}

AchievementListItem::~AchievementListItem() = default;

bool AchievementListItem::isCollectable(const GameAchievement* achievement) {
    return achievement && !achievement->unlocked && achievementrow::isCompleteAchievement(achievement);
}

void AchievementListItem::setAchievement(GameAchievement* achievement) {
    using namespace achievementrow;
    if (!achievement) return;
    // 1.
    title->setColorHex(kTitleColor);
    title->setText(achievement->description);
    progress->setText(progressTextOf(achievement));

    // 2.
    collectButton->buttonId = achievement->id;
    collectButton->setPressedScale(1.02f, 1.0f);
    float backWidth = kRewardWidth;
    float backHeight = height * 0.25f;
    collectButton->setEnabled(false);
    collectButton->focusCursorOffsetX = 0.0f;
    collectButton->focusCursorOffsetY = 15.0f;

    // The box is built again only when the row's state or reward changed.
    const int32_t reward = achievement->crystalReward();
    const Shown shown = achievement->unlocked ? Shown::kCollected
                        : isCompleteAchievement(achievement) ? Shown::kCollectable
                                                             : Shown::kInProgress;
    const bool rebuild = shown != shown_ || reward != shownReward_;
    shown_ = shown;
    shownReward_ = reward;
    if (shown == Shown::kCollected) {
        // 3.
        title->setColorHex(kCollectedColor);
        progress->setText("");
        if (rebuild) {
            rewardBox->destroyAllChildren();
            putFirst(rewardBox, styledField("description", "COMPLETED"));
        }
    } else if (shown == Shown::kCollectable) {
        // 4. The whole row is the button.
        collectButton->focusCursorOffsetX = (width - kRewardWidth) * 0.5f;
        backWidth = width;
        backHeight = height * 0.8f;
        if (rebuild) {
            showReward(rewardBox, reward);
            putFirst(rewardBox, styledField("bigDescription", "COLLECT"));
        }
        collectButton->setEnabled(true);
    } else if (rebuild) {
        // 5. In progress.
        showReward(rewardBox, reward);
    }

    // Re-bound on every hero change: the frame is set again only when its size changes.
    if (backWidth != backWidth_ || backHeight != backHeight_) {
        collectButton->setChildTexture(Button::kBackgroundId, "double_sided_underlay", backWidth, backHeight, 0.0f,
                                       0.0f);
        if (DisplayObject* back = collectButton->getChildById(Button::kBackgroundId)) back->pivotX = -40.0f;
        backWidth_ = backWidth;
        backHeight_ = backHeight;
    }

    // 6.
    rewardBox->layout();
    collectButton->layout();
    collectButton->setPivotAlign(kRight, kCentre, -1);
    const float titleY = (height - title->getTextHeight(false)) * 0.5f;
    title->setPosition(5.0f, titleY, 0.0f);
    progress->setPosition(title->x + title->getTextWidth(false) + 5.0f, titleY, 0.0f);
    collectButton->setPosition(width, height * 0.5f, 0.0f);
    rewardBox->setPosition(collectButton->width - rewardBox->width - 5.0f,
                           (collectButton->height - rewardBox->height) * 0.5f + 2.0f, 0.0f);
}

}  // namespace keld
