#include "game/heroes/HeroData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/teams/GameTeam.h"
#include "game/heroes/HeroTables.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"

namespace keld {

namespace {

// The achievements counted by levels won on Normal.
constexpr int32_t kLevelAchievements[] = {1006, 1007, 1020};

int32_t heroMaxLevel() {
    const int64_t rounds = gameState().profileInt("newGamePlusCount");
    const int64_t cap = 100 + 15 * rounds;
    return static_cast<int32_t>(std::clamp<int64_t>(cap, 1, std::numeric_limits<int32_t>::max()));
}

}  // namespace

HeroData::HeroData(int32_t heroType, bool light) : SVData(-1), light_(light) {
    className_ = "HeroData";
    type = heroType;
    name = gameState().getRandomHeroName(heroType, true);
    choosePortrait();
    battleTime = 0.0f;
    previousExperience = 0.0f;
    maxLevel = heroMaxLevel();

    constexpr PropertyFlags kSaved = PropertyFlags::Saved;
    bindIntProperty("type", &type, heroType, kSaved);
    bindIntProperty("level", &level, 1, kSaved);
    bindIntProperty("heroId", &heroId, 0, kSaved);
    bindIntProperty("skillPoints", &skillPoints, 0, kSaved);
    bindIntProperty("recoveryTime", &recoveryTime, 0, kSaved);
    bindFloat("experience", &experience, 0.0f, kSaved);
    bindIntProperty("numFreeStatResets", &numFreeStatResets, 0, kSaved);
    bindStringProperty("levelUpDataString", &levelUpDataString, {}, kSaved);
    bindStringProperty("skillSaveDataString", &skillSaveDataString, {}, kSaved);
    bindStringProperty("classTreeDataString", &classTreeDataString, {}, kSaved);
    bindStringProperty("name", &name, std::string(name), kSaved);
    bindStringProperty("icon", &icon, std::string(icon), kSaved);

    if (!light_) {
        auto addLevel = [this](int32_t id) {
            int32_t& entry = levelCompletion[id];
            bindIntProperty(levelKey(id), &entry, 0, kSaved);
        };
        for (int32_t id = 0; id <= kLastCampaignLevel; ++id) addLevel(id);
        addLevel(kExtraLevel);
        for (int32_t id = kFirstAchievement; id <= kLastAchievement; ++id) {
            GameAchievement* achievement = campaign().createHeroAchievement(id, this);
            if (!achievement) continue;
            achievements[id] = achievement;
            bindChildObject(achievementKey(id), achievement);
        }
        setUpVoices();
    }
    reset();
    if (!light_) setUpSkills();
}

HeroData::~HeroData() {
    for (auto& [id, achievement] : achievements) {
        bindChildObject(achievementKey(id), nullptr);
        achievement->destroy(true);
    }
    achievements.clear();
    clearSkills();
}

std::string HeroData::levelKey(int32_t levelId) { return "lvl" + std::to_string(levelId) + ".complete"; }

std::string HeroData::achievementKey(int32_t id) { return "ach" + std::to_string(id); }

void HeroData::choosePortrait() {
    const auto [prefix, count] = heroPortraits(type);
    if (count <= 0) return;
    std::vector<bool> taken(static_cast<size_t>(count) + 1, false);
    for (const HeroData* other : gameState().heroList()) {
        if (!other || other == this || other->type != type) continue;
        for (int32_t n = 1; n <= count; ++n) {
            if (other->icon == prefix + std::to_string(n)) taken[static_cast<size_t>(n)] = true;
        }
    }
    std::vector<int32_t> free;
    for (int32_t n = 1; n <= count; ++n) {
        if (!taken[static_cast<size_t>(n)]) free.push_back(n);
    }
    const int32_t number = free.empty() ? localRandomInt(1, count)
                                        : free[static_cast<size_t>(localRandomInt(0, int32_t(free.size()) - 1))];
    icon = prefix + std::to_string(number);
}

// --- Set-up and levels -----------------------------------------------------------

void HeroData::setUpData() {
    race = type;
    maxLevel = heroMaxLevel();
    // Every stat from its default, so set-up gives the same block however
    // often it runs, whatever keys the gains hold.
    for (const StatInfo& info : kStats) setStat(info.key, info.initial);
    for (const HeroStatValue& base : heroBaseStats(type)) setStat(base.key, base.value);
    for (const auto& [key, text] : levelUpData) {
        if (statStorage.find(key) == statStorage.end()) continue;
        float gain = 0.0f;
        if (parseSavedFloat(text, gain)) setStat(key, getStat(key) + gain);
    }
    unlocked = UnlockState::kUnlocked;
    groundPopulation = level > 0 ? static_cast<int32_t>((static_cast<int64_t>(level) + 9) / 10) : 0;
    wallPopulation = 0;
    recordKind = RecordKind::kUnitOrHero;
    category = 4;
    ownerTeam = type >= 0 && type <= 2 ? 1 : 3;
    cost.clear();
    cost.setAmount("gold", 5 * static_cast<int64_t>(level) + 50);
}

void HeroData::levelUp() {
    ++level;
    ++skillPoints;
    for (const HeroStatValue& gain : heroLevelGains(type)) addLevelUpStat(gain.key, gain.value);
    setUpData();
}

void HeroData::addLevelUpStat(const std::string& key, float amount) {
    auto it = levelUpData.find(key);
    float sum = amount;
    if (it != levelUpData.end()) {
        float before = 0.0f;
        if (parseSavedFloat(it->second, before)) sum += before;
    }
    levelUpData[key] = floatToString(sum);
}

float HeroData::getLevelStartExperience() {
    return static_cast<float>(gameState().getExperienceForLevel(level - 1, 1));
}

float HeroData::getNextLevelExperience() { return static_cast<float>(gameState().getExperienceForLevel(level, 1)); }

void HeroData::addExperience(float amount) {
    previousExperience = experience;
    experience += amount;
    while (level < maxLevel && experience >= getNextLevelExperience()) levelUp();
}

// --- Won levels ----------------------------------------------------------------------

bool HeroData::completeLevel(int32_t levelId) {
    auto it = levelCompletion.find(levelId);
    if (it == levelCompletion.end()) return false;
    const int32_t before = countCompletedLevels(1);
    it->second = gameState().profileInt("difficulty") == 1 ? 1 : 2;
    for (int32_t id : kLevelAchievements) {
        auto a = achievements.find(id);
        if (a == achievements.end()) continue;
        if (before < a->second->goal && a->second->isGoalReached()) a->second->announceCompletion();
    }
    return true;
}

bool HeroData::isLevelComplete(int32_t levelId, int32_t mode) {
    auto it = levelCompletion.find(levelId);
    if (it == levelCompletion.end()) return false;
    if (mode == 0) return it->second > 0;
    if (mode == 1) return it->second == 1;
    return it->second != 0;
}

int32_t HeroData::getLevelCompletion(int32_t levelId) {
    auto it = levelCompletion.find(levelId);
    if (it == levelCompletion.end()) return -1;
    if (it->second == 1) return 1;
    if (it->second == 2) return 0;
    return -1;
}

int32_t HeroData::countCompletedLevels(int32_t mode) {
    int32_t count = 0;
    for (int32_t id = 0; id <= kLastCampaignLevel; ++id) {
        if (isLevelComplete(id, mode)) ++count;
    }
    return count;
}

void HeroData::clearLevelCompletion() {
    for (auto& [id, entry] : levelCompletion) entry = 0;
}

// --- Achievements ----------------------------------------------------------------

bool HeroData::unlockAchievement(int32_t id) {
    auto it = achievements.find(id);
    if (it == achievements.end() || it->second->unlocked) return false;
    it->second->unlocked = 1;
    gameState().addCrystals(it->second->crystalReward(), false);
    return true;
}

bool HeroData::isAchievementUnlocked(int32_t id) {
    auto it = achievements.find(id);
    return it != achievements.end() && it->second->unlocked != 0;
}

// --- Recovery and summoning --------------------------------------------------------

void HeroData::startRecovery() { recoveryTime = std::min(99, 3 + std::max(level, 0) / 5); }

int32_t HeroData::getRecoveryDaysLeft() {
    if (campaign().isEndlessDefence() || campaign().landDaysHeld(kEnemyKeepLandId) >= 1 ||
        gameState().freePurchaseSwitch())
        return 0;
    return recoveryTime;
}

bool HeroData::canBuild(int32_t team, int32_t player) {
    refusalCode = 0;
    refusalMessage.clear();
    if (battleTime > 0.0f) {
        refusalCode = kSummonedRefusal;
        refusalMessage = "This hero has already been summoned!";
        return false;
    }
    const GameTeam* side = gameState().getTeam(team);
    if (!side) return true;
    const double members = squadMembers;
    if (groundPopulation > 0 && side->population + groundPopulation * members > side->populationCap) {
        refusalCode = kPopulationRefusal;
        refusalMessage = "Ground population maxed!";
        return false;
    }
    return true;
}

GameCurrencyAmount HeroData::getCost(int32_t team, int32_t player) {
    if (!gameState().isInBattle() || canBuild(team, player) || refusalCode == kPopulationRefusal) return cost;
    return GameCurrencyAmount();
}

// --- Voices ------------------------------------------------------------------------

void HeroData::setUpVoices() {
    selectVoices = heroSelectVoices(type);
    battleVoices = heroBattleVoices(type);
    sounds = battleVoices;
}

// --- Saving and loading --------------------------------------------------------------

std::string HeroData::serializeProperties() const {
    levelUpDataString = levelUpData.empty() ? std::string() : packStringMap(levelUpData);
    writeSkillStrings();
    return SVData::serializeProperties();
}

bool HeroData::acceptsSavedValue(const std::string& key, const std::string& text) const {
    if (!SVData::acceptsSavedValue(key, text)) return false;
    if (key == "experience") {
        float v = 0.0f;
        return parseSavedFloat(text, v) && v >= 0.0f;
    }
    if (key == "skillPoints" || key == "recoveryTime") {
        int32_t v = 0;
        return parseSavedInt(text, v) && v >= 0;
    }
    return true;
}

void HeroData::keepReadableGains() {
    for (auto it = levelUpData.begin(); it != levelUpData.end();) {
        float v = 0.0f;
        if (parseSavedFloat(it->second, v)) {
            ++it;
        } else {
            refuseSavedValue("levelUpDataString:" + it->first, it->second);
            it = levelUpData.erase(it);
        }
    }
}

void HeroData::deserializeProperties(std::string_view packed) {
    SVData::deserializeProperties(packed);
    if (!light_) setUpVoices();
    levelUpData.clear();
    if (!levelUpDataString.empty() && !tryUnpackStringMap(levelUpDataString, levelUpData)) {
        refuseSavedValue("levelUpDataString", levelUpDataString);
        levelUpData.clear();
    }
    keepReadableGains();
    setUpData();
    if (!light_) readSkillStrings();
}

}  // namespace keld
