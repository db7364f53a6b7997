#include "game/panes/hero/UIAchievements.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/UIScrollButtons.h"
#include "game/panes/hero/AchievementListItem.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace achievementspane {

constexpr std::string_view kDocument = "panes_heroes";
constexpr std::string_view kScene = "achievements_pane";
constexpr std::string_view kTemplate = "achievementsPane";

constexpr int32_t kCentre = 6;
// The list scrolls its target to the middle.
constexpr int32_t kMiddle = 6;
constexpr int32_t kFadeEasing = 2;

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kScene, kTemplate, part); }

using Handler = void (UIAchievements::*)(Event*);
SpecificFunctor<UIAchievements, Event*> listener(UIAchievements* pane, Handler handler) { return {pane, handler}; }

TextField* styledField(const char* style, const std::string& text) {
    auto* field = new TextField(style, 0);
    field->setText(text);
    return field;
}

void resizeTo(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

void place(DisplayObject* object, float x, float y) { object->setPosition(x, y, object->z); }

float textWidth(TextField* field) { return field->getTextWidth(false); }
float textHeight(TextField* field) { return field->getTextHeight(false); }

// The template's ids ascending, the late row moved behind the one it follows.
std::vector<int32_t> rowOrder(const HeroData* hero) {
    std::vector<int32_t> ids;
    bool hasLate = false;
    for (const auto& [id, achievement] : hero->achievements) {
        if (!achievement) continue;
        if (id == UIAchievements::kLateRowId) {
            hasLate = true;
            continue;
        }
        ids.push_back(id);
    }
    if (hasLate) {
        auto after = std::find(ids.begin(), ids.end(), UIAchievements::kLateRowAfter);
        ids.insert(after == ids.end() ? ids.end() : after + 1, UIAchievements::kLateRowId);
    }
    return ids;
}

GameAchievement* achievementOf(HeroData* hero, int32_t id) {
    auto it = hero->achievements.find(id);
    return it == hero->achievements.end() ? nullptr : it->second;
}

std::string completedText(int32_t collected, int32_t total) {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d Completed", collected, total);
    return text;
}

}  // namespace achievementspane
}  // namespace

UIAchievements::UIAchievements(float paneWidth, float paneHeight) {
    using namespace achievementspane;
    className_ = "UIAchievements";
    ScreenLook::registerTextStyles(kDocument, kScene);
    const SafeAreaBounds& bounds = safeAreaBounds();
    width = paneWidth == -1.0f ? bounds.getWidth() : paneWidth;
    height = paneHeight == -1.0f ? bounds.getHeight() : paneHeight;
    const ScreenLook header = look("header");

    headerStrip = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(headerStrip, 999999.0f, kHeaderHeight);
    headerStrip->setColorHex(header.rgb("color", 0xA8B2C4));
    addChild(headerStrip);

    levelPlate = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(levelPlate, width * 0.5f, levelPlate->height);
    addChild(levelPlate);

    heroName = styledField("bigHeader", "");
    addChild(heroName);
    levelAndClass = styledField("subHeader", "");
    addChild(levelAndClass);

    pageDots = new Layout(1, 0.0f, look("dots").number("gap", 4.0f));
    addChild(pageDots);

    const ScreenLook panel = look("panel");
    listPanel = new Sprite();
    listPanel->setUntextured(true);
    listPanel->setColorHex(panel.rgb("color", 0x000000));
    listPanel->alpha = panel.number("a", 0.5f);
    listPanel->invalidateAnimated(AnimatedProperty::Alpha);
    resizeTo(listPanel, 999999.0f, (height - kHeaderHeight - 40.0f) * 0.9f);
    addChild(listPanel);

    listTitle = styledField("upgradeListHeader", "Achievements");
    addChild(listTitle);
    completedCount = styledField("bigDescription", "30/30 Completed");
    addChild(completedCount);

    titleUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(titleUnderlay, textWidth(listTitle) + 80.0f, titleUnderlay->height);
    addChild(titleUnderlay);
    countUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(countUnderlay, textWidth(completedCount) + 50.0f, countUnderlay->height);
    addChild(countUnderlay);

    // The strip's pages are empty: swiping anywhere on the pane changes hero.
    heroStrip = new List(List::kHorizontal, width, height);
    if (Layout* layout = heroStrip->getLayout()) {
        layout->margin = 0.0f;
        layout->spacing = 0.0f;
    }
    heroStrip->enablePaging(-1, 30.0f, heroStrip->pageRearmDistance, kFadeSeconds);
    heroStrip->addEventListener(List::PAGED, listener(this, &UIAchievements::onHeroPageChanged));
    addChild(heroStrip);

    const float listHeight = listPanel->height - 25.0f;
    achievementList = new List(List::kVertical, width, listHeight);
    if (Layout* layout = achievementList->getLayout()) {
        layout->margin = 0.0f;
        layout->spacing = 5.0f;
        // A row hidden for a hero takes no room.
        layout->skipInvisible = 1;
    }
    // An invisible touch area across the list keeps its drags.
    achievementList->setChildColorAlpha(ScrollPane::kBackgroundId, 0xFF0000, 0.0f, width, listHeight);
    addChild(achievementList);
    focus.addItem(achievementList, 0, 1);

    refresh();
}

