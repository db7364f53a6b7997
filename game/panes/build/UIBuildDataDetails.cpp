// The build card's details column: the selected record's title, level
// marks, description with its stats or unlock condition, the action
// button's label, price or timer, the next level's values and, in the
// bestiary, the turning unit; then where every element of the pane goes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/math/Easing.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/teams/GameTeam.h"
#include "game/app/state/NewGamePlus.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/BuildingData.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/build/LevelMarks.h"
#include "game/panes/build/UIBuildData.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/services/IBattleServices.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/weapons/SVWeapon.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace builddetails {

constexpr std::string_view kDocument = "panes_build";
constexpr std::string_view kScene = "build_details";
constexpr std::string_view kTemplate = "buildDetails";

constexpr float kArmorCap = 75.0f;
constexpr float kMeleeRange = 100.0f;
constexpr int32_t kLabelId = 1001;
constexpr int32_t kIdleUnit = 1075;
constexpr float kPreviewZoom = 1.9f;
constexpr float kPreviewDrop = 0.29f;
constexpr float kScrollSeconds = 0.5f;

ScreenLook look(std::string_view part) { return ScreenLook(kDocument, kScene, kTemplate, part); }

void setShownAlpha(DisplayObject* object, float value) {
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

void resizeTo(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->invalidateAnimated(AnimatedProperty::Dimension);
}

void placeAt(DisplayObject* object, float x, float y) {
    if (object) object->setPosition(x, y, object->z);
}

std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A value as the details show it: the fraction dropped.
std::string whole(float value) {
    if (!std::isfinite(value)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(static_cast<double>(value))));
}

// The New Game+ factor of a stat for a record of the buffed side.
float newGamePlusFactor(const SVData& record, std::string_view stat) {
    IGameState& state = gameState();
    if (record.ownerTeam != state.newGamePlusBuffTeam()) return 1.0f;
    return newGamePlusFactorAt(state.newGamePlusCount(), stat);
}

int32_t tierOf(const SVData& record) {
    if (const auto* tech = dynamic_cast<const BattleTech*>(&record)) return tech->tier;
    return record.category;
}

bool isHero(const SVData& record) { return record.category == UIBuildData::kHeroCategory; }

// The unit's stat lines: label, key.
struct StatLine {
    const char* label;
    const char* key;
};
constexpr StatLine kUnitLines[] = {{"Health: ", "hpStat"},       {"Damage: ", "damageStat"},
                                   {"Armor Piercing: ", "armorPiercingStat"},
                                   {"Defense: ", "defenseStat"}, {"Armor: ", "armorStat"},
                                   {"Range: ", "rangeStat"}};
constexpr StatLine kBuildingLines[] = {{"Health: ", "hpStat"}, {"Defense: ", "defenseStat"}, {"Armor: ", "armorStat"}};

// The hero's shown values, from a dressed combatant of the record.
struct HeroValues {
    bool made = false;
    float values[6] = {};
};

// The weapon's range in the right hand, else in the left; -1 unarmed.
float weaponRange(const SVModel& model) {
    for (const char* slot : {"rhand", "lhand"}) {
        const auto* item = dynamic_cast<Equipment*>(model.getEquippedItem(slot));
        if (item && item->weapon.get()) return item->weapon.get()->getStat("range");
    }
    return -1.0f;
}

// As the hero stats pane sums them: base and bonus, the weapons' extras in.
HeroValues heroValuesOf(SVData& record) {
    HeroValues out;
    auto* hero = dynamic_cast<HeroData*>(&record);
    if (!hero) return out;
    SVModel* model = gameState().createHeroModel(hero, true, false);
    if (!model) return out;
    auto* sheet = new UIHeroStatsPane();
    sheet->statKeys.clear();
    for (const StatLine& line : kUnitLines) sheet->statKeys.emplace_back(line.key);
    const UIHeroStatsPane::StatValues values = sheet->collectStatValues(model);
    sheet->destroy(false);
    for (size_t i = 0; i < std::size(kUnitLines); ++i) {
        auto found = values.find(kUnitLines[i].key);
        out.values[i] = found == values.end() ? 0.0f : found->second.first + found->second.second;
    }
    const float range = weaponRange(*model);
    if (range >= 0.0f) out.values[std::size(kUnitLines) - 1] = range;
    model->destroy(true);
    out.made = true;
    return out;
}

