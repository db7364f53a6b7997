// The main menu: building, its buttons, the greeting, the link squares.
#include "framework/screens/menu/GameMainMenu.h"

#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/LabelButton.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/screens/options/GameOptionsWindow.h"
#include "framework/screens/profiles/GamePlayersWindow.h"

namespace keld {

namespace {

constexpr std::string_view kMenuDocument = "main_menu";
constexpr std::string_view kMenuLookScene = "main_menu_look";

ScreenLook menuLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kMenuDocument, kMenuLookScene, templateName, part);
}

}  // namespace

GameMainMenu::GameMainMenu() { className_ = "GameMainMenu"; }

GameMainMenu::~GameMainMenu() {
    if (Profile* profile = greetedProfile_.get()) profile->removePropertyListenersOf(this);
}

void GameMainMenu::init() {
    UILayer2D::init();
    // 1.
    auto* back = new Sprite();
    addChild(back);
    background_.reset(back);

    // 2. The greeting, following the current profile's name.
    const ScreenLook greetingLook = menuLook("greeting", "self");
    auto* greeting = new TextField(greetingLook.text("font", "Arial.ttf"), int32_t(greetingLook.number("size", 8.0f)));
    greeting->setColorHex(greetingLook.rgb("color", 0xFFFFFF), -1.0f);
    // A text field lays its text out in its box: half the menu is room enough.
    greeting->width = width * 0.5f;
    greeting->height = greetingLook.number("h", 20.0f);
    greetingText_.reset(greeting);
    Profile* profile = Profile::current();
    setGreeting(Profile::currentPlayerName());
    if (profile) {
        profile->addPropertyListener("name", SpecificFunctor<GameMainMenu, const std::string&>(
                                                 this, &GameMainMenu::setGreeting));
        greetedProfile_.reset(profile);
    }
    addChild(greeting);

    // 3-5. The menu buttons, from the top down (y up).
    playButton_.reset(makeMenuButton("Play", &GameMainMenu::onPlayClicked, height - 50.0f));
    playButton_->setInputAction(legacyInputName(kPlayPadButton));
    optionsButton_.reset(makeMenuButton("Options", &GameMainMenu::onOptionsClicked, height - 100.0f));
    profilesButton_.reset(makeMenuButton("Profiles", &GameMainMenu::onProfilesClicked, height - 150.0f));

    // 6. The link squares along the bottom-left corner.
    storeLinkButton_.reset(makeLinkButton("store", 0x444444, 10.0f));
    secondSocialLinkButton_.reset(makeLinkButton("secondSocial", 0x666666, 50.0f));
    firstSocialLinkButton_.reset(makeLinkButton("firstSocial", 0x888888, 90.0f));

    // 7. A first start without players asks for one.
    if (firstBuild && Profile::currentPlayerName().empty() && Profile::allPlayerNames().empty()) {
        onProfilesClicked(nullptr);
    }
    firstBuild = false;
}

LabelButton* GameMainMenu::makeMenuButton(const char* text, void (GameMainMenu::*handler)(Event*), float y) {
    const ScreenLook look = menuLook("menuButton", "self");
    const ScreenLook label = menuLook("menuButton", "label");
    auto* button = new LabelButton();
    button->setName(text);
    const float w = look.number("w", 120.0f), h = look.number("h", 40.0f);
    button->setChildColorAlpha(UIComponent::kBackgroundId, look.rgb("color", 0xFF0000), look.number("a", 1.0f), w, h);
    button->setChildText(UIComponent::kLabelId, text, label.text("font", "Arial.ttf"), int32_t(label.number("size", 8.0f)),
                         label.rgb("color", 0xFFFFFF));
    // Centred (the text field's code 6).
    button->setLabelAlignment(6);
    button->addEventListener(Button::CLICKED, SpecificFunctor<GameMainMenu, Event*>(this, handler));
    button->setPosition(look.number("x", 10.0f), y, 0.0f);
    addChild(button);
    return button;
}

Button* GameMainMenu::makeLinkButton(const char* name, int32_t rgb, float x) {
    const ScreenLook look = menuLook("linkButton", name);
    auto* button = new Button();
    button->setName(name);
    const float side = look.number("w", 30.0f);
    button->setChildColorAlpha(UIComponent::kBackgroundId, look.rgb("color", rgb), 1.0f, side, side);
    button->addEventListener(Button::CLICKED,
                             SpecificFunctor<GameMainMenu, Event*>(this, &GameMainMenu::onLinkClicked));
    button->setPosition(x, look.number("y", 10.0f), 0.0f);
    addChild(button);
    return button;
}

// --- The buttons ------------------------------------------------------------------------------------

void GameMainMenu::onPlayClicked(Event*) {
    // A refused request leaves the menu; the next press asks again.
    if (KeldApplication* application = KeldApplication::current()) application->setState(kPlayState);
}

void GameMainMenu::onOptionsClicked(Event*) {
    auto* window = new GameOptionsWindow();
    window->openMode = 3;
    window->destroyOnClose = 1;
    addWindow(window);
    window->open(true, -1);
}

void GameMainMenu::onProfilesClicked(Event*) {
    GamePlayersWindow* players = playersWindow_.get();
    if (!players) {
        players = new GamePlayersWindow();
        addWindow(players);
        playersWindow_.reset(players);
    }
    openWindow(players, 1, true);
}

void GameMainMenu::setGreeting(const std::string& name) {
    TextField* greeting = greetingText_.get();
    if (!greeting) return;
    greeting->setText("Hello " + (name.empty() ? std::string("Guest") : name) + "!");
    const float margin = menuLook("greeting", "self").number("margin", 10.0f);
    greeting->setPosition(width - margin - greeting->getTextWidth(false), margin, greeting->z);
}

// --- The links ------------------------------------------------------------------------------------------

void GameMainMenu::onLinkClicked(Event* event) {
    const EventDispatcher* sender = event ? event->target : nullptr;
    if (sender && sender == static_cast<EventDispatcher*>(firstSocialLinkButton_.get())) {
        quitTarget = 0;
    } else if (sender && sender == static_cast<EventDispatcher*>(storeLinkButton_.get())) {
        quitTarget = 2;
    } else {
        quitTarget = 1;
    }
    keld::showConfirm(kLinkConfirmText, SpecificFunctor<GameMainMenu, Event*>(this, &GameMainMenu::onLinkConfirmed), -1);
}

void GameMainMenu::onLinkConfirmed(Event*) {
    INetworking* networking = INetworking::getInstance();
    if (!networking) return;
    if (quitTarget == 0) {
        networking->openSocialPage();
    } else if (quitTarget == 2) {
        networking->openDeveloperPage();
    } else if (quitTarget == 1) {
        networking->openSocialLink();
    }
}

}  // namespace keld
