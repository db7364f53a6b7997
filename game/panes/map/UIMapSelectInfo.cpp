// The map pane's information panel and travel: the panel over the middle of
// the map with the selected land's name, its text (status, mission,
// rewards), Back and Travel; the tutorial hint while nothing is selected;
// and Travel itself, which makes the land and its level current and asks
// for the battle state, zooming the map out only once that was taken.
#include <string>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "engine/ui/windows/Window.h"
#include "framework/levels/GameLevel.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/common/TravelFromMap.h"
#include "game/panes/map/LandInfoText.h"
#include "game/panes/map/UIMapSelect.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVWindow.h"

namespace keld {

namespace {
namespace mapselectinfo {

constexpr float kPanelWidth = 320.0f;
constexpr float kPanelHeight = 255.0f;
constexpr int32_t kDimColour = 0x303034;
constexpr float kDimAlpha = 0.85f;
constexpr float kDimSize = 99999.0f;
constexpr float kBandAlpha = 0.4f;
constexpr float kBandHeightFactor = 0.75f;
constexpr float kUnderlayInset = 15.0f;
constexpr float kSpacing = 5.0f;
constexpr float kTextPaneInsetX = 10.0f;
constexpr float kTextPaneInsetY = 60.0f;
constexpr int32_t kHitAreaColour = 0xFFFF00;
constexpr int32_t kBackgroundId = 1000;
constexpr int32_t kStatusColour = 0xA37878;
constexpr int32_t kRewardsColour = 0x9AD692;
constexpr float kFadeTime = 0.2f;
constexpr float kTextScrollTime = 0.6f;
constexpr float kCloseButtonPause = 0.1f;
constexpr float kZoomScale = 1.5f;
constexpr float kZoomTime = 0.4f;
constexpr int kEaseIn = 1;
constexpr int kEaseOut = 2;
// Legacy pad buttons: A, B, Pause.
constexpr int kLegacyA = 0;
constexpr int kLegacyB = 1;
constexpr int kLegacyPause = 10;
// Prompt anchors: left or right edge, vertical centre.
constexpr int32_t kAnchorLeft = 2;
constexpr int32_t kAnchorRight = 3;
constexpr int32_t kAnchorCentre = 6;
constexpr uint8_t kPromptVariant = 1;
constexpr int32_t kMapTutorialCue = 18;
constexpr int32_t kMapHintKind = 103;
constexpr float kMapHintSeconds = 999999.0f;
constexpr int kBattleState = 5980;
// No registered record has it: no land is current.
constexpr int32_t kNoLand = -1;
constexpr const char* kOpenSound = "menu_button_open.wav";
constexpr const char* kMapHint =
    "Choose a land and travel there. If you complete the mission, you will take the land and establish an "
    "outpost, earning bonus rewards as long as you own it.";
constexpr const char* kDefendCastle = "We must defend our main castle!";
constexpr const char* kRefusalSounds[] = {"Notifications - 07a.wav", "Notifications - 07b.wav",
                                          "Notifications - 07c.wav"};

// Played on every selection: one string for its name, not one a play.
const std::string& openSoundName() {
    static const std::string name(kOpenSound);
    return name;
}

// The panel's text parts, kept from one selection to the next so a refill
// reuses their buffers (game thread only, as the panel is).
LandInfoText& panelText() {
    static LandInfoText text;
    return text;
}

SVButton* panelButton(UIMapSelect* pane, const char* label, int pad, int32_t anchor, void (UIMapSelect::*onClick)(Event*)) {
    auto* button = new SVButton(true, label);
    button->setPromptPlacement(anchor, kAnchorCentre, 0.0f, 0.0f, 1.0f);
    button->setInputActionWithVariant(legacyInputName(pad), kPromptVariant);
    button->clickSound = kOpenSound;
    button->addEventListener(Button::CLICKED, SpecificFunctor(pane, onClick));
    return button;
}

// The window whose close button shares the pad's B with Back: the pane's
// holder (the map window is a game window).
Button* windowCloseButton(const UIMapSelect& pane) {
    auto* window = dynamic_cast<SVWindow*>(pane.parent);
    return window ? window->getCloseButton() : nullptr;
}

// While the notice column has the pad's focus, it goes back to the markers.
void focusMarkers(UIMapSelect& pane) {
    if (!pane.noticeFocus || !pane.markerFocus || !pane.noticeFocus->isActive()) return;
    pane.markerFocus->activate(false, false);
    pane.noticeFocus->deactivate();
}

}  // namespace mapselectinfo
}  // namespace

void UIMapSelect::buildLandInfo() {
    using namespace mapselectinfo;
    infoPanel = new DisplayObject();
    infoPanel->width = kPanelWidth;
    infoPanel->height = kPanelHeight;
    infoPanel->setInputEnabled(false);
    infoPanel->alpha = 0.0f;
    addChild(infoPanel);

    // Covers the screen behind the panel and keeps its touches from the map.
    auto* dim = new Button();
    dim->setChildColorAlpha(kBackgroundId, kDimColour, kDimAlpha, kDimSize, kDimSize);
    dim->setPivotAlign(kAnchorCentre, kAnchorCentre, -1);
    dim->setPosition(kPanelWidth * 0.5f, kPanelHeight * 0.5f, 0.0f);
    infoPanel->addChild(dim);

    panelBand = new Sprite();
    panelBand->setColorHex(0x000000, kBandAlpha);
    panelBand->width = width;
    panelBand->height = kPanelHeight * kBandHeightFactor;
    infoPanel->addChild(panelBand);
    infoPanel->width = panelBand->width;
    infoPanel->height = panelBand->height;
    // From the screen's left edge, across the whole raw screen width.
    if (const IUIBounds* bounds = uiBounds()) {
        panelBand->width = bounds->getScreenWidth();
        panelBand->x = -bounds->getX();
    }

    panelUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    panelUnderlay->width *= 0.5f;
    panelUnderlay->setPivotAlign(kAnchorCentre, kAnchorCentre, -1);
    panelUnderlay->setPosition(infoPanel->width * 0.5f,
                               panelBand->height - panelUnderlay->height * 0.5f - kUnderlayInset, 0.0f);
    infoPanel->addChild(panelUnderlay);

    panelColumn = new Layout(0, 0.0f, kSpacing);
    panelColumn->order = Layout::kOrderMirrored;
    panelColumn->childScale = 0;
    panelColumn->setPosition(0.0f, kSpacing, 0.0f);
    infoPanel->addChild(panelColumn);

    textColumn = new Layout(0, 0.0f, kSpacing);
    textColumn->order = Layout::kOrderMirrored;

    const float paneWidth = infoPanel->width - kTextPaneInsetX;
    textPane = new ScrollPane(paneWidth, panelBand->height - kTextPaneInsetY);
    textPane->passPress = true;
    textPane->passRelease = true;
    textPane->passTap = true;
    textPane->showScrollBars = false;
    // An invisible hit area of the pane's size.
    textPane->setChildColorAlpha(kBackgroundId, kHitAreaColour, 0.0f, textPane->width, textPane->height);
    textPane->setContent(textColumn);

    titleText = new TextField("mapTitle");
    titleText->width = textPane->width;
    infoPanel->addChild(titleText);

    descriptionText = new TextField("description");
    descriptionText->wordWrap = true;
    descriptionText->width = textPane->width;
    textColumn->addChild(descriptionText);

    buttonRow = new Layout(1, 0.0f, 0.0f);
    buttonRow->childScale = 0;
    backButton = mapselectinfo::panelButton(this, "Back", kLegacyB, kAnchorLeft, &UIMapSelect::clearSelection);
    buttonRow->addChild(backButton);
    travelButton = mapselectinfo::panelButton(this, "Travel", kLegacyA, kAnchorRight, &UIMapSelect::onTravel);
    buttonRow->addChild(travelButton);

    panelColumn->addChild(textPane);
    panelColumn->addChild(buttonRow);

    accentHolder = new DisplayObject();
    const float travelWidth = travelButton->width;
    Sprite* accents[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* accent = new Sprite("diamond_accent", 0.0f, 0.0f);
        accent->setPosition(float(i - 1) * travelWidth - accent->width * 0.5f, -accent->height * 0.5f, 0.0f);
        accentHolder->addChild(accent);
        accents[i] = accent;
    }
    gameState().registerEnvironmentPane(backButton, accents[0]);
    gameState().registerEnvironmentPane(travelButton, accents[2]);
    infoPanel->addChild(accentHolder);
}

void UIMapSelect::releaseLandInfo() {
    if (travelButton) gameState().unregisterEnvironmentPane(travelButton);
    if (backButton) gameState().unregisterEnvironmentPane(backButton);
}

void UIMapSelect::refreshLandInfo() {
    if (!infoPanel) return;
    if (findMapLand(selectedLandId)) {
        showLandInfo();
        hideNotifications(-1.0f);
    } else {
        hideLandInfo(false);
        if (GameTutorialCue::isCueActive(mapselectinfo::kMapTutorialCue)) {
            showNotification(mapselectinfo::kMapHint, mapselectinfo::kMapHintKind, mapselectinfo::kMapHintSeconds);
        }
    }
    layoutLandInfo();
}

void UIMapSelect::hideLandInfo(bool thenShow) {
    using namespace mapselectinfo;
    if (!infoPanel) return;
    if (infoPanel->isInputEnabled()) {
        focusMarkers(*this);
        FocusManager::pushActive();
        infoPanel->setInputEnabled(false);
        if (Button* close = windowCloseButton(*this)) {
            close->setInputAction(legacyInputName(kLegacyB));
            close->addInputAction(legacyInputName(kLegacyPause));
            // The press that closed the panel must not also close the window.
            close->setInputEnabled(false, kCloseButtonPause);
        }
    }
    Animation* fade = animateAlpha(infoPanel, kEaseOut, 0, kFadeTime, 0.0f, 0.0f);
    if (thenShow && fade) {
        fade->events().addEventListener(Animation::EVENT_FINISHED,
                                        SpecificFunctor(this, &UIMapSelect::showLandInfo));
    }
}

void UIMapSelect::showLandInfo() {
    using namespace mapselectinfo;
    MapLandData* land = findMapLand(selectedLandId);
    if (!land || !infoPanel) return;
    if (!infoPanel->isInputEnabled()) {
        focusMarkers(*this);
        FocusManager::popActive();
        infoPanel->setInputEnabled(true);
        if (Button* close = windowCloseButton(*this)) close->setInputAction(std::string());
    }
    animateAlpha(infoPanel, kEaseOut, 0, kFadeTime, 1.0f, 0.0f);
    uiSounds().play(openSoundName());
    titleText->setText(land->name);
    titleText->height = titleText->getTextHeight(false);

    const bool open = isTravelOpen(*land);
    travelButton->alpha = open ? 1.0f : 0.5f;
    travelButton->setInputEnabled(open);

    LandInfoText& info = panelText();
    buildLandInfoText(*land, info);
    descriptionText->disableCharColors();
    descriptionText->setText(info.text);
    descriptionText->height = descriptionText->getTextHeight(false);
    if (info.statusUnderAttack && !info.status.empty()) {
        descriptionText->setSubstringColor(info.status, kStatusColour, 0, 0);
    }
    if (!info.rewards.empty()) descriptionText->setSubstringColor(info.rewards, kRewardsColour, 0, 0);

    panelColumn->alignment = Layout::kAlignCentre;
    titleText->setAlign(Layout::kAlignCentre, -1);
    descriptionText->setAlign(Layout::kAlignCentre, -1);
    panelBand->scaleX = 1.0f;
    panelUnderlay->scaleX = 1.0f;
    infoPanel->setPosition((width - infoPanel->width) * 0.5f, (height - infoPanel->height) * 0.5f, 0.0f);
    layoutLandInfo();
    textPane->scrollTo(-1, 0.0f, textPane->height, 0.0f, 0.0f);
    textPane->scrollTo(-1, 0.0f, 0.0f, kTextScrollTime, 0.0f);
}

void UIMapSelect::layoutLandInfo() {
    if (!infoPanel) return;
    textColumn->arrange();
    textPane->layout();
    panelColumn->arrange();
    titleText->setPosition((infoPanel->width - titleText->width) * 0.5f,
                           infoPanel->height - titleText->getTextHeight(false) * 0.5f + 2.0f, 0.0f);
    panelColumn->setPosition((infoPanel->width - panelColumn->width) * 0.5f, -travelButton->height * 0.5f, 0.0f);
    // Scrolling only when the text is taller than the pane.
    textPane->setInputEnabled(textColumn->height > textPane->height);
    accentHolder->setPosition(panelColumn->x + buttonRow->x + buttonRow->width * 0.5f,
                              panelColumn->y + buttonRow->y + buttonRow->height * 0.5f, 0.0f);
}

void UIMapSelect::onTravel(Event*) {
    using namespace mapselectinfo;
    if (selectedLandId == -1) return;
    MapLandData* land = findMapLand(selectedLandId);
    if (!land) return;
    GameGlobals& g = gameGlobals();
    int32_t level = -1;
    if (land->type == MapLandData::kCastleLand) {
        if (g.testNameMode) {
            if (levelSelectHook) levelSelectHook(*land);
            return;
        }
        level = travelLevelOf(*land);
    } else {
        if (isTravelRefused(*land)) {
            uiSounds().play(kRefusalSounds[localRandomInt(0, 2)]);
            showAlert(kDefendCastle, -1);
            return;
        }
        // Pad A reaches the button through its binding even while its input
        // is off: a land that may not be entered is checked again here.
        if (!isTravelOpen(*land)) return;
        level = travelLevelOf(*land);
    }
    if (level < 0) return;
    KeldApplication* app = KeldApplication::current();
    if (!app) return;

    // The level, the land and the flag are what the battle state and the
    // top layer's transition read as the request is made. The land is set
    // through the game state so a land mirroring the castle takes copies of
    // its buildings.
    const int32_t previousLevel = GameLevel::currentLevelType();
    const MapLandData* previousLand = gameState().currentMapLand();
    const int32_t previousLandId = previousLand ? previousLand->type : kNoLand;
    GameLevel::setCurrentLevel(level);
    gameState().setCurrentMapLand(land->type);
    setTravelFromMap(true);
    if (!app->setState(kBattleState)) {
        // Refused during a transition: the map stays as it was, and Travel
        // can be pressed again.
        GameLevel::setCurrentLevel(previousLevel);
        gameState().setCurrentMapLand(previousLandId);
        setTravelFromMap(false);
        return;
    }
    GameTutorialCue::dismissCue(kMapTutorialCue, false, 0.0f);
    if (infoPanel->isInputEnabled()) FocusManager::pushActive();
    animateProperty(this, animatedScale(0), kZoomScale, kZoomTime, kEaseIn, 0.0f, AnimatedProperty::Scale);
    animateProperty(this, animatedScale(1), kZoomScale, kZoomTime, kEaseIn, 0.0f, AnimatedProperty::Scale);
    animateAlpha(this, kEaseOut, 0, kZoomTime, 0.0f, 0.0f);
}

}  // namespace keld