std::string populationLine(const SVData& record, const GameTeam* side) {
    const std::string squad = whole(record.squadMembers);
    if (record.groundPopulation >= 1) return "Ground Pop: " + std::to_string(record.groundPopulation) + " (x" + squad + ")\n";
    if (record.wallPopulation >= 1) {
        const bool wallLimit = side && side->wallPopulationCap != 0;
        return std::string(wallLimit ? "Wall Pop: " : "Ground Pop: ") + std::to_string(record.wallPopulation) + " (x" +
               squad + ")\n";
    }
    return "Squad: " + squad + "\n";
}

std::string unlockCondition(const SVData& record) {
    IGameState& state = gameState();
    if (record.requiredLandId != -1) {
        const SVData* land = state.getDataById(record.requiredLandId);
        return "Unlocked after\nconquering " + (land ? land->name : std::string()) + ".\n";
    }
    if (record.requiredMissionIndex != -1) {
        return "Unlocked after\ncompleting Wave " + std::to_string(int64_t(record.requiredMissionIndex) + 1) + ".\n";
    }
    if (record.requiredBuildingId != -1.0f) {
        std::string name;
        if (std::isfinite(record.requiredBuildingId)) {
            auto* building = new BuildingData(static_cast<int32_t>(record.requiredBuildingId));
            name = building->name;
            building->destroy(false);
        }
        return "Unlocked after\nupgrading " + name + " to Level " +
               formatted("%.0f", double(record.requiredBuildingLevel)) + ".\n";
    }
    if (record.unlockHeroType != -1.0f) {
        return "Unlocked while\nusing a Level " + formatted("%.0f", double(record.unlockHeroLevel)) + " " +
               state.getRaceName(static_cast<int32_t>(record.unlockHeroType)) + " Hero.\n";
    }
    return "Unlocked after...?";
}

void setButtonLabel(SVButton* button, const std::string& text) {
    button->setChildText(kLabelId, text, "bigButton", 0, -1);
}

void showResearchTimer(SVButton* button, float timeLeft) {
    button->setBlue();
    setButtonLabel(button, "Cancel");
    button->setCaption(formatted("%.0f", double(timeLeft)) + "s Remaining", "description");
}

}  // namespace builddetails
}  // namespace

void UIBuildData::showLevelMarks(SVData* record) {
    if (!levelMarks) return;
    LevelMarks::clear(levelMarks);
    if (!record || record->recordKind == kTechs) return;
    levelMarks->setVisible(1);
    const bool hasLevels =
        record->recordKind == kBuildings ? ownedIds.count(record->type) == 0 : isShownUnlocked(record);
    LevelMarks::show(levelMarks, LevelMarks::countsOf(*record, hasLevels), justChanged);
}

