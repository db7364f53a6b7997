#include "game/panes/hero/UIUseAbility.h"

#include <string>
#include <string_view>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/lists/List.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/abilities/SVAbility.h"
#include "game/hud/SVAbilityButton.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace useability {

constexpr std::string_view kDocument = "panes_battle";
constexpr std::string_view kTemplate = "useAbility";
constexpr const char* kButtonName = "btn";
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kDocument, kTemplate, part); }

SpecificFunctor<UIUseAbility, Event*> selectedListener(UIUseAbility* pane) {
    return {pane, &UIUseAbility::onAbilitySelected};
}
SpecificFunctor<UIUseAbility, Event*> tappedListener(UIUseAbility* pane) {
    return {pane, &UIUseAbility::onAbilityTapped};
}

// The local player's hero in the battle world.
Game3DModel* playerHero() {
    IGameState& state = gameState();
    IGameNetwork* network = IGameNetwork::instance();
    return state.getPlayerHero(state.localTeam(), network ? network->localPlayerNumber() : 1);
}

const ICombatant* combatantOf(Game3DModel* model) { return dynamic_cast<const ICombatant*>(model); }

// The abilities a button can show: an entry whose ability has gone counts
// for none, so it cannot force a rebuild on every refresh.
size_t abilityCount(const ICombatant* combatant) {
    size_t count = 0;
    if (!combatant) return count;
    for (const auto& [id, entry] : combatant->abilities()) {
        if (dynamic_cast<SVAbility*>(entry.get())) ++count;
    }
    return count;
}

// The labels of a button shown (or hidden) and its face coloured. The
// button tints its face with its idle colour every frame while ready, so
// the face colour becomes that too, or the white would last one frame.
void showButtonLabel(SVAbilityButton* button, bool shown, int32_t face) {
    const float alpha = shown ? 1.0f : 0.0f;
    if (TextField* label = button->nameLabel()) label->alpha = alpha;
    if (Sprite* line = button->underlay()) line->alpha = alpha;
    button->idleColor = face;
    if (DisplayObject* background = button->background()) background->setColorHex(face);
}

SVAbilityButton* senderOf(Event* event) {
    return event ? dynamic_cast<SVAbilityButton*>(event->target) : nullptr;
}

UIDiamondProgressBar* makeGauge(const ScreenLook& part, const ScreenLook& gauge, const char* value,
                                const char* maximum, int32_t colour) {
    return new UIDiamondProgressBar(nullptr, value, maximum, part.rgb("color", colour), "", false,
                                    gauge.number("size", 24.0f), gauge.number("border", 0.0f),
                                    gauge.number("iconScale", 1.0f));
}

}  // namespace useability
}  // namespace

UIUseAbility::UIUseAbility() {
    className_ = "UIUseAbility";
    const SafeAreaBounds& bounds = safeAreaBounds();
    width = bounds.getWidth();
    height = bounds.getHeight();
    const float w = width, h = height;

    const ScreenLook title = useability::look("title");
    const ScreenLook description = useability::look("description");
    const ScreenLook line = useability::look("line");
    const ScreenLook strip = useability::look("strip");
    const ScreenLook band = useability::look("band");
    const ScreenLook list = useability::look("list");
    const ScreenLook gauge = useability::look("gauge");

    topStrip = new Sprite(strip.text("frame", "underlay"), 0.0f, 0.0f);
    hpBar = useability::makeGauge(useability::look("hp"), gauge, "hp", "maxHp", 0x795756);
    mpBar = useability::makeGauge(useability::look("mp"), gauge, "mp", "maxMp", 0x60757A);
    detailsBand = new Fill(band.rgb("color", 0x000000), band.number("w", 999999.0f), band.number("h", 130.0f),
                           band.number("a", 0.5f));
    detailsLine = new Sprite(line.text("frame", "double_sided_underlay"),
                             w * line.number("share", 0.6f) + line.number("extra", 60.0f), line.number("h", 6.0f));

    titleText = new TextField(title.text("style", "mapTitle"));
    titleText->setAlign(2, -1);
    titleText->setText("Ability Name");

    descriptionText = new TextField(description.text("style", "description"));
    descriptionText->setWordWrap(true);
    descriptionText->width = w - description.number("margin", 200.0f);
    descriptionText->invalidateAnimated(AnimatedProperty::Dimension);
    descriptionText->setAlign(2, -1);

    abilityList = new List(List::kVertical, w, h * list.number("share", 0.6f));
    abilityList->spacing = list.number("gap", 4.0f);
    abilityList->enableEdgeFade(list.number("fade", 1.0f));
    buttonRight_ = list.number("buttonRight", 15.0f);

    for (DisplayObject* child : std::initializer_list<DisplayObject*>{
             topStrip, hpBar, mpBar, detailsBand, detailsLine, titleText, descriptionText, abilityList}) {
        addChild(child);
    }
}

