#pragma once
// One hero of the player: a content record that is mostly saved state —
// name and portrait, level and experience, skill points, the levels won, the
// achievements, the days it needs to recover and its voice lines. Its stats
// are the base stats of its type plus the gains of every level-up so far
// (levelUpData). A light hero is for display only: no level entries,
// achievements, voices or skills. Names and portraits draw from the local
// stream only. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/SVData.h"

namespace keld {

class GameAchievement;
class SkillData;

class HeroData : public SVData {
public:
    // Level ids with a completion entry: 0 to 49, and 100.
    static constexpr int32_t kLastCampaignLevel = 49;
    static constexpr int32_t kExtraLevel = 100;
    static constexpr int32_t kFirstAchievement = 1000;
    static constexpr int32_t kLastAchievement = 1020;
    // The enemy keep: once held, heroes need no recovery.
    static constexpr int32_t kEnemyKeepLandId = 6001;
    // Refusal codes of canBuild.
    static constexpr int32_t kPopulationRefusal = 3;
    static constexpr int32_t kSummonedRefusal = 4;

    HeroData(int32_t heroType, bool light);
    ~HeroData() override;

    // --- Fields, in order ---------------------------------------------------
    int32_t tookPart = 0;
    // Seconds on the battlefield this battle; above 0: summoned.
    float battleTime = 0.0f;
    float previousExperience = 0.0f;
    int32_t heroId = 0;
    float experience = 0.0f;
    int32_t skillPoints = 0;
    int32_t recoveryTime = 0;
    int32_t numFreeStatResets = 0;
    // Level id -> 0 not won, 1 won on Normal, 2 won at another difficulty.
    std::map<int32_t, int32_t> levelCompletion;
    // Owned; made by the campaign (ICampaign::createHeroAchievement).
    std::map<int32_t, GameAchievement*> achievements;
    // Owned; the skill tree, in layout order (the position is the save key).
    std::vector<SkillData*> skills;
    // Written when the hero is saved.
    mutable std::string levelUpDataString;
    mutable std::string skillSaveDataString;
    mutable std::string classTreeDataString;
    std::map<int32_t, int32_t> disciplinePoints;
    // Stat key -> the gains of all level-ups so far, as "%f" text.
    std::map<std::string, std::string> levelUpData;
    std::vector<std::string> selectVoices;
    std::vector<std::string> battleVoices;

    bool isLight() const { return light_; }

    // --- SVData ------------------------------------------------------------
    void levelUp() override;
    void setUpData() override;
    bool canBuild(int32_t team, int32_t player) override;
    // The price, or an empty amount in battle once summoned.
    GameCurrencyAmount getCost(int32_t team, int32_t player) override;

    std::string serializeProperties() const override;
    void deserializeProperties(std::string_view packed) override;

    // --- Operations, in slot order ---------------------------------------------
    virtual bool unlockAchievement(int32_t id);
    virtual bool isAchievementUnlocked(int32_t id);
    virtual bool completeLevel(int32_t levelId);
    // Mode 0: won; 1: won on Normal (and not since at another difficulty);
    // other: any entry not 0.
    virtual bool isLevelComplete(int32_t levelId, int32_t mode);
    // 1 won on Normal, 0 won otherwise, -1 not won or no entry.
    virtual int32_t getLevelCompletion(int32_t levelId);
    // Of the level ids 0 to 49.
    virtual int32_t countCompletedLevels(int32_t mode);
    virtual float getLevelStartExperience();
    virtual float getNextLevelExperience();
    virtual void addExperience(float amount);
    virtual void addLevelUpStat(const std::string& key, float amount);
    // The skill tree (HeroSkills.cpp).
    virtual void clearSkills();
    // The hero type's layout of 60 skills; other types have none.
    virtual void setUpSkills();
    virtual void addSkill(int32_t skillId, int32_t discipline, int32_t tier);
    // Pays the skill's price (unless purchases are free) and upgrades it;
    // false when the points do not reach. Checks neither tier nor cap.
    virtual bool upgradeSkill(SkillData* skill);
    // Every skill locked at level 1 again, the spent points refunded.
    virtual void resetSkills();
    virtual int32_t getDisciplineTier(int32_t discipline);
    virtual int32_t getTierRequirement(int32_t tier);
    // The discipline with the most spent points (lowest on a tie); -1 none.
    virtual int32_t getMainDiscipline();
    virtual std::string getClassName();
    // Days: 3 + level / 5, at most 99.
    virtual void startRecovery();
    virtual int32_t getRecoveryDaysLeft();
    virtual void setUpVoices();
    virtual void clearLevelCompletion();

    // The completion entry's property key: "lvl" + id + ".complete".
    static std::string levelKey(int32_t levelId);
    // An achievement's child key: "ach" + id.
    static std::string achievementKey(int32_t id);

protected:
    bool acceptsSavedValue(const std::string& key, const std::string& text) const override;

private:
    void choosePortrait();
    // Drops the gains whose text is not a finite decimal number.
    void keepReadableGains();
    // The two saved skill strings, written and read back.
    void writeSkillStrings() const;
    void readSkillStrings();

    bool light_;
};

}  // namespace keld
