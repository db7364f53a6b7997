// The options list: construction and destruction, the tables and the rows.
#include "framework/screens/options/GameOptionsList.h"

#include "engine/app/Cloud.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Profile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/sound/IMediaPlayer.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/slider/ColorSlider.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/windows/Window.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/options/OptionsLook.h"

#include <cmath>

namespace keld {

namespace {

constexpr const char* kOptionsDefaultFont = "Arial.ttf";
constexpr int32_t kOptionsDefaultFontSize = 8;
constexpr int32_t kOptionsLabelFontSize = 10;
constexpr int32_t kOptionsBackgroundId = 1000;
constexpr int32_t kOptionsLabelId = 1001;

std::string optionsLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

// In the list's widget font, else in the document's widget style.
void optionsWidgetText(UIComponent& widget, int32_t id, const std::string& text, const std::string& font) {
    if (font.empty()) {
        widget.setChildText(id, text, std::string(kOptionsWidgetTextStyle), 0, -1);
    } else {
        widget.setChildText(id, text, font, kOptionsDefaultFontSize, -1);
    }
}

}  // namespace

GameOptionsList::GameOptionsList(int32_t listDirection, float listWidth, float listHeight)
    : List(listDirection, listWidth, listHeight) {
    className_ = "GameOptionsList";
    musicTrackName = currentMusicTrackName();
    // Focus moves among the rows' widgets scroll the list to them.
    setFocusSource(getLayoutFocusManager());
    if (IMediaPlayer* player = IMediaPlayer::current()) {
        player->addEventListener(IMediaPlayer::MUSIC_PICKED,
                                 SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onMediaPlayerEvent));
        player->addEventListener(IMediaPlayer::PICKER_CANCELLED,
                                 SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onMediaPlayerEvent));
    }
    // Key and pad input only matter where a keyboard or a pad can be used.
    IGamePad* pad = IGamePad::current();
    if (keyboardPresent() || (pad && pad->isSupported())) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                       SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onSceneFrame));
        listensToFrames_ = true;
    }
    if (INetworking* networking = INetworking::getInstance()) {
        networking->addEventListener(INetworking::REDEEM_SUCCESS,
                                     SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRedeemResult));
        networking->addEventListener(INetworking::REDEEM_FAILED,
                                     SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRedeemResult));
    }
}

GameOptionsList::~GameOptionsList() {
    if (hasChanges()) {
        if (Profile* profile = Profile::current()) {
            if (graphicsOptionsChanged) profile->applyGraphicsOptions();
            if (graphicsQualityChanged) profile->applyGraphicsQuality();
            if (shadowQualityChanged) profile->applyShadowQuality();
        }
        Profile::saveCurrent();
    }
    if (IMediaPlayer* player = IMediaPlayer::current()) {
        player->removeEventListener(IMediaPlayer::MUSIC_PICKED,
                                    SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onMediaPlayerEvent));
        player->removeEventListener(IMediaPlayer::PICKER_CANCELLED,
                                    SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onMediaPlayerEvent));
    }
    if (listensToFrames_) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                          SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onSceneFrame));
    }
    if (INetworking* networking = INetworking::getInstance()) {
        networking->removeEventListener(INetworking::REDEEM_SUCCESS,
                                        SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRedeemResult));
        networking->removeEventListener(INetworking::REDEEM_FAILED,
                                        SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRedeemResult));
    }
    listenToCloudUpload(false);
    listenToRestore(false);
    if (Window* alert = troubleshootingAlert_.get()) {
        alert->removeEventListener(Window::CLOSED, SpecificFunctor<GameOptionsList, Event*>(
                                                       this, &GameOptionsList::onTroubleshootingAlertClosed));
    }
    for (const auto& [label, manager] : layoutEditors) {
        if (LayoutManager* live = manager.get()) {
            live->removeEventListener(LayoutManager::EDITING_FINISHED,
                                      SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onLayoutEditorClosed));
        }
    }
    // Only the windows still alive: a layer torn down first took the others.
    for (TypedReference<Window>* window : {&keyMappingWindow, &restoreCodeWindow, &inputPromptWindow}) {
        if (Window* live = window->get()) {
            if (live->parent) {
                live->parent->destroyChild(live);
            } else {
                live->destroy();
            }
        }
        window->reset();
    }
}

