#pragma once
// The skill window's pane, where the player spends a hero's skill points:
// the disciplines as tabs on the left, the selected discipline's skills as
// icon buttons one row per tier, and a band along the bottom with the
// selected skill's name, its current and next level, "Upgrade" (priced in
// skill points) and "Reset" (for crystals or a free reset). The rules are the
// hero's (upgradeSkill, resetSkills, getDisciplineTier); the pane only asks.
// Game thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/currency/GameCurrencyAmount.h"

namespace keld {

class Event;
class HeroData;
class Layout;
class List;
class SVButton;
class ScrollPane;
class SkillData;
class Sprite;
class TextField;
class ToggleButton;

class UIUpgradeHeroSkill : public DisplayObject {
public:
    static constexpr const char* kUpgradeSound = "upgrade_skills.wav";
    static constexpr const char* kTabSound = "icon_select_alt.wav";
    // The tutorial step after which "Reset" shows; the cue the first tab
    // change dismisses.
    static constexpr int32_t kResetTutorialStep = 18;
    static constexpr int32_t kTabCue = 50;
    static constexpr int32_t kMaxResetPrice = 30;
    static constexpr float kMaxClassListHeight = 194.0f;
    static constexpr float kMaxSkillListHeight = 180.0f;

    UIUpgradeHeroSkill();
    ~UIUpgradeHeroSkill() override;
    UIUpgradeHeroSkill(const UIUpgradeHeroSkill&) = delete;
    UIUpgradeHeroSkill& operator=(const UIUpgradeHeroSkill&) = delete;

    // --- New virtual operations, in slot order --------------------------------------
    virtual HeroData* getHero() { return hero; }
    // Another hero rebuilds the tabs (the lowest discipline selected); the
    // same hero keeps everything.
    virtual void setHero(HeroData* newHero);
    virtual void refresh();
    virtual void clearSkillList();
    virtual void colourSkillButton(ToggleButton* button);
    // Silently; nothing when the hero has no tab of that discipline.
    virtual void selectClass(int32_t discipline);
    virtual void onClassToggled(Event* event);
    virtual void onSkillToggled(Event* event);
    virtual void upgradeSkill(Event* event);
    virtual void requestReset(Event* event);
    virtual void confirmReset(Event* event);

    // --- Fields ---------------------------------------------------------------------
    HeroData* hero = nullptr;
    int32_t selectedClass = -1;
    SkillData* selectedSkill = nullptr;
    bool scrollDetailsToTop = false;
    bool restoreDetailsScroll = false;
    float lockOffset = 0.0f;
    // How far line 1 moved so that both "|" stand at one x.
    float alignmentOffset = 0.0f;
    GameCurrencyAmount price;
    // By discipline id; each list in the hero's order; the index is the
    // skill button's toggle id.
    std::map<int32_t, std::vector<SkillData*>> skillsByClass;
    std::map<int32_t, TextField*> countLabels;
    ToggleManager classTabs{1, true};
    ToggleManager skillToggles{1, true};
    FocusManager focus;

    // Children of the pane (the lines' parts of their lines).
    List* classList = nullptr;
    List* skillList = nullptr;
    Sprite* band = nullptr;
    TextField* title = nullptr;
    Sprite* titleUnderlay = nullptr;
    ScrollPane* detailsPane = nullptr;
    Layout* detailsLayout = nullptr;
    Layout* currentLine = nullptr;
    Sprite* lockIcon = nullptr;
    TextField* levelText = nullptr;
    TextField* separator = nullptr;
    TextField* descriptionText = nullptr;
    Layout* nextLine = nullptr;
    Sprite* arrow = nullptr;
    TextField* nextLevelText = nullptr;
    TextField* nextSeparator = nullptr;
    TextField* nextDescriptionText = nullptr;
    SVButton* upgradeButton = nullptr;
    DisplayObject* accents = nullptr;
    SVButton* resetButton = nullptr;

private:
    void buildSkillRows(int32_t tier);
};

}  // namespace keld
