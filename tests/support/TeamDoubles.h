#pragma once
// Recording doubles of what a team asks of the game: content records, world
// models and the game itself. Answers are plain fields; calls are kept in
// order as text lines where a test needs their sequence.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/health/Destructable.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"

namespace keld::test {

// A record with fields for every answer. A gold price is set with setGoldPrice.
class TeamRecordDouble : public ITeamRecord {
public:
    explicit TeamRecordDouble(int32_t recordId, int32_t kind = kContentKind) : id(recordId), kind(kind) {}
    ~TeamRecordDouble() override {
        if (priceAmount) priceAmount->destroy();
    }

    int32_t id;
    int32_t kind;
    int32_t currentLevel = 1;
    int32_t maximumLevel = 10;
    bool unlocked = false;
    int32_t index = -1;
    int32_t ownerNumber = -1;
    int32_t side = -1;
    int32_t state = 0;
    int32_t techGroup = 0;
    int32_t techOrder = -1;
    int32_t techResearcher = -1;
    std::string name = "tech";
    float seconds = 0.0f;
    std::map<std::string, float, std::less<>> stats;
    GameCurrencyAmount* priceAmount = nullptr;
    std::vector<std::string> calls;

    void setGoldPrice(int64_t gold) {
        if (!priceAmount) priceAmount = new GameCurrencyAmount;
        priceAmount->setAmount("gold", gold);
    }
    // "buildTime" both as the stat and as the build time.
    void setBuildTime(float s) {
        seconds = s;
        stats["buildTime"] = s;
    }

    int32_t recordId() const override { return id; }
    int32_t level() const override { return currentLevel; }
    int32_t maxLevel() const override { return maximumLevel; }
    void setLevel(int32_t l) override { currentLevel = l; }
    void levelUp() override {
        calls.push_back("levelUp");
        if (currentLevel < maximumLevel) ++currentLevel;
    }
    bool isUnlocked() const override { return unlocked; }
    void setUnlocked(bool on) override { unlocked = on; }
    int32_t recordKind() const override { return kind; }
    int32_t buildingIndex() const override { return index; }
    void setBuildingIndex(int32_t i) override { index = i; }
    int32_t owner() const override { return ownerNumber; }
    void setOwner(int32_t player) override { ownerNumber = player; }
    int32_t sideNumber() const override { return side; }
    void setUp() override { calls.push_back("setUp"); }
    const GameCurrencyAmount* price(GameTeam&, int32_t) override { return priceAmount; }
    float buildTime(GameTeam&, int32_t) override { return seconds; }
    void applyToSide(GameTeam& team) override {
        unlocked = true;
        calls.push_back("applyToSide " + std::to_string(team.teamNumber));
    }
    void applyToTarget(Object*) override { calls.push_back("applyToTarget"); }
    float getStat(std::string_view stat) override {
        auto it = stats.find(stat);
        return it == stats.end() ? 0.0f : it->second;
    }
    int32_t buildState() override { return state; }
    int32_t group() const override { return techGroup; }
    int32_t order() const override { return techOrder; }
    void setOrder(int32_t o) override { techOrder = o; }
    int32_t researcher() const override { return techResearcher; }
    void setResearcher(int32_t player) override { techResearcher = player; }
    std::string displayName() const override { return name; }
};

using TeamHealth = Destructable<GameBehavior<DisplayObject>>;

// A model whose health is a real Destructable. Calls: "stun TYPE SECONDS",
// "passable ZONE 1", "segment+ AX AZ BX BZ KIND", "segment- ...",
// "moveTo X Z SECONDS" (numbers with one decimal place).
class TeamModelDouble : public Object, public ITeamModel {
public:
    void destroy(bool deferred = false) override { Object::destroy(deferred); }
    explicit TeamModelDouble(int32_t id, int32_t side = 0) : id(id), side(side), health(new TeamHealth) {}
    ~TeamModelDouble() override { health->destroy(); }

    int32_t id;
    int32_t side;
    int32_t index = 0;
    bool wideGate = false;
    Vector3 at{};
    Vector3 ahead{0.0f, 0.0f, 1.0f};
    Vector3 toRight{1.0f, 0.0f, 0.0f};
    float half = 40.0f;
    bool passesGates = false;
    int32_t type = 0;
    float deadFor = -1.0f;
    bool target = false;
    bool path = false;
    std::map<std::string, float, std::less<>> stats;
    TeamHealth* health;
    std::vector<std::string> calls;

    static std::string number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
        return text;
    }

    int32_t contentId() const override { return id; }
    int32_t buildingIndex() const override { return index; }
    bool hasWideGate() const override { return wideGate; }
    Vector3 position() const override { return at; }
    Vector3 forward() const override { return ahead; }
    Vector3 right() const override { return toRight; }
    float halfWidth() const override { return half; }
    IDestructable* destructable() override { return health; }
    int32_t sideNumber() const override { return side; }
    bool canPassGates() const override { return passesGates; }
    int32_t unitType() const override { return type; }
    float timeSinceDeath() const override { return deadFor; }
    void stun(int32_t stunType, float seconds) override {
        calls.push_back("stun " + std::to_string(stunType) + " " + number(seconds));
    }
    float getStat(std::string_view stat) override {
        auto it = stats.find(stat);
        return it == stats.end() ? 0.0f : it->second;
    }
    bool hasTarget() const override { return target; }
    bool followsPath() const override { return path; }
    void setZonePassable(int32_t zone, bool passable) override {
        calls.push_back("passable " + std::to_string(zone) + " " + (passable ? "1" : "0"));
    }
    void addBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) override {
        calls.push_back("segment+ " + segment(ax, az, bx, bz, kind));
    }
    void removeBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) override {
        calls.push_back("segment- " + segment(ax, az, bx, bz, kind));
    }
    void moveTo(float x, float z, float seconds) override {
        calls.push_back("moveTo " + number(x) + " " + number(z) + " " + number(seconds));
    }

