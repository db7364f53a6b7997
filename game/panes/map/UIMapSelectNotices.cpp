// The map pane's notice column: the summary of lands under attack with the
// list it opens and closes, the crystal rewards that slide in (and credit
// their crystals) whenever the markers are built, and the treasure found.
// refreshLands inserts the reward and treasure banners and fades them in;
// a reward banner schedules its own credit and its fade-out here, from the
// column index it is about to take.
#include <cstdio>
#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/panes/map/UIMapSelect.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVWindow.h"

namespace keld {

namespace {
namespace mapnotices {

constexpr float kBannerWidth = 240.0f;
constexpr float kBannerHeight = 30.0f;
constexpr float kBannerShift = 25.0f;
constexpr int32_t kBackgroundId = 1000;
constexpr int32_t kCentre = 6;
constexpr int32_t kLeft = 2;
constexpr int32_t kTextTint = 0xD6B7B7;
constexpr int32_t kTreasureTint = 0xFDF4AB;
constexpr float kSummaryPressScale = 1.025f;
constexpr float kRewardPressScale = 1.05f;
constexpr float kFadeTime = 0.25f;
// A reward banner stays this long after it has appeared.
constexpr float kRewardStay = 2.25f;
constexpr float kNoticeStep = 0.75f;
constexpr float kNoticeLead = 0.25f;
constexpr int kEaseNone = 0;
// Legacy pad buttons LB and LT.
constexpr int kLegacyLeftBumper = 4;
constexpr int kLegacyLeftTrigger = 5;
constexpr int32_t kPointerMode = 1;
constexpr float kPromptOffset = 10.0f;
constexpr int32_t kGlowColour = 0xFFFFFF;
constexpr float kGlowRight = 55.0f;
constexpr float kGlowTop = 18.0f;
constexpr float kGlowScale = 0.8f;
constexpr int32_t kFirstListed = MapLandData::kFirstLandId;
constexpr int32_t kLastListed = 6034;
constexpr const char* kSummaryName = "btn";
constexpr const char* kAttackName = "underAttack";
constexpr const char* kRewardName = "crystal";
constexpr const char* kTreasureName = "treasure";

float leftInset() {
    const IUIBounds* bounds = uiBounds();
    return bounds ? bounds->getX() : 0.0f;
}

std::string summaryText() {
    return pluralize("Land", gameState().countLandsUnderAttack(true), true, false) + " Under Attack!";
}

// The banner's frame: the underlay reaching the screen's left edge, the
// pivot centred, the press scale.
Button* banner(UIMapSelect* pane, const char* name, int32_t landId, int32_t kind, float pressScale) {
    auto* button = new Button();
    button->setName(name);
    button->buttonId = landId;
    button->actionId = kind;
    const float inset = leftInset();
    // Scaled to the banner (a textured part of a given size would show
    // that much of the atlas page instead).
    button->setChildImage(kBackgroundId, "underlay", kBannerWidth + inset, kBannerHeight);
    button->layout();
    if (DisplayObject* background = button->getChildById(kBackgroundId)) background->x -= kBannerShift + inset;
    button->setPivotAlign(kCentre, kCentre, -1);
    button->setPressedScale(pressScale, button->scaleX);
    if (pane) button->addEventListener(Button::CLICKED, SpecificFunctor(pane, &UIMapSelect::onLandFocused));
    return button;
}

Layout* bannerRow(float spacing) {
    auto* row = new Layout(1, 0.0f, spacing);
    row->setName("holder");
    row->alignment = Layout::kAlignCentre;
    return row;
}

TextField* bannerText(const char* style, const std::string& text, int32_t tint) {
    auto* field = new TextField(style);
    field->setText(text);
    field->sizeToText();
    if (tint >= 0) field->setColorHex(tint);
    return field;
}

Sprite* bannerIcon(const char* texture, float heightFactor) {
    auto* icon = new Sprite(texture, 0.0f, 0.0f);
    if (icon->height > 0.0f) {
        const float scale = heightFactor * kBannerHeight / icon->height;
        icon->setScale(scale, scale, scale);
    }
    return icon;
}

// The row vertically centred on the banner.
void placeRow(Button* button, Layout* row) {
    row->arrange();
    row->setPosition(0.0f, (button->height - row->height) * 0.5f, 0.0f);
    button->addChild(row);
}

void fadeIn(DisplayObject* object) {
    const float shown = object->alpha;
    object->alpha = 0.0f;
    animateAlpha(object, kEaseNone, 0, kFadeTime, shown, 0.0f);
}

}  // namespace mapnotices
}  // namespace

Button* UIMapSelect::createAttackSummaryButton() {
    using namespace mapnotices;
    Button* button = banner(nullptr, kSummaryName, -1, 0, kSummaryPressScale);
    button->setPromptPlacement(kLeft, kCentre, kPromptOffset, 0.0f, 1.0f);
    button->setInputActionWithVariant(legacyInputName(kLegacyLeftBumper), pointerInputMode() != kPointerMode ? 1 : 0);
    button->addInputAction(legacyInputName(kLegacyLeftTrigger));
    button->clickSound = "cinematic-impact2.wav";
    button->addEventListener(Button::CLICKED, SpecificFunctor(this, &UIMapSelect::toggleAttackList));

    Layout* row = bannerRow(5.0f);
    Sprite* circle = bannerIcon("circle_button_small", 0.65f);
    row->addChild(circle);
    // The "i" keeps its own size inside the scaled circle.
    auto* info = new TextField("description");
    info->setAlign(kCentre, -1);
    info->setText("i");
    info->width = circle->width;
    info->height = info->getTextHeight(false);
    info->setPivotAlign(kCentre, kCentre, -1);
    info->setPosition(circle->width * 0.5f - 0.5f, circle->height * 0.5f - 1.0f, 0.0f);
    const float inner = circle->scaleX > 0.0f ? 0.9f / circle->scaleX : 0.9f;
    info->setScale(inner, inner, inner);
    circle->addChild(info);
    TextField* name = bannerText("bigButton", summaryText(), kTextTint);
    name->setName("nameTf");
    name->setAlign(kLeft, -1);
    row->addChild(name);
    placeRow(button, row);
    circle->y += 0.5f;
    gameState().registerEnvironmentPane(button, circle);
    return button;
}

Button* UIMapSelect::createAttackNotice(MapLandData& land) {
    using namespace mapnotices;
    Button* button = banner(this, kAttackName, land.type, kNoticeSelects, kSummaryPressScale);
    Layout* row = bannerRow(2.0f);
    char days[16];
    std::snprintf(days, sizeof days, "%d", land.underAttack);
    row->addChild(bannerText("bigDescription", days, kTextTint));
    row->addChild(bannerIcon("enemy_land", 0.9f));
    row->addChild(bannerText("bigDescription", land.name, -1));
    placeRow(button, row);
    return button;
}

Button* UIMapSelect::createRewardNotice(MapLandData& land) {
    using namespace mapnotices;
    Button* button = banner(this, kRewardName, land.type, kNoticeShowsOnly, kRewardPressScale);
    Layout* row = bannerRow(2.0f);
    char amount[16];
    std::snprintf(amount, sizeof amount, "+%d", land.pendingCrystals);
    row->addChild(bannerText("bigDescription", amount, -1));
    Sprite* crystal = bannerIcon("crystal", 1.0f);
    row->addChild(crystal);
    row->addChild(bannerText("bigDescription", "from " + land.name + "!", -1));
    placeRow(button, row);
    crystal->y += 1.0f;

    // The banner takes the column's next index n; it shows from n x 0.75 -
    // 0.25 s on, credits the crystals then and leaves 2.25 s later.
    const int32_t index = noticeColumn ? noticeColumn->getNumChildren() : 1;
    const float shownAt = float(index + 1) * kNoticeStep - kNoticeLead;
    if (Animation* out = animateAlpha(button, kEaseNone, 0, kFadeTime, 0.0f, shownAt + kRewardStay)) {
        out->setRemoveTargetWhenDone(true);
    }
    delayCallOfType(SpecificFunctor(this, &UIMapSelect::collectPendingCrystals), land.type, shownAt);
    return button;
}

Button* UIMapSelect::createTreasureNotice(MapLandData& land) {
    using namespace mapnotices;
    Button* button = banner(this, kTreasureName, land.type, kNoticeSelects, kRewardPressScale);
    Layout* row = bannerRow(2.0f);
    row->addChild(bannerText("description", "Treasure has been found in " + land.name + "!", kTreasureTint));
    placeRow(button, row);
    return button;
}

void UIMapSelect::collectPendingCrystals(Event* event) {
    using namespace mapnotices;
    if (!event) return;
    MapLandData* land = findMapLand(event->type);
    if (!land) return;
    gameState().addCrystals(land->pendingCrystals, false);
    land->pendingCrystals = 0;
    if (mapScrollPane) {
        spawnGlowBurst(mapScrollPane, kGlowColour, 0, mapScrollPane->width - kGlowRight,
                       mapScrollPane->height - kGlowTop, 0.0f, kGlowScale);
    }
    if (auto* window = dynamic_cast<SVWindow*>(parent)) window->currencyPulsePending = true;
}

void UIMapSelect::toggleAttackList(Event*) {
    using namespace mapnotices;
    if (!noticeColumn) return;
    bool hidden = false;
    for (int32_t i = noticeColumn->getNumChildren() - 1; i >= 1; --i) {
        DisplayObject* child = noticeColumn->getChildAt(i);
        if (!child || child->getName() != kAttackName) continue;
        child->setName(std::string());
        if (Animation* out = animateAlpha(child, kEaseNone, 0, kFadeTime, 0.0f, 0.0f)) {
            out->setRemoveTargetWhenDone(true);
        } else {
            child->destroy(true);
        }
        hidden = true;
    }
    DisplayObject* summary = noticeColumn->getNumChildren() > 0 ? noticeColumn->getChildAt(0) : nullptr;
    if (summary) {
        if (DisplayObject* row = summary->getChildByName("holder")) {
            if (auto* name = dynamic_cast<TextField*>(row->getChildByName("nameTf"))) name->setText(summaryText());
        }
    }
    if (hidden) {
        if (markerFocus) markerFocus->activate(false, false);
        if (noticeFocus) noticeFocus->deactivate();
        GameTutorialCue::dismissCue(kNoticeTutorialCue, false, 0.0f);
        return;
    }

    const bool endless = gameState().isCurrentMissionEndless();
    int32_t index = 1;
    for (int32_t id = kFirstListed; id <= kLastListed; ++id) {
        MapLandData* land = findMapLand(id);
        if (!land || land->isHidden || (land->mapX == 0.0f && land->mapY == 0.0f) || land->underAttack < 0) continue;
        if (id == MapLandData::kCastleLand && endless) continue;
        Button* notice = createAttackNotice(*land);
        noticeColumn->addChildAt(notice, index);
        fadeIn(notice);
        ++index;
    }
    if (index > 1 && completeTutorialStep(kNoticeTutorialCue)) {
        battleHud().showTutorialHint(kNoticeTutorialCue, noticeColumn);
    }
    if (summary) {
        if (FocusManager* columnFocus = noticeColumn->focusManagerOfLayout()) columnFocus->removeObject(summary);
    }
    if (markerFocus) markerFocus->deactivate();
    if (noticeFocus) noticeFocus->activate(false, false);
}

// Nothing binds it: a notice's animation would end here, its object going
// and the markers refreshed.
void UIMapSelect::onNoticeDismissed(Event* event) {
    if (!event) return;
    if (auto* object = dynamic_cast<DisplayObject*>(event->target)) object->destroy(true);
    refreshLands();
}

}  // namespace keld
