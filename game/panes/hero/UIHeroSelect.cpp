#include "game/panes/hero/UIHeroSelect.h"

#include <algorithm>
#include <string_view>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/teams/TeamServices.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/BattleRewards.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/combat/SVModel.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/PendingRecruit.h"
#include "game/panes/common/UIScrollButtons.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/services/IPaneServices.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVSquareButton.h"
#include "game/windows/kit/SVXpBar.h"

namespace keld {

namespace {
namespace heroselect {

constexpr std::string_view kDocument = "panes_heroes";
constexpr std::string_view kScene = "hero_select_pane";
constexpr std::string_view kTemplate = "heroSelectPane";

constexpr int32_t kCentre = 6;
constexpr const char* kCurrency = "crystals";
constexpr const char* kRacesNotice =
    "Each race has their own unique attributes, classes, and skills to discover. More importantly, new heroes can "
    "aid in battle. If your selected hero is killed, you can continue where you left off with other available "
    "heroes!";
constexpr int32_t kRacesNoticeKind = 107;
constexpr float kRacesNoticeSeconds = 15.0f;

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kScene, kTemplate, part); }

using Handler = void (UIHeroSelect::*)(Event*);
SpecificFunctor<UIHeroSelect, Event*> listener(UIHeroSelect* pane, Handler handler) { return {pane, handler}; }

void setShownAlpha(DisplayObject* object, float value) {
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

void resizeTo(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

TextField* styledField(const char* style) {
    auto* field = new TextField(style, 0);
    field->setText("");
    return field;
}

SVButton* sideButton(const char* text) {
    auto* button = new SVButton(true, text);
    const ScreenLook sides = look("sideButton");
    button->setUnderlayLook(sides.number("w", 100.0f), sides.number("h", 44.0f));
    button->layout();
    button->setPivotAlign(kCentre, kCentre, -1);
    return button;
}

int32_t recruitPrice() { return getNewHeroCrystalCost(); }

bool affordsRecruit() { return GameCurrency::hasAmount(kCurrency, recruitPrice(), GameCurrency::CURRENT_WALLET); }

void showRecruitCantAfford() {
    GameCurrencyAmount price;
    price.setAmount(kCurrency, recruitPrice());
    gameState().showCantAfford(&price);
}

UILayer2D* applicationTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

}  // namespace heroselect
}  // namespace

UIHeroSelect::UIHeroSelect(float paneWidth, float paneHeight) {
    using namespace heroselect;
    className_ = "UIHeroSelect";
    ScreenLook::registerTextStyles(kDocument, kScene);
    width = paneWidth;
    height = paneHeight;

    // The backdrop behind the cards: a viewer that never shows a hero.
    emptyViewer = new UIHeroViewer(150.0f, float(kCardHeight));
    emptyViewer->setInputEnabled(false);
    addChild(emptyViewer);

    cardList = new List(List::kHorizontal, width, height);
    cardList->showScrollBars = false;
    if (Layout* layout = cardList->getLayout()) {
        layout->margin = 0.0f;
        layout->alignment = kCentre;
    }
    const ScreenLook paging = look("paging");
    cardList->enablePaging(-1, paging.number("threshold", 30.0f), paging.number("rearm", 400.0f),
                           paging.number("duration", 0.25f));
    cardList->addEventListener(List::PAGED, listener(this, &UIHeroSelect::onListSnapped));
    addChild(cardList);

    const ScreenLook nameLook = look("nameUnderlay");
    nameUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    nameUnderlay->setColorHex(nameLook.rgb("color", 0xA8B2C4));
    addChild(nameUnderlay);
    subUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    addChild(subUnderlay);

    nameHeader = styledField("bigHeader");
    addChild(nameHeader);
    renameButton = new Button();
    renameButton->addEventListener(Button::CLICKED, listener(this, &UIHeroSelect::promptRename));
    addChild(renameButton);
    subHeader = styledField("subHeader");
    addChild(subHeader);

    dotRow = new Layout(1, 0.0f, 4.0f);
    dotRow->alignment = kCentre;
    addChild(dotRow);

    xpBar = new SVXpBar(200.0f, 7.0f);
    addChild(xpBar);

    scrollButtons = new UIScrollButtons(xpBar->width + 40.0f, xpBar->height, 0.75f);
    scrollButtons->scrolledList = cardList;
    scrollButtons->pageToggles = &dotGroup;
    addChild(scrollButtons);

    portraitButton = new SVSquareButton("", 35.0f, -1.0f);
    portraitButton->setInputEnabled(false);
    addChild(portraitButton);

    recoveryRow = new Layout(1, 0.0f, 4.0f);
    recoveryRow->addChild(new Sprite("time", 0.0f, 0.0f));
    recoveryText = styledField("description");
    recoveryRow->addChild(recoveryText);
    setShownAlpha(recoveryRow, 0.0f);
    addChild(recoveryRow);

    const ScreenLook bandLook = look("selectBand");
    selectBand = new Sprite();
    selectBand->setUntextured(true);
    selectBand->setColorHex(bandLook.rgb("color", 0x000000));
    setShownAlpha(selectBand, bandLook.number("a", 0.35f));
    resizeTo(selectBand, 999999.0f, safeAreaBounds().getY() + bandLook.number("h", 100.0f));
    addChildAt(selectBand, 0);

    selectButton = new SVButton(false, "Select");
    selectButton->setGreen();
    if (auto* frame = dynamic_cast<Sprite*>(selectButton->getChildById(Button::kBackgroundId))) {
        frame->setNineSlice(selectButton->height * 0.25f, selectButton->width * 0.25f);
        resizeTo(frame, frame->width * 1.2f, frame->height);
    }
    selectButton->layout();
    selectButton->setPivotAlign(kCentre, kCentre, -1);
    selectButton->addEventListener(Button::CLICKED, listener(this, &UIHeroSelect::onSelectClicked));
    addChild(selectButton);

    selectAccents = new DisplayObject();
    for (float side : {-1.0f, 1.0f}) {
        auto* accent = new Sprite("diamond_accent", 0.0f, 0.0f);
        accent->setPosition(side * selectButton->width * 0.5f - accent->width * 0.5f, -accent->height * 0.5f, 0.0f);
        selectAccents->addChild(accent);
    }
    addChild(selectAccents);

    skillsButton = sideButton("Skills");
    skillsButton->addEventListener(Button::CLICKED, listener(this, &UIHeroSelect::onSkillsClicked));
    addChild(skillsButton);
    equipmentButton = sideButton("Equipment");
    equipmentButton->addEventListener(Button::CLICKED, listener(this, &UIHeroSelect::onEquipmentClicked));
    addChild(equipmentButton);

    statsPane = new UIHeroStatsPane(-1.0f, -1.0f);
    addChild(statsPane);

    // A saved index off the roster (an old or edited save) shows the last hero.
    currentIndex = std::clamp(gameGlobals().selectedHeroIndex, 0, std::max(0, heroCount() - 1));
    builtOutsideBattle = !gameState().isInBattle();
    refresh();
}

UIHeroSelect::~UIHeroSelect() {
    if (listeningForEditWindow) {
        applicationEvents().removeEventListener(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED,
                                                heroselect::listener(this, &UIHeroSelect::onHeroEditWindowClosed));
    }
    for (auto& [type, recruit] : recruitTemplates) recruit->destroy();
    recruitTemplates.clear();
    cardViewers.clear();
    cardModels.clear();
    cardRazure.clear();
    dotGroup.removeAllToggles();
}

int32_t UIHeroSelect::heroCount() const { return int32_t(gameGlobals().heroList.size()); }

int32_t UIHeroSelect::recruitBase() const {
    return teamGame().isEvilTeam(gameState().localTeam()) ? kEvilRaceBase : 0;
}

int32_t UIHeroSelect::expectedCardCount() const {
    if (pendingRecruitType() != kNoPendingRecruit) return kFullRoster;
    const int32_t n = heroCount();
    if (!builtOutsideBattle || n > kFullRoster) return n;
    return n + kRecruitCards;
}

std::string UIHeroSelect::cleanHeroName(const std::string& typed) {
    return utf8Truncate(escapeLabelArgument(typed), kNameLength, "");
}

void UIHeroSelect::clearCards() {
    cardViewers.clear();
    cardModels.clear();
    cardRazure.clear();
    dotGroup.removeAllToggles();
    cardList->removeAllItems(true);
    dotRow->destroyAllChildren();
    recruitCardsShown = false;
}

void UIHeroSelect::buildCard(HeroData* hero, bool recruit) {
    using namespace heroselect;
    const int32_t key = cardList->getItemCount();
    cardRazure[key] = hero;
    auto* card = new Sprite();
    card->setUntextured(true);
    setShownAlpha(card, 1.0f);
    resizeTo(card, cardList->width, cardList->height);
    auto* viewer = new UIHeroViewer(cardList->width * 0.6f, cardList->height);
    viewer->hideBackdrop();
    viewer->setInputEnabled(false);
    viewer->setPosition((card->width - viewer->width) * 0.5f, (card->height - viewer->height) * 0.5f, 0.0f);
    card->addChild(viewer);
    cardModels[key] = viewer->createPreviewHero(hero, true);
    if (recruit) viewer->giveStarterGear();
    cardList->addItem(card, true);
    cardViewers.push_back(viewer);
}

void UIHeroSelect::refresh() {
    using namespace heroselect;
    const float w = width;
    const std::vector<HeroData*>& heroes = gameGlobals().heroList;
    const int32_t n = int32_t(heroes.size());
    const int32_t base = recruitBase();
    const bool inBattle = gameState().isInBattle();

    // 1.
    if (cardList->width != w || cardList->height != float(kCardHeight)) cardList->setSize(w, float(kCardHeight));
    resizeTo(nameUnderlay, 4.0f * w, 45.0f);
    resizeTo(subUnderlay, 0.5f * w, subUnderlay->height);

    // 2.
    const int32_t expected = expectedCardCount();
    if (cardList->getItemCount() != expected) {
        clearCards();
        for (HeroData* hero : heroes) buildCard(hero, false);
        if (builtOutsideBattle && pendingRecruitType() == kNoPendingRecruit && n <= kFullRoster) {
            for (int32_t t = base; t < base + kRecruitCards; ++t) {
                HeroData*& recruit = recruitTemplates[t];
                if (!recruit) recruit = new HeroData(t, false);
                buildCard(recruit, true);
            }
            recruitCardsShown = true;
        }
        const int32_t count = cardList->getItemCount();
        for (int32_t i = 0; i < count; ++i) {
            auto* dot = new ToggleButton();
            const bool recruitDot = recruitCardsShown && i >= count - kRecruitCards;
            auto* face = new Sprite(recruitDot ? "dot3" : "dot", 0.0f, 0.0f);
            dot->addChildWithId(Button::kBackgroundId, face);
            dot->setSize(face->width, face->height);
            dot->setOnOffColors(0xFFFFFF, 0x000000);
            dot->setInputEnabled(false);
            dot->buttonId = i;
            dotRow->addChild(dot);
            dotGroup.addToggle(dot);
        }
        currentIndex = std::clamp(currentIndex, 0, std::max(0, count - 1));
        if (count > 0) {
            cardList->scrollToItemIndex(currentIndex, kCentre, 0.0f, 0.0f, 0.0f);
            if (FocusManager* focus = cardList->getLayoutFocusManager()) {
                focus->focusObject(cardList->getItemAt(currentIndex), false);
            }
        }
    }
    // 3.
    dotGroup.toggleById(currentIndex, false);
    // 4.
    selectButton->setGreen();
    selectButton->setInputEnabled(true);
    setShownAlpha(recoveryRow, 0.0f);
    tintWindow(kWindowTint);
    // 5-7.
    auto found = cardRazure.find(currentIndex);
    HeroData* hero = found == cardRazure.end() ? nullptr : found->second;
    if (hero && currentIndex < n) {
        showHeroCard(hero);
        if (inBattle) {
            setShownAlpha(skillsButton, 0.0f);
            setShownAlpha(equipmentButton, 0.0f);
        }
    } else if (hero) {
        showRecruitCard(hero);
    }
    // 8.
    for (UIHeroViewer* viewer : cardViewers) viewer->refreshPreview();
    // 9.
    const bool racesCue = GameTutorialCue::isCueActive(kRacesCue);
    skillsButton->setInputEnabled(!racesCue && skillsButton->alpha > 0.0f);
    equipmentButton->setInputEnabled(!racesCue && equipmentButton->alpha > 0.0f);
    // 10. The pulse follows only a real change of colour.
    if (!hero || hero->skillPoints < 1) {
        if (skillsButton->setBlue()) skillsButton->setPulsing(false);
    } else if (skillsButton->setGreen()) {
        skillsButton->setPulsing(true);
    }
    // 11.
    placeChildren();
}

void UIHeroSelect::showHeroCard(HeroData* hero) {
    using namespace heroselect;
    GameGlobals& g = gameGlobals();
    const bool inBattle = gameState().isInBattle();
    renameButton->setInputEnabled(true);
    nameHeader->setText(hero->name);
    subHeader->setTextFormatted("L.%d %s", hero->level, hero->getClassName().c_str());

    const bool selected = currentIndex == g.selectedHeroIndex;
    if (pendingRecruitType() != kNoPendingRecruit) {
        setSelectLabel("Delete", "bigButton");
        selectButton->setRed();
        tintWindow(kRefusedTint);
    } else if (!inBattle) {
        if (selected) {
            setSelectLabel("Selected", "bigButtonDim");
            selectButton->setInputEnabled(false);
        } else {
            setSelectLabel("Select", "bigButton");
        }
    } else {
        const char* refusal = nullptr;
        if (battleState().isHeroFallen(hero->heroId)) {
            refusal = "Dead";
        } else if (hero->battleTime > 0.0f) {
            refusal = "In Battle";
        } else if (hero->getRecoveryDaysLeft() > 0) {
            refusal = "Recovering";
        }
        if (refusal) {
            setSelectLabel(refusal, "bigButtonDim");
            selectButton->setRed();
            tintWindow(kRefusedTint);
            selectButton->setInputEnabled(false);
        } else if (selected) {
            setSelectLabel("Selected", "bigButtonDim");
            selectButton->setInputEnabled(false);
        } else {
            setSelectLabel("Continue", "bigButton");
        }
    }

    for (DisplayObject* shown : {static_cast<DisplayObject*>(xpBar), static_cast<DisplayObject*>(skillsButton),
                                 static_cast<DisplayObject*>(equipmentButton),
                                 static_cast<DisplayObject*>(portraitButton)}) {
        setShownAlpha(shown, 1.0f);
    }
    auto model = cardModels.find(currentIndex);
    statsPane->showStats(model == cardModels.end() ? nullptr : model->second);
    portraitButton->setIcon(hero->icon, 0.85f);
    const size_t selectedAt = size_t(g.selectedHeroIndex);
    const bool isSelectedHero =
        g.selectedHeroIndex >= 0 && selectedAt < g.heroList.size() && g.heroList[selectedAt] == hero;
    portraitButton->setState(isSelectedHero);

    const float a = hero->getLevelStartExperience();
    const float b = hero->getNextLevelExperience();
    xpBar->setRange(0.0, double(b - a));
    xpBar->setValue(false, double(hero->experience - a));
    xpBar->setLevel(hero->level, hero->level + 1, hero->maxLevel);
    if (hero->level >= hero->maxLevel) setShownAlpha(xpBar, 0.0f);

    const int32_t days = hero->getRecoveryDaysLeft();
    if (days > 0) {
        setShownAlpha(recoveryRow, 1.0f);
        recoveryText->setTextFormatted("%d", days);
        if (inBattle && completeTutorialStep(kRecoveryStep)) battleHud().showTutorialHint(kRecoveryStep, recoveryRow);
    }
    GameTutorialCue::dismissCue(kSelectHintStep, false, 0.0f);
}

void UIHeroSelect::showRecruitCard(HeroData* recruit) {
    using namespace heroselect;
    renameButton->setInputEnabled(false);
    nameHeader->setText(gameState().getRaceName(recruit->type));
    subHeader->setText("");
    GameCurrencyAmount price;
    price.setAmount(heroselect::kCurrency, heroselect::recruitPrice());
    selectButton->setPrice("crystalCurrencyBig", &price);
    for (DisplayObject* hidden : {static_cast<DisplayObject*>(xpBar), static_cast<DisplayObject*>(equipmentButton),
                                  static_cast<DisplayObject*>(skillsButton),
                                  static_cast<DisplayObject*>(portraitButton)}) {
        setShownAlpha(hidden, 0.0f);
    }
    auto model = cardModels.find(currentIndex);
    statsPane->showStats(model == cardModels.end() ? nullptr : model->second);
    if (recruit->type == recruitBase() + 2 && GameTutorialCue::dismissCue(getId() + 1, false, 0.0f)) {
        showNotification(heroselect::kRacesNotice, heroselect::kRacesNoticeKind, heroselect::kRacesNoticeSeconds);
        GameTutorialCue::dismissCue(kRacesCue, false, 0.0f);
    }
}

void UIHeroSelect::setSelectLabel(const char* text, const char* style) {
    // A label replaces a price shown before.
    if (Layout* row = selectButton->priceLayout.get()) row->destroyAllChildren();
    if (TextField* label = selectButton->label()) label->setStyle(style);
    selectButton->setText(text);
}

void UIHeroSelect::tintWindow(int32_t rgb) {
    auto* window = dynamic_cast<Window*>(parent);
    if (!window) return;
    if (DisplayObject* back = window->getChildById(UIComponent::kBackgroundId)) back->setColorHex(rgb);
}

void UIHeroSelect::placeChildren() {
    const float w = width;
    const float h = height;
    nameUnderlay->setPosition(-nameUnderlay->width * 0.5f, h - nameUnderlay->height, 0.0f);
    subUnderlay->setPosition((w - subUnderlay->width) * 0.5f, nameUnderlay->y - subUnderlay->height * 0.5f + 1.0f,
                             0.0f);
    nameHeader->sizeToText();
    nameHeader->setPosition((w - nameHeader->width) * 0.5f,
                            nameUnderlay->y + (nameUnderlay->height - nameHeader->getTextHeight(false)) * 0.5f + 8.0f,
                            0.0f);
    subHeader->sizeToText();
    subHeader->setPosition((w - subHeader->width) * 0.5f,
                           subUnderlay->y + (subUnderlay->height - subHeader->getTextHeight(false)) * 0.5f + 1.0f,
                           0.0f);
    xpBar->setPosition((w - xpBar->width) * 0.5f, subUnderlay->y - xpBar->height - 10.0f, 0.0f);
    dotRow->arrange();
    dotRow->setPosition((w - dotRow->width) * 0.5f, xpBar->y - dotRow->height - 5.0f, 0.0f);
    portraitButton->setPosition(w - portraitButton->width * 0.5f - 3.0f, h - 37.0f - portraitButton->height * 0.5f,
                                0.0f);
    recoveryRow->arrange();
    recoveryRow->setPosition(5.0f, h - 25.0f, 0.0f);
    scrollButtons->setPosition(xpBar->x + (xpBar->width - scrollButtons->width) * 0.5f,
                               xpBar->y + (xpBar->height - scrollButtons->height) * 0.5f, 0.0f);
    renameButton->setPosition(nameHeader->x - 10.0f, nameHeader->y - 10.0f, 0.0f);
    renameButton->setChildColorAlpha(UIComponent::kBackgroundId, 0x000000, 0.0f, nameHeader->width + 20.0f,
                                     nameHeader->height + 20.0f);
    statsPane->setPosition(0.0f, 0.0f, 0.0f);
    emptyViewer->setPosition((w - emptyViewer->width) * 0.5f, (h - emptyViewer->height) * 0.5f, 0.0f);
    cardList->setPosition((w - cardList->width) * 0.5f, (h - cardList->height) * 0.5f, 0.0f);
    selectBand->setPosition((w - selectBand->width) * 0.5f, -safeAreaBounds().getY(), 0.0f);
    selectButton->setPosition(w * 0.5f, selectBand->y + selectBand->height * 0.5f + 1.0f, 0.0f);
    selectAccents->setPosition(selectButton->x, selectButton->y, 0.0f);
    equipmentButton->setPosition(w - equipmentButton->width * 0.5f - 4.0f, equipmentButton->height * 0.5f + 4.0f, 0.0f);
    skillsButton->setPosition(equipmentButton->x,
                              equipmentButton->y + equipmentButton->height * 0.5f + skillsButton->height * 0.5f + 4.0f,
                              0.0f);
}

HeroData* UIHeroSelect::getCurrentHeroData() {
    auto found = cardRazure.find(currentIndex);
    return found == cardRazure.end() ? nullptr : found->second;
}

void UIHeroSelect::onListSnapped(Event* event) {
    auto* data = dynamic_cast<DataEvent*>(event);
    if (!data) return;
    const int32_t index = data->getInt("index");
    if (index < 0 || index >= cardList->getItemCount()) return;
    currentIndex = index;
    refresh();
}

void UIHeroSelect::onSelectClicked(Event*) {
    const int32_t n = heroCount();
    if (pendingRecruitType() != kNoPendingRecruit) {
        confirmReplace();
    } else if (currentIndex < n) {
        chooseCurrentHero();
    } else if (n <= kFullRoster - 1) {
        confirmRecruit();
    } else {
        HeroData* recruit = getCurrentHeroData();
        if (!recruit) return;
        pendingRecruitType() = recruit->type;
        currentIndex = n - 1;
        refresh();
        uiSounds().play(kRecruitSound);
        showAlert(kFullRosterText, -1);
    }
}

void UIHeroSelect::listenForEditWindow() {
    if (listeningForEditWindow) return;
    listeningForEditWindow = true;
    applicationEvents().addEventListener(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED,
                                         heroselect::listener(this, &UIHeroSelect::onHeroEditWindowClosed));
}

void UIHeroSelect::onSkillsClicked(Event*) {
    paneServices().openSkillWindow(getCurrentHeroData());
    listenForEditWindow();
    GameTutorialCue::dismissCue(getId(), false, 0.0f);
}

void UIHeroSelect::onEquipmentClicked(Event*) {
    auto model = cardModels.find(currentIndex);
    paneServices().openEquipWindow(model == cardModels.end() ? nullptr : model->second);
    listenForEditWindow();
    GameTutorialCue::dismissCue(getId(), false, 0.0f);
}

void UIHeroSelect::equipRequiredHero() {
    HeroData* required = gameGlobals().heroPreselection;
    if (!required) return;
    for (const auto& [index, hero] : cardRazure) {
        if (hero != required) continue;
        auto model = cardModels.find(index);
        paneServices().openEquipWindow(model == cardModels.end() ? nullptr : model->second);
        listenForEditWindow();
        return;
    }
}

void UIHeroSelect::onHeroEditWindowClosed(Event*) {
    clearCards();
    refresh();
    showTutorialPointer();
    if (listeningForEditWindow) {
        listeningForEditWindow = false;
        applicationEvents().removeEventListener(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED,
                                                heroselect::listener(this, &UIHeroSelect::onHeroEditWindowClosed));
    }
    if (gameGlobals().heroPreselection) {
        gameGlobals().heroPreselection = nullptr;
        if (auto* window = dynamic_cast<Window*>(parent)) window->onCloseButton(nullptr);
    }
}

void UIHeroSelect::chooseCurrentHero() { selectCurrentHero(); }

void UIHeroSelect::playVoiceLine(const HeroData* hero) {
    if (!hero || hero->selectVoices.empty()) return;
    const int32_t last = int32_t(hero->selectVoices.size()) - 1;
    uiSounds().play(hero->selectVoices[size_t(localRandomInt(0, last))]);
}

void UIHeroSelect::selectCurrentHero() {
    gameGlobals().selectedHeroIndex = currentIndex;
    refresh();
    applicationEvents().dispatchEvent(ApplicationEventIds::HERO_SELECTED);
    playVoiceLine(getCurrentHeroData());
}

void UIHeroSelect::confirmRecruit() {
    if (!heroselect::affordsRecruit()) {
        heroselect::showRecruitCantAfford();
        return;
    }
    showConfirm("Are you sure you want to recruit " + nameHeader->getText() + " hero?",
                heroselect::listener(this, &UIHeroSelect::recruitCurrentHero), -1);
}

void UIHeroSelect::recruitCurrentHero(Event*) {
    HeroData* recruit = getCurrentHeroData();
    if (!recruit || !Player::current() || currentIndex < heroCount()) return;
    // The wallet may have changed while the question was up.
    if (!GameCurrency::spendAmount(heroselect::kCurrency, heroselect::recruitPrice(), GameCurrency::CURRENT_WALLET)) {
        heroselect::showRecruitCantAfford();
        return;
    }
    Player::current()->addHero(recruit);
    recruitTemplates.erase(recruit->type);
    currentIndex = currentIndex - recruit->type + recruitBase();
    refresh();
    applicationEvents().dispatchEvent(ApplicationEventIds::RAZURE_CHANGED);
    playVoiceLine(recruit);
    uiSounds().play(kRecruitSound);
    promptRename(nullptr);
}

void UIHeroSelect::promptRename(Event*) {
    HeroData* hero = getCurrentHeroData();
    if (!hero) return;
    InputTextFieldWindow* window =
        openTextInputWindowOn(heroselect::applicationTopLayer(), "Rename " + hero->name + " to...",
                              heroselect::listener(this, &UIHeroSelect::onRenameEntered), "bigHeader", kNameLength);
    if (window) window->initialText = hero->name;
}

void UIHeroSelect::onRenameEntered(Event* event) {
    auto* data = dynamic_cast<DataEvent*>(event);
    HeroData* hero = getCurrentHeroData();
    if (!data || !hero || currentIndex >= heroCount()) return;
    // Names are shown as labels everywhere: no markup, no cut character.
    hero->name = cleanHeroName(data->getString("text"));
    refresh();
    if (currentIndex != 0 && completeTutorialStep(kSelectHintStep)) {
        battleHud().showTutorialHint(kSelectHintStep, selectButton);
    }
}

void UIHeroSelect::confirmReplace() {
    HeroData* old = getCurrentHeroData();
    if (!old) return;
    if (!heroselect::affordsRecruit()) {
        heroselect::showRecruitCantAfford();
        return;
    }
    showConfirm("Are you sure you want to replace " + old->name + " with a new " +
                    gameState().getRaceName(pendingRecruitType()) + " hero?",
                heroselect::listener(this, &UIHeroSelect::replaceWithRecruit), -1);
}

void UIHeroSelect::replaceWithRecruit(Event*) {
    HeroData* old = getCurrentHeroData();
    auto found = recruitTemplates.find(pendingRecruitType());
    if (!old || found == recruitTemplates.end() || !Player::current() || currentIndex >= heroCount()) return;
    HeroData* recruit = found->second;
    if (!GameCurrency::spendAmount(heroselect::kCurrency, heroselect::recruitPrice(), GameCurrency::CURRENT_WALLET)) {
        heroselect::showRecruitCantAfford();
        return;
    }
    // The old hero's card and preview go before the record does.
    clearCards();
    Player::current()->replaceHero(old, recruit);
    recruitTemplates.erase(found);
    pendingRecruitType() = kNoPendingRecruit;
    refresh();
    applicationEvents().dispatchEvent(ApplicationEventIds::RAZURE_CHANGED);
    playVoiceLine(recruit);
    uiSounds().play(kRecruitSound);
    promptRename(nullptr);
}

void UIHeroSelect::showTutorialPointer() {
    if (GameTutorialCue::isCueActive(getId())) return;
    DisplayObject* target = nullptr;
    if (GameTutorialCue::isCueActive(kSkillsCue)) {
        target = skillsButton;
    } else if (GameTutorialCue::isCueActive(kEquipmentCue)) {
        target = equipmentButton;
    }
    if (!target) return;
    UILayer2D* top = heroselect::applicationTopLayer();
    if (!top) return;
    auto* cue = new GameTutorialCue(getId(), GameTutorialCue::kArrow, target, 2, 6, true, 0.0f, 0.0f);
    if (Sprite* pointer = cue->image()) pointer->rotationZ = 90.0f;
    top->addChild(cue);
}

}  // namespace keld