UIAchievements::~UIAchievements() {
    globalDelayObject().cancelDelayedCallsOf(this);
    stopAnimationsOf(achievementList);
    dotGroup.removeAllToggles();
    rowsById.clear();
}

void UIAchievements::buildPages() {
    using namespace achievementspane;
    const std::vector<HeroData*> heroes = gameState().heroList();
    // 1.1
    HeroData* templateHero = nullptr;
    for (HeroData* hero : heroes) {
        auto* page = new Sprite();
        resizeTo(page, heroStrip->width, heroStrip->height);
        heroStrip->addItem(page, true);
        if (!templateHero && hero) templateHero = hero;
    }
    // 1.2
    const ScreenLook dots = look("dots");
    for (int32_t i = 0; i < heroStrip->getItemCount(); ++i) {
        auto* dot = new ToggleButton();
        dot->buttonId = i;
        dot->setChildTexture(Button::kBackgroundId, "dot", 0.0f, 0.0f, 0.0f, 0.0f);
        dot->setOnOffColors(dots.rgb("on", 0xFFFFFF), dots.rgb("off", 0x000000));
        dot->layout();
        // The dots only show the page.
        dot->setInputEnabled(false);
        pageDots->addChild(dot);
        dotGroup.addToggle(dot);
    }
    pageDots->layout();
    // 1.3
    if (scrollButtons) scrollButtons->destroy(false);
    scrollButtons = new UIScrollButtons(pageDots->width + 30.0f, pageDots->height, 0.6f);
    scrollButtons->scrolledList = heroStrip;
    scrollButtons->pageToggles = &dotGroup;
    addChild(scrollButtons);
    if (!templateHero) return;
    // 1.4-1.5
    FocusManagerBase* rowFocus = achievementList->getFocusManager();
    for (int32_t id : rowOrder(templateHero)) {
        auto* row = new AchievementListItem(achievementList->width, kRowHeight);
        row->setAchievement(achievementOf(templateHero, id));
        row->collectButton->addEventListener(Button::CLICKED, listener(this, &UIAchievements::onCollectClicked));
        achievementList->addItem(row, true);
        rowsById[id] = row;
        if (rowFocus) rowFocus->addItem(row->collectButton, 0, achievementList->getItemCount() - 1);
    }
}

void UIAchievements::refresh() {
    using namespace achievementspane;
    // 1.
    if (!heroStrip->hasItems()) buildPages();

    // 2. The entry may be empty, or the list shorter than the dots.
    const int32_t selected = dotGroup.firstOnIndex();
    const std::vector<HeroData*> heroes = gameState().heroList();
    currentHero = selected >= 0 && selected < int32_t(heroes.size()) ? heroes[size_t(selected)] : nullptr;

    // 3.
    AchievementListItem* target = nullptr;
    if (currentHero) {
        heroName->setText(currentHero->name);
        char level[32];
        std::snprintf(level, sizeof level, "L.%d ", currentHero->level);
        levelAndClass->setText(level + currentHero->getClassName());
        int32_t collected = 0;
        for (auto& [id, row] : rowsById) {
            GameAchievement* achievement = achievementOf(currentHero, id);
            // A hero without the template's achievement shows no row for it.
            if (!achievement) {
                row->setVisible(0);
                row->collectButton->setEnabled(false);
                continue;
            }
            row->setVisible(1);
            if (achievement->unlocked) {
                ++collected;
            } else if (!target && scrollToCollectable && AchievementListItem::isCollectable(achievement)) {
                target = row;
            }
            row->setAchievement(achievement);
        }
        completedCount->setText(completedText(collected, int32_t(currentHero->achievements.size())));
        achievementList->layout();
    }

    // 4.
    layoutChildren();

    // 5.
    if (target && scrollToCollectable) {
        achievementList->scrollToItem(target, kMiddle, kScrollSeconds, 0.0f, 0.0f);
        scrollToCollectable = false;
    }
}

