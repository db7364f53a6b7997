#include "game/panes/build/UIBuildData.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/Strings.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/BuildingData.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/data/TeamContentRecord.h"
#include "game/heroes/HeroData.h"
#include "game/panes/build/UITechQueue.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVSquareButton.h"

namespace keld {

namespace {
namespace buildcard {

constexpr std::string_view kDocument = "panes_build";
constexpr std::string_view kScene = "build_card";
constexpr std::string_view kTemplate = "buildCard";

constexpr int32_t kCentre = 6;
constexpr int32_t kLeft = 2;
constexpr int32_t kTintColor = 0x7494C8;
constexpr int32_t kTitleColor = 0x938E77;
constexpr int32_t kVersusMatch = 2;

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kScene, kTemplate, part); }

using Handler = void (UIBuildData::*)(Event*);
SpecificFunctor<UIBuildData, Event*> listener(UIBuildData* pane, Handler handler) { return {pane, handler}; }

void resizeTo(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

void setShownAlpha(DisplayObject* object, float value) {
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

TextField* styledField(const char* style) {
    auto* field = new TextField(style, 0);
    field->setText("");
    return field;
}

SVData* recordOf(ITeamRecord* entry) {
    auto* content = dynamic_cast<TeamContentRecord*>(entry);
    return content ? content->record() : nullptr;
}

// The tier of a tech record (its category value for any other record).
int32_t tierOf(const SVData* record) {
    if (const auto* tech = dynamic_cast<const BattleTech*>(record)) return tech->tier;
    return record ? record->category : 0;
}

bool isResearchedToCap(const SVData* record) { return record->unlocked != 0 && record->level >= record->maxLevel; }

bool isResearched(const SVData* record) {
    if (const auto* tech = dynamic_cast<const BattleTech*>(record)) return tech->isResearched();
    return isResearchedToCap(record);
}

float researchTimeOf(const SVData* record) { return record->buildTime; }

int64_t goldOf(const SVData* record) { return record->cost.getAmount("gold"); }

// The group names of the cards (the application's category texts, which
// live above the panes).
struct GroupName {
    int32_t kind;
    int32_t category;
    const char* name;
};
constexpr GroupName kGroupNames[] = {
    {2, 0, "Structures"}, {2, 3, "Towers"}, {1, 0, "Ground"}, {1, 1, "Wall"}, {1, 2, "Support"}, {1, 4, "Heroes"},
};

std::string groupName(int32_t kind, int32_t category) {
    if (kind == UIBuildData::kTechs) return "Research";
    for (const GroupName& row : kGroupNames) {
        if (row.kind == kind && row.category == category) return row.name;
    }
    return "Undefined";
}

// The campaign has unlocked the registry's record of the id.
bool isDataUnlocked(int32_t id) {
    const SVData* registered = gameState().getDataById(id);
    return registered && registered->unlocked != 0;
}

std::string seconds(const char* format, float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
    return buffer;
}

// The card's look changes only where it must: a timer frame re-lays out
// nothing that stayed the same.
void showIcon(SVSquareButton* card, const std::string& name, float share) {
    const DisplayObject* icon = card->icon();
    if (!icon || icon->getTextureName() != name) card->setIcon(name, share);
}

void showLabel(SVSquareButton* card, const std::string& text) {
    const TextField* on = card->onLabel();
    if (!on || on->getText() != text) card->setLabelText(text, "");
}

void showColors(ToggleButton* card, int32_t on, int32_t off) {
    if (card->onColor != on || card->offColor != off) card->setOnOffColors(on, off);
}

// The hero data of a player's hero model, or null.
HeroData* heroDataOf(Game3DModel* model) {
    auto* combatant = dynamic_cast<SVModel*>(model);
    return combatant ? dynamic_cast<HeroData*>(combatant->contentRecord.get()) : nullptr;
}

}  // namespace buildcard
}  // namespace

UIBuildData::UIBuildData(float paneWidth, float paneHeight) {
    using namespace buildcard;
    className_ = "UIBuildData";
    ScreenLook::registerTextStyles(kDocument, kScene);
    const SafeAreaBounds& bounds = safeAreaBounds();
    width = paneWidth == -1.0f ? bounds.getWidth() : paneWidth;
    height = paneHeight == -1.0f ? bounds.getHeight() : paneHeight;
    const float rightInset = bounds.getRightInset();

    backgroundHolder = new DisplayObject();
    addChild(backgroundHolder);

    underlay = new Sprite("underlay", 0.0f, 0.0f);
    const float underlayWidth = look("underlay").number("w", underlay->width);
    underlay->setScale(-1.0f, 1.0f, 1.0f);
    underlay->setNineSlice(underlay->height * 0.2f);
    resizeTo(underlay, underlayWidth + rightInset, underlay->height);
    backgroundHolder->addChild(underlay);

    borderedUnderlay = new Sprite("underlay_bordered", 0.0f, 0.0f);
    borderedUnderlay->setScale(-1.0f, 1.0f, 1.0f);
    backgroundHolder->addChild(borderedUnderlay);

    separator = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    resizeTo(separator, underlayWidth * 0.8f, 6.0f);
    separator->setPivotAlign(kCentre, kCentre, -1);
    backgroundHolder->addChild(separator);

    const ScreenLook tintLook = look("tint");
    tintBaseWidth = underlayWidth - 5.0f;
    tint = new Fill(tintLook.rgb("color", kTintColor), tintBaseWidth + rightInset, 999999.0f,
                    tintLook.number("a", 0.1f));
    tint->setPosition(-tintBaseWidth, -bounds.getY(), 0.0f);
    backgroundHolder->addChildAt(tint, 0);

    const ScreenLook listLook = look("itemList");
    itemList = new List(List::kVertical, width - listLook.number("detailsWidth", 220.0f), height);
    if (Layout* layout = itemList->getLayout()) {
        layout->margin = listLook.number("margin", 2.0f);
        layout->spacing = listLook.number("spacing", 5.0f);
    }
    itemList->enableEdgeFade(1.0f);
    focusManager.addItem(itemList, 0, 0);
    addChild(itemList);

    detailsColumn = new Layout(0, 0.0f, 5.0f);
    detailsColumn->alignment = kCentre;
    detailsColumn->order = Layout::kOrderMirrored;
    addChild(detailsColumn);

    descriptionScroller = new ScrollPane(underlayWidth - 10.0f, height - 55.0f);
    const float textWidth = descriptionScroller->width - 2.0f * kDescriptionMargin;

    title = styledField("header");
    title->setWordWrap(true);
    title->setColorHex(kTitleColor);
    title->width = textWidth;
    title->invalidateAnimated(AnimatedProperty::Dimension);
    detailsColumn->addChild(title);

    levelMarks = new Layout(1, 0.0f, 0.0f);
    detailsColumn->addChild(levelMarks);

    descriptionContent = new Sprite();
    previewRows = new DisplayObject();
    descriptionContent->addChild(previewRows);
    description = styledField("description");
    description->setWordWrap(true);
    description->setAlign(kCentre, -1);
    description->width = textWidth;
    description->invalidateAnimated(AnimatedProperty::Dimension);
    descriptionContent->addChild(description);
    descriptionScroller->setContent(descriptionContent);
    detailsColumn->addChild(descriptionScroller);

    actionButton = new SVButton(false, "");
    actionButton->setPromptPlacement(kLeft, kCentre, 0.0f, 0.0f, 1.0f);
    actionButton->setInputActionWithVariant(legacyInputName(0), 1);
    actionButton->setHoldWithRing(false, kHoldSeconds, true);
    actionButton->addEventListener(Button::CLICKED, listener(this, &UIBuildData::onActionButton));
    actionButton->addEventListener(Button::HELD, listener(this, &UIBuildData::onActionButton));
    detailsColumn->addChild(actionButton);

    accentHolder = new DisplayObject();
    leftAccent = new Sprite("diamond_accent", 0.0f, 0.0f);
    leftAccent->setPosition(-actionButton->width * 0.5f - leftAccent->width * 0.5f, -leftAccent->height * 0.5f, 0.0f);
    accentHolder->addChild(leftAccent);
    rightAccent = new Sprite("diamond_accent", 0.0f, 0.0f);
    rightAccent->setPosition(actionButton->width * 0.5f - rightAccent->width * 0.5f, -rightAccent->height * 0.5f,
                             0.0f);
    accentHolder->addChild(rightAccent);
    addChild(accentHolder);
    gameState().registerEnvironmentPane(actionButton, leftAccent);

    toggleGroup.addEventListener(ToggleManager::SELECTION_CHANGED, listener(this, &UIBuildData::onItemSelected));
    livePanes.push_back(this);
    refresh();
}

UIBuildData::~UIBuildData() {
    gameState().unregisterEnvironmentPane(actionButton);
    livePanes.remove(this);
    toggleGroup.removeAllToggles();
    cardsById.clear();
    // The records the pane made itself go with it.
    releaseOwnedRecords();
}

GameTeam* UIBuildData::paneTeam() const { return team != 0 ? gameState().getTeam(team) : nullptr; }

int32_t UIBuildData::actionIdOf(const SVData* record) const {
    if (!record) return -1;
    if (record->category == kHeroCategory) {
        const std::vector<HeroData*> heroes = gameState().heroList();
        for (size_t i = 0; i < heroes.size(); ++i) {
            if (heroes[i] == record) return kHeroIdBase + static_cast<int32_t>(i);
        }
    }
    return record->type;
}

SVSquareButton* UIBuildData::cardOf(int32_t id) const {
    auto it = cardsById.find(id);
    return it == cardsById.end() ? nullptr : it->second;
}

bool UIBuildData::isShownUnlocked(const SVData* record) const {
    if (!record) return false;
    auto it = heroUnlockView.find(record->type);
    if (it != heroUnlockView.end() && record->category != kHeroCategory) return it->second;
    return record->isUnlocked();
}

void UIBuildData::setCategory(int32_t value) { category = value; }

void UIBuildData::setTeam(int32_t teamNumber, int32_t player) {
    team = teamNumber;
    playerNumber = player;
    clearItems();
    refresh();
}

void UIBuildData::clearItems() {
    techQueue = nullptr;
    selectedRecord = nullptr;
    toggleGroup.removeAllToggles();
    // The cards go with the list's items: none may be looked up afterwards.
    cardsById.clear();
    itemList->removeAllItems(true);
    if (FocusManager* listFocus = itemList->getLayoutFocusManager()) listFocus->clearItems();
    if (preview) preview->setModel(nullptr);
}

void UIBuildData::releaseOwnedRecords() {
    for (int32_t id : ownedIds) {
        auto it = records.find(id);
        if (it != records.end() && it->second) it->second->destroy(false);
    }
    records.clear();
    ownedIds.clear();
    heroUnlockView.clear();
}

void UIBuildData::onItemSelected(Event*) {
    const int32_t id = toggleGroup.getSelectedId();
    if (id == -1) return;
    auto it = records.find(id);
    selectedRecord = it == records.end() ? nullptr : it->second;
    resetDescriptionScroll = true;
    if (preview) preview->setModel(nullptr);
    refresh();
}

void UIBuildData::onActionButton(Event*) {}

void UIBuildData::refreshAll(int32_t forCategory) {
    // A refresh never opens or closes a pane, but walk a copy all the same.
    const std::list<UIBuildData*> panes = livePanes;
    for (UIBuildData* pane : panes) {
        if (pane->category != forCategory) continue;
        if (forCategory == kTechs) pane->justChanged = true;
        pane->refresh();
    }
}

void UIBuildData::refresh() {
    using namespace buildcard;
    if (bestiaryMode) {
        if (FocusManagerBase* listFocus = itemList->getFocusManager()) listFocus->setFocusMode(0);
    }
    GameTeam* side = paneTeam();

    // 1. A research that changed the tier (or the count of the selected
    // tier) rebuilds the list, keeping the selection and the scroll.
    Remembered kept;
    if (category == kTechs && selectedRecord && side) {
        const bool tierMoved = researchTierCache != -1 && researchTierCache != side->getResearchTier(playerNumber);
        const bool countMoved =
            tierCountCache != -1 && tierCountCache != side->countResearch(tierOf(selectedRecord), -1, true);
        if (tierMoved || countMoved) {
            kept.active = true;
            kept.scrollX = itemList->getScrollX();
            kept.scrollY = itemList->getScrollY();
            kept.record = selectedRecord;
            ToggleButton* selected = toggleGroup.getSelectedToggle();
            if (selected && selected->getName() == kQueueCardName && techQueue) {
                const auto& slots = techQueue->slotCards;
                auto found = std::find(slots.begin(), slots.end(), selected);
                if (found != slots.end()) kept.slot = static_cast<int32_t>(found - slots.begin());
            }
            clearItems();
            researchTierCache = -1;
            tierCountCache = -1;
        }
    }

    // 2.
    if (team != 0 && side && toggleGroup.getToggleCount() == 0) {
        rebuildList(*side, kept);
    } else {
        if (selectedRecord) {
            if (SVSquareButton* card = cardOf(actionIdOf(selectedRecord))) updateItemCard(card);
        }
        if (autoBuyChangedUnitId != -1) {
            if (SVSquareButton* card = cardOf(autoBuyChangedUnitId)) updateItemCard(card);
            autoBuyChangedUnitId = -1;
        }
    }

    // 15.
    if (techQueue) techQueue->update();
    refreshDetails();
}

void UIBuildData::collectRecords(GameTeam& side) {
    IGameState& state = gameState();
    if (category == kUnits) {
        for (const auto& [id, entry] : side.content) {
            if (SVData* record = buildcard::recordOf(entry)) records[id] = record;
        }
        if (state.isInBattle() && !state.isNetworkBattle()) {
            const HeroData* inPlay = buildcard::heroDataOf(state.getPlayerHero(team, playerNumber));
            const std::vector<HeroData*> heroes = state.heroList();
            for (size_t i = 0; i < heroes.size(); ++i) {
                if (heroes[i] && heroes[i] != inPlay) records[kHeroIdBase + static_cast<int32_t>(i)] = heroes[i];
            }
        }
    } else if (category == kBuildings) {
        for (ITeamRecord* entry : side.buildings) {
            if (SVData* record = buildcard::recordOf(entry)) records[record->type] = record;
        }
        for (int32_t id = kFirstBuildingId; id <= kLastBuildingId; ++id) {
            if (records.count(id)) continue;
            records[id] = new BuildingData(id);
            ownedIds.insert(id);
        }
    } else if (category == kTechs) {
        for (const auto& [id, entry] : side.techs) {
            if (SVData* record = buildcard::recordOf(entry)) records[id] = record;
        }
    }
}

bool UIBuildData::passesFilter(int32_t id, SVData* record) {
    IGameState& state = gameState();
    ITeamGame& game = teamGame();
    if (!record || record->buildable == 0 || record->recordKind != category) return false;
    if (record->ownerTeam != -1) {
        const bool sameSide = game.isEvilTeam(record->ownerTeam) == game.isEvilTeam(team);
        if (bestiaryMode == sameSide) return false;
    }
    if (record->name.empty()) return false;
    const bool inBattle = state.isInBattle();
    if (id == kVersusOnlyUnitId && !(inBattle && state.multiplayerMode() == buildcard::kVersusMatch)) return false;
    if (category == kUnits && dynamic_cast<UnitData*>(record) && record->unlockHeroType != -1.0f) {
        const HeroData* hero = buildcard::heroDataOf(state.getPlayerHero(team, playerNumber));
        if (!hero || hero->type != static_cast<int32_t>(record->unlockHeroType)) return false;
        // The look follows the player's hero; the record, which every device
        // simulates, keeps its own state.
        const bool reached = record->unlockHeroLevel <= static_cast<float>(hero->level);
        if (record->unlocked == SVData::UnlockState::kUnlocked && !reached) heroUnlockView[id] = false;
        if (record->unlocked == SVData::UnlockState::kLocked && reached) heroUnlockView[id] = true;
    }
    if (!isShownUnlocked(record) && category != kTechs && !(category == kUnits && !inBattle)) return false;
    return true;
}

float UIBuildData::sortKeyOf(int32_t id, SVData* record) const {
    float key = 0.0f;
    if (category == kTechs) {
        const float time = buildcard::researchTimeOf(record);
        key = time > 0.0f ? time : static_cast<float>(buildcard::goldOf(record));
        if (!buildcard::isDataUnlocked(id)) key += kLockedSortOffset;
    } else if (category == kUnits) {
        if (bestiaryMode) {
            key = record->getStat("hpStat");
        } else {
            key = id == kVersusOnlyUnitId || id == kBannermanId ? -1.0f : static_cast<float>(buildcard::goldOf(record));
        }
        if (!isShownUnlocked(record)) key += kLockedSortOffset;
    }
    return key;
}

DisplayObject* UIBuildData::makeGroupHeader(GameTeam& side, int32_t key) {
    using buildcard::resizeTo;
    IGameState& state = gameState();
    auto* header = new Sprite();
    auto* back = new Sprite("underlay", 0.0f, 0.0f);
    back->setPosition(-120.0f, 0.0f, 0.0f);
    back->setScale(1.5f, 1.0f, 1.0f);
    header->addChild(back);
    // The list gives the header the underlay's height.
    resizeTo(header, itemList->width, back->height);
    auto* name = buildcard::styledField("upgradeListHeader");
    std::string text;
    if (bestiaryMode) {
        text = pluralize(state.getRaceName(key), 0, false);
    } else {
        text = buildcard::groupName(category, key);
        if (category == kUnits && text == "Wall" && state.isInBattle() && !battleState().hasTeamCastle(team))
            text = "Ranged Specialists";
    }
    name->setText(text);
    resizeTo(name, name->getTextWidth(false), name->getTextHeight(false));
    name->setPosition(0.0f, (back->height - name->getTextHeight(false)) * 0.5f + 2.0f, 0.0f);
    header->addChild(name);
    if (category == kTechs) {
        auto* count = buildcard::styledField("description");
        count->setText(std::to_string(side.countResearch(key, -1, false)) + "/" + std::to_string(side.researchLimit));
        resizeTo(count, count->getTextWidth(false), count->getTextHeight(false));
        count->setPosition(name->x + name->getTextWidth(false) + 4.0f, name->y - 3.0f, 0.0f);
        header->addChild(count);
    }
    return header;
}

void UIBuildData::rebuildList(GameTeam& side, const Remembered& kept) {
    using namespace buildcard;
    IGameState& state = gameState();
    // 3.
    resetDescriptionScroll = true;
    cardsById.clear();
    releaseOwnedRecords();

    // 4.
    if (bestiaryMode) {
        if (itemList->fadeEdges) {
            itemList->setSize(150.0f, itemList->height);
            itemList->disableEdgeFade();
        }
        if (!preview) {
            preview = new UIHeroViewer(150.0f, 260.0f);
            preview->setBackdropColor(0x000000);
            addChildAt(preview, getChildIndex(backgroundHolder) + 1);
            preview->setClipEnabled(true);
            itemList->setClipping(true);
            descriptionScroller->clipContent = true;
        } else {
            preview->setModel(nullptr);
        }
    } else if (preview) {
        preview->destroy(false);
        preview = nullptr;
    }

    // 5-6.
    collectRecords(side);
    const bool inBattle = state.isInBattle();
    struct Group {
        DisplayObject* header = nullptr;
        std::map<float, SVSquareButton*> cards;
    };
    std::map<int32_t, Group> groups;
    for (const auto& [id, record] : records) {
        if (!passesFilter(id, record)) continue;
        // 7.
        int32_t key = record->category;
        if (category == kTechs) key = tierOf(record);
        if (bestiaryMode) key = state.getRaceName(record->race) == "Other" ? kOtherRaceGroup : record->race;
        // 8.
        Group& group = groups[key];
        if (!group.header) group.header = makeGroupHeader(side, key);
        // 10.
        auto* card = new SVSquareButton("", kCardSize, -1.0f);
        card->buttonId = id;
        if (category == kUnits && inBattle) {
            card->setHoldWithRing(false, kHoldSeconds, true);
            card->addEventListener(Button::HELD, listener(this, &UIBuildData::onActionButton));
        }
        updateItemCard(card);
        // 11.
        float sortKey = sortKeyOf(id, record);
        while (group.cards.count(sortKey)) sortKey += kSortKeyStep;
        group.cards[sortKey] = card;
        cardsById[id] = card;
        toggleGroup.addToggle(card);
    }

    // 9, 12.
    const int32_t columns =
        bestiaryMode ? 1 : std::max(1, static_cast<int32_t>(itemList->width / kCardSize));
    SVSquareButton* firstEnabled = nullptr;
    for (auto& [key, group] : groups) {
        itemList->addItem(group.header, false);
        auto* grid = new Layout(0, 0.0f, 2.0f);
        grid->order = Layout::kOrderMirrored;
        grid->focusItems = bestiaryMode ? 0 : 1;
        grid->cols = columns;
        for (auto& [sortKey, card] : group.cards) {
            if (!firstEnabled && card->isInputEnabled()) firstEnabled = card;
            if (bestiaryMode) {
                itemList->addItem(card, false);
            } else {
                grid->addChild(card);
            }
        }
        if (bestiaryMode) {
            grid->destroy(false);
        } else {
            itemList->addItem(grid, false);
        }
    }
    if (!selectedRecord && firstEnabled) {
        auto it = records.find(firstEnabled->buttonId);
        selectedRecord = it == records.end() ? nullptr : it->second;
        toggleGroup.toggleById(firstEnabled->buttonId, false);
    }

    // 13.
    if (category == kTechs) {
        auto* holder = new Sprite();
        techQueue = new UITechQueue();
        resizeTo(holder, itemList->width, techQueue->height + 20.0f);
        techQueue->setPosition((holder->width - techQueue->width) * 0.5f, 10.0f, 0.0f);
        holder->addChild(techQueue);
        for (SVSquareButton* slot : techQueue->slotCards) {
            slot->setName(kQueueCardName);
            toggleGroup.addToggle(slot);
        }
        itemList->addItem(holder, false);
        if (kept.slot >= 0) {
            const int32_t n = side.countResearch(1, -1, true);
            const auto& slots = techQueue->slotCards;
            if (n > 0 && !slots.empty()) {
                const size_t at = static_cast<size_t>(std::min({kept.slot, n - 1, static_cast<int32_t>(slots.size()) - 1}));
                SVSquareButton* slot = slots[at];
                toggleGroup.toggle(slot, false);
                auto it = records.find(slot->buttonId);
                selectedRecord = it == records.end() ? nullptr : it->second;
            }
        }
    }
    itemList->layout();

    // 14.
    if (kept.active && kept.slot < 0) {
        auto it = records.find(actionIdOf(kept.record));
        if (it != records.end() && it->second == kept.record) {
            selectedRecord = kept.record;
            toggleGroup.toggleById(it->first, false);
        }
    } else if (!kept.active) {
        ToggleButton* selected = toggleGroup.getSelectedToggle();
        if (selected && !selected->isInputEnabled()) toggleGroup.deselectAll();
    }
    if (kept.active) itemList->scrollTo(0, kept.scrollX, kept.scrollY, 0.0f, 0.0f);
}

void UIBuildData::updateItemCard(ToggleButton* card) {
    using namespace buildcard;
    auto* square = dynamic_cast<SVSquareButton*>(card);
    if (!square) return;
    const int32_t id = square->buttonId;
    auto found = records.find(id);
    if (found == records.end() || !found->second) return;
    SVData* record = found->second;
    GameTeam* side = paneTeam();
    IGameState& state = gameState();
    const bool inBattle = state.isInBattle();
    const int32_t local = teamGame().localPlayerNumber();
    const bool isTech = category == kTechs;

    if (bestiaryMode) {
        square->setLabelOffsetX(5.0f);
        square->setChildTexture(Button::kBackgroundId, "double_sided_underlay", 160.0f, 30.0f, 0.0f, 0.0f);
        if (DisplayObject* back = square->getChildById(Button::kBackgroundId)) back->pivotX = 40.0f;
        square->layout();
        square->setSize(square->width - 40.0f, square->height);
        square->setLabelText(isShownUnlocked(record) ? record->name : "???", "bigDescription");
        square->setPivotAlign(kLeft, kCentre, -1);
        square->setOnOffScale(1.0f, 0.9f);
        square->setOnOffColors(kBestiaryOnColor, 0x000000);
        return;
    }

    const bool locked = isTech ? !isDataUnlocked(id) : !isShownUnlocked(record);
    if (locked) {
        if (isTech) showColors(square, 0xFFFFFF, 0x000000);
        showIcon(square, "lock_icon", 0.65f);
        if (DisplayObject* icon = square->icon()) icon->setColorHex(0xFFFFFF);
        showLabel(square, "");
    } else {
        showIcon(square, record->icon, 0.9f);
        if (DisplayObject* icon = square->icon()) icon->setColorHex(record->color);
        std::string label;
        if (inBattle && isTech) {
            if (!isResearchedToCap(record) && record->canBuild(team, local)) {
                if (researchTimeOf(record) > 0.0f) {
                    float left = side ? side->getResearchTimeLeft(id) : -1.0f;
                    if (left < 0.0f) left = record->getBuildTime(team, local);
                    label = seconds("%.0f", left) + "s";
                } else {
                    label = std::to_string(goldOf(record));
                }
            }
        } else if (inBattle && category == kUnits) {
            if (state.isAutoBuyEnabled(team, actionIdOf(record), local)) {
                showColors(square, kAutoBuyOnColor, kAutoBuyOffColor);
            } else {
                showColors(square, 0xFFFFFF, 0x000000);
            }
            const bool buildable = record->canBuild(team, local);
            if (buildable || record->refusalCode == UnitData::kPopulationRefusal) label = std::to_string(goldOf(record));
        }
        showLabel(square, label);
        if (inBattle && isTech) {
            if (isResearched(record)) {
                showColors(square, kResearchedColor, kResearchedColor);
                if (DisplayObject* icon = square->icon()) icon->setColorHex(kResearchedIconTint);
            } else if (side && side->isResearching(playerNumber, id)) {
                showColors(square, 0xFFFFFF, 0xFFFFFF);
            }
        }
    }

    bool dimmed = locked;
    if (!dimmed && isTech) {
        const bool running = side && side->getResearchTimeLeft(id) >= 0.0f;
        const bool waiting = !isResearched(record) && !running;
        if (waiting && side &&
            (tierOf(record) > side->getResearchTier(playerNumber) || !side->hasResearchRoom(id, playerNumber)))
            dimmed = true;
        if (!record->canBuild(team, 0)) dimmed = true;
    } else if (!dimmed && category == kUnits) {
        dimmed = !record->canBuild(team, 0) && record->refusalCode == UnitData::kBlockedRefusal;
    }
    if (dimmed) {
        if (!locked) setShownAlpha(square, 0.5f);
        square->setInputEnabled(category == kUnits && !inBattle);
    } else {
        setShownAlpha(square, 1.0f);
        square->setInputEnabled(true);
    }
}

void UIBuildData::updateTimers() {
    if (category != kTechs) return;
    GameTeam* side = paneTeam();
    if (!side) return;
    if (selectedRecord && buildcard::researchTimeOf(selectedRecord) > 0.0f) {
        const float left = side->getResearchTimeLeft(selectedRecord->type);
        if (left >= 0.0f) actionButton->setCaption(buildcard::seconds("%.0f", left) + "s Remaining", "description");
    }
    for (const auto& [id, card] : cardsById) {
        ITeamRecord* tech = side->getTech(id);
        if (side->getResearchTimeLeft(id) >= 0.0f || (tech && tech->isUnlocked())) updateItemCard(card);
    }
    if (techQueue) techQueue->update();
}

}  // namespace keld
