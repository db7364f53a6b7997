#include "game/panes/hero/UIHeroStatsPane.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/Strings.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/campaign/perks/Perk.h"
#include "game/equipment/Equipment.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace herostats {

constexpr std::string_view kDocument = "panes_hero";
constexpr std::string_view kScene = "hero_stats_pane";
constexpr int32_t kBackgroundId = 1000;
constexpr int32_t kLabelId = 1001;
// Size and glyph-set arguments every field of the pane is made with.
constexpr int32_t kFieldSize = 10, kFieldRows = 8, kFieldColumns = 9;
constexpr int32_t kCentre = 6;
constexpr uint8_t kPromptVariant = 1;
// The UI height the pane is laid out for.
constexpr float kDesignHeight = 320.0f;
constexpr float kMaxShare = 0.8f;
constexpr float kColumnSpacing = 5.0f;

// The sheet's stats in their order, each with its short name and its
// explanation (the game's stat texts, which the pane's library cannot reach).
struct StatText {
    const char* key;
    const char* label;
    const char* description;
};
constexpr StatText kStatTexts[] = {
    {"hpStat", "HP", "Max Health."},
    {"damageStat", "DMG", "Damage."},
    {"armorPiercingStat", "AP", "Armor Piercing. Reduces enemy armor save."},
    {"criticalChance", "CRIT", "Chance to deal 3x damage."},
    {"weaponSkill", "WS", "Weapon Skill. Chance to block melee attacks."},
    {"defenseStat", "DEF", "Defense. Reduces damage taken."},
    {"armorStat", "ARM", "Armor. Chance to block attacks."},
    {"dodgeStat", "DGE", "Dodge. Chance to dodge attacks."},
    {"staminaStat", "STA", "Max Stamina. Used to attack, run, dash."},
    {"staminaRecoveryPerSecStat", "ST.REG", "Stamina Regen."},
    {"blockTimeStat", "BLK", "Block Time."},
};
// The equipment slots in their location order.
const char* const kSlotNames[] = {"rhand", "lhand", "armor", "rune"};

const StatText* findStatText(std::string_view key) {
    for (const StatText& entry : kStatTexts) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

ScreenLook look(std::string_view templateName, std::string_view part) {
    return ScreenLook(kDocument, kScene, templateName, part);
}

TextField* makeField(const std::string& style) { return new TextField(style, kFieldSize, kFieldRows, kFieldColumns); }

void setFieldBox(TextField* field, float w, float h) {
    field->width = w;
    if (h >= 0.0f) field->height = h;
    field->invalidateAnimated(AnimatedProperty::Dimension);
}

void resize(DisplayObject* object, float w, float h) {
    object->width = w;
    object->height = h;
    object->onDimensionsChanged();
}

void setX(DisplayObject* object, float x) { object->setPosition(x, object->y, object->z); }

void slideX(DisplayObject* object, float to) {
    animateProperty(object, &object->x, to, UIHeroStatsPane::kSlideSeconds, UIHeroStatsPane::kSlideEasing, 0.0f,
                    AnimatedProperty::Position);
}

// Halves away from zero.
float nearest(float value) { return std::round(value); }

bool contains(const std::string& key, std::string_view part) { return key.find(part) != std::string::npos; }

// The item worn in the slot, or null (nothing there, not an item, or a
// model that wears nothing).
Equipment* wornItem(Game3DModel* model, const std::string& slot) {
    auto* combatant = dynamic_cast<ICombatant*>(model);
    return combatant ? dynamic_cast<Equipment*>(combatant->getEquippedItem(slot)) : nullptr;
}

SVWeapon* weaponOf(Equipment* item) { return item ? item->weapon.get() : nullptr; }

// A perk whose effect is a plain stat change is not listed.
bool isShown(const IPerk* perk) {
    const auto* rolled = dynamic_cast<const Perk*>(perk);
    return perk && (!rolled || rolled->perkFlag != 0);
}

// Appends the shown perks of the item, one line each; returns how many.
int32_t appendPerks(const Equipment* item, std::string& text) {
    int32_t lines = 0;
    if (!item) return lines;
    for (const IPerk* perk : item->perks) {
        if (!isShown(perk)) continue;
        text += perk->text();
        text += '\n';
        ++lines;
    }
    return lines;
}

SpecificFunctor<UIHeroStatsPane, Event*> clickListener(UIHeroStatsPane* pane,
                                                        void (UIHeroStatsPane::*method)(Event*)) {
    return {pane, method};
}

}  // namespace herostats
}  // namespace

