#pragma once
// The achievements window's pane: one hero at a time (swiped, or paged with
// the pad's scroll buttons), its name, level and class at the top and its
// 21 achievements below, each with progress and reward. A complete
// achievement whose reward is waiting turns its row into "COLLECT";
// collecting pays the crystals once and saves the profile. One set of rows
// serves every hero: each refresh re-binds them to the shown hero's
// achievements. Game thread only; between battles.
#include <cstdint>
#include <map>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

class AchievementListItem;
class Event;
class HeroData;
class Layout;
class List;
class Sprite;
class TextField;
class UIScrollButtons;

class UIAchievements : public DisplayObject {
public:
    static constexpr float kHeaderHeight = 45.0f;
    static constexpr float kRowHeight = 25.0f;
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kScrollSeconds = 0.5f;
    // Shown after 1007 rather than last.
    static constexpr int32_t kLateRowId = 1020;
    static constexpr int32_t kLateRowAfter = 1007;
    static constexpr const char* kCollectSound = "crystal_count.wav";
    static constexpr const char* kCompleteSound = "achievement_complete.wav";

    // -1 for either: the UI bounds' width or height.
    UIAchievements(float paneWidth = -1.0f, float paneHeight = -1.0f);
    ~UIAchievements() override;
    UIAchievements(const UIAchievements&) = delete;
    UIAchievements& operator=(const UIAchievements&) = delete;

    // --- New virtual operations, in slot order ----------------------------------
    // At once, without a fade; nothing before the pages exist.
    virtual void showHero(HeroData* hero);
    // The next refresh builds pages, dots and rows again.
    virtual void clear();
    virtual void refresh();
    virtual void onHeroPageChanged(Event* event);
    virtual void onCollectClicked(Event* event);
    // First call fades the list out; the second (after the fade) re-binds and
    // fades it back in.
    virtual void switchHero();

    // --- Fields -----------------------------------------------------------------
    Sprite* headerStrip = nullptr;
    Sprite* levelPlate = nullptr;
    TextField* heroName = nullptr;
    TextField* levelAndClass = nullptr;
    Layout* pageDots = nullptr;
    // Nothing selected on adding: no hero is shown until one is chosen.
    ToggleManager dotGroup{1, false};
    UIScrollButtons* scrollButtons = nullptr;
    Sprite* listPanel = nullptr;
    TextField* listTitle = nullptr;
    TextField* completedCount = nullptr;
    Sprite* titleUnderlay = nullptr;
    Sprite* countUnderlay = nullptr;
    List* heroStrip = nullptr;
    List* achievementList = nullptr;
    std::map<int32_t, AchievementListItem*> rowsById;
    HeroData* currentHero = nullptr;
    bool switching = false;
    bool scrollToCollectable = true;
    FocusManager focus;

private:
    void buildPages();
    void layoutChildren();
    void onSwitchDelay(Event* event);
};

}  // namespace keld
