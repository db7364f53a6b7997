#include "framework/teams/GameTeam.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/health/IDestructable.h"
#include "framework/levels/GameLevel.h"

namespace keld {

namespace {

const char* const kTeamGold = "gold";

// A hero dead for less than this still counts as standing.
constexpr float kTeamHeroDownSeconds = 1.5f;
// Ground offsets in front of the gate, and the default distance.
constexpr int32_t kTeamGroundOffsetReach = 400;
constexpr int32_t kTeamGroundOffsetStep = 40;
constexpr float kTeamGroundDistance = 300.0f;
// A wall section's half depth and the probes' reach along its right vector.
constexpr float kTeamWallHalfDepth = 48.0f;
constexpr float kTeamWallProbeReach = 80.0f;

// A wallet that holds nothing: one left from an earlier battle is emptied,
// so a side or player starts with exactly what it is given.
void freshTeamWallet(int32_t index) {
    if (GameCurrencyAmount* wallet = GameCurrency::getWallet(index)) wallet->clear();
    else GameCurrency::setWallet(index, nullptr);
}

ITeamGame& defaultTeamGame() {
    static auto* const game = new ITeamGame();  // never destroyed
    return *game;
}

ITeamGame*& installedTeamGame() {
    static ITeamGame* installed = nullptr;
    return installed;
}

void teamLevelUpTo(ITeamRecord* record, int32_t target) {
    // Bounded: a record that stops levelling up cannot hold the loop.
    for (int32_t guard = 0; record->level() < target && guard < 1000; ++guard) {
        const int32_t before = record->level();
        record->levelUp();
        if (record->level() <= before) break;
    }
}

bool isTeamTower(int32_t id) { return id >= GameTeam::kFirstTowerId && id <= GameTeam::kLastTowerId; }

// A price the record calls free (null) is affordable and takes nothing.
bool teamCanAfford(const GameCurrencyAmount* price, int32_t owner) {
    return !price || GameCurrency::canAfford(price, owner);
}

bool teamSpend(const GameCurrencyAmount* price, int32_t owner) { return !price || GameCurrency::spend(price, owner); }

// Layer bits of zones whose portals never become boundary segments.
constexpr uint32_t kTeamNoBoundaryLayers = (1u << 8) | (1u << 9);
// A unit standing in a zone that closes moves out over this time, stunned.
constexpr float kTeamMoveOutSeconds = 0.25f;
constexpr float kTeamMoveOutMargin = 6.0f;
constexpr int32_t kTeamMoveOutStunType = 1;
// The obstacle kind of a gate's portal edges on a unit's path.
constexpr int32_t kTeamGateSegmentKind = 120;
// The unit type that may pass gates.
constexpr int32_t kTeamGatePassingUnitType = 12;
constexpr float kTeamSegmentTolerance = 1e-5f;

// The points whose zones a model closes: a gate wall's two ends (and its
// middle when wide), any other model's position.
int teamProbePoints(const ITeamModel& model, Vector3 (&points)[3]) {
    const Vector3 p = model.position();
    if (model.contentId() != GameTeam::kWallId || model.buildingIndex() != 0) {
        points[0] = p;
        return 1;
    }
    const Vector3 r = model.right();
    points[0] = {p.x + kTeamWallProbeReach * r.x, p.y + kTeamWallProbeReach * r.y, p.z + kTeamWallProbeReach * r.z};
    points[1] = {p.x - kTeamWallProbeReach * r.x, p.y - kTeamWallProbeReach * r.y, p.z - kTeamWallProbeReach * r.z};
    if (!model.hasWideGate()) return 2;
    points[2] = p;
    return 3;
}

// The zone's portals toward zones that take boundary segments.
template <class Visit>
void forBoundaryPortals(const NavMeshZone& zone, Visit&& visit) {
    for (const NavMeshPortal* portal : zone.getEdges()) {
        const NavMeshZone* other = portal->otherZone(&zone);
        if (other && (other->layerMask & kTeamNoBoundaryLayers) == 0) visit(*portal);
    }
}

// For each probe zone of the model: closes (or opens) it, adds (or removes)
// its boundary portals in the world's and the level's boundary, then visits
// (mesh, zone, the gate zone on the second probe or null).
template <class Visit>
void teamWalkProbeZones(const ITeamModel& model, const Vector3& gatePosition, bool close, Visit&& visit) {
    NavMesh* mesh = GameLevel::navMesh();
    if (!mesh) return;
    BoundingGeometry2D* boundaries[] = {teamGame().worldBoundary(), GameLevel::boundary()};
    Vector3 probes[3];
    const int count = teamProbePoints(model, probes);
    for (int i = 0; i < count; ++i) {
        NavMeshZone* zone = mesh->findZone(probes[i]);
        if (!zone) continue;
        if (close) mesh->blockZone(zone);
        else mesh->unblockZone(zone);
        forBoundaryPortals(*zone, [&](const NavMeshPortal& portal) {
            for (BoundingGeometry2D* boundary : boundaries) {
                if (!boundary) continue;
                if (close) boundary->addSegment(portal.a.x, portal.a.z, portal.b.x, portal.b.z, 0);
                else
                    boundary->removeSegmentsNear(portal.a.x, portal.a.z, portal.b.x, portal.b.z, 0,
                                                 kTeamSegmentTolerance);
            }
        });
        visit(*mesh, zone, i == 1 ? mesh->findZone(gatePosition) : nullptr);
    }
}

struct TeamWallCorners {
    Vector3 a, b, c, d;
};

TeamWallCorners teamWallCorners(const ITeamModel& wall) {
    const Vector3 p = wall.position(), f = wall.forward(), r = wall.right();
    const float e = wall.halfWidth();
    TeamWallCorners w;
    w.a = {p.x - kTeamWallHalfDepth * f.x + e * r.x, p.y - kTeamWallHalfDepth * f.y + e * r.y,
           p.z - kTeamWallHalfDepth * f.z + e * r.z};
    w.b = {w.a.x + 2 * kTeamWallHalfDepth * f.x, w.a.y + 2 * kTeamWallHalfDepth * f.y,
           w.a.z + 2 * kTeamWallHalfDepth * f.z};
    w.c = {w.a.x - 2 * e * r.x, w.a.y - 2 * e * r.y, w.a.z - 2 * e * r.z};
    w.d = {w.c.x + 2 * kTeamWallHalfDepth * f.x, w.c.y + 2 * kTeamWallHalfDepth * f.y,
           w.c.z + 2 * kTeamWallHalfDepth * f.z};
    return w;
}

}  // namespace

ITeamGame& teamGame() {
    ITeamGame* installed = installedTeamGame();
    return installed ? *installed : defaultTeamGame();
}

void setTeamGame(ITeamGame* game) { installedTeamGame() = game; }

GameTeam::GameTeam(int32_t number, bool computer) : computerControlled(computer), teamNumber(number) {
    className_ = "GameTeam";
    reset();
    setUp();
}

GameTeam::~GameTeam() {
    reset();
    clearBuildings();
}

// --- Set-up ----------------------------------------------------------------------

void GameTeam::reset() {
    nextWallIndex = -1;
    autoBuy.clear();
    autoBuyCursors.clear();
    blockedUnits.clear();
    blockedTechs.clear();
    unitCounts.clear();
    income.clear();
    groundOffsets.clear();
    researchQueue.clear();
    completedResearch.clear();
    for (auto& [id, tech] : techs) {
        if (tech) tech->destroy(true);
    }
    techs.clear();
    population = 0;
    populationCap = 50;
    wallPopulation = 0;
    wallPopulationCap = 50;
    enemiesBehindWall = 0;
    researchLimit = 4;
    cooldown = 0.0f;
    fortifyTime = 0.0f;
    clearData();
    clearBuildings();
}

void GameTeam::restart() {
    reset();
    setUp();
}

void GameTeam::setUp() {
    ITeamGame& game = teamGame();
    struct ModeRow {
        int32_t mode;
        float gold;
        bool poolPopulation;
        bool blocks;
        int64_t baseGold;
    };
    static constexpr ModeRow kModes[] = {
        {1, 5, true, true, 200}, {2, 2, false, false, 100}, {3, 2, true, true, 300},
        {4, 1, true, false, 100}, {5, 2, true, true, 300},
    };
    const int32_t mode = game.levelMode();
    ModeRow row{mode, 1, false, false, 100};
    for (const ModeRow& r : kModes) {
        if (r.mode == mode) row = r;
    }
    income[kTeamGold] = row.gold;
    if (row.poolPopulation) {
        populationCap += wallPopulationCap;
        wallPopulationCap = 0;
    }
    if (row.blocks) {
        blockedUnits.insert({1054, 1061, 1066, 1075});
        if (mode == 5) blockedUnits.insert(1101);
        blockedTechs.insert({3000, 3006, 3001});
    }
    if (game.isNewGamePlusEligibleLevel() && game.difficulty() == 0) income[kTeamGold] += 1.0f;

    int64_t startingGold = row.baseGold;
    if (ITeamRecord* castle = getData(kCastleId, -1)) startingGold += 10 * (int64_t(castle->level()) - 1);
    freshTeamWallet(teamNumber);
    GameCurrency::addAmount(kTeamGold, startingGold, teamNumber);

    players.clear();
    contentShared = false;
    buildingsShared = false;
    for (int32_t id = kFirstTechId; id <= kLastTechId; ++id) {
        // Only records that exist: a lookup never meets a null entry. A
        // set-up without a reset replaces (and releases) the earlier record.
        ITeamRecord* tech = game.makeTechRecord(id);
        if (!tech) continue;
        ITeamRecord*& slot = techs[id];
        if (slot && slot != tech) slot->destroy(true);
        slot = tech;
    }

    const bool localSide = isLocalSide();
    if (game.multiplayerGameType() == 2) {
        int32_t y = 1;
        if (localSide) {
            const int32_t versus = game.lastVersusLevel();
            if (versus >= 0) y = versus / 7 + 1;
        } else {
            y = game.selectedHeroLevel() / 7 + 1;
        }
        const int32_t level = std::min(10, y);
        for (int32_t id : {kCastleId, kWallId}) {
            if (ITeamRecord* record = game.makeBuildingRecord(id)) {
                teamLevelUpTo(record, level);
                addData(record);
            }
        }
    }
    if (localSide) {
        std::vector<ITeamRecord*>* land = game.landBuildings();
        if (land && game.multiplayerGameType() != 2) {
            for (ITeamRecord* building : *land) {
                if (!building) continue;
                building->setOwner(game.localPlayerNumber());
                addData(building);
            }
            buildingsShared = true;
        }
        const int32_t missionLevel = game.isMultiplayerGameRunning() ? -1 : game.missionUnitLevel();
        for (ITeamRecord* record : game.contentRegistry()) {
            if (!record || record->recordKind() != ITeamRecord::kContentKind) continue;
            const int32_t side = record->sideNumber();
            if (missionLevel >= 0 && side != -1 && game.isEvilTeam(side) != game.isEvilTeam(teamNumber)) {
                record->setLevel(missionLevel);
                record->setUp();
            }
            addData(record);
        }
        contentShared = true;
    } else if (computerControlled) {
        for (int32_t id = kFirstUnitId; id <= kLastUnitId; ++id) {
            if (ITeamRecord* unit = game.makeUnitRecord(id)) {
                teamLevelUpTo(unit, std::max(0, game.levelContentLevel(id)));
                addData(unit);
            }
        }
        for (int32_t id = kCastleId; id <= kLastTowerId; ++id) {
            if (ITeamRecord* building = game.makeBuildingRecord(id)) {
                const int32_t listed = game.levelContentLevel(id);
                teamLevelUpTo(building, listed < 0 ? 1 : listed);
                addData(building);
            }
        }
    }
}

void GameTeam::applyHeroGold() {
    if (auto* model = hero.as<ITeamModel>()) {
        income[kTeamGold] += model->getStat("goldIncome");
        GameCurrency::addAmount(kTeamGold, static_cast<int64_t>(std::trunc(model->getStat("startingGold"))),
                                teamNumber);
    }
    for (auto& [number, player] : players) {
        auto* model = player.hero.as<ITeamModel>();
        if (!model) continue;
        player.income[kTeamGold] += model->getStat("goldIncome");
        GameCurrency::addAmount(kTeamGold, static_cast<int64_t>(std::trunc(model->getStat("startingGold"))),
                                player.walletIndex);
    }
}

// --- Money and players -------------------------------------------------------------

void GameTeam::addGold(int32_t amount, int32_t player) {
    if (player == -1) {
        GameCurrency::addAmount(kTeamGold, amount, teamNumber);
    } else if (Player* record = getPlayer(player)) {
        GameCurrency::addAmount(kTeamGold, amount, record->walletIndex);
    }
}

int64_t GameTeam::getGold(int32_t player) {
    if (player == -1) return GameCurrency::getAmount(kTeamGold, teamNumber);
    Player* record = getPlayer(player);
    return record ? GameCurrency::getAmount(kTeamGold, record->walletIndex) : 0;
}

void GameTeam::addPlayer(int32_t number) {
    Player& record = players[number];
    record.walletIndex = teamNumber * 100 + number;
    record.playerNumber = number;
    record.researchTier = 0;
    record.researchLimit = researchLimit;
    record.hero.reset();
    record.unitCounts = unitCounts;
    record.income = income;
    if (players.size() > 1) {
        const auto count = static_cast<int32_t>(players.size());
        for (auto& [n, p] : players) p.researchLimit = researchLimit / count;
        players.begin()->second.researchLimit += researchLimit % count;
    }
    freshTeamWallet(record.walletIndex);
    GameCurrency::add(GameCurrency::getWallet(teamNumber), record.walletIndex);
    ITeamGame& game = teamGame();
    if (number == game.localPlayerNumber()) GameCurrency::setCurrentWallet(record.walletIndex);
    const std::string name = game.playerName(number);
    if (name.empty()) return;
    if (const TeamVersusRecord* versus = game.versusRecord(name)) applyVersusRecord(number, *versus);
}

void GameTeam::applyVersusRecord(int32_t number, const TeamVersusRecord& versus) {
    ITeamGame& game = teamGame();
    std::map<int32_t, int32_t> noted;
    for (const auto& [id, record] : content) {
        if (record) noted[id] = record->level();
    }
    clearData();
    auto levelOf = [](const std::map<int32_t, int32_t>& levels, int32_t id) {
        auto it = levels.find(id);
        return it == levels.end() ? 0 : it->second;
    };
    for (int32_t id = kFirstUnitId; id <= kLastUnitId; ++id) {
        ITeamRecord* unit = game.makeUnitRecord(id);
        if (!unit) continue;
        const ITeamRecord* known = game.registryRecord(id);
        unit->setUnlocked(known && known->isUnlocked());
        teamLevelUpTo(unit, std::max(levelOf(noted, id), levelOf(versus.unitLevels, id)));
        addData(unit);
    }

    std::vector<ITeamRecord*>* land = game.landBuildings();
    if (!land || land->empty() || game.multiplayerGameType() != 1) return;
    auto sideLevel = [&](int32_t id) {
        const ITeamRecord* record = getData(id, -1);
        return record ? record->level() : 0;
    };
    const int32_t castleLevel = std::max(versus.castleLevel, sideLevel(kCastleId));
    const int32_t wallLevel = std::max(versus.wallLevel, sideLevel(kWallId));
    struct Candidate {
        int32_t id, level, owner;
    };
    std::vector<Candidate> candidates;
    for (const ITeamRecord* building : buildings) {
        if (building && isTeamTower(building->recordId()))
            candidates.push_back({building->recordId(), building->level(), building->owner()});
    }
    for (int slot = 0; slot < TeamVersusRecord::kTowerSlots; ++slot) {
        if (isTeamTower(versus.towerIds[slot]))
            candidates.push_back({versus.towerIds[slot], versus.towerLevels[slot], number});
    }
    clearBuildings();
    // The land's records are replaced: the ones it held are released.
    for (ITeamRecord* old : *land) {
        if (old) old->destroy(true);
    }
    land->clear();
    auto place = [&](int32_t id, int32_t level, int32_t owner, int32_t slot) {
        ITeamRecord* record = game.makeBuildingRecord(id);
        if (!record) return;
        teamLevelUpTo(record, level);
        record->setOwner(owner);
        record->setBuildingIndex(slot);
        land->push_back(record);
    };
    place(kCastleId, castleLevel, number, -1);
    place(kWallId, wallLevel, number, -1);
    for (int32_t slot = 0; !candidates.empty(); ++slot) {
        // The highest level; among equals the higher owner; the first found among those.
        size_t best = 0;
        for (size_t i = 1; i < candidates.size(); ++i) {
            const Candidate& c = candidates[i];
            const Candidate& b = candidates[best];
            if (c.level > b.level || (c.level == b.level && c.owner > b.owner)) best = i;
        }
        place(candidates[best].id, candidates[best].level, candidates[best].owner, slot);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
    for (ITeamRecord* building : *land) addData(building);
    buildingsShared = true;
}

GameTeam::Player* GameTeam::getPlayer(int32_t number) {
    auto it = players.find(number);
    return it == players.end() ? nullptr : &it->second;
}

std::vector<ITeamModel*> GameTeam::getRazure() {
    std::vector<ITeamModel*> heroes;
    if (auto* model = hero.as<ITeamModel>()) heroes.push_back(model);
    for (auto& [number, player] : players) {
        if (auto* model = player.hero.as<ITeamModel>()) heroes.push_back(model);
    }
    return heroes;
}

bool GameTeam::areRazureDown() {
    for (ITeamModel* model : getRazure()) {
        // Alive (negative) or dead only a moment ago.
        if (model->timeSinceDeath() < kTeamHeroDownSeconds) return false;
    }
    return true;
}

// --- The battle update -----------------------------------------------------------------

int32_t GameTeam::incomePeriod(float framesPerSecond, float timeScale, float amount) {
    if (!(amount > 0.0f) || !(timeScale > 0.0f)) return 0;
    // In double: a tiny scale or amount would pass the int range.
    const double period = std::trunc((double(framesPerSecond) / double(timeScale)) / double(amount));
    if (!std::isfinite(period) || period < 1.0 || period > double(std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(period);
}

void GameTeam::creditIncome(const std::map<std::string, float>& amounts, int32_t owner, int32_t counter, float rate,
                            float scale) {
    for (const auto& [name, amount] : amounts) {
        const int32_t period = incomePeriod(rate, scale, amount);
        if (period >= 1 && counter % period == 0) GameCurrency::addAmount(name, 1, owner);
    }
}

void GameTeam::update() {
    ITeamGame& game = teamGame();
    const float step = frameStep();
    const float scale = GameBehaviorRegistry::globalTimeScale();
    if (cooldown > 0.0f) cooldown -= step * scale;
    fortifyTime = std::max(0.0f, fortifyTime - step * scale);
    const int32_t counter = game.battleUpdateCounter();
    const float rate = frameRate();
    creditIncome(income, teamNumber, counter, rate, scale);
    for (const auto& [number, player] : players) creditIncome(player.income, player.walletIndex, counter, rate, scale);
    if (!game.battleStarted()) return;
    advanceResearch(step * scale);
    autoBuyUnits();
}

void GameTeam::advanceResearch(float seconds) {
    // Players met in this walk, finished entries included; the list keeps
    // its capacity, so steady updates allocate nothing.
    std::vector<int32_t>& met = researchWalk_;
    met.clear();
    for (size_t i = 0; i < researchQueue.size();) {
        const int32_t player = researchQueue[i].player;
        if (std::find(met.begin(), met.end(), player) != met.end()) {
            ++i;
            continue;
        }
        met.push_back(player);
        ResearchEntry& entry = researchQueue[i];
        entry.secondsLeft -= seconds;
        if (entry.secondsLeft > 0.0f) {
            ++i;
            continue;
        }
        const ResearchEntry done = entry;
        researchQueue.erase(researchQueue.begin() + static_cast<std::ptrdiff_t>(i));
        finishResearch(done.techId, done.player);
        // The entry moved into place belongs to a player met now: it waits.
    }
}

void GameTeam::autoBuyUnits() {
    ITeamGame& game = teamGame();
    for (const auto& [player, list] : autoBuy) {
        int32_t& cursor = autoBuyCursors[player];
        if (cursor < 0 || cursor >= static_cast<int32_t>(list.size())) cursor = 0;
        if (list.empty()) continue;
        const int32_t unit = list[static_cast<size_t>(cursor)];
        if (game.buildUnit(teamNumber, unit, player, 0)) {
            ++cursor;
            continue;
        }
        // A lasting refusal moves on; a passing one tries the same unit again.
        ITeamRecord* record = getData(unit, -1);
        const int32_t state = record ? record->buildState() : 0;
        if (state >= 1 && state <= 4) ++cursor;
    }
}

// --- Records ----------------------------------------------------------------------------

void GameTeam::clearData() {
    if (!contentShared) {
        for (auto& [id, record] : content) {
            if (record) record->destroy(true);
        }
    }
    content.clear();
    contentShared = false;
}

void GameTeam::clearBuildings() {
    if (!buildingsShared) {
        for (ITeamRecord* record : buildings) {
            if (record) record->destroy(true);
        }
    }
    buildings.clear();
    buildingsShared = false;
}

void GameTeam::addData(ITeamRecord* record) {
    if (!record) return;
    if (record->recordKind() == ITeamRecord::kBuildingKind) {
        buildings.push_back(record);
    } else {
        content[record->recordId()] = record;
    }
}

void GameTeam::removeData(ITeamRecord* record) {
    if (!record) return;
    if (record->recordKind() == ITeamRecord::kBuildingKind) {
        auto it = std::find(buildings.begin(), buildings.end(), record);
        if (it != buildings.end()) buildings.erase(it);
    } else {
        content.erase(record->recordId());
    }
}

ITeamRecord* GameTeam::getData(int32_t id, int32_t index) {
    if (id >= kHeroListBase) {
        if (ITeamRecord* heroEntry = teamGame().heroRecord(id - kHeroListBase)) return heroEntry;
    }
    auto it = content.find(id);
    if (it != content.end()) return it->second;
    for (ITeamRecord* record : buildings) {
        if (!record || record->recordId() != id) continue;
        if (index != -1 && isTeamTower(id) && record->buildingIndex() != index) continue;
        return record;
    }
    return nullptr;
}

// --- Research -----------------------------------------------------------------------------

bool GameTeam::canResearch(int32_t techId, int32_t player) {
    ITeamRecord* tech = getTech(techId);
    if (!tech) return false;
    if (tech->isUnlocked() && tech->level() >= tech->maxLevel()) return false;
    if (player < 1) return true;
    Player* record = getPlayer(player);
    if (!record) return false;
    return teamCanAfford(tech->price(*this, player), record->walletIndex) && hasResearchRoom(techId, player);
}

bool GameTeam::startResearch(int32_t techId, int32_t player) {
    ITeamRecord* tech = getTech(techId);
    if (!tech || getResearchTimeLeft(techId) >= 0.0f) return false;
    if (player >= 1) {
        Player* record = getPlayer(player);
        if (!record || !hasResearchRoom(techId, player)) return false;
        if (!teamSpend(tech->price(*this, player), record->walletIndex)) return false;
    }
    tech->setResearcher(player);
    if (tech->getStat("buildTime") > 0.0f) {
        researchQueue.push_back({techId, player, tech->buildTime(*this, player)});
    } else {
        finishResearch(techId, player);
    }
    return true;
}

bool GameTeam::cancelResearch(int32_t techId, int32_t player) {
    for (auto it = researchQueue.begin(); it != researchQueue.end(); ++it) {
        if (it->techId == techId && (player == -1 || it->player == player)) {
            researchQueue.erase(it);
            return true;
        }
    }
    return false;
}

void GameTeam::finishResearch(int32_t techId, int32_t player) {
    ITeamRecord* tech = getTech(techId);
    if (!tech) return;
    tech->applyToSide(*this);
    if (player >= 1) {
        if (Player* record = getPlayer(player)) record->researchTier = std::max(record->researchTier, tech->group());
    }
    int32_t& finished = completedResearch[tech->group()];
    tech->setOrder(finished);
    ++finished;
    if (tech->getStat("buildTime") > 0.0f && isLocalSide()) {
        showNotification("Finished researching " + tech->displayName() + "!", kResearchNotificationKind,
                         kResearchNotificationSeconds);
    }
}

ITeamRecord* GameTeam::getResearchOf(int32_t player) {
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.player == player) return getTech(entry.techId);
    }
    return nullptr;
}

float GameTeam::getResearchTimeLeft(int32_t techId) {
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.techId == techId) return entry.secondsLeft;
    }
    return -1.0f;
}

