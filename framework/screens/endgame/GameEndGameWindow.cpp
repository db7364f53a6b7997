// The end-of-game window: building, the rows, the step sequence, the
// per-frame refresh.
#include "framework/screens/endgame/GameEndGameWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Strings.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/LabelBox.h"
#include "framework/screens/look/ScreenLook.h"

namespace keld {

namespace {

constexpr std::string_view kEndGameDocument = "end_game";
constexpr std::string_view kEndGameLookScene = "end_game_look";
// The text field's horizontal codes.
constexpr int32_t kEndGameAlignLeft = 2;
constexpr int32_t kEndGameAlignCentre = 6;
constexpr int kEndGameBackOut = 20;

ScreenLook endGameLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kEndGameDocument, kEndGameLookScene, templateName, part);
}

void setAlphaNow(DisplayObject* object, float value) {
    if (!object) return;
    globalAnimator().stopPropertyAnimationsOf(object, &object->alpha, true);
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

void setSizeNow(DisplayObject* object, float newWidth, float newHeight) {
    object->width = newWidth;
    object->height = newHeight;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

// The row values' formats by decimals; any other count uses the last.
constexpr const char* kValueFormats[] = {"%s%.0f%s", "%s%.1f%s", "%s%.2f%s", "%s%.3f%s", "%s%.4f%s"};

// The look of the row parts, read once per build.
struct EndGameRowLook {
    float labelX, labelWidth, boxWidth, boxHeight, boxRight, iconGap, gapWidth;
    int32_t labelSize, labelRgb, boxRgb, gapRgb;
    float boxAlpha;
};

EndGameRowLook readRowLook() {
    const ScreenLook label = endGameLook("endGameRow", "label");
    const ScreenLook value = endGameLook("endGameRow", "value");
    const ScreenLook gap = endGameLook("endGameRow", "gap");
    EndGameRowLook look{};
    look.labelX = label.number("x", 5.0f);
    look.labelWidth = label.number("w", 200.0f);
    look.labelSize = int32_t(label.number("size", 10.0f));
    look.labelRgb = label.rgb("color", 0xFFFFFF);
    look.boxWidth = value.number("w", 70.0f);
    look.boxHeight = value.number("h", 17.0f);
    look.boxRight = value.number("right", 5.0f);
    look.iconGap = value.number("iconGap", 3.0f);
    look.boxRgb = value.rgb("color", 0xFF0000);
    look.boxAlpha = value.number("a", 0.0f);
    look.gapWidth = gap.number("w", 5.0f);
    look.gapRgb = gap.rgb("color", 0x000000);
    return look;
}

}  // namespace

GameEndGameWindow::GameEndGameWindow(int32_t state) : nextState(state) {
    // 1.
    className_ = "GameEndGameWindow";
    ScreenLook::registerTextStyles(kEndGameDocument, kEndGameLookScene);
    marginX = 35.0f;
    marginY = 35.0f;
    // 2-3. The whole UI bounds, black; no visible close button.
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const ScreenLook back = endGameLook("endGameWindow", "background");
    setChildColorAlpha(kBackgroundId, back.rgb("color", 0x000000), back.number("a", 1.0f), w, h);
    setSize(w, h);
    const Vector2 corner = centredPosition();
    setPosition(corner.x, corner.y, z);
    if (DisplayObject* close = getChildById(kCloseButtonId)) {
        close->alpha = 0.0f;
        close->invalidateAnimated(AnimatedProperty::Alpha);
    }

    // 4. The title, centred near the top (y points up).
    const ScreenLook title = endGameLook("endGameTitle", "self");
    auto* text = new TextField(title.text("font", ""), int32_t(title.number("size", 10.0f)));
    setSizeNow(text, width, text->height);
    text->setColorHex(title.rgb("color", 0xFFFFFF));
    text->setAlign(kEndGameAlignCentre, -1);
    text->setText(kTitle);
    const float textHeight = text->getTextHeight(false);
    text->setPivot(width * 0.5f, textHeight * 0.5f, 0.0f);
    text->setPosition(width * 0.5f, height - textHeight - title.number("top", 15.0f), 0.0f);
    addChild(text);
    titleText.reset(text);

    // 5. The rows' column, first row at the top.
    auto* column = new Layout(0, 0.0f, 0.0f);
    column->order = Layout::kOrderMirrored;
    column->setPosition(marginX, marginY, 0.0f);
    addChild(column);
    rowsLayout.reset(column);

    // 6. The touch catcher (sized when the window opens).
    auto* tap = new Button();
    tap->addEventListener(Button::PRESSED,
                          SpecificFunctor<GameEndGameWindow, Event*>(this, &GameEndGameWindow::advanceStep));
    addChild(tap);
    tapButton.reset(tap);

    // 7.
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor<GameEndGameWindow, Event*>(
                                                                   this, &GameEndGameWindow::onSceneUpdate));
}

GameEndGameWindow::~GameEndGameWindow() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor<GameEndGameWindow, Event*>(
                                                                      this, &GameEndGameWindow::onSceneUpdate));
    stopValueAnimations();
    globalDelayObject().cancelDelayedCallsOf(this);
}