UIHeroStatsPane::UIHeroStatsPane(float width, float height) {
    using namespace herostats;
    className_ = "UIHeroStatsPane";
    const float w = width < 0.0f ? kDefaultWidth : width;
    const float h = height < 0.0f ? kDefaultHeight : height;
    paneWidth_ = w;
    paneHeight_ = h;
    if (const IUIBounds* bounds = uiBounds()) {
        boundsX_ = bounds->getX();
        boundsHeight_ = bounds->height();
    }
    const float bx = boundsX_, bh = boundsHeight_;

    // 1. A pane taller than most of the UI is scaled down to fit.
    if (bh > 0.0f && h / bh > kMaxShare) {
        const float s = bh * kMaxShare / h;
        setScale(s, s, s);
    }
    this->width = w;
    this->height = h;
    onDimensionsChanged();
    expanded = false;

    const ScreenLook colours = look("statsPane", "comparison");
    betterColour_ = colours.rgb("better", kBetterColour);
    worseColour_ = colours.rgb("worse", kWorseColour);
    evenColour_ = colours.rgb("even", kEvenColour);

    // 2.
    for (const StatText& entry : kStatTexts) statKeys.emplace_back(entry.key);

    // 3. The explanation column's background, off screen to the left.
    const ScreenLook back = look("statsPane", "underlay");
    const std::string frame = back.text("frame", "underlay");
    const float border = back.number("border", 0.2f);
    const float underlayHeight = h - back.number("shorter", 110.0f);
    underlay = new Sprite(frame, 0.0f, 0.0f);
    underlay->setNineSlice(underlay->height * border, 0.0f);
    resize(underlay, w, underlayHeight);
    underlay->setPosition(-w - bx, h - underlayHeight - 8.0f + std::max(0.0f, kDesignHeight - bh) - 4.0f, 0.0f);
    auto* mirror = new Sprite(frame, 0.0f, 0.0f);
    mirror->setNineSlice(mirror->height * border, 0.0f);
    resize(mirror, w, underlayHeight);
    mirror->setScale(-1.0f, 1.0f, 1.0f);
    mirror->setPosition(0.0f, 0.0f, 0.0f);
    underlay->addChild(mirror);
    addChild(underlay);

    // 4. Everything else but the button, stacked from the top down.
    const ScreenLook styles = look("statsPane", "styles");
    const std::string headerStyle = styles.text("header", "statPaneHeader");
    const std::string valueStyle = styles.text("values", "description");
    mainLayout = new Layout(0, 0.0f, 5.0f);
    mainLayout->order = Layout::kOrderMirrored;
    addChild(mainLayout);

    titleText = makeField(headerStyle);
    mainLayout->addChild(titleText);

    const float statsHeight = underlayHeight - 10.0f;
    statsScroll = new ScrollPane((w - 20.0f) + w + kColumnSpacing, statsHeight);
    statsScroll->scrollHorizontal = false;
    statsScroll->setChildColorAlpha(kBackgroundId, 0xFF0000, 0.0f, statsScroll->width, statsScroll->height);
    auto* columns = new Layout(1, 0.0f, kColumnSpacing);
    auto* descriptionColumn = new DisplayObject();
    resize(descriptionColumn, w, statsHeight);
    descriptionsText = makeField(styles.text("descriptions", "smallDescription"));
    descriptionsText->setWordWrap(true);
    descriptionsText->setAlign(descriptionsText->alignX, kCentre);
    setFieldBox(descriptionsText, w, statsHeight);
    std::string descriptions, dots;
    for (size_t i = 0; i < statKeys.size(); ++i) {
        if (i) {
            descriptions += '\n';
            dots += '\n';
        }
        descriptions += statDescription(statKeys[i]);
        dots += "...";
    }
    descriptionsText->setText(descriptions);
    const float textScale = std::min(1.0f, bh / kDesignHeight);
    descriptionsText->setScale(textScale, textScale, textScale);
    descriptionsText->setPosition(-bx, 0.0f, 0.0f);
    descriptionColumn->addChild(descriptionsText);
    columns->addChild(descriptionColumn);

    valuesText = makeField(valueStyle);
    valuesText->setWordWrap(true);
    valuesText->setAlign(valuesText->alignX, kCentre);
    setFieldBox(valuesText, w - 10.0f, statsHeight);
    valuesText->setText(dots);
    valuesText->copyScaleFrom(*descriptionsText);
    columns->addChild(valuesText);
    statsScroll->setContent(columns);
    // The explanations' lines stay level with the values' lines.
    const int32_t valueLines = valuesText->textLayout.lineCount();
    if (valueLines > 0) {
        const float gap = valuesText->getTextHeight(false) - descriptionsText->getTextHeight(false);
        descriptionsText->setLineSpacing(gap / float(valueLines) - 0.2f);
    }
    mainLayout->addChild(statsScroll);

    mainLayout->addChild(new Fill(0, 1.0f, 0.0f, 1.0f));
    perksTitle = makeField(headerStyle);
    perksTitle->setWordWrap(true);
    setFieldBox(perksTitle, w - 10.0f, -1.0f);
    perksTitle->setText(look("statsPane", "perksTitle").text("text", "Perks"));
    mainLayout->addChild(perksTitle);
    mainLayout->addChild(new Fill(0, 1.0f, 0.0f, 1.0f));

    perksScroll = new ScrollPane(w + 20.0f, h - underlayHeight - 38.0f);
    perksScroll->setChildColorAlpha(kBackgroundId, 0x0000FF, 0.0f, perksScroll->width, perksScroll->height);
    auto* perksColumn = new Layout(0, 0.0f, 0.0f);
    perksColumn->order = Layout::kOrderMirrored;
    perksText = makeField(valueStyle);
    perksText->setWordWrap(true);
    setFieldBox(perksText, perksScroll->width - 10.0f, -1.0f);
    perksColumn->addChild(perksText);
    perksScroll->setContent(perksColumn);
    mainLayout->addChild(perksScroll);

    // 5. The "i" button, on pad Y.
    const ScreenLook info = look("statsPane", "info");
    const float buttonScale = info.number("scale", 0.3f);
    infoButton = new LabelButton();
    infoButton->setPromptPlacement(kCentre, kCentre, 0.0f, 0.0f, 1.0f);
    infoButton->setChildTexture(kBackgroundId, info.text("frame", "circle_button_small"), 0.0f, 0.0f, 0.0f, 0.0f);
    infoButton->setChildText(kLabelId, info.text("text", "i"), info.text("style", "description"), 0, -1);
    infoButton->setScale(buttonScale, buttonScale, buttonScale);
    if (TextField* label = infoButton->label()) {
        const float s = (1.0f / buttonScale) * info.number("labelScale", 0.75f);
        label->setScale(s, s, s);
    }
    infoButton->setPivotAlign(kCentre, kCentre, -1);
    infoButton->setPressedScale(info.number("pressedScale", 0.4f), buttonScale);
    infoButton->labelOffsetX = info.number("labelX", 22.0f);
    infoButton->labelOffsetY = info.number("labelY", -2.0f);
    infoButton->layout();
    infoButton->addEventListener(Button::CLICKED, clickListener(this, &UIHeroStatsPane::onInfoClicked));
    addChild(infoButton);
    bindToggleButton(kTogglePadButton);
    gameState().registerEnvironmentPane(infoButton, infoButton->label());
}