void UIBuildData::showNextLevelPreview(SVData* record) {
    using namespace builddetails;
    if (!previewRows) return;
    previewRows->destroyAllChildren();
    if (!record || !description || !isShownUnlocked(record) || record->level >= record->maxLevel) return;
    if (gameState().isInBattle() || bestiaryMode) return;
    SVData* next = nullptr;
    if (record->recordKind == kUnits && dynamic_cast<UnitData*>(record)) {
        next = new UnitData(record->type);
    } else if (record->recordKind == kBuildings) {
        next = new BuildingData(record->type);
    } else {
        return;
    }
    next->unlocked = SVData::UnlockState::kUnlocked;
    next->level = record->level;
    next->setUpData();
    // Bounded: a record whose upgrade never raises its level stops here.
    for (int32_t guard = 0; next->level <= record->level && guard < 1000; ++guard) next->upgrade();

    const std::string added = next->getDescription();
    if (!added.empty()) {
        description->setText(description->getText() + "\n" + added);
        description->setSubstringColor(added, LevelMarks::kNextLevelColor, 0);
        if (descriptionContent) resizeTo(descriptionContent, descriptionContent->width, description->getTextHeight(false));
        if (descriptionScroller) descriptionScroller->layout();
    }

    const float lineHeight = description->getLineAdvance();
    // As laid out: wrapped lines count.
    const int32_t lines = std::max(description->textLayout.lineCount(), int32_t(1));
    for (size_t i = 0; i < statNames.size(); ++i) {
        const std::string& name = statNames[i];
        std::string value;
        if (name == "squad") {
            if (whole(next->squadMembers) != whole(record->squadMembers)) value = "x" + whole(next->squadMembers);
        } else {
            const float factor = newGamePlusFactor(*record, name);
            const float now = record->getStat(name) * factor;
            const float then = next->getStat(name) * factor;
            if (then != now) value = whole(then);
        }
        if (value.empty()) continue;
        const float x = description->x + description->width * 0.5f +
                        static_cast<float>(description->getLineWidth(static_cast<int32_t>(i))) * 0.5f + 5.0f;
        const float y = description->y + lineHeight * static_cast<float>(lines - 1 - static_cast<int32_t>(i));
        LevelMarks::addNextLevelRow(previewRows, x, y, value);
    }
    next->destroy(false);
}

