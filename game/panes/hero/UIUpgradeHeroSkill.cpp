#include "game/panes/hero/UIUpgradeHeroSkill.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/currency/GameCurrency.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/RefuseInNetworkBattle.h"
#include "game/services/IGameState.h"
#include "game/services/IPaneServices.h"
#include "game/skills/SkillData.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVConfirmWindow.h"
#include "game/windows/kit/SVSquareButton.h"
#include "game/windows/kit/SVToggleButton.h"

namespace keld {

namespace {
namespace skillpane {

constexpr std::string_view kDocument = "panes_hero";
constexpr std::string_view kScene = "skill_upgrade_pane";
constexpr std::string_view kTemplate = "skillUpgradePane";

constexpr int32_t kCentre = 6;
constexpr int32_t kNextLevelColor = 0x7FA67C;
constexpr const char* kResetQuestion = "This will reset all skill points for this hero, do you wish to continue?";

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kScene, kTemplate, part); }

using Handler = void (UIUpgradeHeroSkill::*)(Event*);
SpecificFunctor<UIUpgradeHeroSkill, Event*> listener(UIUpgradeHeroSkill* pane, Handler handler) {
    return {pane, handler};
}

TextField* styledField(const char* style) {
    auto* field = new TextField(style, 0);
    field->setText("");
    return field;
}

void setFieldWidth(TextField* field, float w) {
    field->width = w;
    field->invalidateAnimated(AnimatedProperty::Dimension);
}

// A row of the details: an icon, the level, the bar and the description.
Layout* detailsLine() {
    auto* line = new Layout(1, 0.0f, 3.0f);
    line->alignment = kCentre;
    line->skipInvisible = 1;
    return line;
}

// The bar spans the whole description.
void stretchSeparator(TextField* bar, TextField* text) {
    const float barHeight = bar->getTextHeight(false);
    const float k = barHeight > 0.0f ? text->getTextHeight(false) / barHeight : 1.0f;
    bar->setScale(1.0f, k, 1.0f);
}

void setShownAlpha(DisplayObject* object, float value) {
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

void resizeTo(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

bool isLearned(const SkillData* skill) { return skill->unlocked != SVData::UnlockState::kLocked; }

}  // namespace skillpane
}  // namespace

UIUpgradeHeroSkill::UIUpgradeHeroSkill() {
    using namespace skillpane;
    // 1.
    className_ = "UIUpgradeHeroSkill";
    ScreenLook::registerTextStyles(kDocument, kScene);
    const SafeAreaBounds& bounds = safeAreaBounds();
    width = bounds.getWidth();
    height = bounds.getHeight();

    // 2. The discipline tabs.
    const ScreenLook tabs = look("classList");
    classList = new List(List::kVertical, tabs.number("w", 100.0f), tabs.number("h", 200.0f));
    if (Layout* layout = classList->getLayout()) {
        layout->margin = 0.0f;
        layout->spacing = tabs.number("spacing", 10.0f);
    }
    classList->setClipping(false);
    classTabs.addEventListener(ToggleManager::SELECTION_CHANGED, listener(this, &UIUpgradeHeroSkill::onClassToggled));
    if (FocusManagerBase* tabFocus = classList->getFocusManager()) tabFocus->setFocusMode(0);
    focus.addItem(classList, 0, 0);
    addChild(classList);

    // 3. The skill rows.
    const ScreenLook rows = look("skillList");
    skillList = new List(List::kVertical, rows.number("w", 260.0f), rows.number("h", 190.0f));
    if (Layout* layout = skillList->getLayout()) {
        layout->margin = 0.0f;
        layout->spacing = rows.number("spacing", 5.0f);
        layout->focusItems = 0;
    }
    if (FocusManagerBase* rowFocus = skillList->getFocusManager()) rowFocus->setFocusMode(0);
    skillToggles.addEventListener(ToggleManager::SELECTION_CHANGED,
                                  listener(this, &UIUpgradeHeroSkill::onSkillToggled));
    focus.addItem(skillList, 1, 0);
    addChild(skillList);

    // 4. The band along the bottom.
    const ScreenLook bandLook = look("band");
    band = new Sprite();
    band->setColorHex(bandLook.rgb("color", 0x000000));
    setShownAlpha(band, bandLook.number("a", 0.5f));
    band->setUntextured(true);
    resizeTo(band, 999999.0f, bandLook.number("h", 90.0f));
    addChild(band);

    // 5-6. The title and its bar.
    title = styledField("mapTitle");
    addChild(title);
    titleUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(titleUnderlay, titleUnderlay->width * look("titleUnderlay").number("share", 0.55f), titleUnderlay->height);
    titleUnderlay->setPivotAlign(kCentre, kCentre, -1);
    addChild(titleUnderlay);

    // 7-8. The details: two lines in a pane of two lines' height.
    detailsLayout = new Layout(0, 0.0f, 1.0f);
    detailsLayout->order = Layout::kOrderMirrored;
    detailsLayout->skipInvisible = 1;
    const float detailsHeight = look("details").number("h", 38.0f);
    detailsPane = new ScrollPane(width - 10.0f, detailsHeight);
    // An invisible background across the HUD row catches the drags.
    detailsPane->setChildColorAlpha(ScrollPane::kBackgroundId, 0x000000, 0.0f, paneServices().hudRowWidth(),
                                    detailsHeight);
    if (DisplayObject* fill = detailsPane->getChildById(ScrollPane::kBackgroundId)) {
        fill->setPosition(-bounds.getX(), fill->y, fill->z);
    }
    detailsPane->setContent(detailsLayout);
    addChild(detailsPane);

    // 9. Line 1: the current level.
    currentLine = detailsLine();
    lockIcon = new Sprite("lock_icon", 18.0f, 18.0f);
    levelText = styledField("bigDescription");
    separator = styledField("description");
    descriptionText = styledField("description");
    descriptionText->setWordWrap(true);
    setFieldWidth(descriptionText, detailsPane->width * 0.75f);
    currentLine->addChild(lockIcon);
    currentLine->addChild(levelText);
    currentLine->addChild(separator);
    currentLine->addChild(descriptionText);
    detailsLayout->addChild(currentLine);

    // 10. Line 2: the next level.
    nextLine = detailsLine();
    arrow = new Sprite("arrow", 0.0f, 0.0f);
    nextLevelText = styledField("bigDescription");
    nextSeparator = styledField("description");
    nextDescriptionText = styledField("description");
    nextDescriptionText->setWordWrap(true);
    setFieldWidth(nextDescriptionText, descriptionText->width);
    nextDescriptionText->setColorHex(kNextLevelColor);
    nextLine->addChild(arrow);
    nextLine->addChild(nextLevelText);
    nextLine->addChild(nextSeparator);
    nextLine->addChild(nextDescriptionText);
    detailsLayout->addChild(nextLine);

    // 11. "Upgrade", green, on pad A.
    upgradeButton = new SVButton(false, "");
    upgradeButton->setPromptPlacement(2, kCentre, 0.0f, 0.0f, 1.0f);
    upgradeButton->setInputActionWithVariant(legacyInputName(0), 1);
    upgradeButton->addEventListener(Button::CLICKED, listener(this, &UIUpgradeHeroSkill::upgradeSkill));
    addChild(upgradeButton);

    // 12. The accents on its ends.
    accents = new DisplayObject();
    for (float side : {-1.0f, 1.0f}) {
        auto* accent = new Sprite("diamond_accent", 0.0f, 0.0f);
        accent->setPosition(side * upgradeButton->width * 0.5f - accent->width * 0.5f, -accent->height * 0.5f, 0.0f);
        accents->addChild(accent);
    }
    gameState().registerEnvironmentPane(upgradeButton, accents->getChildAt(0));
    addChild(accents);

    // 13. "Reset", blue, on pad X, on a slimmer frame.
    resetButton = new SVButton(true, "Reset");
    resetButton->setPromptPlacement(2, kCentre, 7.0f, 0.0f, 1.0f);
    resetButton->setInputActionWithVariant(legacyInputName(2), 1);
    if (auto* frame = dynamic_cast<Sprite*>(resetButton->getChildById(Button::kBackgroundId))) {
        frame->setNineSlice(resetButton->height * 0.25f, resetButton->width * 0.25f);
        resizeTo(frame, frame->width * 0.9f, frame->height * 0.8f);
    }
    resetButton->layout();
    resetButton->setPivotAlign(kCentre, kCentre, -1);
    if (Sprite* line = resetButton->underline.get()) line->hide();
    resetButton->addEventListener(Button::CLICKED, listener(this, &UIUpgradeHeroSkill::requestReset));
    addChild(resetButton);

    // 14.
    refresh();
}

UIUpgradeHeroSkill::~UIUpgradeHeroSkill() { gameState().unregisterEnvironmentPane(upgradeButton); }

void UIUpgradeHeroSkill::setHero(HeroData* newHero) {
    if (newHero == hero) return;
    hero = newHero;
    skillsByClass.clear();
    if (hero) {
        for (SkillData* skill : hero->skills) {
            if (skill) skillsByClass[skill->discipline].push_back(skill);
        }
    }
    classTabs.removeAllToggles();
    classList->removeAllItems(true);
    countLabels.clear();
    selectedClass = -1;
    clearSkillList();

    const ScreenLook tabLook = skillpane::look("tab");
    const float tabWidth = tabLook.number("w", 140.0f);
    const float tabHeight = tabLook.number("h", 40.0f);
    const float labelOffset = tabLook.number("labelX", 20.0f);
    std::vector<ToggleButton*> tabs;
    float widest = 0.0f;
    float heights = 0.0f;
    for (const auto& [discipline, skills] : skillsByClass) {
        auto* tab = new SVToggleButton(true, gameState().getHeroClassName(discipline));
        tab->clickSound = kTabSound;
        tab->activateOnFocus = true;
        tab->underlineWidthFraction = 0.5f;
        tab->buttonId = discipline;
        tab->setLabelOffsetX(labelOffset);
        tab->setChildTexture(Button::kBackgroundId, "double_sided_underlay", tabWidth, tabHeight, 0.0f, 0.0f);
        if (DisplayObject* back = tab->getChildById(Button::kBackgroundId)) {
            back->pivotX = tabLook.number("pivotX", 40.0f);
            back->setScale(tabLook.number("scaleX", 1.5f), back->scaleY, back->scaleZ);
        }
        tab->setOnOffColors(tabLook.rgb("on", 0xA8B2C4), tabLook.rgb("off", 0x000000));
        tab->setOnOffAlpha(1.0f, 0.75f);
        tab->setOnOffScale(1.0f, 0.9f);
        tab->layout();
        tab->setPivotAlign(skillpane::kCentre, skillpane::kCentre, -1);

        auto* count = new TextField("bigButton", 0);
        count->setText("999");
        count->width = count->getTextWidth(false);
        count->invalidateAnimated(AnimatedProperty::Dimension);
        count->setAlign(2, -1);
        count->setPosition(labelOffset, (tab->height - count->getTextHeight(false)) * 0.5f, 0.0f);
        tab->addChild(count);
        countLabels[discipline] = count;

        classList->addItem(tab, true);
        classTabs.addToggle(tab);
        if (selectedClass == -1) selectedClass = discipline;
        tabs.push_back(tab);
        widest = std::max(widest, tab->width);
        heights += tab->height;
    }
    for (ToggleButton* tab : tabs) globalAnimator().finishAnimationsOf(tab);
    const float gaps = tabs.empty() ? 0.0f : float(tabs.size() - 1) * 10.0f;
    classList->setSize(widest, std::min(kMaxClassListHeight, heights + gaps));
    refresh();
}

void UIUpgradeHeroSkill::buildSkillRows(int32_t tier) {
    using namespace skillpane;
    if (!selectedSkill) scrollDetailsToTop = true;
    lockOffset = 0.0f;
    auto found = skillsByClass.find(selectedClass);
    if (found == skillsByClass.end()) return;
    const std::vector<SkillData*>& skills = found->second;

    std::map<int32_t, Layout*> rowsByTier;
    for (size_t i = 0; i < skills.size(); ++i) {
        SkillData* s = skills[i];
        Layout*& row = rowsByTier[s->tier];
        if (!row) {
            row = new Layout(1, 0.0f, 2.0f);
            row->alignment = skillpane::kCentre;
            row->childScale = 0;
        }
        auto* button = new SVSquareButton(s->icon, 40.0f, -1.0f);
        button->buttonId = int32_t(i);
        button->activateOnFocus = true;
        skillToggles.addToggle(button);
        colourSkillButton(button);
        row->addChild(button);
        if (tier < s->tier) {
            setShownAlpha(button, 0.4f);
        } else {
            if (!selectedSkill) selectedSkill = s;
            if (selectedSkill == s) skillToggles.toggle(button, false);
        }
    }

    FocusManager* rowFocus = skillList->getLayoutFocusManager();
    float widest = 0.0f;
    float heights = 0.0f;
    int32_t count = 0;
    for (const auto& [t, row] : rowsByTier) {
        const bool locked = tier < t;
        Sprite* lock = nullptr;
        if (locked) {
            const float side = row->height * 0.7f;
            lock = new Sprite("lock_icon", side, side);
            row->addChild(lock);
            lockOffset = (lock->width + 2.0f) * 0.5f;
        }
        skillList->addItem(row, true);
        ++count;
        if (rowFocus) {
            for (int32_t c = 0; c < row->getNumChildren(); ++c) rowFocus->addItem(row->getChildAt(c), c, -count);
        }
        if (locked) {
            row->autoArrange = 0;
            const float coverWidth = row->width - (lock->width + 2.0f);
            auto* overlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
            setShownAlpha(overlay, 0.9f);
            overlay->setColorHex(0x000000);
            resizeTo(overlay, coverWidth, row->height * 0.5f);
            overlay->setPosition(0.0f, (row->height - overlay->height) * 0.5f, 0.0f);
            row->addChild(overlay);
            auto* text = new TextField("description", 0);
            setFieldWidth(text, coverWidth);
            text->setAlign(kCentre, -1);
            text->setTextFormatted("Requires %d+ skill points in this Discipline",
                                   hero ? hero->getTierRequirement(t) : 0);
            text->setPosition(0.0f, (row->height - text->getTextHeight(false)) * 0.5f, 0.0f);
            row->addChild(text);
        }
        widest = std::max(widest, row->width);
        heights += row->height;
    }
    const float gaps = count > 0 ? float(count - 1) * 5.0f : 0.0f;
    skillList->setSize(widest, std::min(kMaxSkillListHeight, heights + gaps));
}

void UIUpgradeHeroSkill::refresh() {
    using namespace skillpane;
    // 1-2.
    const int32_t tier = hero ? hero->getDisciplineTier(selectedClass) : -1;
    if (hero && skillToggles.getToggleCount() == 0) {
        buildSkillRows(tier);
    } else {
        colourSkillButton(skillToggles.getSelectedToggle());
    }
    // 3.
    for (const auto& [discipline, label] : countLabels) {
        int32_t spent = 0;
        if (hero) {
            auto points = hero->disciplinePoints.find(discipline);
            if (points != hero->disciplinePoints.end()) spent = points->second;
        }
        label->setTextFormatted("%d", spent);
    }
    // 4.
    setShownAlpha(upgradeButton, 1.0f);
    setShownAlpha(resetButton, isTutorialStepComplete(kResetTutorialStep, -1) ? 1.0f : 0.0f);

    SkillData* s = selectedSkill;
    const bool belowCap = s && isLearned(s) && s->level < s->maxLevel;
    if (!s) {
        // 5.
        setShownAlpha(upgradeButton, 0.5f);
        upgradeButton->setTextf("Upgrade");
        for (TextField* field : {title, levelText, separator, descriptionText, nextLevelText, nextSeparator,
                                 nextDescriptionText}) {
            field->setText("");
        }
        setShownAlpha(arrow, 0.0f);
        setShownAlpha(titleUnderlay, 0.0f);
    } else {
        // 6.
        upgradeButton->setPrice("skillPointsButtonCurrency", &s->cost);
        title->setText(s->name);
        levelText->setTextFormatted("Level %d", s->level);
        separator->setText("|");
        descriptionText->setTextFormatted("%s", s->description.c_str());
        stretchSeparator(separator, descriptionText);
        setShownAlpha(lockIcon, 0.0f);
        setShownAlpha(arrow, 0.0f);
        nextLevelText->setText("");
        nextSeparator->setText("");
        nextDescriptionText->setText("");
        setShownAlpha(titleUnderlay, 1.0f);
        if (!isLearned(s)) {
            setShownAlpha(lockIcon, 1.0f);
            levelText->setText("");
            if (tier < s->tier) setShownAlpha(upgradeButton, 0.0f);
        } else if (s->level >= s->maxLevel) {
            setShownAlpha(upgradeButton, 0.5f);
            upgradeButton->setTextf("Maxed");
        } else {
            setShownAlpha(arrow, 1.0f);
            nextLevelText->setTextFormatted("Level %d", s->level + 1);
            nextSeparator->setText("|");
            nextDescriptionText->setTextFormatted("%s", s->getDescription().c_str());
            stretchSeparator(nextSeparator, nextDescriptionText);
        }
    }
    // 7.
    upgradeButton->setInputEnabled(upgradeButton->alpha >= 1.0f);
    setShownAlpha(accents, upgradeButton->alpha > 0.0f ? 1.0f : 0.0f);

    // 8-9. The two "|" line up: line 1 moves by the next line's extra width.
    const float saved = detailsPane->getScrollY();
    detailsLayout->arrange();
    float c = 0.0f;
    if (belowCap) {
        c = arrow->width + 3.0f + (nextLevelText->getTextWidth(false) - levelText->getTextWidth(false));
    }
    alignmentOffset = c;
    currentLine->setPosition(currentLine->x + c, currentLine->y, currentLine->z);
    detailsPane->setSize(detailsLayout->width + c, detailsPane->height);

    // 10.
    const float k = std::min({1.0f, height / 330.0f, width / 470.0f});
    skillList->setScale(k, k, k);
    skillList->setPivotAlign(2, 1, -1);

    // 11.
    const float buttonY = upgradeButton->height * 0.5f - 1.0f;
    upgradeButton->setPosition(width * 0.5f, buttonY, 0.0f);
    accents->setPosition(upgradeButton->x, upgradeButton->y, 0.0f);
    band->setPosition((width - band->width) * 0.5f, upgradeButton->y, 0.0f);
    title->sizeToText();
    title->setPosition((width - title->width) * 0.5f, band->y + band->height - title->getTextHeight(false) * 0.5f + 4.0f,
                       0.0f);
    titleUnderlay->setPosition(title->x + title->width * 0.5f, title->y - titleUnderlay->height * 0.5f - 5.0f, 0.0f);
    detailsPane->setPosition((width - detailsPane->width) * 0.5f - c, band->y + upgradeButton->height * 0.5f, 0.0f);
    skillList->setPosition((width - skillList->width * k) * 0.5f + lockOffset, band->y + band->height + 20.0f, 0.0f);
    classList->setPosition(skillList->x - classList->width - 5.0f,
                           skillList->y + (skillList->height * k - classList->height) * 0.5f, 0.0f);
    resetButton->setPosition(resetButton->width * 0.5f + 5.0f, upgradeButton->y, 0.0f);

    // 12.
    if (scrollDetailsToTop) {
        detailsPane->scrollToY(1, 0.0f, 0.5f, 0.0f);
        scrollDetailsToTop = false;
    } else if (restoreDetailsScroll && saved != -1.0f) {
        detailsPane->scrollTo(-1, 0.0f, saved, 0.0f, 0.0f);
        restoreDetailsScroll = false;
    }
}

void UIUpgradeHeroSkill::clearSkillList() {
    selectedSkill = nullptr;
    skillToggles.removeAllToggles();
    skillList->removeAllItems(true);
    if (FocusManager* rowFocus = skillList->getLayoutFocusManager()) rowFocus->clearItems();
}

void UIUpgradeHeroSkill::colourSkillButton(ToggleButton* button) {
    if (!button) return;
    auto found = skillsByClass.find(selectedClass);
    if (found == skillsByClass.end() || button->buttonId < 0 || size_t(button->buttonId) >= found->second.size()) {
        return;
    }
    const SkillData* s = found->second[size_t(button->buttonId)];
    button->setOnOffColors(0xFFFFFF, skillpane::isLearned(s) ? 0xCCCCCC : 0x000000);
    if (DisplayObject* icon = button->getChildById(Button::kIconId)) icon->setColorHex(s->color);
}

void UIUpgradeHeroSkill::selectClass(int32_t discipline) {
    if (!classTabs.toggleById(discipline, false)) return;
    selectedClass = discipline;
    clearSkillList();
    refresh();
}

void UIUpgradeHeroSkill::onClassToggled(Event*) {
    selectedClass = classTabs.getSelectedId();
    if (selectedClass == -1) return;
    clearSkillList();
    refresh();
    GameTutorialCue::dismissCue(kTabCue, false, 0.0f);
}

void UIUpgradeHeroSkill::onSkillToggled(Event*) {
    const int32_t i = skillToggles.getSelectedId();
    if (i == -1 || selectedClass == -1) return;
    auto found = skillsByClass.find(selectedClass);
    if (found == skillsByClass.end() || size_t(i) >= found->second.size()) return;
    selectedSkill = found->second[size_t(i)];
    scrollDetailsToTop = true;
    refresh();
}

void UIUpgradeHeroSkill::upgradeSkill(Event*) {
    SkillData* s = selectedSkill;
    if (!s || !hero) return;
    if (refuseInNetworkBattle()) return;
    const int32_t before = hero->getDisciplineTier(s->discipline);
    if (skillpane::isLearned(s) && s->level >= s->maxLevel) {
        showAlert("This skill can't be upgraded anymore!");
        return;
    }
    if (!hero->upgradeSkill(s)) {
        showAlert("Not enough skill points!");
        return;
    }
    if (hero->getDisciplineTier(s->discipline) != before) {
        // The rows are rebuilt with their new locks around the same skill.
        clearSkillList();
        selectedSkill = s;
    }
    uiSounds().play(kUpgradeSound);
    restoreDetailsScroll = true;
    refresh();
}

void UIUpgradeHeroSkill::requestReset(Event*) {
    if (!hero) return;
    if (refuseInNetworkBattle()) return;
    price = GameCurrencyAmount();
    price.setAmount("crystals", std::min(kMaxResetPrice, hero->level));
    Object* shown = showConfirm(skillpane::kResetQuestion, skillpane::listener(this, &UIUpgradeHeroSkill::confirmReset));
    auto* window = dynamic_cast<SVConfirmWindow*>(shown);
    if (!window) return;
    window->showBalance("crystalCurrency");
    if (auto* yes = dynamic_cast<SVButton*>(window->getConfirmButton())) {
        if (hero->numFreeStatResets < 1) {
            yes->setPrice("crystalCurrencyBig", &price);
        } else {
            yes->setText("FREE");
        }
    }
}

void UIUpgradeHeroSkill::confirmReset(Event*) {
    if (!hero) return;
    if (refuseInNetworkBattle()) return;
    if (hero->numFreeStatResets < 1) {
        if (!GameCurrency::spend(&price, GameCurrency::CURRENT_WALLET)) {
            gameState().showCantAfford(&price);
            return;
        }
    } else {
        hero->numFreeStatResets -= 1;
    }
    hero->resetSkills();
    clearSkillList();
    refresh();
}

}  // namespace keld