bool GameTeam::isResearching(int32_t player, int32_t techId) {
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.player == player && entry.techId == techId) return true;
    }
    return false;
}

bool GameTeam::isResearchingGroup(int32_t player, int32_t group) {
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.player != player) continue;
        ITeamRecord* tech = getTech(entry.techId);
        if (tech && tech->group() == group) return true;
    }
    return false;
}

int32_t GameTeam::countQueuedResearch(int32_t group, int32_t player) {
    if (player == -1) return static_cast<int32_t>(researchQueue.size());
    int32_t count = 0;
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.player != player) continue;
        ITeamRecord* tech = getTech(entry.techId);
        if (tech && tech->group() == group) ++count;
    }
    return count;
}

ITeamRecord* GameTeam::getTech(int32_t techId) {
    auto it = techs.find(techId);
    return it == techs.end() ? nullptr : it->second;
}

ITeamRecord* GameTeam::getResearchEntry(int32_t index, int32_t player) {
    if (player != -1) {
        int32_t i = index;
        for (auto& [id, tech] : techs) {
            if (!tech || tech->order() == -1 || tech->researcher() != player) continue;
            if (i-- == 0) return tech;
        }
        for (const ResearchEntry& entry : researchQueue) {
            if (entry.player != player) continue;
            if (i-- == 0) return getTech(entry.techId);
        }
        return nullptr;
    }
    int32_t running = index;
    for (auto& [id, tech] : techs) {
        if (!tech) continue;
        if (tech->order() == index) return tech;
        if (tech->order() != -1) --running;
    }
    if (running < 0 || running >= static_cast<int32_t>(researchQueue.size())) return nullptr;
    return getTech(researchQueue[static_cast<size_t>(running)].techId);
}

