#include "game/equipment/Equipment.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/equipment/IEquipStats.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"
#include "game/services/IPerk.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

int32_t currentEquipmentVersion = 1;

namespace {

// What a one-handed use of a two-handed ranged weapon deals.
constexpr float kOneHandDamageFactor = 0.35f;

std::string wholeNumber(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    return buffer;
}

// Nearest integer, halves away from zero, at least 1.
std::string atLeastOne(float value) { return wholeNumber(std::fmax(1.0f, std::round(value))); }

template <class Table, class Key>
void addWeight(Table& table, const Key& key, float weight) {
    float sum = 0.0f;
    for (const auto& entry : table) sum += entry.second;
    if (sum + weight > 1.0f && !table.empty()) {
        const float lower = (sum + weight - 1.0f) / static_cast<float>(table.size());
        for (auto& entry : table) entry.second -= lower;
    }
    table[key] = weight;
}

template <class Table>
const typename Table::key_type* pickWeighted(Table& table) {
    if (!table.empty()) {
        float sum = 0.0f;
        for (const auto& entry : table) sum += entry.second;
        if (sum < 1.0f) {
            const float raise = (1.0f - sum) / static_cast<float>(table.size());
            for (auto& entry : table) entry.second += raise;
        }
    }
    // The draw is made on an empty table too, so the stream stays in step.
    const float r = localRandomFloat(0.0f, 0.99f);
    float running = 0.0f;
    for (const auto& entry : table) {
        running += entry.second;
        if (running > r) return &entry.first;
    }
    return nullptr;
}

}  // namespace

Equipment::Equipment() { constructFields(); }

Equipment::Equipment(std::string_view savedData, NoGenerate) {
    constructFields();
    deserializeProperties(savedData);
}

Equipment::Equipment(std::string_view savedData) : Equipment(savedData, NoGenerate{}) {
    const bool hadSeed = randSeed != -1;
    loading_ = true;
    generate(level, baseType);
    loading_ = false;
    seedDrawnOnLoad = !hadSeed;
}

int32_t Equipment::drawRace() const {
    const int32_t first = evil != 0 ? 100 : 0;
    if (!loading_) return randomInt(first, first + 2);
    RandomGenerator own(randSeed);
    return own.nextInt(first, first + 2);
}

void Equipment::constructFields() {
    className_ = "Equipment";
    name_ = "Piece of Equipment";
    extraText3.clear();
    constexpr PropertyFlags kSaved = PropertyFlags::Saved;
    bindIntProperty("level", &level, 1, kSaved);
    bindIntProperty("baseType", &baseType, -1, kSaved);
    bindIntProperty("randSeed", &randSeed, -1, kSaved);
    bindIntProperty("evil", &evil, 0, kSaved);
    bindIntProperty("version", &version, currentEquipmentVersion, kSaved);
    bindIntProperty("equipmentType", &equipmentType, -1, kSaved);
    bindIntProperty("equippedOnUnitId", &equippedOnUnitId, -1, kSaved);
    bindStringProperty("equipLocation", &slotName, "", kSaved);
    bindIntProperty("raceType", &raceType, -1, kSaved);
    bindIntProperty("starterEquipmentForRace", &starterEquipmentForRace, -1, kSaved);
    bindStringProperty("forgedStatsData", &forgedStatsData, "", kSaved);
}

Equipment::~Equipment() {
    clearPieces();
    destroyWeaponsAndPerks();
    weightedValues.clear();
    weightedNames.clear();
    statBonuses.clear();
    statMultipliers.clear();
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
}

void Equipment::destroyWeaponsAndPerks() {
    if (SVWeapon* w = weapon.get()) w->destroy(true);
    if (SVWeapon* w = heavyWeapon.get()) w->destroy(true);
    weapon.reset();
    heavyWeapon.reset();
    for (IPerk* perk : perks) perk->destroy(true);
    perks.clear();
}

void Equipment::clearPieces() {
    for (Equipment* piece : pieces) piece->destroy(true);
    pieces.clear();
}

Equipment* Equipment::addPiece(const std::string& modelFile, const std::string& bone) {
    auto* piece = new Equipment();
    piece->modelName = modelFile;
    piece->extraText2 = bone;
    pieces.push_back(piece);
    return piece;
}

void Equipment::applyForgedStats() {
    if (!forgedStatsData.empty()) {
        // The forged item's own forged data is not followed: a crafted save
        // could nest items without end.
        auto* forged = new Equipment(forgedStatsData, NoGenerate{});
        forged->forgedStatsData.clear();
        forged->loading_ = loading_;
        if (forged->baseType < 0 || forged->baseType > 3) {
            logMessage("Equipment: forged data of \"%s\" is not an item; nothing forged", name_.c_str());
        } else {
            const bool raceWasSaved = forged->raceType != -1;
            forged->generate(forged->level, forged->baseType);
            // A race drawn for the forged item is kept with it, or every load
            // would draw another (from the synchronised stream).
            if (!raceWasSaved && forged->raceType != -1) forgedStatsData = forged->serializeProperties();
            destroyWeaponsAndPerks();
            statBonuses.clear();
            statMultipliers.clear();
            name_ = forged->getName();
            baseName = forged->baseName;
            iconName = forged->iconName;
            generatedLevel = forged->generatedLevel;
            if (SVWeapon* source = forged->weapon.get()) {
                auto* copy = new SVWeapon(source);
                copy->item = this;
                weapon.reset(copy);
            }
            if (SVWeapon* source = forged->heavyWeapon.get()) {
                auto* copy = new SVWeapon(source);
                copy->item = this;
                heavyWeapon.reset(copy);
            }
            statBonuses = forged->statBonuses;
            statMultipliers = forged->statMultipliers;
            const int32_t savedVersion = currentEquipmentVersion;
            currentEquipmentVersion = forged->version;
            for (IPerk* perk : forged->perks) {
                // Generated perks carry the value 0.
                if (IPerk* copy = campaign().createPerk(perk->perkId(), perk->perkLevel(), 0.0f)) perks.push_back(copy);
            }
            currentEquipmentVersion = savedVersion;
        }
        forged->destroy();
    }
    refreshStats();
}

