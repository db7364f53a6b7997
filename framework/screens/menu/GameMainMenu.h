#pragma once
// The framework's main menu: "Play", "Options" and "Profiles", a greeting
// of the current player that follows the profile's name, and three small
// link squares that leave the app after a confirmation. Its windows (the
// options windows, the profile chooser) live in its own window stack. Its
// look comes from the bundle's "main_menu.keld". Game thread only.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

class Button;
class Event;
class GamePlayersWindow;
class LabelButton;
class Profile;
class Sprite;
class TextField;

class GameMainMenu : public UILayer2D {
public:
    static constexpr const char* kLinkConfirmText = "This will close the app. Do you want to continue?";
    // The state "Play" asks for.
    static constexpr int kPlayState = 5980;
    // The pad button "Play" answers (the legacy binding of its index).
    static constexpr int kPlayPadButton = 10;

    // Set at start-up; cleared by the end of the first build.
    static inline bool firstBuild = true;

    GameMainMenu();
    // Stops hearing the profile's name.
    ~GameMainMenu() override;

    // Builds the menu once the application has made it its 2D layer.
    void init() override;

    // --- Virtual operations, in slot order ----------------------------------------------
    virtual void onPlayClicked(Event* event);
    // A new options window each press, released when closed.
    virtual void onOptionsClicked(Event* event);
    // The one chooser, made on first use, opened in mode 1.
    virtual void onProfilesClicked(Event* event);
    // "Hello <name>!" ("Guest" for an empty name) at the bottom right.
    virtual void setGreeting(const std::string& name);
    virtual void onLinkClicked(Event* event);
    virtual void onLinkConfirmed(Event* event);

    LabelButton* playButton() const { return playButton_.get(); }
    LabelButton* optionsButton() const { return optionsButton_.get(); }
    LabelButton* profilesButton() const { return profilesButton_.get(); }
    Button* storeLinkButton() const { return storeLinkButton_.get(); }
    Button* secondSocialLinkButton() const { return secondSocialLinkButton_.get(); }
    Button* firstSocialLinkButton() const { return firstSocialLinkButton_.get(); }
    TextField* greetingText() const { return greetingText_.get(); }
    GamePlayersWindow* playersWindow() const { return playersWindow_.get(); }

    // 0 first social link, 1 second, 2 the maker's store page; -1 none yet.
    int32_t quitTarget = -1;

private:
    LabelButton* makeMenuButton(const char* text, void (GameMainMenu::*handler)(Event*), float y);
    Button* makeLinkButton(const char* look, int32_t rgb, float x);

    TypedReference<Sprite> background_;
    TypedReference<TextField> greetingText_;
    TypedReference<LabelButton> playButton_;
    TypedReference<LabelButton> optionsButton_;
    TypedReference<LabelButton> profilesButton_;
    TypedReference<Button> storeLinkButton_;
    TypedReference<Button> secondSocialLinkButton_;
    TypedReference<Button> firstSocialLinkButton_;
    TypedReference<GamePlayersWindow> playersWindow_;
    // The profile whose name the greeting follows.
    TypedReference<Profile> greetedProfile_;
};

}  // namespace keld
