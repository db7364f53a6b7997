#include "game/windows/kit/SVAlertWindow.h"

#include <algorithm>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/DialogParts.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace svalert {

constexpr int32_t kOpenMode = 4;
constexpr float kTouchArea = 999999.0f;
constexpr int kPadA = 0, kPadB = 1, kPadPause = 10;
constexpr const char* kAccent = "diamond_accent";

void setBox(DisplayObject& object, float w, float h) {
    object.width = w;
    object.height = h;
    object.invalidateAnimated(AnimatedProperty::Dimension);
}

void setAlpha(DisplayObject& object, float alpha) {
    object.alpha = alpha;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace svalert
}  // namespace

void refreshBuildPanes() {
    battleHud().refreshOpenPanes(1, -1);
    battleHud().refreshOpenPanes(5, -1);
}

SVAlertWindow::SVAlertWindow() {
    className_ = "SVAlertWindow";
    openMode = svalert::kOpenMode;
    coverScreenWithBackdrop(*this);
    setChildColorAlpha(kCloseButtonId, 0xaa0000, 0.0f, svalert::kTouchArea, svalert::kTouchArea);
    if (Button* close = getCloseButton()) {
        close->setPivotAlign(6, 6, -1);
        close->setPosition(width * 0.5f, height * 0.5f, close->z);
    }
    TextField* message = messageField.get();
    if (message) message->setStyle(kMessageStyle);

    auto* titleText = new TextField("mapTitle", 0);
    addChild(titleText);
    title.reset(titleText);
    Sprite* underlay = addTitleUnderlay(*this);
    titleUnderlay.reset(underlay);
    auto* line = new TextField("description", 0);
    line->setAlign(6, -1);
    addChild(line);
    description.reset(line);

    Sprite* band = addDimBand(*this, message);
    dimBand.reset(band);
    layout();
}

SVAlertWindow::~SVAlertWindow() {
    if (SVButton* button = continueButton.get()) gameState().unregisterEnvironmentPane(button);
}

void SVAlertWindow::layout() {
    Window::layout();
    TextField* message = messageField.get();
    Sprite* band = dimBand.get();
    if (!message || !band) return;
    const float w = width, h = height;
    svalert::setBox(*message, w * 0.75f, message->height);
    const float textHeight = message->getTextHeight(false);
    const float mw = message->alignX == 6 ? message->width : message->getTextWidth(false);
    float my = (h - textHeight) * 0.5f + messageOffsetY;
    const float mx = (w - mw) * 0.5f + messageOffsetX;

    TextField* line = description.get();
    const bool hasDescription = line && !line->getText().empty();
    const float bandHeight = std::max(h * 0.4f, textHeight + (hasDescription ? 40.0f : 20.0f));
    const SafeAreaBounds& bounds = safeAreaBounds();
    band->setDimensions(bounds.getScreenWidth(), bandHeight);
    const float bandY = (h - bandHeight) * 0.5f;
    band->setPosition(-bounds.getX(), bandY, band->z);

    TextField* titleText = title.get();
    Sprite* underlay = titleUnderlay.get();
    float titleX = 0.0f, titleY = 0.0f, titleWidth = 0.0f;
    if (titleText) {
        titleText->sizeToText();
        titleWidth = titleText->width;
        titleX = (w - titleWidth) * 0.5f;
        titleY = bandY + bandHeight - titleText->getTextHeight(false) * 0.5f + 3.0f;
        titleText->setPosition(titleX, titleY, titleText->z);
    }
    const bool titled = titleText && !titleText->getText().empty();
    if (underlay) {
        svalert::setAlpha(*underlay, titled ? 1.0f : 0.0f);
        underlay->setPosition(titleX + titleWidth * 0.5f, titleY - underlay->height * 0.5f - 5.0f, underlay->z);
    }
    if (line) {
        const bool shown = titled && hasDescription && underlay;
        svalert::setAlpha(*line, shown ? 1.0f : 0.0f);
        if (shown) {
            line->sizeToText();
            svalert::setBox(*line, titleWidth, line->height);
            underlay->setPosition(underlay->x, underlay->y - 5.0f, underlay->z);
            line->setPosition((w - titleWidth) * 0.5f, underlay->y - line->getTextHeight(false) * 0.5f, line->z);
            my += 10.0f;
        }
    }
    message->setPosition(mx, my, message->z);

    if (SVButton* button = continueButton.get()) {
        button->setPosition(w * 0.5f, bandY, button->z);
        if (DisplayObject* accents = continueAccents.get()) accents->setPosition(w * 0.5f, bandY, accents->z);
    }
    if (Layout* price = priceLayout.get()) {
        const float m = my + textHeight;
        const float bandTop = bandY + bandHeight;
        price->setPosition((w - price->width) * 0.5f, m + (bandTop - m - price->height) * 0.5f, price->z);
    }
    if (Sprite* image = picture.get()) {
        const float top = titleText ? titleY : bandY + bandHeight;
        image->setPosition(w * 0.5f, top + image->height * 0.5f + 5.0f, image->z);
    }
}