void Equipment::refreshStats() {
    std::string text;
    SVWeapon* w = weapon.get();
    if (w) {
        if (w->minDamage > 0.0f) text += atLeastOne(w->minDamage) + " DMG  |  ";
        if (w->armorPiercing > 0.0f) text += atLeastOne(w->armorPiercing) + " AP  |  ";
        if (w->criticalChance > 0.0f) text += atLeastOne(w->criticalChance * 100.0f) + "% CRIT  |  ";
        text += wholeNumber(std::ceil(w->staminaCost)) + " STA per Attack";
    }
    IEquipStats* wearer = owner;
    if (wearer) wearer->removeItemStats(this);
    clearEquipStats();
    IGameState& state = gameState();
    for (const auto& [stat, amount] : statBonuses) {
        addEquipStat(stat, false, amount);
        if (!text.empty()) text += "  |  ";
        text += state.getStatModificationText(stat, 0, true, amount);
    }
    for (const auto& [stat, factor] : statMultipliers) {
        addEquipStat(stat, true, factor);
        if (!text.empty()) text += "  |  ";
        text += state.getStatModificationText(stat, 1, true, factor);
    }
    if (wearer) wearer->applyItemStats(this);
    if (!text.empty()) text += "\n";
    auto line = [&text](const std::string& detail) {
        if (!text.empty()) text += "\n";
        text += detail;
    };
    if (w) {
        if (family == 8) line(wholeNumber(w->range) + " Range");
        if (w->stunChance > 0.0f) {
            line(wholeNumber(w->stunChance * 100.0f) + "% chance to stun for " + wholeNumber(w->stunTime) + "s");
        }
        const float m = w->cooldownMultiplier;
        if (m > 1.0f && family != 7 && family != 8) line("-" + wholeNumber(std::ceil((m - 1.0f) * 100.0f)) + "% attack speed");
        if (m < 1.0f) line("+" + wholeNumber(std::ceil((1.0f - m) * 100.0f)) + "% attack speed");
        if (w->shootThrough != 0.0f) line("Hits multiple units");
        if (w->getDamageType() == 11) {
            line(family == 13 && w->projectileRef != -1 ? "Shoots magic projectiles" : "Magic damage, ignoring defense");
        }
        if (w->force > 0.0f) {
            line(w->force > 400.0f ? "Heavy knockback" : w->force > 200.0f ? "Medium knockback" : "Light knockback");
        }
        if (twoHanded && !usesLeftHand) {
            const float percent = kOneHandDamageFactor * 100.0f;
            line(std::to_string(static_cast<int32_t>(percent)) + "% damage if used in one hand");
        }
    }
    for (IPerk* perk : perks) line(perk->text());
    if (text.empty()) text = "Nothing special...";
    extraText3 = std::move(text);
}

void Equipment::clearNameWeights() { weightedNames.clear(); }

void Equipment::addNameWeight(const std::string& key, float weight) { addWeight(weightedNames, key, weight); }

std::string Equipment::pickName() {
    const std::string* picked = pickWeighted(weightedNames);
    return picked ? *picked : std::string();
}

void Equipment::clearValueWeights() { weightedValues.clear(); }

void Equipment::addValueWeight(float value, float weight) { addWeight(weightedValues, value, weight); }

float Equipment::pickValue() {
    const float* picked = pickWeighted(weightedValues);
    return picked ? *picked : 0.0f;
}

int32_t Equipment::getEffectiveLevel() const { return generatedLevel != -1 ? generatedLevel : level; }

int32_t Equipment::randomTint(int32_t palette) {
    static const std::vector<int32_t> kEarthy = {0xFFFFFF, 0x2E2E2E, 0x9C6839, 0xA8915E};
    static const std::vector<int32_t> kLight = {0xFFFFFF, 0x000000, 0xFFAAAB, 0x97F1FF, 0xEEFFAF, 0xA6FFAA};
    static const std::vector<int32_t> kPrimary = {0xFF0000, 0xFFFF00, 0x0000FF};
    const std::vector<int32_t>& colours = palette == 11 || palette == 29 || palette == 33 ? kEarthy
                                          : palette == 12 || palette == 13               ? kLight
                                                                                         : kPrimary;
    clearValueWeights();
    for (int32_t colour : colours) addValueWeight(static_cast<float>(colour), 0.0f);
    return static_cast<int32_t>(pickValue());
}

GameCurrencyAmount* Equipment::getSellValue() const {
    auto* amount = new GameCurrencyAmount();
    amount->setAmount("crystals", starterEquipmentForRace != -1 ? 0 : 1);
    return amount;
}

}  // namespace keld
