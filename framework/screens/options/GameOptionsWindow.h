#pragma once
// The options list in a modal window that the main menu and the pause
// window open over the current scene. It can split the list into tabs, one
// per section, and when it closes with changes it tells the application
// (OPTIONS_CHANGED), saves the profile and runs the graphics hooks the list
// asks for. Built on its first opening; a game's window derives from it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Button;
class Event;
class FocusManager;
class GameOptionsList;
class LabelToggle;
class Layout;
class ToggleManager;

class GameOptionsWindow : public Window {
public:
    GameOptionsWindow();
    ~GameOptionsWindow() override;

    // --- Virtual operations, in slot order -------------------------------------
    // Runs once: the window's size and look, the list, the tabs, focus.
    virtual void build();
    virtual void buildTabs();
    virtual void onTabChanged(Event* event);
    virtual void showSelectedTab();
    // Every slider of the list let go (a finger lifted outside the window).
    virtual void cancelSliderDrags(Event* event);
    virtual LabelToggle* createTab(const std::string& sectionName);

    // --- Overrides ----------------------------------------------------------------
    void onOpened() override;
    void onClosed() override;

    // The list, made by build; null before.
    GameOptionsList* optionsList() const { return list_.get(); }
    Layout* tabBar() const { return tabBar_.get(); }
    ToggleManager& tabGroup() { return *tabGroup_; }
    FocusManager& tabFocus() { return *tabFocus_; }
    Button* backdrop() const { return backdrop_.get(); }
    bool isBuilt() const { return built_; }

    // The list the window builds; a subclass returns its own kind.
    virtual GameOptionsList* createList(float listWidth, float listHeight);

    bool tabsEnabled = true;
    bool saveOnClose = true;

    static constexpr float kTabSlideSeconds = 0.25f;
    // The room the close button's key cap takes across the list's top corner.
    static constexpr float kCloseCapRoom = 28.0f;
    // Quadratic, easing out (the engine's curve 2).
    static constexpr int32_t kTabSlideEasing = 2;
    // The least room a tab gives its name, split between its two sides.
    static constexpr float kTabMinPadding = 10.0f;

private:
    void spaceTabsEvenly(const std::vector<LabelToggle*>& tabs);
    // The list's scroll from its height back to the top.
    void slideRowsIn();

    TypedReference<GameOptionsList> list_;
    TypedReference<Layout> tabBar_;
    ToggleManager* tabGroup_ = nullptr;
    FocusManager* tabFocus_ = nullptr;
    TypedReference<Button> backdrop_;
    bool built_ = false;
};

}  // namespace keld
