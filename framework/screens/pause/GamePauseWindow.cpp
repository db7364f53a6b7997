// The pause window: building, its buttons, the options window, leaving.
#include "framework/screens/pause/GamePauseWindow.h"

#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/screens/options/GameOptionsWindow.h"

namespace keld {

namespace {

constexpr std::string_view kPauseDocument = "pause";
constexpr std::string_view kPauseLookScene = "pause_look";

ScreenLook pauseLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kPauseDocument, kPauseLookScene, templateName, part);
}

// The top layer's window stack, where the options window lives.
UILayer2D* pauseTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

}  // namespace

GamePauseWindow::GamePauseWindow() {
    // 1.
    className_ = "GamePauseWindow";
    width = 480.0f;
    height = 320.0f;
    openMode = 1;
    // 2-3. Every pause window starts the published pause at 0.
    applicationEvents().addIntProperty(kPausedProperty, 0, true);
    setConfirmMessage(kRetryConfirmKey, "Are you sure you want to retry?");
    setConfirmMessage(kQuitConfirmKey, "Are you sure you want to quit?");
    // 4.
    instance = this;

    // 5. A share of the screen; no visible close button.
    const float share = pauseLook("pauseWindow", "self").number("share", 0.75f);
    const SafeAreaBounds& bounds = safeAreaBounds();
    const ScreenLook back = pauseLook("pauseWindow", "background");
    setChildColorAlpha(kBackgroundId, back.rgb("color", 0x222222), back.number("a", 1.0f), bounds.getWidth() * share,
                       bounds.getHeight() * share);
    setSize(bounds.getWidth() * share, bounds.getHeight() * share);
    // Centred now: a layer opening it without animation leaves it where it is.
    const Vector2 centre = centredPosition();
    setPosition(centre.x, centre.y, z);
    if (DisplayObject* close = getChildById(kCloseButtonId)) {
        // Hidden rather than transparent: a transparent child takes no input,
        // and this button carries the cancel action that closes the window.
        const float closeAlpha = pauseLook("pauseWindow", "closeButton").number("a", 0.0f);
        if (closeAlpha > 0.0f) {
            close->alpha = closeAlpha;
            close->invalidateAnimated(AnimatedProperty::Alpha);
        } else {
            close->hide();
        }
    }

    // The window's title, at its top.
    const ScreenLook title = pauseLook("pauseWindow", "title");
    setChildText(kTitleId, title.text("text", "Paused"), title.text("font", "Arial.ttf"),
                 int32_t(title.number("size", 12.0f)), title.rgb("color", 0xFFFFFF));
    if (TextField* field = getTitleField()) {
        // Across the window between its margins, centred: a field without a
        // width draws nothing.
        field->width = width - 2.0f * marginX;
        field->invalidateAnimated(AnimatedProperty::Dimension);
        field->setAlign(6, -1);
        field->setText(title.text("text", "Paused"));
    }
    layout();

    // 6-7. The buttons, centred, from above the middle downwards.
    const ScreenLook button = pauseLook("pauseButton", "self");
    const float buttonWidth = button.number("w", 120.0f);
    const float buttonHeight = button.number("h", 40.0f);
    const float gap = button.number("gap", 5.0f);
    const float x = width * 0.5f - buttonWidth * 0.5f;
    float y = height * 0.5f + button.number("top", 45.0f);
    resumeButton_.reset(makeButton("Resume", &GamePauseWindow::onResumeClicked, x, y));
    y -= buttonHeight + gap;
    optionsButton_.reset(makeButton("Options", &GamePauseWindow::onOptionsClicked, x, y));
    y -= buttonHeight + gap;
    retryButton_.reset(makeButton("Retry", &GamePauseWindow::onRetryClicked, x, y));
    y -= buttonHeight + gap;
    quitButton_.reset(makeButton("Quit", &GamePauseWindow::onQuitClicked, x, y));
}

LabelButton* GamePauseWindow::makeButton(const char* text, void (GamePauseWindow::*handler)(Event*), float x,
                                         float y) {
    const ScreenLook look = pauseLook("pauseButton", "self");
    const ScreenLook label = pauseLook("pauseButton", "label");
    auto* button = new LabelButton();
    button->setName(text);
    button->setChildColorAlpha(kBackgroundId, look.rgb("color", 0x555555), look.number("a", 1.0f),
                               look.number("w", 120.0f), look.number("h", 40.0f));
    button->setChildText(kLabelId, text, label.text("font", "Arial.ttf"), int32_t(label.number("size", 8.0f)),
                         label.rgb("color", 0xFFFFFF));
    // Centred (the text field's code 6).
    button->setLabelAlignment(6);
    button->addEventListener(Button::CLICKED, SpecificFunctor<GamePauseWindow, Event*>(this, handler));
    button->setPosition(x, y, 0.0f);
    addChild(button);
    return button;
}

GamePauseWindow::~GamePauseWindow() {
    const bool quitting = isQuitRequested();
    // 1. Closed and released with its layer's stack, not left behind there.
    if (GameOptionsWindow* options = optionsWindow_.get(); options && !quitting) {
        if (UILayer2D* owner = options->layer.get()) {
            if (options->isOpen()) options->close(false);
            owner->destroyWindow(options);
        }
    }
    // 2. An open pause window leaves its level of the pause.
    if (instance == this) {
        if (!quitting && isOpen()) GamePauseWindow::onClosed();
        instance = nullptr;
    }
}

void GamePauseWindow::onOpened() {
    Window::onOpened();
    pauseGame();
}

void GamePauseWindow::onClosed() {
    Window::onClosed();
    resumeGame();
}

void GamePauseWindow::closeNow(bool animated) { Window::close(animated); }

void GamePauseWindow::onResumeClicked(Event*) { close(true); }

void GamePauseWindow::onRetryClicked(Event*) {
    showConfirmPrompt(kRetryConfirmKey,
                      SpecificFunctor<GamePauseWindow, Event*>(this, &GamePauseWindow::onRetryConfirmed), -1);
}

void GamePauseWindow::onRetryConfirmed(Event*) {
    // The state switch rebuilds the current screen.
    if (KeldApplication* application = KeldApplication::current()) application->setState(application->getState());
}

void GamePauseWindow::onQuitClicked(Event*) {
    showConfirmPrompt(kQuitConfirmKey,
                      SpecificFunctor<GamePauseWindow, Event*>(this, &GamePauseWindow::onQuitConfirmed), -1);
}

void GamePauseWindow::onQuitConfirmed(Event*) {
    // In a match the leave is a turn: the game application ends the match
    // once every other device holds it.
    if (GameApplication* game = GameApplication::current()) {
        game->quitMatch(kQuitMatchReason, KeldApplication::DEFAULT_STATE);
        return;
    }
    IGameNetwork::instance()->endMatch(kQuitMatchReason);
    if (KeldApplication* application = KeldApplication::current()) {
        application->setState(KeldApplication::DEFAULT_STATE);
    }
}

void GamePauseWindow::onOptionsClicked(Event*) {
    GameOptionsWindow* options = optionsWindow_.get();
    if (!options) {
        UILayer2D* top = pauseTopLayer();
        if (!top) top = layer.get();
        if (!top) return;
        options = new GameOptionsWindow();
        options->openMode = 3;
        top->addWindow(options);
        optionsWindow_.reset(options);
    }
    options->open(true, -1);
}

}  // namespace keld