void GameTeam::applyTechs(Object* target) {
    for (auto& [id, tech] : techs) {
        if (tech) tech->applyToTarget(target);
    }
}

int32_t GameTeam::getResearchTier(int32_t player) {
    if (Player* record = getPlayer(player)) return record->researchTier + 1;
    int32_t highest = 0;
    for (auto& [id, tech] : techs) {
        if (tech && tech->isUnlocked()) highest = std::max(highest, tech->group());
    }
    return highest + 1;
}

int32_t GameTeam::countResearch(int32_t group, int32_t player, bool withQueue) {
    int32_t count = 0;
    if (player == -1) {
        auto it = completedResearch.find(group);
        if (it != completedResearch.end()) count = it->second;
        if (!withQueue) return count;
        for (const ResearchEntry& entry : researchQueue) {
            ITeamRecord* tech = getTech(entry.techId);
            if (tech && tech->group() == group) ++count;
        }
        return count;
    }
    for (auto& [id, tech] : techs) {
        if (tech && tech->order() != -1 && tech->researcher() == player) ++count;
    }
    for (const ResearchEntry& entry : researchQueue) {
        if (entry.player == player) ++count;
    }
    return count;
}

bool GameTeam::hasResearchRoom(int32_t techId, int32_t player) {
    ITeamRecord* tech = getTech(techId);
    if (!tech) return false;
    Player* record = getPlayer(player);
    const int32_t limit = record ? record->researchLimit : researchLimit;
    return countResearch(tech->group(), player, true) < limit;
}

