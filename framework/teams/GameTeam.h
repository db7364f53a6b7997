#pragma once
// One side of a battle: its money (wallet, incomes), its content records at
// this battle's levels, its players with their own wallets and incomes, its
// heroes and models, population counters, the research queue, automatic
// buying and the ground positions in front of its gate. The game keeps one
// per team number and runs update for every side in team-number order inside
// the lockstep turns: walks go by currency name, player number, tech id,
// queue order and list order, and the only draws (nextWall's first,
// takeGroundPosition's) come from the synchronised stream. Game thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "framework/teams/TeamServices.h"

namespace keld {

class GameTeam : public Object {
public:
    // Content ids.
    static constexpr int32_t kCastleId = 2000;
    static constexpr int32_t kWallId = 2001;
    static constexpr int32_t kFirstTowerId = 2003;
    static constexpr int32_t kLastTowerId = 2005;
    static constexpr int32_t kFirstTechId = 3000;
    static constexpr int32_t kLastTechId = 3024;
    static constexpr int32_t kFirstUnitId = 1000;
    static constexpr int32_t kLastUnitId = 1120;
    static constexpr int32_t kHeroListBase = 200000;
    // The research notification's kind and seconds.
    static constexpr int kResearchNotificationKind = 105;
    static constexpr float kResearchNotificationSeconds = 5.0f;

    struct Player {
        int32_t walletIndex = 0;
        int32_t playerNumber = 0;
        int32_t researchTier = 0;
        int32_t researchLimit = 0;
        Reference hero;
        std::map<int32_t, int32_t> unitCounts;
        std::map<std::string, float> income;
    };
    struct ResearchEntry {
        int32_t techId = 0;
        int32_t player = 0;
        float secondsLeft = 0.0f;
    };

    GameTeam(int32_t teamNumber, bool computerControlled);
    ~GameTeam() override;

    // --- Fields, in order -------------------------------------------------------
    bool contentShared = false;
    bool buildingsShared = false;
    int32_t wallCount = 0;
    int32_t gateCount = 0;
    int32_t nextWallIndex = -1;
    std::vector<int32_t> groundOffsets;
    std::map<int32_t, int32_t> autoBuyCursors;
    Vector3 position1{};
    Vector3 position2{};
    Vector3 gatePosition{};
    // The way the team's structures face (the battle environment sets it).
    Vector3 facing{0.0f, 0.0f, 1.0f};
    bool computerControlled = false;
    int32_t teamNumber = 0;
    int32_t wallLimit = 3;
    int32_t population = 0;
    int32_t populationCap = 50;
    int32_t wallPopulation = 0;
    int32_t wallPopulationCap = 50;
    int32_t enemiesBehindWall = 0;
    int32_t researchLimit = 4;
    float cooldown = 0.0f;
    // Seconds until the side may fortify again; counted down, never below 0.
    float fortifyTime = 0.0f;
    Reference hero;
    std::map<int32_t, int32_t> unitCounts;
    // Not owned.
    std::vector<ITeamModel*> models;
    // Owned.
    std::map<int32_t, ITeamRecord*> techs;
    // Owned unless contentShared.
    std::map<int32_t, ITeamRecord*> content;
    // Owned unless buildingsShared.
    std::vector<ITeamRecord*> buildings;
    std::map<std::string, float> income;
    std::map<int32_t, Player> players;
    std::set<int32_t> blockedUnits;
    std::set<int32_t> blockedTechs;
    std::map<int32_t, std::vector<int32_t>> autoBuy;
    std::vector<ResearchEntry> researchQueue;
    // Tech group -> techs of the group finished.
    std::map<int32_t, int32_t> completedResearch;

    // --- Operations, in order ------------------------------------------------------
    virtual void reset();
    virtual void restart();
    virtual void setUp();
    virtual void applyHeroGold();
    virtual void addGold(int32_t amount, int32_t player);
    virtual int64_t getGold(int32_t player);
    virtual void addPlayer(int32_t player);
    virtual Player* getPlayer(int32_t player);
    virtual std::vector<ITeamModel*> getRazure();
    virtual bool areRazureDown();
    virtual void update();
    virtual void clearData();
    virtual void clearBuildings();
    virtual void addData(ITeamRecord* record);
    virtual void removeData(ITeamRecord* record);
    virtual ITeamRecord* getData(int32_t id, int32_t index);
    // Research.
    virtual bool canResearch(int32_t techId, int32_t player);
    virtual bool startResearch(int32_t techId, int32_t player);
    virtual bool cancelResearch(int32_t techId, int32_t player);
    virtual void finishResearch(int32_t techId, int32_t player);
    virtual ITeamRecord* getResearchOf(int32_t player);
    virtual float getResearchTimeLeft(int32_t techId);
    virtual bool isResearching(int32_t player, int32_t techId);
    virtual bool isResearchingGroup(int32_t player, int32_t group);
    virtual int32_t countQueuedResearch(int32_t group, int32_t player);
    // Null for an id the side has no record of (no entry is made).
    virtual ITeamRecord* getTech(int32_t techId);
    virtual ITeamRecord* getResearchEntry(int32_t index, int32_t player);
    virtual void applyTechs(Object* target);
    virtual int32_t getResearchTier(int32_t player);
    virtual int32_t countResearch(int32_t group, int32_t player, bool withQueue);
    virtual bool hasResearchRoom(int32_t techId, int32_t player);
    // Models.
    virtual void addModel(ITeamModel* model, bool block);
    virtual void removeModel(ITeamModel* model, bool unblock);
    virtual void destroyModels();
    virtual ITeamModel* findModel(int32_t contentId);
    // (ratio, total maximum health).
    virtual std::pair<float, float> getHealth(int32_t contentId);
    virtual bool hasReachedLimit();
    virtual bool hasGate();
    virtual ITeamModel* nextWall();
    virtual Vector3 takeGroundPosition(float distance);
    virtual int32_t getUnitCount(int32_t unitId, int32_t player);

    // The period in update passes of an income (frames per second, time
    // scale, amount per second); 0 when it never credits.
    static int32_t incomePeriod(float framesPerSecond, float timeScale, float amount);

private:
    void creditIncome(const std::map<std::string, float>& amounts, int32_t owner, int32_t counter, float rate,
                      float scale);
    void advanceResearch(float seconds);
    void autoBuyUnits();
    void changeWallCounts(ITeamModel* model, int32_t step);
    // Step 4 of addPlayer: the player's versus record rebuilds the side's
    // unit records and, in a multiplayer game of type 1 with land, its buildings.
    void applyVersusRecord(int32_t player, const TeamVersusRecord& versus);
    // The navigation side of addModel and removeModel.
    void closeZones(ITeamModel* model);
    void openZones(ITeamModel* model);
    bool isLocalSide();

    std::vector<int32_t> researchWalk_;
};

}  // namespace keld