std::string GameOptionsList::currentMusicTrackName() {
    const KeldApplication* application = KeldApplication::current();
    int state = KeldApplication::NO_STATE;
    if (application) {
        state = application->getPendingState() != KeldApplication::NO_STATE ? application->getPendingState()
                                                                            : application->getState();
    }
    return state == GameApplication::BATTLE_STATE ? GameApplication::battleMusic : GameApplication::menuMusic;
}

bool GameOptionsList::hasChanges() const { return !erased && changed; }

void GameOptionsList::clearRows() {
    List::clear();
    sectionHeaders.clear();
    widgets.clear();
    ++widgetsStamp_;
    for (auto& slot : specialButtons) slot.reset();
    rowCount = 0;
    if (FocusManager* focus = getLayoutFocusManager()) focus->clearItems();
}

void GameOptionsList::addHeader(const std::string& name, float spacing) {
    const float rowWidth = width - 10.0f;
    if (hasItems()) {
        auto* before = new Sprite();
        before->setName("spacer");
        before->setDimensions(rowWidth, spacing);
        addItem(before, false);
    }
    auto* header = new LabelBox();
    header->setName(name);
    header->autoSize = false;
    header->verticalAlign = 6;
    const OptionsPartLook look = optionsPartLook(kOptionsHeader, "self");
    header->setChildColorAlpha(kOptionsBackgroundId, look.rgb, look.found ? look.alpha : 0.0f, rowWidth, rowHeight);
    const std::string& style = headerStyleName.empty() ? look.textStyle : headerStyleName;
    if (style.empty()) {
        header->setChildText(kOptionsLabelId, name, kOptionsDefaultFont, kOptionsDefaultFontSize, 0x000000);
    } else {
        header->setChildText(kOptionsLabelId, name, style, 0, -1);
    }
    if (TextField* text = header->label()) text->setAlign(6, -1);
    header->setSize(rowWidth, rowHeight);
    header->layout();
    addItem(header, false);
    auto* after = new Sprite();
    after->setName("spacer");
    after->setDimensions(rowWidth, spacing * 0.5f);
    addItem(after, true);
    sectionHeaders.push_back(name);
}

DisplayObject* GameOptionsList::layOutRow(const std::string& label, UIComponent* widget, float height) {
    const float rowWidth = width - 10.0f;
    auto* row = new Sprite();
    row->setName(label);
    row->setDimensions(rowWidth, height);

    auto* text = new TextField(labelFont.empty() ? std::string(kOptionsDefaultFont) : labelFont,
                               labelFont.empty() ? kOptionsDefaultFontSize : kOptionsLabelFontSize);
    text->setName("label");
    text->setAlign(3, 6);
    // A box from the row's left edge to the gap, the text at its right end.
    text->width = rowWidth * 0.5f - labelGap * 0.5f;
    text->height = height;
    text->invalidateAnimated(AnimatedProperty::Dimension);
    text->setText(label);
    // A label longer than its box is drawn smaller, whole, rather than cut.
    const float boxWidth = text->width;
    const float textWidth = text->getTextWidth(false);
    if (textWidth > boxWidth && boxWidth > 0.0f) {
        const float shrink = boxWidth / textWidth;
        text->setScale(shrink, shrink, 1.0f);
        text->width = boxWidth / shrink;
        text->height = height / shrink;
        text->invalidateAnimated(AnimatedProperty::Dimension);
    }
    row->addChild(text);

    if (widget) {
        row->addChild(widget);
        widget->setPosition(rowWidth * 0.5f + labelGap * 0.5f + widget->pivotX,
                            (height - widget->height) * 0.5f + widget->pivotY, 0.0f);
        text->setPosition(0.0f, widget->y - widget->pivotY + (widget->height - height) * 0.5f, 0.0f);
        if (FocusManager* focus = getLayoutFocusManager()) {
            if (direction == kVertical) {
                focus->addItem(widget, 0, -rowCount);
            } else {
                focus->addItem(widget, rowCount, 0);
            }
        }
        ++rowCount;
    }
    addItem(row, true);
    return row;
}