// --- Models -----------------------------------------------------------------------------------

void GameTeam::changeWallCounts(ITeamModel* model, int32_t step) {
    if (model->contentId() != kWallId) return;
    wallCount += step;
    if (model->buildingIndex() != 0) return;
    gateCount += step;
    if (NavMesh* mesh = GameLevel::navMesh()) {
        if (const NavMeshZone* gate = mesh->findZone(gatePosition))
            teamGame().setSharedZonePassable(gate->index, step < 0);
    }
}

void GameTeam::closeZones(ITeamModel* model) {
    ITeamGame& game = teamGame();
    teamWalkProbeZones(*model, gatePosition, true, [&](NavMesh& mesh, NavMeshZone* zone, const NavMeshZone* gate) {
        for (ITeamModel* unit : game.units()) {
            if (!unit) continue;
            const bool ours = unit->sideNumber() == teamNumber;
            if (gate) {
                if (ours) {
                    if (unit->hasTarget()) unit->setZonePassable(gate->index, true);
                } else if (unit->followsPath()) {
                    for (const NavMeshPortal* edge : gate->getEdges())
                        unit->addBoundarySegment(edge->a.x, edge->a.z, edge->b.x, edge->b.z, kTeamGateSegmentKind);
                } else if ((unit->canPassGates() || unit->unitType() == kTeamGatePassingUnitType) &&
                           unit->hasTarget()) {
                    unit->setZonePassable(gate->index, true);
                }
            }
            if (!unit->hasTarget() && !unit->followsPath()) continue;
            if (mesh.findZone(unit->position()) != zone) continue;
            Vector3 nearest;
            const NavMeshZone* open = mesh.findNearestPoint(nearest, nullptr, -1, unit->position());
            if (!open) continue;
            const Vector3 inside = mesh.insetPoint(open, nearest, kTeamMoveOutMargin);
            unit->moveTo(inside.x, inside.z, kTeamMoveOutSeconds);
            unit->stun(kTeamMoveOutStunType, kTeamMoveOutSeconds);
        }
    });
}

