#pragma once
// The battle pane in which the player picks one of the hero's abilities:
// one button per ability, cheapest in mana first, the hero's health and
// mana as two small gauges, and the name and text of the ability last
// focused or held. A tap on an ability that can be used now announces the
// choice on the application's events; the window holding the pane closes
// on it and the controls turn it into the lockstep use.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

class Event;
class Game3DModel;
class List;
class SVAbility;
class SVAbilityButton;
class Sprite;
class TextField;
class UIDiamondProgressBar;

class UIUseAbility : public DisplayObject {
public:
    static constexpr const char* kHelpText =
        "Tap an ability to use it.\nPress and hold an ability to see more detailed information.";
    static constexpr const char* kFocusSound = "icon_select_alt.wav";
    static constexpr const char* kHeldSound = "window_open_subtle1.wav";
    // Equal mana costs keep ascending id order: each later one is raised by this.
    static constexpr float kTieStep = 0.1f;

    UIUseAbility();
    ~UIUseAbility() override;

    // Rebuilds the buttons when the hero or its ability count changed, then
    // their look, the gauges, the details and the layout.
    virtual void refresh();
    // A button's focus gained (3020) or hold completed (1945).
    virtual void onAbilitySelected(Event* event);
    // A button's toggle-on (7): announces the choice when it can be used.
    virtual void onAbilityTapped(Event* event);

    // The ability whose details this refresh shows; null between refreshes.
    SVAbility* selectedAbility = nullptr;
    TextField* titleText = nullptr;
    TextField* descriptionText = nullptr;
    Sprite* detailsLine = nullptr;
    Sprite* topStrip = nullptr;
    Sprite* detailsBand = nullptr;
    List* abilityList = nullptr;
    UIDiamondProgressBar* hpBar = nullptr;
    UIDiamondProgressBar* mpBar = nullptr;
    TypedReference<Game3DModel> hero;
    // Ability id to its button; the list's rows own the buttons.
    std::map<int32_t, SVAbilityButton*> buttonsByAbility;
    // The buttons in one column; the window nests it in its own.
    FocusManager focusManager;

private:
    void rebuild(Game3DModel* newHero);
    void layoutPane();

    float buttonRight_ = 15.0f;
};

}  // namespace keld