LabelToggle* GameOptionsList::addButtonRow(const std::string& label, const std::string& offText,
                                           const std::string& onText, bool initialState) {
    LabelToggle* toggle = createToggle(offText, onText);
    toggle->setName(label);
    toggle->addEventListener(ToggleButton::TOGGLED,
                             SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRowChanged));
    toggle->setState(initialState);
    widgets[label].reset(toggle);
    ++widgetsStamp_;
    layOutRow(label, toggle, rowHeight);
    return toggle;
}

LabelToggle* GameOptionsList::addToggleRow(const std::string& label, const std::string& offText,
                                           const std::string& onText, int32_t* variable) {
    LabelToggle* toggle = addButtonRow(label, offText, onText, variable && *variable != 0);
    intBindings[label] = variable;
    if (optionsLower(label) == "ipod") iPodToggle.reset(toggle);
    if (label == kAutoCloudLabel) {
        ICloud* cloud = ICloud::getInstance();
        if (!cloud || !cloud->isAvailable()) {
            toggle->setState(buttonRestState);
            if (cloud) {
                cloud->setAutoUpload(false);
                cloud->setAutoDownload(false);
            }
        }
    }
    return toggle;
}

LabelToggle* GameOptionsList::addChoiceRow(const std::string& label, const std::vector<std::string>& choiceTexts,
                                           int32_t* index) {
    choices[label] = choiceTexts;
    std::string shown;
    if (index && *index >= 0 && size_t(*index) < choiceTexts.size()) shown = choiceTexts[size_t(*index)];
    LabelToggle* toggle = addToggleRow(label, shown, shown, index);
    toggle->setState(buttonRestState);
    return toggle;
}

Slider* GameOptionsList::sliderRow(const std::string& label, const std::string& lowText,
                                   const std::string& highText, const double* value, bool showValue, float minimum,
                                   float maximum) {
    Slider* slider = createSlider(lowText, highText);
    slider->setName(label);
    slider->setRange(minimum, maximum);
    if (TextField* shown = slider->valueLabel()) shown->setVisible(showValue ? 1 : 0);
    if (value) slider->setValue(true, *value);
    listenToRow(label, slider, Slider::SLIDER_VALUE_CHANGED);
    return slider;
}

void GameOptionsList::listenToRow(const std::string& label, UIComponent* widget, int eventType) {
    widget->addEventListener(eventType, SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRowChanged));
    widgets[label].reset(widget);
    ++widgetsStamp_;
}

Slider* GameOptionsList::addFloatSliderRow(const std::string& label, const std::string& lowText,
                                           const std::string& highText, float* variable, bool showValue,
                                           float minimum, float maximum) {
    const double start = variable ? double(*variable) : 0.0;
    Slider* slider = sliderRow(label, lowText, highText, variable ? &start : nullptr, showValue, minimum, maximum);
    floatBindings[label] = variable;
    layOutRow(label, slider, sliderRowHeight);
    return slider;
}

Slider* GameOptionsList::addIntSliderRow(const std::string& label, const std::string& lowText,
                                         const std::string& highText, int32_t* variable, bool showValue,
                                         float minimum, float maximum) {
    const double start = variable ? double(*variable) : 0.0;
    Slider* slider = sliderRow(label, lowText, highText, variable ? &start : nullptr, showValue, minimum, maximum);
    intBindings[label] = variable;
    layOutRow(label, slider, sliderRowHeight);
    return slider;
}

ColorSlider* GameOptionsList::addColorRow(const std::string& label, int32_t* variable) {
    ColorSlider* slider = createColorSlider();
    slider->setName(label);
    if (variable) slider->setColor(*variable);
    listenToRow(label, slider, Slider::SLIDER_VALUE_CHANGED);
    colorBindings[label] = variable;
    layOutRow(label, slider, sliderRowHeight);
    return slider;
}

LabelButton* GameOptionsList::addTextRow(const std::string& label, const std::string& text) {
    LabelButton* button = createButton(text);
    button->setName(label);
    layOutRow(label, button, rowHeight);
    return button;
}

LabelToggle* GameOptionsList::specialRow(SpecialButton slot, const std::string& label, const std::string& text) {
    LabelToggle* button = addButtonRow(label, text, text, buttonRestState);
    specialButtons[slot].reset(button);
    return button;
}