void GameTeam::openZones(ITeamModel* model) {
    ITeamGame& game = teamGame();
    teamWalkProbeZones(*model, gatePosition, false, [&](NavMesh&, NavMeshZone*, const NavMeshZone* gate) {
        if (!gate) return;
        for (ITeamModel* unit : game.units()) {
            if (!unit || unit->sideNumber() == teamNumber) continue;
            if (unit->hasTarget()) unit->setZonePassable(gate->index, true);
            if (!unit->followsPath()) continue;
            for (const NavMeshPortal* edge : gate->getEdges())
                unit->removeBoundarySegment(edge->a.x, edge->a.z, edge->b.x, edge->b.z, kTeamGateSegmentKind);
        }
    });
}

void GameTeam::addModel(ITeamModel* model, bool block) {
    if (!model) return;
    if (block) closeZones(model);
    ITeamGame& game = teamGame();
    if (model->contentId() == kWallId) {
        if (BoundingGeometry2D* walls = game.wallGeometry()) {
            const TeamWallCorners w = teamWallCorners(*model);
            walls->addSegment(w.a.x, w.a.z, w.c.x, w.c.z, 0);
            walls->addSegment(w.a.x, w.a.z, w.b.x, w.b.z, 0);
            walls->addSegment(w.c.x, w.c.z, w.d.x, w.d.z, 0);
        }
    }
    models.push_back(model);
    changeWallCounts(model, 1);
    game.setWallChangeStamp(GameBehaviorRegistry::updateCount());
}