UIHeroStatsPane::~UIHeroStatsPane() {
    gameState().unregisterEnvironmentPane(infoButton);
    for (DisplayObject* slid : {static_cast<DisplayObject*>(underlay), static_cast<DisplayObject*>(statsScroll),
                                static_cast<DisplayObject*>(descriptionsText)}) {
        globalAnimator().stopAnimationsOf(slid, false);
    }
    statKeys.clear();
}

void UIHeroStatsPane::onInfoClicked(Event*) { toggleDescriptions(); }

std::string UIHeroStatsPane::statLabel(std::string_view key) {
    const herostats::StatText* entry = herostats::findStatText(key);
    return entry ? entry->label : std::string(key);
}

std::string UIHeroStatsPane::statDescription(std::string_view key) {
    const herostats::StatText* entry = herostats::findStatText(key);
    return entry ? entry->description : "???";
}

std::string UIHeroStatsPane::slotName(int32_t location) {
    return location >= 0 && location < 4 ? herostats::kSlotNames[location] : std::string();
}

void UIHeroStatsPane::bindToggleButton(int32_t padButton) {
    infoButton->setInputActionWithVariant(legacyInputName(padButton), herostats::kPromptVariant);
    if (DisplayObject* glyph = infoButton->promptGlyph.get()) {
        const float s = infoButton->scaleX != 0.0f ? (1.0f / infoButton->scaleX) * 0.4f : 0.4f;
        glyph->setScale(s, s, s);
    }
    infoButton->layout();
}