void UIAchievements::layoutChildren() {
    using namespace achievementspane;
    const float w = width;
    const float h = height;
    place(headerStrip, -headerStrip->width * 0.5f, h - kHeaderHeight);
    const float stripY = headerStrip->y;
    place(levelPlate, (w - levelPlate->width) * 0.5f, stripY - levelPlate->height * 0.5f + 1.0f);
    place(heroName, (w - textWidth(heroName)) * 0.5f, stripY + (kHeaderHeight - textHeight(heroName)) * 0.5f + 8.0f);
    place(levelAndClass, (w - textWidth(levelAndClass)) * 0.5f,
          levelPlate->y + (levelPlate->height - textHeight(levelAndClass)) * 0.5f + 1.0f);
    place(pageDots, (w - pageDots->width) * 0.5f, levelPlate->y - pageDots->height - 10.0f);
    place(heroStrip, (w - heroStrip->width) * 0.5f, (h - heroStrip->height) * 0.5f);
    if (scrollButtons) {
        place(scrollButtons, pageDots->x + (pageDots->width - scrollButtons->width) * 0.5f,
              pageDots->y + (pageDots->height - scrollButtons->height) * 0.5f);
    }
    place(listPanel, (w - listPanel->width) * 0.5f, (pageDots->y - listPanel->height) * 0.5f);
    const float panelTop = listPanel->y + listPanel->height;
    place(listTitle, 5.0f, panelTop - textHeight(listTitle) * 0.5f + 2.0f);
    place(completedCount, w - textWidth(completedCount) - 5.0f, panelTop - textHeight(completedCount) * 0.5f);
    place(titleUnderlay, listTitle->x - 20.0f, listTitle->y - titleUnderlay->height - 4.0f);
    place(countUnderlay, completedCount->x - 30.0f, titleUnderlay->y);
    place(achievementList, (w - achievementList->width) * 0.5f, listPanel->y);
}

void UIAchievements::onCollectClicked(Event* event) {
    if (!currentHero || !event) return;
    auto* button = dynamic_cast<Button*>(event->target);
    if (!button) return;
    // 2. Pays only a reward not collected yet.
    if (!currentHero->unlockAchievement(button->buttonId)) return;
    // 3.
    uiSounds().play(kCollectSound);
    uiSounds().play(kCompleteSound);
    refresh();
    Profile::saveCurrent();
}

void UIAchievements::onHeroPageChanged(Event* event) {
    auto* paged = dynamic_cast<DataEvent*>(event);
    if (!paged) return;
    dotGroup.toggleById(paged->getInt("index"), false);
    switchHero();
}

void UIAchievements::switchHero() {
    using namespace achievementspane;
    if (!switching) {
        switching = true;
        animateAlpha(achievementList, kFadeEasing, 0, kFadeSeconds, 0.0f, 0.0f);
        delayCall(listener(this, &UIAchievements::onSwitchDelay), nullptr, kFadeSeconds);
        return;
    }
    switching = false;
    scrollToCollectable = true;
    refresh();
    animateAlpha(achievementList, kFadeEasing, 0, kFadeSeconds, 1.0f, 0.0f);
}

void UIAchievements::onSwitchDelay(Event*) { switchHero(); }

void UIAchievements::showHero(HeroData* hero) {
    if (!heroStrip->hasItems()) return;
    const std::vector<HeroData*> heroes = gameState().heroList();
    const int32_t pages = std::min(int32_t(heroes.size()), heroStrip->getItemCount());
    for (int32_t i = 0; i < pages; ++i) {
        if (heroes[size_t(i)] != hero) continue;
        heroStrip->scrollToItemIndex(i, -1, 0.0f, 0.0f, 0.0f);
        dotGroup.toggleById(i, false);
        if (FocusManager* pageFocus = heroStrip->getLayoutFocusManager())
            pageFocus->focusObject(heroStrip->getItemAt(i), false);
    }
    refresh();
}

void UIAchievements::clear() {
    dotGroup.removeAllToggles();
    rowsById.clear();
    heroStrip->removeAllItems(true);
    achievementList->removeAllItems(true);
    pageDots->destroyAllChildren();
    scrollToCollectable = true;
}

}  // namespace keld