void GameTeam::removeModel(ITeamModel* model, bool unblock) {
    auto it = std::find(models.begin(), models.end(), model);
    // Counts follow only models that are in the list.
    if (!model || it == models.end()) return;
    if (unblock) openZones(model);
    ITeamGame& game = teamGame();
    if (model->contentId() == kWallId) {
        if (BoundingGeometry2D* walls = game.wallGeometry()) {
            const TeamWallCorners w = teamWallCorners(*model);
            walls->removeSegmentsNear(w.a.x, w.a.z, w.c.x, w.c.z, 0, 1e-5f);
            walls->removeSegmentsNear(w.a.x, w.a.z, w.b.x, w.b.z, 0, 1e-5f);
            walls->removeSegmentsNear(w.c.x, w.c.z, w.d.x, w.d.z, 0, 1e-5f);
        }
    }
    models.erase(it);
    changeWallCounts(model, -1);
    game.setWallChangeStamp(GameBehaviorRegistry::updateCount());
}

void GameTeam::destroyModels() {
    const std::vector<ITeamModel*> dying = std::move(models);
    models.clear();
    for (ITeamModel* model : dying) model->destroy(true);
    wallCount = 0;
    gateCount = 0;
}

ITeamModel* GameTeam::findModel(int32_t contentId) {
    for (ITeamModel* model : models) {
        if (model->contentId() == contentId) return model;
    }
    return nullptr;
}