private:
    static std::string segment(float ax, float az, float bx, float bz, int32_t kind) {
        return number(ax) + " " + number(az) + " " + number(bx) + " " + number(bz) + " " + std::to_string(kind);
    }
};

// The game with settable answers. Records it makes are TeamRecordDoubles
// (owned by the team they go to); techs get group (id - 3000) % 5 and a
// gold price of techPrice. Calls: "buildUnit TEAM UNIT PLAYER", "zone INDEX
// open|closed", "stamp N".
class TeamGameDouble : public ITeamGame {
public:
    int32_t mode = 2;
    std::map<int32_t, int32_t> contentLevels;
    bool newGamePlus = false;
    int32_t difficultySetting = 1;
    int32_t missionLevel = -1;
    int32_t localPlayer = 1;
    int32_t localTeam = 0;
    int32_t gameType = 0;
    bool multiplayerRunning = false;
    int32_t versusLevel = -1;
    int32_t heroLevel = 0;
    std::vector<ITeamRecord*> registry;
    std::map<int32_t, std::string> names;
    std::map<std::string, TeamVersusRecord> versus;
    std::vector<ITeamRecord*> heroes;
    std::vector<ITeamRecord*>* land = nullptr;
    // Unit id -> whether building it succeeds.
    std::map<int32_t, bool> buildAnswers;
    std::vector<ITeamModel*> unitList;
    BoundingGeometry2D* boundary = nullptr;
    BoundingGeometry2D* walls = nullptr;
    bool started = true;
    int32_t counter = 0;
    bool makeTechs = true;
    int64_t techPrice = 10;
    std::vector<std::string> calls;

    int32_t levelMode() override { return mode; }
    int32_t levelContentLevel(int32_t id) override {
        auto it = contentLevels.find(id);
        return it == contentLevels.end() ? -1 : it->second;
    }
    bool isNewGamePlusEligibleLevel() override { return newGamePlus; }
    int32_t difficulty() override { return difficultySetting; }
    int32_t missionUnitLevel() override { return missionLevel; }
    int32_t localPlayerNumber() override { return localPlayer; }
    int32_t localTeamNumber() override { return localTeam; }
    int32_t multiplayerGameType() override { return gameType; }
    bool isMultiplayerGameRunning() override { return multiplayerRunning; }
    int32_t lastVersusLevel() override { return versusLevel; }
    int32_t selectedHeroLevel() override { return heroLevel; }
    std::vector<ITeamRecord*> contentRegistry() override { return registry; }
    std::string playerName(int32_t player) override {
        auto it = names.find(player);
        return it == names.end() ? std::string() : it->second;
    }
    const TeamVersusRecord* versusRecord(const std::string& name) override {
        auto it = versus.find(name);
        return it == versus.end() ? nullptr : &it->second;
    }
    ITeamRecord* registryRecord(int32_t id) override {
        for (ITeamRecord* r : registry) {
            if (r && r->recordId() == id) return r;
        }
        return nullptr;
    }
    ITeamRecord* heroRecord(int32_t i) override {
        return i >= 0 && i < static_cast<int32_t>(heroes.size()) ? heroes[static_cast<size_t>(i)] : nullptr;
    }
    std::vector<ITeamRecord*>* landBuildings() override { return land; }
    bool buildUnit(int32_t team, int32_t unit, int32_t player, int32_t) override {
        calls.push_back("buildUnit " + std::to_string(team) + " " + std::to_string(unit) + " " +
                        std::to_string(player));
        return buildAnswers[unit];
    }
    Vector3 getTeamGatePosition(int32_t team, float distance, int32_t offset) override {
        return {static_cast<float>(offset), static_cast<float>(team), distance};
    }
    bool isEvilTeam(int32_t team) override { return team % 2 == 1; }
    ITeamRecord* makeUnitRecord(int32_t id) override { return new TeamRecordDouble(id); }
    ITeamRecord* makeBuildingRecord(int32_t id) override {
        return new TeamRecordDouble(id, ITeamRecord::kBuildingKind);
    }
    ITeamRecord* makeTechRecord(int32_t id) override {
        if (!makeTechs) return nullptr;
        auto* tech = new TeamRecordDouble(id);
        tech->techGroup = (id - GameTeam::kFirstTechId) % 5;
        tech->maximumLevel = 1;
        tech->currentLevel = 0;
        tech->name = "Tech " + std::to_string(id);
        tech->setGoldPrice(techPrice);
        tech->setBuildTime(20.0f);
        return tech;
    }
    std::vector<ITeamModel*> units() override { return unitList; }
    BoundingGeometry2D* worldBoundary() override { return boundary; }
    BoundingGeometry2D* wallGeometry() override { return walls; }
    bool battleStarted() override { return started; }
    int32_t battleUpdateCounter() override { return counter; }
    void setSharedZonePassable(int32_t zone, bool passable) override {
        calls.push_back("zone " + std::to_string(zone) + (passable ? " open" : " closed"));
    }
    void setWallChangeStamp(int32_t stamp) override { calls.push_back("stamp " + std::to_string(stamp)); }
};

// Installs the game double for a scope.
class TeamGameScope {
public:
    explicit TeamGameScope(ITeamGame* game) { setTeamGame(game); }
    ~TeamGameScope() { setTeamGame(nullptr); }
    TeamGameScope(const TeamGameScope&) = delete;
    TeamGameScope& operator=(const TeamGameScope&) = delete;
};

}  // namespace keld::test