void GameEndGameWindow::onSceneUpdate(Event*) { refreshValues(); }

void GameEndGameWindow::stopValueAnimations() {
    for (float& value : displayedValues) globalAnimator().stopPropertyAnimationsOf(this, &value, true);
}

// --- Rows ------------------------------------------------------------------------------------------------

void GameEndGameWindow::clearRows() {
    stopValueAnimations();
    rows.clear();
    labelTexts.clear();
    valueTexts.clear();
    valueBoxes.clear();
    displayedValues.clear();
    shownValues_.clear();
}

EndGameRow* GameEndGameWindow::addRow(int32_t id, const std::string& label, int32_t decimals, float target) {
    auto row = std::make_unique<EndGameRow>();
    row->id = id;
    row->label = label;
    row->decimals = decimals;
    row->target = target;
    row->spacingBefore = defaultRowSpacing;
    rows.push_back(std::move(row));
    return rows.back().get();
}

void GameEndGameWindow::buildRows() {
    Layout* column = rowsLayout.get();
    if (!column) return;
    // Nothing may write into the values while they are rebuilt.
    stopValueAnimations();
    labelTexts.clear();
    valueTexts.clear();
    valueBoxes.clear();
    displayedValues.clear();
    shownValues_.clear();
    // 1.
    column->destroyAllChildren();
    // 2.
    const EndGameRowLook look = readRowLook();
    for (size_t i = 0; i < rows.size(); ++i) {
        const EndGameRow& row = *rows[i];
        if (row.spacingBefore > 0.0f) column->addChild(new Fill(look.gapRgb, look.gapWidth, row.spacingBefore, 1.0f));
        auto* container = new Sprite(rowBackgroundTexture, 0.0f, 0.0f);
        container->setName(std::to_string(i));
        column->addChild(container);

        auto* label = new TextField(labelStyle, look.labelSize);
        label->setAlign(kEndGameAlignLeft, -1);
        setSizeNow(label, look.labelWidth, label->height);
        label->setText(row.label);
        label->setColorHex(look.labelRgb);
        const float labelHeight = label->getTextHeight(false);
        label->setPosition(look.labelX, container->height > 0.0f ? (container->height - labelHeight) * 0.5f : 0.0f,
                           0.0f);
        container->addChild(label);

        auto* box = new LabelBox();
        box->autoSize = false;
        box->setPadding(0.0f, 0.0f, 0.0f, 0.0f);
        box->iconSpacing = look.iconGap;
        box->iconOffset = {row.iconOffsetX, row.iconOffsetY};
        box->iconSide = row.iconSide;
        if (TextField* text = box->label()) text->setWordWrap(false);
        box->setChildColorAlpha(kBackgroundId, look.boxRgb, look.boxAlpha, look.boxWidth, look.boxHeight);
        box->setChildText(kLabelId, "0", valueStyle, 0, -1);
        if (!row.icon.empty()) box->setChildImage(LabelBox::kIconId, row.icon, 0.0f, 0.0f);
        box->setPosition(width - 2.0f * marginX - look.boxWidth - look.boxRight,
                         container->height > 0.0f ? (container->height - look.boxHeight) * 0.5f : 0.0f, 0.0f);
        container->addChild(box);
        if (container->height <= 0.0f) setSizeNow(container, container->width, std::max(look.boxHeight, labelHeight));

        valueBoxes.emplace_back(box);
        displayedValues.push_back(0.0f);
        shownValues_.push_back(std::nanf(""));
        labelTexts.emplace_back(label);
        valueTexts.emplace_back(box->label());
    }
    // 3.
    column->arrange();
}

void GameEndGameWindow::refreshValues() {
    const size_t count = std::min({rows.size(), valueTexts.size(), displayedValues.size()});
    char text[128];
    for (size_t i = 0; i < count; ++i) {
        TextField* field = valueTexts[i].get();
        if (!field) continue;
        const float value = displayedValues[i];
        if (std::memcmp(&value, &shownValues_[i], sizeof value) == 0) continue;
        shownValues_[i] = value;
        const EndGameRow& row = *rows[i];
        if (row.showAsDuration) {
            field->setText(formatDuration(double(value), ":"));
            continue;
        }
        const int32_t decimals = row.decimals >= 0 && row.decimals <= 3 ? row.decimals : 4;
        const char* format = kValueFormats[decimals];
        const int length = std::snprintf(text, sizeof text, format, row.prefix.c_str(), double(value),
                                         row.suffix.c_str());
        if (length < 0) continue;
        if (size_t(length) < sizeof text) {
            field->setText(std::string_view(text, size_t(length)));
        } else {
            // Long prefixes and suffixes: formatted again at full length.
            std::string whole(size_t(length) + 1, '\0');
            std::snprintf(whole.data(), whole.size(), format, row.prefix.c_str(), double(value), row.suffix.c_str());
            whole.resize(size_t(length));
            field->setText(whole);
        }
    }
}