void UIHeroStatsPane::toggleDescriptions() {
    using herostats::slideX;
    if (expanded) {
        slideX(underlay, -paneWidth_ - boundsX_);
        slideX(statsScroll, -(paneWidth_ + herostats::kColumnSpacing));
        slideX(descriptionsText, -boundsX_);
    } else {
        slideX(underlay, 0.0f);
        slideX(statsScroll, 0.0f);
        slideX(descriptionsText, 0.0f);
    }
    expanded = !expanded;
}

void UIHeroStatsPane::showStats(Game3DModel* hero) {
    titleText->setTextFormatted("%s", "");
    showPerks(hero, nullptr);
    showStatValues(collectStatValues(hero));
}

void UIHeroStatsPane::compareStats(Game3DModel* hero, Game3DModel* candidate) {
    titleText->setTextFormatted("%s", "");
    StatValues a = collectStatValues(hero);
    StatValues b = collectStatValues(candidate);
    showPerks(hero, candidate);
    showStatComparison(std::move(a), std::move(b));
}

float UIHeroStatsPane::weaponExtra(Game3DModel* hero, const std::string& key) const {
    using namespace herostats;
    static const std::string right = "rhand", left = "lhand", skilled = "skilledweapon";
    Equipment* items[2] = {wornItem(hero, right), wornItem(hero, left)};
    SVWeapon* weapons[2] = {weaponOf(items[0]), weaponOf(items[1])};
    if (!weapons[0] && !weapons[1]) return 0.0f;
    auto* combatant = dynamic_cast<ICombatant*>(hero);
    const bool critical = key == "criticalChance";
    float extra = 0.0f;
    for (int hand = 0; hand < 2; ++hand) {
        SVWeapon* weapon = weapons[hand];
        if (!weapon) continue;
        const Equipment& item = *items[hand];
        if (key == "damageStat") {
            if (weapon->getBaseStat("minDamage") > 0.0f) {
                float term = std::max(1.0f, nearest(weapon->getStatWithOnlySource("minDamage", skilled)));
                // A two-handed weapon held beside another item, unless the
                // item is exempt or the hero has Iron Strength.
                const bool penalty = item.twoHanded && !item.usesLeftHand && items[1 - hand] &&
                                     !(combatant && combatant->applySkill(kIronStrength));
                if (penalty) term *= oneHandPenaltyFactor;
                extra += term;
            }
            extra += hero->getStat(weapon->coneStrike ? "extraMeleeDamage" : "extraRangedDamage");
            if (combatant) {
                extra += combatant->weaponTypeDamageBonus(
                    gameState().getWeaponTypeId(item.weaponFamily(), item.isTwoHanded(), 0));
            }
        } else if (key == "armorPiercingStat") {
            if (weapon->getBaseStat("armorPiercing") > 0.0f) {
                extra += nearest(weapon->getStatWithOnlySource("armorPiercing", skilled));
            }
        } else if (critical) {
            if (weapon->getBaseStat("criticalChance") > 0.0f) {
                extra += nearest(100.0f * weapon->getStatWithOnlySource("criticalChance", skilled));
            }
        }
    }
    if (critical) extra /= 100.0f;
    // Two weapons are averaged.
    if (weapons[0] && weapons[1] && extra > 0.0f) extra /= 2.0f;
    const float floorValue = critical ? 0.01f : 1.0f;
    return extra > 0.0f ? std::max(floorValue, extra) : 0.0f;
}

UIHeroStatsPane::StatValues UIHeroStatsPane::collectStatValues(Game3DModel* hero) {
    StatValues values;
    if (!hero) return values;
    for (const std::string& key : statKeys) {
        const float base = hero->getBaseStat(key);
        float bonus = hero->getStat(key) - base;
        if (key == "damageStat" || key == "armorPiercingStat" || key == "criticalChance") {
            bonus += weaponExtra(hero, key);
        }
        if (key == "staminaRecoveryPerSecStat") bonus += (base + bonus) * (hero->getStat("mobilityStat") - 1.0f);
        values[key] = {base, bonus};
    }
    return values;
}

void UIHeroStatsPane::showStatValues(StatValues values) {
    StatValues same = values;
    showStatComparison(std::move(values), std::move(same));
}