UIUseAbility::~UIUseAbility() {
    focusManager.clearItems();
    buttonsByAbility.clear();
    hero.reset();
}

void UIUseAbility::rebuild(Game3DModel* newHero) {
    hero.reset(newHero);
    buttonsByAbility.clear();
    abilityList->removeAllItems(true);
    focusManager.clearItems();

    std::map<float, DisplayObject*> rowsByCost;
    if (const ICombatant* combatant = useability::combatantOf(newHero)) {
        for (const auto& [id, entry] : combatant->abilities()) {
            auto* ability = dynamic_cast<SVAbility*>(entry.get());
            if (!ability) continue;
            auto* button = new SVAbilityButton(ability);
            button->setName(useability::kButtonName);
            button->setHoldWithRing(false, 0.5f, true);
            button->releaseOnWindowShown = false;
            button->addEventListener(DisplayObject::FOCUS_GAINED, useability::selectedListener(this));
            button->addEventListener(Button::HELD, useability::selectedListener(this));
            button->addEventListener(ToggleButton::TOGGLED_ON, useability::tappedListener(this));

            auto* row = new Sprite();
            row->setDimensions(abilityList->width, button->height);
            button->setPosition(row->width - button->width - buttonRight_, button->height * 0.5f, 0.0f);
            row->addChild(button);

            float key = ability->manaCost;
            while (rowsByCost.count(key) > 0) key += kTieStep;
            rowsByCost[key] = row;
            buttonsByAbility[id] = button;
        }
    }

    int32_t index = 0;
    for (const auto& [key, row] : rowsByCost) {
        abilityList->addItem(row, false);
        if (DisplayObject* button = row->getChildByName(useability::kButtonName)) {
            focusManager.addItem(button, 0, index++);
        }
    }
    abilityList->layout();
}

void UIUseAbility::refresh() {
    Game3DModel* current = useability::playerHero();
    const size_t count = useability::abilityCount(useability::combatantOf(current));
    if (current != hero.get() || count != buttonsByAbility.size()) rebuild(current);

    for (const auto& [id, button] : buttonsByAbility) {
        useability::showButtonLabel(button, true, useability::kBlack);
        button->refreshCost();
        if (!selectedAbility && button->isFocused()) selectedAbility = button->ability();
    }

    hpBar->setTarget(hero.get());
    mpBar->setTarget(hero.get());

    if (selectedAbility) {
        titleText->alpha = 1.0f;
        detailsLine->alpha = 1.0f;
        titleText->setText(selectedAbility->getName());
        descriptionText->setText(selectedAbility->extraText3);
        for (const auto& [id, button] : buttonsByAbility) {
            if (button->ability() == selectedAbility) useability::showButtonLabel(button, false, useability::kWhite);
        }
    } else {
        titleText->alpha = 0.0f;
        titleText->setText("");
        detailsLine->alpha = 0.0f;
        descriptionText->setText(kHelpText);
    }

    layoutPane();
    selectedAbility = nullptr;
}

void UIUseAbility::layoutPane() {
    const float w = width, h = height;
    abilityList->setPosition(w - abilityList->width, 10.0f, 0.0f);
    topStrip->setPosition(0.0f, h - topStrip->height - 2.0f, 0.0f);
    detailsBand->setPosition((w - detailsBand->width) * 0.5f, topStrip->y - detailsBand->height - 30.0f, 0.0f);
    const float bandTop = detailsBand->y + detailsBand->height;
    titleText->setPosition(20.0f, bandTop - titleText->getTextHeight(false) * 0.5f + 2.0f, 0.0f);
    detailsLine->setPosition(titleText->x - 60.0f, titleText->y - detailsLine->height - 4.0f, 0.0f);
    descriptionText->setPosition(titleText->x, detailsLine->y - descriptionText->getTextHeight(false) - 8.0f, 0.0f);
    hpBar->setPosition(20.0f, h - 20.0f, 0.0f);
    mpBar->setPosition(55.0f, hpBar->y, 0.0f);
}

void UIUseAbility::onAbilitySelected(Event* event) {
    uiSounds().play(event && event->type == DisplayObject::FOCUS_GAINED ? kFocusSound : kHeldSound);
    SVAbilityButton* button = useability::senderOf(event);
    selectedAbility = button ? button->ability() : nullptr;
    refresh();
}

void UIUseAbility::onAbilityTapped(Event* event) {
    SVAbilityButton* button = useability::senderOf(event);
    SVAbility* ability = button ? button->ability() : nullptr;
    if (ability && ability->canUse()) applicationEvents().dispatchEvent(ApplicationEventIds::ABILITY_CHOSEN);
}

}  // namespace keld