void GameEndGameWindow::notifyRowShown() {
    if (rowIndex >= 0 && size_t(rowIndex) < rows.size()) rowShown(*rows[size_t(rowIndex)]);
}

void GameEndGameWindow::notifyRowDone() {
    if (rowIndex >= 0 && size_t(rowIndex) < rows.size()) rowDone(*rows[size_t(rowIndex)]);
    ++rowIndex;
}

void GameEndGameWindow::onRowFadeDone(Event*) {
    notifyRowShown();
    notifyRowDone();
}

// --- Opening and the steps ------------------------------------------------------------------------------

void GameEndGameWindow::onOpened() {
    Window::onOpened();
    // 1. An invisible touch catcher over the whole window.
    if (Button* tap = tapButton.get()) {
        tap->setChildColorAlpha(kBackgroundId, 0xFFFFFF, 0.0f, width, height);
        tap->setSize(width, height);
    }
    // 2-4.
    buildRows();
    for (const TypedReference<TextField>& value : valueTexts) {
        if (TextField* field = value.get()) field->setText("0");
    }
    if (Layout* column = rowsLayout.get()) {
        column->arrange();
        column->setPosition(marginX, marginY, 0.0f);
    }
    // 5-7.
    setAlphaNow(rowsLayout.get(), 0.0f);
    setAlphaNow(titleText.get(), 0.0f);
    step = 0;
    rowIndex = 0;
    scheduleNextStep(openDelay);
}

void GameEndGameWindow::onCloseButton(Event*) { advanceStep(nullptr); }

void GameEndGameWindow::advanceStepLater(Event*) { advanceStep(nullptr); }

void GameEndGameWindow::scheduleNextStep(float seconds) {
    globalDelayObject().delayCall(
        SpecificFunctor<GameEndGameWindow, Event*>(this, &GameEndGameWindow::advanceStepLater), nullptr, seconds);
}

void GameEndGameWindow::leave() {
    if (nextState == -1) {
        close(true);
        return;
    }
    KeldApplication* application = KeldApplication::current();
    if (!application) return;
    // Asked again only while the switch has not taken it (a refused request
    // would otherwise leave the player stuck on this window).
    if (application->getState() == nextState || application->getPendingState() == nextState) return;
    application->setState(nextState);
}

void GameEndGameWindow::advanceStep(Event*) {
    // 1-2. A touch never lets two steps run for one delay.
    globalDelayObject().cancelDelayedCall(
        SpecificFunctor<GameEndGameWindow, Event*>(this, &GameEndGameWindow::advanceStepLater));
    const int32_t before = step++;
    // 3. The title fades and springs in.
    if (before == 0) {
        if (TextField* title = titleText.get()) {
            setAlphaNow(title, 0.0f);
            animateAlpha(title, 0, 0, 0.2f, 1.0f, 0.0f);
            animateScaleFrom(0.4f, kEndGameBackOut, 0.0f, title, 0, 0.75f);
            animateScaleFrom(0.4f, kEndGameBackOut, 0.0f, title, 1, 0.75f);
        }
        scheduleNextStep(titleStepDelay);
    }
    // 4.
    switch (step) {
        case 2: {
            setAlphaNow(rowsLayout.get(), 1.0f);
            rowIndex = 0;
            if (rows.empty()) {
                // Straight on to the final values; that step's hook stands for this one's.
                advanceStep(nullptr);
                return;
            }
            const float t = rowStepTime;
            float stagger = 0.0f;
            Layout* column = rowsLayout.get();
            const size_t built = std::min(rows.size(), displayedValues.size());
            for (size_t i = 0; i < built; ++i) {
                const float delay = t * float(i) + stagger;
                DisplayObject* container = column ? column->getChildByName(std::to_string(i)) : nullptr;
                if (container) {
                    setAlphaNow(container, 0.0f);
                    if (Animation* fade = animateAlpha(container, 0, 0, t, 1.0f, delay)) {
                        fade->setName(kRowAnimationName);
                        fade->addEventListener(Animation::EVENT_FINISHED,
                                               SpecificFunctor<GameEndGameWindow, Event*>(
                                                   this, &GameEndGameWindow::onRowFadeDone));
                    }
                }
                displayedValues[i] = 0.0f;
                auto* count = new Animation(this, &displayedValues[i]);
                count->setName(kRowAnimationName);
                globalAnimator().addAnimation(count, 0, 0, kCountSeconds, rows[i]->target, delay);
                if (!rowSound.empty()) SoundManager::playAfter(rowSound, delay);
                stagger += 0.1f;
            }
            scheduleNextStep(t * float(rows.size() + 3) + stagger);
            break;
        }
        case 3:
            SoundManager::cancelDelayedSounds(-1);
            globalAnimator().finishNamedAnimations(kRowAnimationName, true);
            break;
        case 4:
            SoundManager::cancelDelayedSounds(-1);
            leave();
            break;
        default:
            // Past the end: a state the switch refused is asked for again.
            if (step > 4 && nextState != -1) leave();
            break;
    }
    // 5.
    onStepDone();
}

}  // namespace keld