LabelToggle* GameOptionsList::addRestoreCodeRow(const std::string& label, const std::string& text) {
    return specialRow(kRestoreCode, label, text);
}
LabelToggle* GameOptionsList::addHelpRow(const std::string& label, const std::string& text) {
    return specialRow(kHelp, label, text);
}
LabelToggle* GameOptionsList::addCloudUploadRow(const std::string& label, const std::string& text) {
    return specialRow(kCloudUpload, label, text);
}
LabelToggle* GameOptionsList::addCloudDownloadRow(const std::string& label, const std::string& text) {
    return specialRow(kCloudDownload, label, text);
}
LabelToggle* GameOptionsList::addTroubleshootingRow(const std::string& label, const std::string& text) {
    return specialRow(kTroubleshooting, label, text);
}
LabelToggle* GameOptionsList::addRestorePurchasesRow(const std::string& label, const std::string& text) {
    return specialRow(kRestorePurchases, label, text);
}
LabelToggle* GameOptionsList::addResetDataRow(const std::string& label, const std::string& text) {
    return specialRow(kResetData, label, text);
}

LabelToggle* GameOptionsList::addLayoutEditorRow(const std::string& label, const std::string& text,
                                                 LayoutManager* manager) {
    LabelToggle* button = addButtonRow(label, text, text, buttonRestState);
    layoutEditors[label].reset(manager);
    return button;
}

// --- Widget factories -------------------------------------------------------------------------------------
// Each widget is built from its template in the options document, then
// named after the list's skin and given its texts.

LabelButton* GameOptionsList::createButton(const std::string& text) {
    auto* button = new LabelButton();
    applyOptionsLook(*button, kOptionsButton);
    if (!widgetSkinName.empty()) button->addStringProperty("template", widgetSkinName, true);
    optionsWidgetText(*button, kOptionsLabelId, text, widgetFont);
    button->layout();
    return button;
}

LabelToggle* GameOptionsList::createToggle(const std::string& offText, const std::string& onText) {
    auto* toggle = new LabelToggle();
    applyOptionsLook(*toggle, kOptionsToggle);
    if (!widgetSkinName.empty()) toggle->addStringProperty("template", widgetSkinName, true);
    setOptionsToggleTexts(*toggle, offText, onText, widgetFont);
    toggle->layout();
    return toggle;
}

Slider* GameOptionsList::createSlider(const std::string& lowText, const std::string& highText) {
    auto* slider = new Slider();
    applyOptionsLook(*slider, kOptionsSlider);
    if (!widgetSkinName.empty()) slider->addStringProperty("template", widgetSkinName, true);
    optionsWidgetText(*slider, Slider::kMinLabelId, lowText, widgetFont);
    optionsWidgetText(*slider, Slider::kMaxLabelId, highText, widgetFont);
    slider->layout();
    return slider;
}

ColorSlider* GameOptionsList::createColorSlider() {
    auto* slider = new ColorSlider();
    applyOptionsLook(*slider, kOptionsColorSlider);
    if (!widgetSkinName.empty()) slider->addStringProperty("template", widgetSkinName, true);
    slider->layout();
    return slider;
}

// --- Layout editors ---------------------------------------------------------------------------------------

void GameOptionsList::openLayoutEditor(LayoutManager* manager) {
    if (!manager) return;
    manager->setEditMode(1);
    manager->addEventListener(LayoutManager::EDITING_FINISHED,
                              SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onLayoutEditorClosed));
}

void GameOptionsList::onLayoutEditorClosed(Event* event) {
    auto* manager = event ? dynamic_cast<LayoutManager*>(event->target) : nullptr;
    if (!manager) return;
    manager->removeEventListener(LayoutManager::EDITING_FINISHED,
                                 SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onLayoutEditorClosed));
}

}  // namespace keld

namespace keld {

void GameOptionsList::showWholeRows() {
    const float rows = rowHeight > 0.0f ? std::floor(height / rowHeight + 1e-3f) : 0.0f;
    if (rows >= 1.0f && rows * rowHeight < height) {
        const float top = y + height;
        setSize(width, rows * rowHeight);
        setPosition(x, top - height, z);
    }
    showScrollBars = true;
    keepScrollBars = true;
    const OptionsPartLook look = optionsPartLook(kOptionsWindowFrame, "scrollBar");
    for (Fill* bar : {verticalScrollBar.get(), horizontalScrollBar.get()}) {
        if (bar) bar->setColorHex(look.found ? look.rgb : 0xcccccc);
    }
}

}  // namespace keld
