#pragma once
// A hero's stat sheet: the eleven combat stats in a value column, the perks
// of what the hero wears, and a column of plain explanations the "i" button
// (pad Y) slides in beside the values. Comparing the hero with a copy
// dressed in a candidate item shows each change in green or red and colours
// the perks that would be lost or gained. It only reads the combatants.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace keld {

class Event;
class Game3DModel;
class LabelButton;
class Layout;
class ScrollPane;
class Sprite;
class TextField;

class UIHeroStatsPane : public DisplayObject {
public:
    // Stat key -> {base, bonus}; the total is their sum.
    using StatValues = std::map<std::string, std::pair<float, float>>;

    static constexpr float kDefaultWidth = 160.0f;
    static constexpr float kDefaultHeight = 280.0f;
    static constexpr float oneHandPenaltyFactor = 0.35f;
    // "Iron Strength": two-handed weapons at full strength in one hand.
    static constexpr int32_t kIronStrength = 691;
    static constexpr int32_t kBetterColour = 0x7FA67C;
    static constexpr int32_t kWorseColour = 0xC2646F;
    static constexpr int32_t kEvenColour = 0xD2C37F;
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr int kSlideEasing = 2;
    // The pad's Y button.
    static constexpr int32_t kTogglePadButton = 3;

    // A negative side takes the default (160 wide, 280 high).
    UIHeroStatsPane(float width = -1.0f, float height = -1.0f);
    ~UIHeroStatsPane() override;

    // --- Operations, in slot order ---------------------------------------------
    virtual void bindToggleButton(int32_t padButton);
    // Slides the explanation column (and the underlay) in or out.
    virtual void toggleDescriptions();
    virtual void showStats(Game3DModel* hero);
    // The hero against a copy of it wearing the candidate item.
    virtual void compareStats(Game3DModel* hero, Game3DModel* candidate);
    // Without a candidate (null) the hero's shown perks, plain.
    virtual void showPerks(Game3DModel* hero, Game3DModel* candidate);
    virtual void showStatValues(StatValues values);
    virtual void showStatComparison(StatValues values, StatValues comparisonValues);
    // The owner may call it after moving the pane.
    virtual void refreshLayout();

    // Base and bonus of every stat key, the worn weapons' extras included.
    StatValues collectStatValues(Game3DModel* hero);

    // The sheet's short name and explanation of a stat key ("HP", "Max
    // Health."): the key itself and "???" for a key not on the sheet.
    static std::string statLabel(std::string_view key);
    static std::string statDescription(std::string_view key);
    // "rhand", "lhand", "armor", "rune" for 0 to 3; else empty.
    static std::string slotName(int32_t location);

    bool expanded = false;
    std::vector<std::string> statKeys;
    // Children of the pane (the texts inside its layouts and scroll panes).
    Sprite* underlay = nullptr;
    Layout* mainLayout = nullptr;
    TextField* titleText = nullptr;
    ScrollPane* statsScroll = nullptr;
    TextField* descriptionsText = nullptr;
    TextField* valuesText = nullptr;
    TextField* perksTitle = nullptr;
    ScrollPane* perksScroll = nullptr;
    TextField* perksText = nullptr;
    LabelButton* infoButton = nullptr;

    float paneWidth() const { return paneWidth_; }
    float paneHeight() const { return paneHeight_; }

private:
    void onInfoClicked(Event* event);
    // The weapons' extra of damage, armour piercing or critical chance.
    float weaponExtra(Game3DModel* hero, const std::string& key) const;

    float paneWidth_ = kDefaultWidth;
    float paneHeight_ = kDefaultHeight;
    // The UI bounds' left edge and height at construction.
    float boundsX_ = 0.0f;
    float boundsHeight_ = 320.0f;
    int32_t betterColour_ = kBetterColour;
    int32_t worseColour_ = kWorseColour;
    int32_t evenColour_ = kEvenColour;
};

}  // namespace keld
