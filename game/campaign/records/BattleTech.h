#pragma once
// The content record of one battle research ("tech"): what a team researches
// during a battle to strengthen its walls, heroes or units, or to take a
// one-time reward. Each team holds its own copy (TeamTechRecord); the team's
// research queue takes getBuildTime as the research time and completes the
// research inside a lockstep turn. applyToModel runs when a model joins the
// team, the same on every device; the only draw is Dwarven Veterancy's roll
// (synchronised, one per eligible model). Game thread only.

#include <cstdint>
#include <string>

#include "game/data/SVData.h"

namespace keld {

class GameTeam;
class SVModel;
class SVWeapon;

// One row of the tech table. A crystal level of 0 means the tech is
// unlocked by holding landId instead.
struct BattleTechRow {
    int32_t id;
    const char* name;
    const char* icon;
    float researchSeconds;
    int32_t landId;
    int32_t crystalLevel;
    float values[5];
};

class BattleTech : public SVData {
public:
    static constexpr int32_t kFirstId = 3000;
    static constexpr int32_t kLastId = 3024;
    static constexpr int32_t kCastleCrystalId = 2000;
    static constexpr float kDefaultResearchSeconds = 40.0f;
    static constexpr int32_t kColor = 0xECEEFF;
    // Refusal of canBuild.
    static constexpr int32_t kBlockedRefusal = 1;
    static constexpr const char* kBlockedMessage = "Can't research this here!";

    // Tech ids.
    static constexpr int32_t kReinforcedWalls1 = 3000;
    static constexpr int32_t kTnt = 3001;
    static constexpr int32_t kLeadFoot = 3002;
    static constexpr int32_t kMagicImbuement = 3003;
    static constexpr int32_t kHeavyBlows = 3004;
    static constexpr int32_t kRegeneration = 3005;
    static constexpr int32_t kReinforcedWalls2 = 3006;
    static constexpr int32_t kGeneralsRally = 3007;
    static constexpr int32_t kBolsteredDefense = 3008;
    static constexpr int32_t kSiegeHero = 3009;
    static constexpr int32_t kFootmanTraining = 3011;
    static constexpr int32_t kLongbows = 3012;
    static constexpr int32_t kHeroHealth1 = 3013;
    static constexpr int32_t kHeroDamage1 = 3014;
    static constexpr int32_t kInfinitySpears = 3015;
    static constexpr int32_t kFastShot = 3016;
    static constexpr int32_t kDwarvenVeterancy = 3017;
    static constexpr int32_t kTheElite = 3018;
    static constexpr int32_t kHeroHealth2 = 3019;
    static constexpr int32_t kHeroDamage2 = 3020;
    static constexpr int32_t kWarriorPath = 3021;
    static constexpr int32_t kMankindsResolve = 3022;
    static constexpr int32_t kDwarvenRunes = 3023;
    static constexpr int32_t kMagesFortune = 3024;

    explicit BattleTech(int32_t id);
    ~BattleTech() override;
    BattleTech(const BattleTech&) = delete;
    BattleTech& operator=(const BattleTech&) = delete;

    // --- Fields, in order ---------------------------------------------------
    // Always 1 after set-up.
    int32_t tier = 1;
    // -1 until researched; then the count of the team's techs of this tier
    // finished before it.
    int32_t researchIndex = -1;
    int32_t researchPlayer = -1;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    float value4 = 0.0f;
    float value5 = 0.0f;
    // Owned; only TNT has one.
    SVWeapon* explosionWeapon = nullptr;

    // --- Overrides ------------------------------------------------------------
    // Back to unresearched, then setUpData.
    void reset() override;
    // Fills the record from the table; ids outside it keep the reset values.
    void setUpData() override;
    // Unlocks when locked, else one level more; then setUpData.
    void upgrade() override;
    // The research time, shortened by the researching hero's "techDiscount".
    float getBuildTime(int32_t team, int32_t player) override;
    // A copy of `cost`, discounted the same way.
    GameCurrencyAmount getCost(int32_t team, int32_t player) override;
    // False (refusal 1) when the team may not research the tech in this battle.
    bool canBuild(int32_t team, int32_t player) override;

    // --- Own operations ---------------------------------------------------------
    // upgrade, then applyToTeam.
    virtual void completeResearch(GameTeam& team);
    virtual void applyToTeam(GameTeam& team);
    // Nothing unless researched. Every modification is named modificationName()
    // and replaces the one applied before.
    virtual void applyToModel(SVModel& model);

    bool isResearched() const { return unlocked >= 1 && level >= 1; }
    // "bt" and the id.
    const std::string& modificationName() const { return modificationName_; }

    // The table row of an id, or null.
    static const BattleTechRow* row(int32_t id);
    // The researching hero's discount, held to 0..1; 0 without a hero.
    static float techDiscount(int32_t team, int32_t player);

private:
    std::string modificationName_;

    void makeExplosionWeapon();
    void clearExplosionWeapon();
    std::string describe() const;
};

}  // namespace keld