void UIHeroStatsPane::showStatComparison(StatValues values, StatValues comparisonValues) {
    using herostats::contains;
    using herostats::nearest;
    struct Part {
        size_t open, close;
        float p, q;
    };
    std::vector<Part> parts;
    std::string text;
    for (size_t line = 0; line < statKeys.size(); ++line) {
        const std::string& key = statKeys[line];
        if (line) text += '\n';
        auto found = values.find(key);
        const float total = found == values.end() ? 0.0f : found->second.first + found->second.second;
        const float m = contains(key, "Chance") ? 100.0f : 1.0f;
        const bool time = contains(key, "Time");
        const char* format = time ? "%.1f" : "%.0f";
        std::string suffix;
        if (m == 100.0f || contains(key, "dodge")) suffix += '%';
        if (time) suffix += 's';
        if (contains(key, "PerSec")) suffix += "/s";
        text += statLabel(key);
        text += ": ";
        text += formatFloat(format, time ? total * m : nearest(total * m));
        text += suffix;
        auto other = comparisonValues.find(key);
        if (other == comparisonValues.end()) continue;
        const float compared = other->second.first + other->second.second;
        const float d = compared - total;
        if (!(std::fabs(d) > 0.01f)) continue;
        const size_t open = text.size() + 1;
        text += " (";
        text += formatSignedFloat(format, time ? d * m : nearest(d * m));
        text += suffix;
        text += ')';
        parts.push_back({open, text.size() - 1, total, compared});
    }
    valuesText->setText(text);
    valuesText->disableCharColors();
    if (!parts.empty()) {
        valuesText->enableCharColors();
        for (const Part& part : parts) {
            int32_t colour = evenColour_;
            if (part.q - part.p > 0.01f) {
                colour = betterColour_;
            } else if (part.p - part.q > 0.01f) {
                colour = worseColour_;
            }
            valuesText->setCharacterColor(int32_t(part.open), int32_t(part.close - part.open + 1), colour, 1.0f);
        }
    }
    refreshLayout();
}

void UIHeroStatsPane::showPerks(Game3DModel* hero, Game3DModel* candidate) {
    using namespace herostats;
    std::string text;
    std::vector<int32_t> lost, gained;
    int32_t line = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const std::string name = slotName(slot);
        Equipment* item = hero ? wornItem(hero, name) : nullptr;
        if (!candidate) {
            line += appendPerks(item, text);
            continue;
        }
        Equipment* other = wornItem(candidate, name);
        if (!item && !other) continue;
        const bool same = item && other && item->randSeed == other->randSeed;
        const int32_t itemLines = appendPerks(item, text);
        if (!same) {
            for (int32_t i = 0; i < itemLines; ++i) lost.push_back(line + i);
        }
        line += itemLines;
        if (!same && other) {
            const int32_t otherLines = appendPerks(other, text);
            for (int32_t i = 0; i < otherLines; ++i) gained.push_back(line + i);
            line += otherLines;
        }
    }
    perksText->setText(text);
    perksText->disableCharColors();
    if (lost.empty() && gained.empty()) return;
    perksText->enableCharColors();
    for (int32_t l : lost) perksText->setLineColor(l, worseColour_);
    for (int32_t g : gained) perksText->setLineColor(g, betterColour_);
}

void UIHeroStatsPane::refreshLayout() {
    using herostats::setX;
    for (ScrollPane* pane : {statsScroll, perksScroll}) {
        if (auto* content = dynamic_cast<Layout*>(pane->getContent())) content->arrange();
        pane->layout();
    }
    mainLayout->arrange();
    setX(statsScroll, statsScroll->x - (paneWidth_ + herostats::kColumnSpacing));
    mainLayout->setPosition(5.0f, std::max(0.0f, herostats::kDesignHeight - boundsHeight_) - 4.0f, mainLayout->z);
    setX(perksText, perksText->x + 5.0f);
    infoButton->setPosition(mainLayout->x + infoButton->width * infoButton->scaleX * 0.5f,
                            mainLayout->y + mainLayout->height + infoButton->height * infoButton->scaleY * 0.5f +
                                std::min(0.0f, boundsHeight_ - herostats::kDesignHeight),
                            infoButton->z);
    if (expanded) {
        setX(underlay, 0.0f);
        setX(statsScroll, 0.0f);
        setX(descriptionsText, 0.0f);
    }
    for (ScrollPane* pane : {statsScroll, perksScroll}) pane->setInputEnabled(pane->canScroll(), 0.0f);
}

}  // namespace keld
