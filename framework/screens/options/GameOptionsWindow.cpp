// The options window: building, tabs, opening and closing.
#include "framework/screens/options/GameOptionsWindow.h"

#include <algorithm>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/options/GameOptionsList.h"
#include "framework/screens/options/OptionsLook.h"

namespace keld {

GameOptionsWindow::GameOptionsWindow() {
    className_ = "GameOptionsWindow";
    openMode = 1;
    focusEnabled = 1;
    tabGroup_ = new ToggleManager(1, true);
    tabFocus_ = new FocusManager();
    tabGroup_->addEventListener(ToggleManager::SELECTION_CHANGED,
                                SpecificFunctor<GameOptionsWindow, Event*>(this, &GameOptionsWindow::onTabChanged));
}

GameOptionsWindow::~GameOptionsWindow() {
    if (Button* screen = backdrop_.get()) {
        screen->removeEventListener(Button::RELEASED, SpecificFunctor<GameOptionsWindow, Event*>(
                                                          this, &GameOptionsWindow::cancelSliderDrags));
    }
    tabGroup_->removeEventListener(ToggleManager::SELECTION_CHANGED,
                                   SpecificFunctor<GameOptionsWindow, Event*>(this, &GameOptionsWindow::onTabChanged));
    delete tabGroup_;
    if (FocusManager* focus = windowFocusManager()) focus->clearItems();
    delete tabFocus_;
}

GameOptionsList* GameOptionsWindow::createList(float listWidth, float listHeight) {
    return new GameOptionsList(List::kVertical, listWidth, listHeight);
}

void GameOptionsWindow::build() {
    if (built_) return;
    built_ = true;
    // 1. A share of the UI bounds; the document gives the frame its look.
    const SafeAreaBounds& bounds = safeAreaBounds();
    setSize(bounds.getWidth() * 0.75f, bounds.getHeight() * 0.75f);
    const OptionsPartLook back = optionsPartLook(kOptionsWindowFrame, "background");
    setChildColorAlpha(kBackgroundId, back.rgb, back.alpha, width, height);
    const OptionsPartLook close = optionsPartLook(kOptionsWindowFrame, "closeButton");
    if (DisplayObject* button = getChildById(kCloseButtonId); button && close.found) {
        // A size of its own from the document, or the one it has.
        setChildColor(kCloseButtonId, close.rgb, close.width > 0.0f ? close.width : button->width,
                      close.height > 0.0f ? close.height : button->height);
    }
    // Centred at its new size (an animated opening centres it again).
    setPosition((bounds.getWidth() - width) * 0.5f + pivotX, (bounds.getHeight() - height) * 0.5f + pivotY, z);

    // 2. The list.
    // Places are measured from the top-left corner; the stage's y points up.
    GameOptionsList* list = createList(width - 20.0f, height - 20.0f);
    list->setPosition(10.0f, height - 10.0f - list->height, 0.0f);
    list->buildSections();
    addChild(list);
    list_.reset(list);

    // 3-4. Focus, the tabs.
    FocusManager* focus = windowFocusManager();
    if (focus) focus->clearItems();
    if (tabsEnabled) {
        buildTabs();
        const float barHeight = tabBar_.get() ? tabBar_.get()->height : 0.0f;
        list->setSize(list->width, list->height - barHeight - 10.0f);
        list->setPosition(10.0f, height - 10.0f - list->height, 0.0f);
        list->showWholeRows();
        showSelectedTab();
        if (focus) focus->addSubManager(tabFocus_);
    } else {
        list->showWholeRows();
    }
    // The bar keeps left of the key cap that a close button with no size
    // shows in the corner above the list.
    if (Button* close = getCloseButton(); close && (close->width <= 0.0f || close->height <= 0.0f)) {
        list->scrollBarOffset.x = -kCloseCapRoom;
    }
    // 5.
    if (focus) focus->addItem(list, 0, 1);
}

void GameOptionsWindow::buildTabs() {
    GameOptionsList* list = list_.get();
    Layout* bar = tabBar_.get();
    if (bar) {
        tabGroup_->removeAllToggles();
        bar->destroyAllChildren();
    } else {
        bar = new Layout(List::kHorizontal, 0.0f, 5.0f);
        bar->setName("tabs");
        bar->setPosition(0.0f, 40.0f, 0.0f);
        addChild(bar);
        tabBar_.reset(bar);
    }
    tabFocus_->clearItems();
    if (list) {
        int32_t column = 0;
        std::vector<LabelToggle*> tabs;
        for (const std::string& name : list->sectionHeaders) {
            LabelToggle* tab = createTab(name);
            bar->addChild(tab);
            tabGroup_->addToggle(tab);
            tabFocus_->addItem(tab, column++, 0);
            tabs.push_back(tab);
        }
        spaceTabsEvenly(tabs);
    }
    bar->arrange();
    // Centred, 10 above the window's bottom edge.
    bar->setPosition((width - bar->width) * 0.5f, 10.0f, 0.0f);
    showSelectedTab();
}

// Equal tabs of names of unequal length leave unequal gaps between the
// names: each tab is as wide as its name and an equal share of the room the
// equal tabs had, so every two names stand the same distance apart.
void GameOptionsWindow::spaceTabsEvenly(const std::vector<LabelToggle*>& tabs) {
    float room = 0.0f, names = 0.0f;
    std::vector<float> nameWidths;
    for (LabelToggle* tab : tabs) {
        float name = 0.0f;
        for (TextField* label : {tab->onLabel(), tab->offLabel()}) {
            if (label) name = std::max(name, label->getTextWidth(false) * label->scaleX);
        }
        nameWidths.push_back(name);
        names += name;
        room += tab->width;
    }
    if (tabs.empty()) return;
    const float share = std::max(kTabMinPadding, (room - names) / float(tabs.size()));
    for (size_t i = 0; i < tabs.size(); ++i) {
        LabelToggle* tab = tabs[i];
        tab->setChildSize(kBackgroundId, nameWidths[i] + share, tab->height);
        // The names' boxes follow the tab, so each stays centred in it.
        tab->setLabelBox(0.0f, 0.0f);
    }
}

LabelToggle* GameOptionsWindow::createTab(const std::string& sectionName) {
    auto* tab = new LabelToggle();
    const GameOptionsList* list = list_.get();
    applyOptionsLook(*tab, kOptionsTab);
    tab->setName(sectionName);
    if (list && !list->widgetSkinName.empty()) tab->addStringProperty("template", list->widgetSkinName, true);
    const std::string font = list ? list->widgetFont : std::string();
    setOptionsToggleTexts(*tab, sectionName, sectionName, font);
    // Each name centred in its tab.
    tab->setLabelAlignment(6);
    tab->setOnOffAlpha(1.0f, 0.75f);
    tab->layout();
    return tab;
}

void GameOptionsWindow::onTabChanged(Event*) { showSelectedTab(); }

void GameOptionsWindow::showSelectedTab() {
    GameOptionsList* list = list_.get();
    if (!tabsEnabled || !list) return;
    ToggleButton* selected = tabGroup_->getSelectedToggle();
    if (!selected) return;
    list->buildSection(selected->getName(), true);
    slideRowsIn();
}

void GameOptionsWindow::slideRowsIn() {
    GameOptionsList* list = list_.get();
    if (!list) return;
    // The new rows rise a row's height into place from the top of the
    // list, easing out: drawn from the first frame, not held off screen.
    list->scrollToY(0, 0.0f, 0.0f, 0.0f);
    if (DisplayObject* content = list->getContent()) {
        content->setPosition(content->x, content->y - list->rowHeight, content->z);
    }
    list->scrollToY(kTabSlideEasing, 0.0f, kTabSlideSeconds, 0.0f);
}

void GameOptionsWindow::cancelSliderDrags(Event*) {
    GameOptionsList* list = list_.get();
    if (!list) return;
    for (const auto& [label, widget] : list->widgets) {
        auto* slider = dynamic_cast<Slider*>(widget.get());
        if (!slider) continue;
        if (Button* handle = slider->thumb()) {
            handle->cancelDrag();
            handle->velocity[0] = handle->velocity[1] = 0.0f;
        }
        slider->releaseThumb();
    }
}

void GameOptionsWindow::onOpened() {
    const bool firstOpening = !built_;
    build();
    if (GameOptionsList* list = list_.get()) {
        list->musicTrackName = GameOptionsList::currentMusicTrackName();
        list->layout();
        // The layout put the scroll back: the first section slides in now.
        if (firstOpening && tabsEnabled && tabGroup_->getSelectedToggle()) slideRowsIn();
    }
    Window::onOpened();
    if (Button* previous = backdrop_.get()) {
        previous->removeEventListener(Button::RELEASED, SpecificFunctor<GameOptionsWindow, Event*>(
                                                            this, &GameOptionsWindow::cancelSliderDrags));
    }
    backdrop_.reset();
    if (UILayer2D* owner = layer.get()) {
        if (Button* screen = owner->getWindowScreen()) {
            screen->addEventListener(Button::RELEASED, SpecificFunctor<GameOptionsWindow, Event*>(
                                                           this, &GameOptionsWindow::cancelSliderDrags));
            backdrop_.reset(screen);
        }
    }
}

void GameOptionsWindow::onClosed() {
    Window::onClosed();
    if (GameOptionsList* list = list_.get()) {
        if (list->hasChanges()) {
            applicationEvents().dispatchEvent(ApplicationEventIds::OPTIONS_CHANGED);
            if (saveOnClose) Profile::saveCurrent();
            list->changed = false;
        }
        Profile* profile = Profile::current();
        if (list->graphicsOptionsChanged) {
            if (profile) profile->applyGraphicsOptions();
            list->graphicsOptionsChanged = false;
        }
        if (list->graphicsQualityChanged) {
            if (profile) profile->applyGraphicsQuality();
            list->graphicsQualityChanged = false;
        }
        if (list->shadowQualityChanged) {
            if (profile) profile->applyShadowQuality();
            list->shadowQualityChanged = false;
        }
    }
    if (Button* screen = backdrop_.get()) {
        screen->removeEventListener(Button::RELEASED, SpecificFunctor<GameOptionsWindow, Event*>(
                                                          this, &GameOptionsWindow::cancelSliderDrags));
    }
    backdrop_.reset();
}

}  // namespace keld