std::pair<float, float> GameTeam::getHealth(int32_t contentId) {
    float health = 0.0f;
    float maximum = 0.0f;
    int32_t n = 0;
    for (ITeamModel* model : models) {
        if (model->contentId() != contentId) continue;
        ++n;
        if (IDestructable* d = model->destructable()) {
            health += d->hp;
            maximum += d->maxHp;
        }
    }
    // Missing walls count as lost health.
    if (contentId == kWallId && n > 0 && n < wallLimit) maximum *= static_cast<float>(wallLimit / n);
    if (maximum == 0.0f) return {0.0f, maximum};
    return {health / maximum, maximum};
}

bool GameTeam::hasReachedLimit() { return wallCount >= wallLimit; }

bool GameTeam::hasGate() { return gateCount > 0; }

ITeamModel* GameTeam::nextWall() {
    int32_t count = 0;
    for (ITeamModel* model : models) count += model->contentId() == kWallId;
    if (count == 0) return nullptr;
    if (nextWallIndex < 0) nextWallIndex = randomInt(0, count - 1);
    int32_t wanted = nextWallIndex % count;
    ++nextWallIndex;
    for (ITeamModel* model : models) {
        if (model->contentId() != kWallId) continue;
        if (wanted-- == 0) return model;
    }
    return nullptr;
}