void SVAlertWindow::removeDecorations() {
    if (SVButton* button = continueButton.get()) {
        gameState().unregisterEnvironmentPane(button);
        button->destroy(true);
    }
    if (DisplayObject* accents = continueAccents.get()) accents->destroy(true);
    continueButton.reset(nullptr);
    continueAccents.reset(nullptr);
    if (Layout* price = priceLayout.get()) {
        price->removeFromParent();
        price->destroy(true);
    }
    priceLayout.reset(nullptr);
    if (Sprite* image = picture.get()) image->destroy(true);
    picture.reset(nullptr);
}

void SVAlertWindow::onOpened() {
    if (TextField* message = messageField.get()) {
        message->disableCharColors();
        message->setStyle(kMessageStyle);
    }
    removeDecorations();
    if (Button* close = getCloseButton()) close->setInputEnabled(true);
    hideNotifications(-1.0f);
    Window::onOpened();
}

void SVAlertWindow::onClosed() {
    Window::onClosed();
    if (pausedByAlert) GamePauseWindow::resumeGame();
    pausedByAlert = false;
    refreshBuildPanes();
}

void SVAlertWindow::finishClose(Event* event) {
    Window::finishClose(event);
    setTitle("");
    setDescription("", 0xffffff);
}

void SVAlertWindow::pauseGame() {
    // A second pause would outlive the close, which gives one back.
    if (pausedByAlert) return;
    GamePauseWindow::pauseGame();
    pausedByAlert = true;
}

void SVAlertWindow::setPrice(const std::string& name, const GameCurrencyAmount* amount) {
    Layout* price = priceLayout.get();
    if (!price) {
        price = new Layout(1, 0.0f, 0.0f);
        addChild(price);
        priceLayout.reset(price);
    }
    std::string font = name;
    if (amount) amount->writeToLabel(price, font, 6, 0xffffff, true, true, "", 0.0f, 3.0f, 3.0f, -1);
    else gameState().showCurrencyAmount(price, name, nullptr);
    layout();
}

void SVAlertWindow::setTitle(const std::string& text) {
    if (TextField* titleText = title.get()) titleText->setText(text);
    layout();
}

void SVAlertWindow::setDescription(const std::string& text, int32_t color) {
    if (TextField* line = description.get()) {
        line->setText(text);
        line->setColorHex(color);
    }
    layout();
}

void SVAlertWindow::useSmallMessage() {
    if (TextField* message = messageField.get()) message->setStyle(kSmallMessageStyle);
    layout();
}

void SVAlertWindow::addContinueButton() {
    if (continueButton.get()) return;
    if (Button* close = getCloseButton()) close->setInputEnabled(false);
    auto* button = new SVButton(true, "Continue");
    button->setPivotAlign(6, 6, -1);
    button->setPromptPlacement(1, 6, 0.0f, 0.0f, 1.0f);
    button->setInputAction(legacyInputName(svalert::kPadA));
    button->setPromptAction(legacyInputName(svalert::kPadA), false);
    button->addInputAction(legacyInputName(svalert::kPadB));
    button->addInputAction(legacyInputName(svalert::kPadPause));
    button->addEventListener(Button::CLICKED, SpecificFunctor<Window, Event*>(this, &Window::onCloseButton));
    addChild(button);
    continueButton.reset(button);

    auto* accents = new DisplayObject();
    const float bw = button->width;
    for (int side = 0; side < 2; ++side) {
        auto* accent = new Sprite(svalert::kAccent, 0.0f, 0.0f);
        const float x = (side == 0 ? -bw * 0.5f : bw * 0.5f) - accent->width * 0.5f;
        accent->setPosition(x, -accent->height * 0.5f, accent->z);
        accents->addChild(accent);
        if (side == 0) gameState().registerEnvironmentPane(button, accent);
    }
    addChild(accents);
    continueAccents.reset(accents);
    layout();
}

void SVAlertWindow::setPicture(const std::string& frame) {
    if (Sprite* old = picture.get()) old->destroy(true);
    picture.reset(nullptr);
    if (frame.empty()) return;
    auto* image = new Sprite(frame, 0.0f, 0.0f);
    image->setPivotAlign(6, 6, -1);
    addChild(image);
    picture.reset(image);
    layout();
}

}  // namespace keld
