#include "game/windows/kit/SVConfirmWindow.h"

#include <algorithm>

#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVAlertWindow.h"
#include "game/windows/kit/DialogParts.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace svconfirm {

constexpr int32_t kOpenMode = 4;

void setAlpha(DisplayObject& object, float alpha) {
    object.alpha = alpha;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

void playUnlessPlaying(const char* sound) {
    if (!SoundManager::isPlaying(sound, false)) uiSounds().play(sound);
}

}  // namespace svconfirm
}  // namespace

SVConfirmWindow::SVConfirmWindow() {
    className_ = "SVConfirmWindow";
    openMode = svconfirm::kOpenMode;
    const bool closeOnYes = closeOnConfirm, closeOnNo = closeOnCancel;
    setButton(kConfirmButtonId, new SVButton(true, "Yes"));
    setButton(kCancelButtonId, new SVButton(true, "No"));
    closeOnConfirm = closeOnYes;
    closeOnCancel = closeOnNo;
    // "No" left of "Yes", meeting at the centre accent.
    centerButtons = true;
    buttonGap = 0.0f;

    coverScreenWithBackdrop(*this);
    if (Button* close = getCloseButton()) close->setVisible(0);
    TextField* message = messageField.get();
    if (message) message->setStyle(SVAlertWindow::kMessageStyle);

    auto* titleText = new TextField("mapTitle", 0);
    addChild(titleText);
    titleLabel.reset(titleText);
    Sprite* underlay = addTitleUnderlay(*this);
    titleUnderlay.reset(underlay);

    auto* ornaments = new DisplayObject();
    Button* yes = getConfirmButton();
    Button* no = getCancelButton();
    const float bw = yes ? yes->width : 0.0f;
    for (int i = 0; i < 3; ++i) {
        auto* accent = new Sprite("diamond_accent", 0.0f, 0.0f);
        const float offsets[] = {0.0f, -bw, bw};
        accent->setPosition(offsets[i] - accent->width * 0.5f, -accent->height * 0.5f, accent->z);
        ornaments->addChild(accent);
        if (i == 1 && no) gameState().registerEnvironmentPane(no, accent);
        if (i == 2 && yes) gameState().registerEnvironmentPane(yes, accent);
    }
    addChild(ornaments);
    accents.reset(ornaments);
    if (yes) yes->setPromptPlacement(3, 6, 0.0f, 0.0f, 1.0f);

    Sprite* strip = addDimBand(*this, message);
    band.reset(strip);
    layout();
}

SVConfirmWindow::~SVConfirmWindow() {
    if (Button* no = getCancelButton()) gameState().unregisterEnvironmentPane(no);
    if (Button* yes = getConfirmButton()) gameState().unregisterEnvironmentPane(yes);
}

void SVConfirmWindow::layout() {
    ConfirmWindow::layout();
    TextField* message = messageField.get();
    Sprite* strip = band.get();
    if (!message || !strip) return;
    const float w = width, h = height;
    message->width = w * 0.75f;
    message->invalidateAnimated(AnimatedProperty::Dimension);
    const float textHeight = message->getTextHeight(false);
    const float mx = message->alignX == 6 ? (w - w * 0.75f) * 0.5f + messageOffsetX
                                          : (w - message->getTextWidth(false)) * 0.5f + messageOffsetX;
    float my = (h - textHeight) * 0.5f + messageOffsetY;

    const SafeAreaBounds& bounds = safeAreaBounds();
    const float bandHeight = std::max(0.4f * h, textHeight + 60.0f);
    strip->setDimensions(bounds.getScreenWidth(), bandHeight);
    const float bandY = (h - bandHeight) * 0.5f;
    strip->setPosition(-bounds.getX(), bandY, strip->z);
    for (Button* button : {getConfirmButton(), getCancelButton()}) {
        if (button) button->setPosition(button->x, bandY, button->z);
    }

    TextField* titleText = titleLabel.get();
    float titleX = 0.0f, titleY = 0.0f, titleWidth = 0.0f;
    if (titleText) {
        titleText->sizeToText();
        titleWidth = titleText->width;
        titleX = (w - titleWidth) * 0.5f;
        titleY = bandY + bandHeight - titleText->getTextHeight(false) * 0.5f + 3.0f;
        titleText->setPosition(titleX, titleY, titleText->z);
    }
    if (Sprite* underlay = titleUnderlay.get()) {
        svconfirm::setAlpha(*underlay, titleText && !titleText->getText().empty() ? 1.0f : 0.0f);
        underlay->setPosition(titleX + titleWidth * 0.5f, titleY - underlay->height * 0.5f - 5.0f, underlay->z);
    }
    if (DisplayObject* ornaments = accents.get()) {
        Button* yes = getConfirmButton();
        ornaments->setPosition(w * 0.5f, yes ? yes->y : bandY, ornaments->z);
    }
    if (Layout* row = infoRow.get()) {
        my += 30.0f;
        row->setPosition((w - row->width) * 0.5f, my - 20.0f - row->height, row->z);
    }
    message->setPosition(mx, my, message->z);
}

void SVConfirmWindow::removeInfoRow() {
    if (Layout* row = infoRow.get()) {
        row->removeFromParent();
        row->destroy(true);
    }
    infoRow.reset(nullptr);
}

void SVConfirmWindow::onOpened() {
    TextField* message = messageField.get();
    if (message) message->disableCharColors();
    if (getMessage().find(kCollectQuestion) != std::string::npos) uiSounds().play(kCollectSound);
    else svconfirm::playUnlessPlaying(kOpenSound);
    hideNotifications(0.25f);
    ConfirmWindow::onOpened();
    removeInfoRow();
    if (auto* yes = dynamic_cast<LabelButton*>(getConfirmButton())) yes->setText("Yes");
    layout();
}

void SVConfirmWindow::onClosed() {
    svconfirm::playUnlessPlaying(kOpenSound);
    ConfirmWindow::onClosed();
    if (pausedByWindow) GamePauseWindow::resumeGame();
    pausedByWindow = false;
    GameTutorialCue::dismissCue(kDismissedCue, false, 0.0f);
    refreshBuildPanes();
}

void SVConfirmWindow::finishClose(Event* event) {
    Window::finishClose(event);
    setTitle("");
}

void SVConfirmWindow::pauseWhileOpen() {
    // One pause for the one resume of the close.
    if (pausedByWindow) return;
    GamePauseWindow::pauseGame();
    pausedByWindow = true;
}

void SVConfirmWindow::showBalance(const std::string& currencyStyle) {
    Layout* row = infoRow.get();
    if (!row) {
        row = new Layout(1, 0.0f, 0.0f);
        addChild(row);
        infoRow.reset(row);
    }
    gameState().showCurrencyAmount(row, currencyStyle, nullptr);
    TextField* message = messageField.get();
    auto* lead = new TextField(message ? message->styleName : std::string(SVAlertWindow::kMessageStyle), 0);
    lead->setAlign(2, -1);
    lead->setText("You have ");
    lead->sizeToText();
    lead->setPosition(lead->x, lead->y - 3.0f, lead->z);
    row->addChildAt(lead, 0);
    row->arrange();
    layout();
}

void SVConfirmWindow::setTitle(const std::string& text) {
    if (TextField* titleText = titleLabel.get()) titleText->setText(text);
    layout();
}

}  // namespace keld