Vector3 GameTeam::takeGroundPosition(float distance) {
    if (groundOffsets.empty()) {
        lockstepLog(">> populating team %d ground positions", teamNumber);
        addSyncChecksum(1);
        for (int32_t offset = -kTeamGroundOffsetReach; offset <= kTeamGroundOffsetReach;
             offset += kTeamGroundOffsetStep)
            groundOffsets.push_back(offset);
    }
    const int32_t i = randomInt(0, static_cast<int32_t>(groundOffsets.size()) - 1);
    const int32_t offset = groundOffsets[static_cast<size_t>(i)];
    groundOffsets.erase(groundOffsets.begin() + i);
    return teamGame().getTeamGatePosition(teamNumber, distance == 0.0f ? kTeamGroundDistance : distance, offset);
}

int32_t GameTeam::getUnitCount(int32_t unitId, int32_t player) {
    if (player < 1) {
        auto it = unitCounts.find(unitId);
        int32_t count = it == unitCounts.end() ? 0 : it->second;
        for (auto& [number, record] : players) count += getUnitCount(unitId, number);
        return count;
    }
    Player* record = getPlayer(player);
    return record ? record->unitCounts[unitId] : 0;
}

bool GameTeam::isLocalSide() { return teamNumber == teamGame().localTeamNumber(); }

}  // namespace keld