void UIBuildData::refreshDetails() {
    using namespace builddetails;
    if (!actionButton || !title || !description || !detailsColumn || !descriptionScroller) return;
    IGameState& state = gameState();
    const bool inBattle = state.isInBattle();
    GameTeam* side = paneTeam();
    const float scrollBefore = descriptionScroller->getScrollY();
    SVData* record = selectedRecord;

    // 1-2.
    showLevelMarks(record);
    setShownAlpha(actionButton, 1.0f);
    actionButton->setGreen();
    actionButton->setCaption("", "description");

    float detailsHeight = look("details").number("h", 195.0f);
    if (!record) {
        // 3.
        setShownAlpha(actionButton, 0.0f);
        title->setText("");
        description->setText("");
        statNames.clear();
        if (preview) preview->setModel(nullptr);
    } else {
        // 4.
        title->setText(record->name);
        statNames.clear();
        std::string text;
        bool conditionOnly = false;
        const bool shownUnlocked = isShownUnlocked(record);
        if (record->recordKind == kBuildings) {
            statNames = {"hpStat", "defenseStat", "armorStat"};
            const float values[] = {record->hpStat * newGamePlusFactor(*record, "hpStat"), record->defenseStat,
                                    std::min(record->armorStat, kArmorCap)};
            for (size_t i = 0; i < std::size(kBuildingLines); ++i) text += kBuildingLines[i].label + whole(values[i]) + "\n";
            text += "\n";
        } else if (record->recordKind == kUnits && (inBattle || shownUnlocked)) {
            float values[std::size(kUnitLines)];
            if (isHero(*record)) {
                statNames = {"hpStat", "damageStat", "armorPiercingStat", "defenseStat", "armorStat", "rangeStat"};
                const HeroValues hero = heroValuesOf(*record);
                for (size_t i = 0; i < std::size(kUnitLines); ++i) {
                    values[i] = hero.made ? hero.values[i] : record->getStat(kUnitLines[i].key);
                }
            } else {
                statNames = {"squad",       "hpStat",    "damageStat", "armorPiercingStat",
                             "defenseStat", "armorStat", "rangeStat"};
                if (!bestiaryMode) text += populationLine(*record, side);
                for (size_t i = 0; i < std::size(kUnitLines); ++i) {
                    values[i] = record->getStat(kUnitLines[i].key) * newGamePlusFactor(*record, kUnitLines[i].key);
                }
            }
            for (size_t i = 0; i < std::size(kUnitLines); ++i) {
                const bool melee = std::string_view(kUnitLines[i].key) == "rangeStat" && values[i] < kMeleeRange;
                text += kUnitLines[i].label + (melee ? std::string("Melee") : whole(values[i])) + "\n";
            }
            text += "\n";
        } else if (record->recordKind == kUnits) {
            conditionOnly = true;
            if (bestiaryMode) {
                title->setText("???");
                text = "???";
            } else {
                text = unlockCondition(*record);
            }
        }
        // 5.
        if (!conditionOnly) {
            text += record->description;
            if (!bestiaryMode) {
                const std::string filled = record->getDescription();
                if (!filled.empty()) text += "\n\n" + filled;
                text += "\n ";
            }
        }
        description->disableCharColors();
        description->setText(text);

        // 6.
        GameCurrencyAmount cost = record->getCost(team, playerNumber);
        actionButton->setPrice(inBattle ? "inGameCurrencyBuy" : "crystalCurrencyBig", &cost);
        std::string label;
        if (record->recordKind == kTechs) {
            const int32_t id = record->type;
            const float timeLeft = side ? side->getResearchTimeLeft(id) : -1.0f;
            if (state.isTechBlockedForTeam(id, team)) {
                label = "Disabled";
            } else if (record->unlocked != 0 && record->level >= record->maxLevel) {
                label = "Complete";
            } else if (side && side->hasResearchRoom(id, playerNumber)) {
                const int32_t tier = tierOf(*record);
                if (tier > side->getResearchTier(playerNumber)) {
                    label = "Tier " + std::to_string(tier);
                } else if (record->getStat("buildTime") > 0.0f) {
                    if (timeLeft >= 0.0f) {
                        showResearchTimer(actionButton, timeLeft);
                        label = "Cancel";
                    } else {
                        actionButton->setTimeCost("crystalCurrencyBig", record->getBuildTime(team, playerNumber));
                    }
                }
            } else {
                label = "N/A";
                if (timeLeft >= 0.0f) {
                    showResearchTimer(actionButton, timeLeft);
                    label = "Cancel";
                }
            }
        } else {
            if (!shownUnlocked && record->recordKind != kUnits) {
                label = "Locked";
            } else if (record->level >= record->maxLevel && !inBattle) {
                label = "Maxed";
            }
            if (record->recordKind == kUnits && inBattle) {
                switch (record->refusalCode) {
                    case UnitData::kBlockedRefusal: label = "Disabled"; break;
                    case UnitData::kLimitRefusal: label = "Maxed"; break;
                    case 4: label = "In Battle"; break;
                    default: break;
                }
            }
        }
        setButtonLabel(actionButton, label);

        // 7.
        if (preview) {
            if (bestiaryMode && !preview->getModel() && record->recordKind == kUnits && shownUnlocked) {
                Game3DModel* unit = battleServices().createUnit(record->type, state.localTeam(), 0);
                if (unit) {
                    if (record->type == kIdleUnit) unit->idleAnimationName = "idle";
                    const auto* combatant = dynamic_cast<SVModel*>(unit);
                    const float s = 1.0f + ((combatant ? combatant->unitScale : 1.0f) - 1.0f) * 0.5f;
                    preview->minZoom = preview->maxZoom = kPreviewZoom * s;
                    preview->setZoom(kPreviewZoom * s);
                    preview->modelOffsetY = -(preview->height * kPreviewDrop + (s - 1.0f) * unit->height * 0.75f);
                    preview->setModel(unit);
                    unit->setTeam(IGameState::kNoBuffTeam);
                    unit->setNotifiesLayerQueueRecursive(false);
                    preview->setRotationY(UIHeroViewer::kFacing, 0.0f);
                    unit->playAnimation(unit->idleAnimationName, 0.0f);
                    unit->play();
                    unit->resume();
                }
            } else if (!bestiaryMode || record->recordKind != kUnits || !shownUnlocked) {
                preview->setModel(nullptr);
            }
        }
        // 8: the amount goes with this scope.
    }

    // 9.
    if (record && record->recordKind == kTechs) detailsHeight = look("details").number("techH", 80.0f);
    if (bestiaryMode) {
        setShownAlpha(actionButton, 0.0f);
        detailsHeight = actionButton->height * 0.5f + look("details").number("h", 195.0f);
    }

    // 10.
    const SafeAreaBounds& bounds = safeAreaBounds();
    const bool buttonShown = actionButton->alpha >= 1.0f;
    if (accentHolder) setShownAlpha(accentHolder, actionButton->alpha);
    resizeTo(title, title->width, title->getTextHeight(false));
    resizeTo(description, description->width, description->getTextHeight(false));
    actionButton->setInputEnabled(buttonShown);
    if (descriptionContent) resizeTo(descriptionContent, description->getTextWidth(false), description->getTextHeight(false));
    placeAt(description, kDescriptionMargin, 0.0f);
    const float marksHeight = levelMarks ? levelMarks->height : 0.0f;
    resizeTo(descriptionScroller, descriptionScroller->width, detailsHeight - marksHeight);
    descriptionScroller->layout();
    detailsColumn->arrange();
    if (record && record->recordKind == kTechs) {
        resizeTo(descriptionScroller, descriptionScroller->width, descriptionScroller->height - 10.0f);
    }
    if (itemList) placeAt(itemList, 10.0f, (height - itemList->height) * 0.5f);
    float columnY = (height - detailsColumn->height) * 0.5f - 15.0f - bounds.getY();
    if (!buttonShown) columnY -= actionButton->height * 0.25f;
    if (detailsHeight < 100.0f) columnY = (height - detailsColumn->height) * 0.5f;
    placeAt(detailsColumn, width - detailsColumn->width - 5.0f, columnY);
    if (accentHolder) placeAt(accentHolder, detailsColumn->x + actionButton->x, detailsColumn->y + actionButton->y);
    if (backgroundHolder) placeAt(backgroundHolder, width, 0.0f);
    if (borderedUnderlay) {
        placeAt(borderedUnderlay, 0.0f, detailsColumn->y + title->y - 10.0f);
        borderedUnderlay->setVisible(0);
    }
    if (separator) {
        placeAt(separator, -detailsColumn->width * 0.5f, detailsColumn->y + title->y - 8.0f);
        separator->setVisible(1);
    }
    if (tint) tint->setVisible(1);
    if (preview && itemList) {
        const float listRight = itemList->x + itemList->width;
        const float tintWidth = tint ? tint->width : 0.0f;
        placeAt(preview, listRight + (width - tintWidth - listRight) * 0.5f - preview->width * 0.5f,
                (height - preview->height) * 0.5f);
    }
    if (underlay) {
        float underlayHeight = detailsColumn->height - 32.0f;
        float underlayY = detailsColumn->y + 22.0f;
        if (!buttonShown) {
            underlayHeight -= actionButton->height * 0.5f;
            underlayY -= actionButton->height * 0.5f;
        }
        resizeTo(underlay, underlay->width, underlayHeight);
        placeAt(underlay, bounds.getRightInset(), underlayY);
    }

    // 11.
    showNextLevelPreview(record);
    justChanged = false;

    // 12.
    if (resetDescriptionScroll) {
        descriptionScroller->animateToStartY(kEaseRegularOut, kScrollSeconds, 1.0f, 0.0f);
        resetDescriptionScroll = false;
    } else {
        descriptionScroller->scrollToY(-1, scrollBefore, 0.0f, 0.0f);
    }
}

}  // namespace keld
