#pragma once
// Recording doubles of the game's service seams: the global game state, the
// campaign, and (at the end) the running battle and its HUD. Answers are plain fields; the operations that Parts of the
// game fix (names, the experience curve, the stat text, the perk draw) answer
// as the game will. Calls are kept as text lines where a test needs them.
// Each double installs itself while it lives and restores the default after.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/windows/Window.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/MapLandData.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"
#include "game/services/IPerk.h"

namespace keld::test {

class TestGameState : public IGameState {
public:
    TestGameState() {
        profile["newGamePlusCount"] = 0;
        profile["difficulty"] = 1;
        setGameState(this);
    }
    ~TestGameState() override { setGameState(nullptr); }
    TestGameState(const TestGameState&) = delete;
    TestGameState& operator=(const TestGameState&) = delete;

    std::map<int32_t, SVData*> registry;
    std::map<std::pair<int32_t, int32_t>, SVData*> teamData;
    std::map<int32_t, GameTeam*> teams;
    bool inBattle = false;
    bool freePurchase = false;
    int32_t local = 1;
    int32_t mode = 0;
    std::vector<ActiveMapReward> rewards;
    std::set<std::pair<int32_t, int32_t>> blocked;
    std::map<std::string, int32_t, std::less<>> profile;
    std::vector<HeroData*> heroes;
    // Name lists by hero type; a name of a hero in the list is "used".
    std::map<int32_t, std::vector<std::string>> names = {
        {0, {"Aldric", "Bram", "Cedric", "Doran", "Edwin"}},
        {1, {"Borin", "Dain", "Thrain"}},
        {2, {"Aelin", "Faelar", "Lirael"}}};
    // Names of heroes in the list, for the leave-out rule.
    std::set<std::string> usedNames;
    int64_t crystals = 0;
    std::vector<std::string> calls;

    SVData* getDataById(int32_t id) override {
        auto it = registry.find(id);
        return it == registry.end() ? nullptr : it->second;
    }
    const std::map<int32_t, SVData*>& contentRegistry() override { return registry; }
    SVData* getTeamData(int32_t team, int32_t id) override {
        auto it = teamData.find({team, id});
        return it == teamData.end() ? nullptr : it->second;
    }
    GameTeam* getTeam(int32_t number) override {
        auto it = teams.find(number);
        return it == teams.end() ? nullptr : it->second;
    }
    std::vector<int32_t> teamNumbers() override {
        std::vector<int32_t> out;
        for (const auto& [number, side] : teams) out.push_back(number);
        return out;
    }
    // The player a unit is being built for around its spawn (0 none).
    int32_t spawning = 0;
    int32_t spawningPlayer() override { return spawning; }
    // The combatants whose team contribution was registered, in call order
    // (the double adds nothing and leaves their mark clear).
    std::vector<SVModel*> contributions;
    void registerTeamContribution(SVModel* model) override { contributions.push_back(model); }
    bool isInBattle() override { return inBattle; }
    bool freePurchaseSwitch() override { return freePurchase; }
    int32_t localTeam() override { return local; }
    int32_t multiplayerMode() override { return mode; }
    // The plain entries, then the reward records in force.
    std::vector<ActiveMapReward> activeMapRewards() override {
        std::vector<ActiveMapReward> out = rewards;
        for (const MapReward* r : activeRewards) out.push_back({r->rewardType, r->amount, r->param});
        return out;
    }
    bool isUnitBlockedForTeam(int32_t unitType, int32_t team) override {
        return blocked.count({unitType, team}) > 0;
    }
    // (tech id, team) pairs blocked; (team, record id, player) triples bought
    // automatically.
    std::set<std::pair<int32_t, int32_t>> blockedTechs;
    std::set<std::tuple<int32_t, int32_t, int32_t>> autoBuy;
    bool isTechBlockedForTeam(int32_t techId, int32_t team) override { return blockedTechs.count({techId, team}) > 0; }
    bool isAutoBuyEnabled(int32_t team, int32_t recordId, int32_t player) override {
        return autoBuy.count({team, recordId, player}) > 0;
    }
    int32_t profileInt(std::string_view key) override {
        auto it = profile.find(key);
        return it == profile.end() ? 0 : it->second;
    }
    std::vector<HeroData*> heroList() override { return heroes; }
    std::string getRandomHeroName(int32_t heroType, bool leaveOutUsed) override {
        std::vector<std::string> pool;
        for (const std::string& n : names[heroType]) {
            if (!leaveOutUsed || !usedNames.count(n)) pool.push_back(n);
        }
        if (pool.empty()) return {};
        return pool[static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(pool.size()) - 1))];
    }
    void addCrystals(int64_t amount, bool asLastReward) override {
        crystals += amount;
        if (asLastReward) crystalTally = static_cast<int32_t>(amount);
        calls.push_back("addCrystals " + std::to_string(amount) + (asLastReward ? " last" : ""));
    }
    // The key stands for the stat's display name.
    std::string getStatModificationText(std::string_view stat, int32_t kind, bool display, float value) override {
        const std::string key(stat);
        if (key == "techDiscount") value = -value;
        auto contains = [&](const char* part) { return key.find(part) != std::string::npos; };
        auto signedText = [](const char* format, float v) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, format, static_cast<double>(v));
            return (v >= 0.0f ? std::string("+") : std::string()) + buffer;
        };
        if (kind == 1) return signedText("%.0f", (value - 1.0f) * 100.0f) + "% " + key;
        if (contains("criticalDamage") || contains("Chance") || contains("Discount") || contains("mobility") ||
            contains("dodge") || contains("ailmentResistance"))
            return signedText("%.0f", value * 100.0f) + "% " + key;
        if (contains("Time")) return signedText("%.1f", value) + "s " + key;
        if (contains("Income")) return signedText("%.1f", value) + " " + key;
        if (value > 0.0f) value = std::max(1.0f, std::round(value));
        return signedText("%.0f", value) + " " + key;
    }
    int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) override {
        return family * 100 + (twoHanded ? 10 : 0) + variant;
    }
    std::string getRaceName(int32_t race) override {
        static const std::map<int32_t, std::string> kRaces = {
            {0, "Human"},    {1, "Dwarf"}, {2, "Elf"},    {100, "Skeleton"}, {101, "Goblin"},
            {102, "Mummy"}, {200, "Orc"}, {201, "Ghoul"}, {202, "Spider"}};
        auto it = kRaces.find(race);
        return it == kRaces.end() ? "Other" : it->second;
    }
    std::string getHeroClassName(int32_t discipline) override {
        static const char* kClasses[] = {"Knight", "Paladin",   "Mage",   "Engineer", "Berzerker",
                                         "Runesmith", "Ranger", "Grandmaster", "Druid"};
        return discipline >= 0 && discipline <= 8 ? kClasses[discipline] : "Hero";
    }
    // 100 x L x (L + 1) / 2 (curve 2: 200 x ...), held to the int64 range.
    int64_t getExperienceForLevel(int32_t level, int32_t curve) override {
        if (level <= 0) return 0;
        const __int128 l = level;
        const __int128 total = (curve == 2 ? 200 : 100) * l * (l + 1) / 2;
        const __int128 top = std::numeric_limits<int64_t>::max();
        return static_cast<int64_t>(total > top ? top : total);
    }
    // The current land's terrain type (4 snow).
    int32_t terrainType = 0;
    int32_t currentTerrainType() override { return terrainType; }

    // The selected hero and each side's hero level.
    HeroData* selectedHero = nullptr;
    std::map<int32_t, int32_t> sideHeroLevels;
    HeroData* getSelectedHeroData() override { return selectedHero; }
    int32_t sideHeroLevel(int32_t team) override {
        auto it = sideHeroLevels.find(team);
        return it == sideHeroLevels.end() ? 0 : it->second;
    }

    // The battle's settings damage intake reads, answered as the game will:
    // in a network battle no New Game+ team and count 0, whatever the profile.
    int32_t gameMode = 0;
    bool networkBattle = false;
    bool newGamePlusBuff = false;
    int32_t battleMode() override { return gameMode; }
    bool isNetworkBattle() override { return networkBattle; }
    int32_t newGamePlusCount() override { return networkBattle ? 0 : profileInt("newGamePlusCount"); }
    bool isNewGamePlusBuffActive() override { return newGamePlusBuff; }
    int32_t newGamePlusBuffTeam() override { return networkBattle ? kNoBuffTeam : local; }
    // The arena's round counter world objects read.
    int32_t arenaRoundCounter = 0;
    int32_t arenaRound() override { return arenaRoundCounter; }
    int32_t arenaEnemies = 0;
    int32_t arenaEnemiesLeft() override { return arenaEnemies; }
    void setArenaEnemiesLeft(int32_t count) override { arenaEnemies = count; }
    // The per-frame update's land, castle owners, stage and intrusions.
    int32_t landId = 0;
    bool landCleared = false;
    std::map<int32_t, int32_t> landOwners;
    int32_t stage = 0;
    int32_t lastIntrusion = -1;
    int32_t currentLandId() override { return landId; }
    bool currentLandCleared() override { return landCleared; }
    int32_t landOwnerTeam(int32_t land) override {
        auto it = landOwners.find(land);
        return it == landOwners.end() ? 0 : it->second;
    }
    int32_t campaignStage() override { return stage; }
    void setLastIntrusionTime(int32_t updateCount) override { lastIntrusion = updateCount; }
    // The buildings' land side, side-gate lock, castle mission, lighting
    // and the New Game+ buffs given ("buff UNIT").
    int32_t landSide = -1;
    bool gatesLocked = false;
    int32_t mission = 0;
    int32_t lighting = 0;
    std::vector<std::string> buffs;
    int32_t currentLandSide() override { return landSide; }
    bool sideGatesLocked() override { return gatesLocked; }
    int32_t castleMission() override { return mission; }
    int32_t levelLightingKind() override { return lighting; }
    void applyNewGamePlusBuff(SVModel* model) override;
    // The combatants whose contribution was withdrawn, in call order; the
    // double clears their mark.
    std::vector<SVModel*> withdrawn;
    void withdrawTeamContribution(SVModel* model) override;
    // The players' team actions: "toggleAutoBuy TEAM UNIT PLAYER", answered
    // by autoBuyAnswer.
    bool autoBuyAnswer = true;
    bool toggleAutoBuy(int32_t team, int32_t unitType, int32_t player) override {
        calls.push_back("toggleAutoBuy " + std::to_string(team) + " " + std::to_string(unitType) + " " +
                        std::to_string(player));
        return autoBuyAnswer;
    }
    // Units entering the battle: heroes by (team, player), the enemy team,
    // the versus levels (online when set), the campaign's scaling and the
    // level's buffs.
    std::map<std::pair<int32_t, int32_t>, Game3DModel*> playerHeroes;
    int32_t enemy = 0;
    bool onlineVersus = false;
    int32_t ownHeroLevel = 0;
    int32_t opponentHeroLevel = 0;
    bool scaling = false;
    int32_t missionLevel = 0;
    int32_t levelNumber = 0;
    std::vector<LevelStatBuff> levelBuffs;
    int32_t landMode = 0;
    int32_t detail = 0;
    Game3DModel* getPlayerHero(int32_t team, int32_t player) override {
        auto it = playerHeroes.find({team, player});
        return it == playerHeroes.end() ? nullptr : it->second;
    }
    int32_t enemyTeam() override { return enemy; }
    bool versusHeroLevels(int32_t& own, int32_t& opponent) override {
        own = ownHeroLevel;
        opponent = opponentHeroLevel;
        return onlineVersus;
    }
    bool levelScalingOn() override { return scaling; }
    int32_t getCurrentMissionLevel() override { return missionLevel; }
    int32_t currentLevelNumber() override { return levelNumber; }
    std::vector<LevelStatBuff> levelStatBuffs() override { return levelBuffs; }
    int32_t mapLandMode() override { return landMode; }
    int32_t graphicsDetail() override { return detail; }
    // Introduction cards by unit type, and whether they are held back.
    std::map<int32_t, IntroCard> introCards;
    bool cardsHeldBack = false;
    IntroCard* introCard(int32_t unitType) override {
        auto it = introCards.find(unitType);
        return it == introCards.end() ? nullptr : &it->second;
    }
    bool introCardsHeldBack() override { return cardsHeldBack; }
    // Spawn points: each player's hero list as the match shared it, and the
    // hero combatants asked for (in call order), made by makeHero (unset:
    // none).
    std::map<int32_t, std::vector<HeroData*>> sharedHeroLists;
    struct HeroModelCall {
        HeroData* hero;
        bool equip;
        bool preview;
    };
    std::vector<HeroModelCall> heroModelCalls;
    std::function<SVModel*(HeroData*, bool, bool)> makeHero;
    HeroData* playerHeroRecord(int32_t player, int32_t index) override {
        auto it = sharedHeroLists.find(player);
        if (it == sharedHeroLists.end() || index < 0 || size_t(index) >= it->second.size()) return nullptr;
        return it->second[size_t(index)];
    }
    SVModel* createHeroModel(HeroData* hero, bool equip, bool preview) override {
        heroModelCalls.push_back({hero, equip, preview});
        return makeHero ? makeHero(hero, equip, preview) : nullptr;
    }
    // The short notifications queued, in order.
    std::vector<std::string> globalMessages;
    void pushGlobalMessage(const std::string& text) override { globalMessages.push_back(text); }
    int32_t landKind = -1;
    bool landUnderAttack = false;
    bool missionEndless = false;
    int32_t currentLandKind() override { return landKind; }
    bool currentLandUnderAttack() override { return landUnderAttack; }
    bool isCurrentMissionEndless() override { return missionEndless; }

    // --- Campaign days: the lands are the registry's MapLandData records ------
    MapLandData* currentLand = nullptr;
    bool battleWon = false;
    bool mercenariesHired = false;
    int32_t crystalTally = 0;
    int32_t treasuresToday = 0;
    // The rewards in force, in the order they came in; the lands own them.
    std::vector<MapReward*> activeRewards;
    std::vector<std::string> storyMessages;
    std::set<std::string> notificationSounds;
    // The castle attack's own holds (a timer, a tutorial step), the held
    // outposts it needs and the mode it starts with.
    bool castleAttackHeld = false;
    int32_t castleAttackOutposts = 0;
    int32_t castleAttackMode = 0;

    MapLandData* currentMapLand() override { return currentLand; }
    // The registered land of the id (null when none) becomes current.
    MapLandData* previousLand = nullptr;
    MapLandData* setCurrentMapLand(int32_t id) override {
        previousLand = currentLand;
        currentLand = dynamic_cast<MapLandData*>(getDataById(id));
        return currentLand;
    }
    bool castleAttackDue = false;
    bool isCastleAttackDue() override { return castleAttackDue; }
    float conquestRatio = 0.0f;
    float getConquestRatio() override { return conquestRatio; }
    int32_t mainMissionDelay() override { return profileInt("mainMissionDelay"); }
    void setMainMissionDelay(int32_t days) override { profile["mainMissionDelay"] = days; }
    void setMainMissionLosses(int32_t losses) override { profile["mainMissionLosses"] = losses; }
    bool lastBattleWon() override { return battleWon; }
    int32_t getLandBattleCrystalReward() override {
        const bool outpost = currentLand && currentLand->landKind == MapLandData::kOutpost;
        return std::max(0, (outpost ? 1 : 3) - (mercenariesHired ? 1 : 0));
    }
    void addToCrystalTally(int32_t amount) override { crystalTally += amount; }
    int32_t treasuresFoundToday() override { return treasuresToday; }
    void addTreasureFound(int32_t count) override { treasuresToday += count; }
    void addActiveMapReward(MapReward* reward) override { activeRewards.push_back(reward); }
    void removeActiveMapReward(MapReward* reward) override {
        activeRewards.erase(std::remove(activeRewards.begin(), activeRewards.end(), reward), activeRewards.end());
    }
    void pushStoryMessage(const std::string& text) override { storyMessages.push_back(text); }
    void addNotificationSound(const std::string& name) override { notificationSounds.insert(name); }
    // Only map land records carry their kind, so the cast is safe.
    static MapLandData* asLand(SVData* record) {
        return record && record->recordKind == SVData::RecordKind::kMapLand ? static_cast<MapLandData*>(record)
                                                                            : nullptr;
    }
    MapLandData* land(int32_t id) { return asLand(getDataById(id)); }
    bool tryStartCastleAttack() override {
        MapLandData* castle = land(MapLandData::kCastleLand);
        if (!castle || castle->underAttack >= 0 || castleAttackHeld || mainMissionDelay() > 0 ||
            profileInt("mainMissionIndex") >= 50 || countHeldOutposts() < castleAttackOutposts)
            return false;
        castle->newMission = 1;
        castle->underAttack = castle->rollAttackCountdown();
        castle->missionType = castleAttackMode;
        pushGlobalMessage("A new wave of enemies is approaching your Castle!");
        return true;
    }
    // Calls f on each held, shown outpost whose attack is at least
    // `minimumAttack` days off, in id order.
    template <typename F>
    void forHeldOutposts(int32_t minimumAttack, F&& f) {
        auto end = registry.upper_bound(MapLandData::kLastLandId);
        for (auto it = registry.lower_bound(MapLandData::kFirstLandId); it != end; ++it) {
            MapLandData* l = asLand(it->second);
            if (l && l->landKind == MapLandData::kOutpost && !l->isHidden && l->daysHeld > 0 &&
                l->underAttack >= minimumAttack)
                f(l);
        }
    }
    std::vector<MapLandData*> heldOutposts(int32_t minimumAttack) {
        std::vector<MapLandData*> out;
        forHeldOutposts(minimumAttack, [&](MapLandData* l) { out.push_back(l); });
        return out;
    }
    int32_t countOutpostsHeld(int32_t minimumAttack) {
        int32_t count = 0;
        forHeldOutposts(minimumAttack, [&](MapLandData*) { ++count; });
        return count;
    }
    int32_t countLandsUnderAttack(bool withCastle) override {
        int32_t count = countOutpostsHeld(0);
        MapLandData* castle = land(MapLandData::kCastleLand);
        if (withCastle && castle && !castle->isHidden && castle->underAttack >= 0 &&
            getCurrentMissionLevel() != 400)
            ++count;
        return count;
    }
    int32_t countHeldOutposts() override { return countOutpostsHeld(INT32_MIN); }
    MapLandData* pickOutpost(const std::vector<MapLandData*>& among) {
        if (among.empty()) return nullptr;
        return among[static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(among.size()) - 1))];
    }
    MapLandData* getRandomHeldOutpost() override { return pickOutpost(heldOutposts(INT32_MIN)); }
    MapLandData* getRandomAttackedOutpost(int32_t minimum) override { return pickOutpost(heldOutposts(minimum)); }
    // One day passes: the day's counters cleared, the current land first,
    // then every other land in id order.
    void advanceCampaignDay() {
        treasuresToday = 0;
        crystalTally = 0;
        if (currentLand) currentLand->advanceDay();
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            MapLandData* l = land(id);
            if (l && l != currentLand) l->advanceDay();
        }
    }

    // --- The game's windows ---------------------------------------------------
    // The battle controls the window helpers hide and show (null: none);
    // `windowOpen` follows them as the game's flag does.
    TypedReference<DisplayObject> controls;
    bool windowOpen = false;
    std::vector<std::string> windowCalls;
    void setControlsVisible(DisplayObject* window, bool visible) {
        windowOpen = !visible;
        for (DisplayObject* child : std::vector<DisplayObject*>(controls->children())) {
            if (child == window) continue;
            if (visible) child->show();
            else child->hide();
        }
        hideNotifications(-1.0f);
    }
    void hideControlsForWindow(DisplayObject* window) override {
        windowCalls.push_back("hideControls");
        if (controls.get()) setControlsVisible(window, false);
    }
    void showControlsAfterWindow(DisplayObject* window) override {
        windowCalls.push_back("showControls");
        if (!controls.get()) return;
        setControlsVisible(window, true);
        if (Window::openWindowCount != 0) return;
        for (auto& [id, list] : GameTutorialCue::cues()) {
            for (GameTutorialCue* cue : list) cue->reshowMessage();
        }
    }
    // The style's currency group as the game's table gives it (-1 every
    // currency): 10 gold, 9 crystals, 0 skill points.
    static int32_t currencyGroupOfStyle(const std::string& style) {
        static const std::map<std::string, int32_t, std::less<>> groups = {
            {"inGameCurrency", 10},     {"inGameCurrencyBuy", 10},  {"inGameCurrencySmall", 10},
            {"crystalCurrency", 9},     {"crystalCurrencyBig", 9},  {"crystalCurrencyIap", 9},
            {"skillPointsCurrency", 0}, {"skillPointsButtonCurrency", 0}};
        auto it = groups.find(style);
        return it == groups.end() ? -1 : it->second;
    }
    int32_t currencyWrites = 0;
    void showCurrencyAmount(DisplayObject* label, const std::string& style, const GameCurrencyAmount* amount) override {
        ++currencyWrites;
        std::string font = style;
        if (amount) amount->writeToLabel(label, font, 6, 0xFFFFFF, true, true, "", 0.0f, 0.0f, 0.0f, -1);
        else
            GameCurrency::writeWalletToLabel(label, font, 6, 0xFFFFFF, true, true, "", 0.0f, 0.0f, 0.0f,
                                             currencyGroupOfStyle(style));
    }
    void reclaimMenuEffect(DisplayObject* window) override { windowCalls.push_back("reclaimMenuEffect"); }
    // Pane -> its overlay, while registered.
    std::map<DisplayObject*, DisplayObject*> environmentPanes;
    void registerEnvironmentPane(DisplayObject* pane, DisplayObject* overlay) override {
        environmentPanes[pane] = overlay;
    }
    void unregisterEnvironmentPane(DisplayObject* pane) override { environmentPanes.erase(pane); }
    // Each refused price, null when none was named.
    std::vector<const GameCurrencyAmount*> cantAfford;
    void showCantAfford(const GameCurrencyAmount* amount) override { cantAfford.push_back(amount); }
    bool tutorialShowing = false;
    bool isTutorialShowing() override { return tutorialShowing; }
};

// An achievement of the campaign's table as the double makes it.
class TestHeroAchievement : public GameAchievement {
public:
    TestHeroAchievement(int32_t id, HeroData* hero, int32_t goalValue, int32_t reward,
                        std::vector<std::string>* log)
        : GameAchievement(id), hero_(hero), reward_(reward), log_(log) {
        className_ = "TestHeroAchievement";
        goal = goalValue;
        bindIntProperty("unlocked", &unlocked, 0, PropertyFlags::Saved);
        bindFloat("counter", &counter, 0.0f, PropertyFlags::Saved);
    }
    float counter = 0.0f;
    int32_t crystalReward() const override { return reward_; }
    bool isGoalReached() const override;
    void announceCompletion() override {
        if (log_) log_->push_back("announce " + std::to_string(id));
    }
    // The running streak, zeroed (and logged) by resetStreak.
    int32_t streak = 0;
    void resetStreak() override {
        streak = 0;
        if (log_) log_->push_back("resetStreak " + std::to_string(id));
    }

private:
    HeroData* hero_;
    int32_t reward_;
    std::vector<std::string>* log_;
};

class TestPerk : public IPerk {
public:
    TestPerk(int32_t id, int32_t level) : id_(id), level_(level) {}
    int32_t perkId() const override { return id_; }
    int32_t perkLevel() const override { return level_; }
    std::string text() const override { return "perk " + std::to_string(id_); }

private:
    int32_t id_;
    int32_t level_;
};

// A perk as an item carries it: its id, stat changes, value, amount and the
// unit type perk 22 names for every team.
class ItemPerk : public IPerk {
public:
    explicit ItemPerk(int32_t id, float value = 0.0f, float amount = 0.0f, int32_t unitType = 0)
        : id(id), perkValue(value), perkAmount(amount), unitType(unitType) {}
    int32_t id;
    float perkValue;
    float perkAmount;
    int32_t unitType;
    std::vector<Modification> changes;
    int32_t perkId() const override { return id; }
    int32_t perkLevel() const override { return 1; }
    std::string text() const override { return "perk " + std::to_string(id); }
    const std::vector<Modification>& modifications() const override { return changes; }
    float value() const override { return perkValue; }
    float amount() const override { return perkAmount; }
    int32_t getDiscountedUnitType(int32_t team) const override { return unitType; }
};

class TestCampaign : public ICampaign {
public:
    TestCampaign() { setCampaign(this); }
    ~TestCampaign() override { setCampaign(nullptr); }
    TestCampaign(const TestCampaign&) = delete;
    TestCampaign& operator=(const TestCampaign&) = delete;

    // Achievement id -> goal and reward; ids not listed get goal 1, reward 5.
    std::map<int32_t, std::pair<int32_t, int32_t>> achievementTable;
    std::map<int32_t, int32_t> daysHeld;
    std::set<int32_t> lands;
    std::map<std::pair<int32_t, int32_t>, int32_t> buildingLevels;
    bool endlessDefence = false;
    std::vector<std::string> calls;

    GameAchievement* createHeroAchievement(int32_t id, HeroData* hero) override {
        auto it = achievementTable.find(id);
        const auto [goal, reward] = it == achievementTable.end() ? std::pair<int32_t, int32_t>{1, 5} : it->second;
        return new TestHeroAchievement(id, hero, goal, reward, &calls);
    }
    IPerk* createPerk(int32_t id, int32_t level, float value) override {
        calls.push_back("createPerk " + std::to_string(id) + " " + std::to_string(level));
        return new TestPerk(id, level);
    }
    IPerk* createRunePerk(int32_t id, int32_t level) override {
        calls.push_back("createRunePerk " + std::to_string(id) + " " + std::to_string(level));
        return new TestPerk(id, level);
    }
    std::vector<int32_t> perkIdPool() override {
        std::vector<int32_t> pool;
        for (int32_t id = 0; id <= 25; ++id) {
            if (id != 9 && id != 15) pool.push_back(id);
        }
        return pool;
    }
    int32_t pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) override {
        static const std::set<int32_t> kNotBelowRunes = {11, 12, 18, 19, 20, 21, 22, 23, 24};
        std::vector<int32_t> pool;
        for (int32_t id : perkIdPool()) {
            if (id == excluded) continue;
            if (location < 3 && kNotBelowRunes.count(id)) continue;
            if (location == 3 && level <= 4 && (id == 19 || id == 23)) continue;
            pool.push_back(id);
        }
        if (pool.empty()) return 2;
        return pool[static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(pool.size()) - 1))];
    }
    int32_t landDaysHeld(int32_t landId) override {
        auto it = daysHeld.find(landId);
        return it == daysHeld.end() ? 0 : it->second;
    }
    bool hasLand(int32_t landId) override { return lands.count(landId) > 0; }
    int32_t landBuildingLevel(int32_t landId, int32_t buildingId) override {
        auto it = buildingLevels.find({landId, buildingId});
        return it == buildingLevels.end() ? 0 : it->second;
    }
    // The lands' buildings as (land, type, index).
    std::set<std::tuple<int32_t, int32_t, int32_t>> landBuildings;
    bool landHasBuilding(int32_t landId, int32_t buildingType, int32_t buildingIndex) override {
        for (const auto& [land, kind, index] : landBuildings) {
            if (land == landId && kind == buildingType && (buildingIndex < 0 || index == buildingIndex)) return true;
        }
        return false;
    }
    bool isEndlessDefence() override { return endlessDefence; }

    // The level being played (none until set) and the achievement progress
    // asked for, in order (id, amount). Every caller adds whole counts: the
    // amount is kept rounded.
    bool hasLevel = false;
    CurrentLevel level;
    std::vector<std::pair<int32_t, int32_t>> achievementProgress;
    const CurrentLevel* getCurrentLevel() override { return hasLevel ? &level : nullptr; }
    void addHeroAchievementProgress(int32_t id, float amount) override {
        achievementProgress.emplace_back(id, static_cast<int32_t>(std::lround(amount)));
    }
    // The counts asked for, in order: "ID CHECK AMOUNT", the amount in the
    // shortest form ("1", "0.25").
    std::vector<std::string> achievementCounts;
    void addHeroAchievementCount(int32_t id, bool check, float amount) override {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(amount));
        achievementCounts.push_back(std::to_string(id) + (check ? " 1 " : " 0 ") + text);
    }
    // The streaks started again, in order.
    std::vector<int32_t> streaksReset;
    void resetHeroAchievementStreak(int32_t id) override { streaksReset.push_back(id); }
};

}  // namespace keld::test

#include "game/heroes/HeroData.h"

namespace keld::test {

}  // namespace keld::test

#include "game/combat/SVModel.h"

namespace keld::test {

inline void TestGameState::withdrawTeamContribution(SVModel* model) {
    withdrawn.push_back(model);
    if (model) model->currencyIncomeRegistered = 0;
}

inline void TestGameState::applyNewGamePlusBuff(SVModel* model) {
    buffs.push_back("buff " + std::to_string(model ? model->typeId : -1) + " team " +
                    std::to_string(model ? model->team : -1));
}

// Ids 1006, 1007 and 1020 count the hero's levels won on Normal; the others
// their counter.
inline bool TestHeroAchievement::isGoalReached() const {
    if (id == 1006 || id == 1007 || id == 1020) return hero_ && hero_->countCompletedLevels(1) >= goal;
    return counter >= static_cast<float>(goal);
}

}  // namespace keld::test

#include "engine/particles/Effect.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"

namespace keld::test {

// A fighter that is a game combatant: plain fields, a table of animation
// durations (an animation it has), and a set of skills that applySkill
// answers. Calls are kept as text lines.
class FakeCombatant : public Game3DModel, public ICombatant {
public:
    FakeCombatant() : Game3DModel("", 0) {}
    // The model's own overloads stay callable beside the combatant's.
    using Game3DModel::hasAnimation;
    using Game3DModel::playAnimation;
    using Game3DModel::queueAnimation;

    float manaValue = 100.0f;
    float staminaValue = 100.0f;
    float recoverStamina = 1.0f;
    int32_t race = 0;
    int32_t subType = 0;
    int32_t target = 0;
    int32_t attacking = 0;
    int32_t casting = 0;
    int32_t combo = 1;
    std::vector<std::string> voices;
    float voiceChance = 0.0f;
    std::vector<std::string> heavyVoices;
    float heavyVoiceChance = 0.0f;
    std::string idle = "idle";
    std::string current;
    std::string body = "body.rkm2";
    Game3DModel* targetModel = nullptr;
    float forcefulChance = 0.0f;
    float wideAngleChance = 0.0f;
    std::map<int32_t, float> typeBonuses;
    std::map<std::string, Object*> equipped;
    bool offhand = false;
    std::map<std::string, float> durations;
    std::set<int32_t> skills;
    std::map<int32_t, TypedReference<GameWeapon>> abilityEntries;
    std::vector<std::string> calls;

    float mana() const override { return manaValue; }
    void setMana(float value) override { manaValue = value; }
    float stamina() const override { return staminaValue; }
    float canRecoverStamina() const override { return recoverStamina; }
    void setCanRecoverStamina(float value) override { recoverStamina = value; }
    int32_t raceType() const override { return race; }
    int32_t modelSubType() const override { return subType; }
    int32_t targetType() const override { return target; }
    int32_t attackingCount() const override { return attacking; }
    void setAttackingCount(int32_t count) override { attacking = count; }
    int32_t castingCount() const override { return casting; }
    void setCastingCount(int32_t count) override { casting = count; }
    int32_t comboStep() const override { return combo; }
    void setComboStep(int32_t step) override { combo = step; }
    const std::vector<std::string>& attackVoices() const override { return voices; }
    float attackVoiceChance() const override { return voiceChance; }
    const std::vector<std::string>& heavyAttackVoices() const override { return heavyVoices; }
    float heavyAttackVoiceChance() const override { return heavyVoiceChance; }
    std::string idleAnimation() const override { return idle; }
    std::string currentAnimation() const override { return current; }
    std::string bodyModelName() const override { return body; }
    Game3DModel* getTarget() const override { return targetModel; }
    float forcefulBlowsChance() const override { return forcefulChance; }
    float wideAngleAttackChance() const override { return wideAngleChance; }
    float weaponTypeDamageBonus(int32_t weaponTypeId) const override {
        auto it = typeBonuses.find(weaponTypeId);
        return it == typeBonuses.end() ? 0.0f : it->second;
    }
    Object* getEquippedItem(const std::string& slot) const override {
        auto it = equipped.find(slot);
        return it == equipped.end() ? nullptr : it->second;
    }
    bool offhandReadied() const override { return offhand; }
    const std::map<int32_t, TypedReference<GameWeapon>>& abilities() const override { return abilityEntries; }
    bool applySkill(int32_t skillId) override {
        calls.push_back("applySkill " + std::to_string(skillId));
        return skills.count(skillId) > 0;
    }
    bool applySkillToWeapon(int32_t skillId, Object* targetObject, GameWeapon* weapon) override {
        calls.push_back("applySkillToWeapon " + std::to_string(skillId));
        return skills.count(skillId) > 0;
    }
    float modifyValueBySkill(int32_t skillId, float value, int32_t level) override {
        return skillId == 610 ? value * powerSwipe : value;
    }
    bool isOwnWeapon(GameWeapon* weapon, bool strict) const override { return ownWeapon; }
    bool consumeStamina(float amount) override {
        const bool covered = staminaValue >= amount;
        staminaValue = std::max(0.0f, staminaValue - amount);
        return covered;
    }
    void makeDashDust(bool firstBoneOnly, float size) override { calls.push_back("makeDashDust"); }
    bool hasAnimation(const std::string& name) const override { return durations.count(name) > 0; }
    float animationDuration(const std::string& name) const override {
        auto it = durations.find(name);
        return it == durations.end() ? 0.0f : it->second;
    }
    bool playAnimation(const std::string& name, float start, float speed) override {
        calls.push_back("play " + name);
        return hasAnimation(name);
    }
    void queueAnimation(const std::string& name, float speed) override { calls.push_back("queue " + name); }

    void setAttackVoiceChance(float chance) override { voiceChance = chance; }
    void setHeavyAttackVoiceChance(float chance) override { heavyVoiceChance = chance; }
    bool applySkillWithValue(int32_t skillId, float value) override {
        calls.push_back("applySkill " + std::to_string(skillId) + " " + std::to_string(static_cast<int>(value)));
        return skills.count(skillId) > 0;
    }
    // The two voice chances the fighter's start saw.
    std::vector<float> startVoiceChances;
    void startAttack(GameWeapon* weapon) override {
        startVoiceChances = {voiceChance, heavyVoiceChance};
        Game3DModel::startAttack(weapon);
    }
    // Scales Power Swipe's value (610) when set.
    float powerSwipe = 1.0f;
    bool applySkillToWeaponWithValues(int32_t skillId, GameWeapon* weapon, float value1, float value2) override {
        calls.push_back("applySkillToWeapon " + std::to_string(skillId) + " " +
                        std::to_string(static_cast<int>(value1)) + " " + std::to_string(static_cast<int>(value2)));
        return skills.count(skillId) > 0;
    }
    // What isOwnWeapon answers.
    bool ownWeapon = true;

    // The ring aura glowAuraEffect() answers (the test owns it), and the
    // named effects, weakly: a null call erases the name.
    Effect* glowAura = nullptr;
    std::map<std::string, TypedReference<Effect>> namedEffects;
    Effect* glowAuraEffect() override { return glowAura; }
    void setNamedEffect(const std::string& name, Effect* effect) override {
        calls.push_back(std::string(effect ? "setNamedEffect " : "eraseNamedEffect ") + name);
        if (effect) namedEffects[name].reset(effect);
        else namedEffects.erase(name);
    }
};

}  // namespace keld::test

#include "engine/scene/model/Model.h"
#include "game/services/IBattleServices.h"

namespace keld::test {

// The battle's services for the equipment: the preview hero is a plain
// model of the race's body ("human.rkm2" for a race without one).
class TestBattleServices : public IBattleServices {
public:
    TestBattleServices() { setBattleServices(this); }
    ~TestBattleServices() override { setBattleServices(nullptr); }
    TestBattleServices(const TestBattleServices&) = delete;
    TestBattleServices& operator=(const TestBattleServices&) = delete;

    std::vector<int32_t> previewRaces;

    Model* createPreviewHero(int32_t race) override {
        previewRaces.push_back(race);
        static const std::map<int32_t, std::string> kBodies = {
            {0, "human.rkm2"}, {1, "dwarf.rkm2"}, {2, "elf.rkm2"}, {101, "goblin.rkm2"}, {102, "mummy_hero.rkm2"}};
        auto it = kBodies.find(race);
        return new Model(it == kBodies.end() ? "human.rkm2" : it->second);
    }
};

// A combatant that may wear a quiver.
class QuiverCombatant : public FakeCombatant {
public:
    bool quiver = false;
    bool needsQuiver() const override { return quiver; }
};

}  // namespace keld::test

#include "framework/fighters/BattleWorld.h"
#include "tests/support/HeroOnlyWorld.h"
#include "game/services/IGameEffects.h"

namespace keld::test {

// The game's effects, kept as text lines ("name tag colour ..."); installs
// itself while it lives.
class RecordingGameEffects : public IGameEffects {
public:
    RecordingGameEffects() { setGameEffects(this); }
    ~RecordingGameEffects() override { setGameEffects(nullptr); }
    RecordingGameEffects(const RecordingGameEffects&) = delete;
    RecordingGameEffects& operator=(const RecordingGameEffects&) = delete;

    std::vector<std::string> calls;
    // Calls whose line starts with the text.
    int count(const std::string& start) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.compare(0, start.size(), start) == 0;
        }));
    }

    static std::string num(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return buffer;
    }
    static std::string hex(int32_t c) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(c));
        return buffer;
    }
    void spawnHandShockwave(Game3DModel*, const std::string& bone, float size) override {
        calls.push_back("handShockwave " + bone + " " + num(size));
    }
    void spawnEnergySphereBurst(Game3DModel*, int32_t colour) override { calls.push_back("sphereBurst " + hex(colour)); }
    void spawnChargeRing(Game3DModel*, int32_t colour) override { calls.push_back("chargeRing " + hex(colour)); }
    void addModelAura(const std::string& tag, Game3DModel*, int32_t colour, float seconds) override {
        calls.push_back("addModelAura " + tag + " " + hex(colour) + " " + num(seconds));
    }
    void removeModelAura(const std::string& tag, Game3DModel*) override { calls.push_back("removeModelAura " + tag); }
    void addShieldAura(Game3DModel*, const std::string& tag, int32_t colour, float size) override {
        calls.push_back("addShieldAura " + tag + " " + hex(colour) + " " + num(size));
    }
    void removeShieldAura(Game3DModel*, const std::string& tag) override { calls.push_back("removeShieldAura " + tag); }
    void addTauntAura(const std::string& tag, Game3DModel*, int32_t colour, int32_t colour2) override {
        calls.push_back("addTauntAura " + tag);
    }
    void removeTauntAura(const std::string& tag, Game3DModel*) override { calls.push_back("removeTauntAura " + tag); }
    void spawnLightBeamEffect(Game3DModel*, const std::string& bone, int32_t colour, float size,
                              float seconds) override {
        calls.push_back("lightBeam " + bone + " " + hex(colour) + " " + num(size) + " " + num(seconds));
    }
    void spawnIceShards(float x, float y, float z) override { calls.push_back("iceShards"); }
    void spawnDirtExplosionEffect(float x, float y, float z, float size) override {
        calls.push_back("dirtExplosion " + num(size));
    }
    void spawnSilentEnergyExplosion(int32_t colour, float x, float y, float z, float size) override {
        calls.push_back("silentExplosion " + hex(colour) + " " + num(size));
    }
    void addSteadfastRocks(Game3DModel*, float seconds) override { calls.push_back("steadfastRocks " + num(seconds)); }
    void addWorldOverlay(Game3DModel*, float seconds) override { calls.push_back("worldOverlay " + num(seconds)); }
    void flashScreen(int32_t colour, float alpha, float seconds) override {
        calls.push_back("flashScreen " + hex(colour) + " " + num(alpha) + " " + num(seconds));
    }
    void startFortifyEffects() override { calls.push_back("startFortify"); }
    void stopFortifyEffects() override { calls.push_back("stopFortify"); }
};

// The battle's factories for abilities: units are AbilityCombatant-like
// fighters made by the test's factory (kept owned here); every call is kept.
class AbilityBattleServices : public TestBattleServices {
public:
    std::vector<std::string> calls;
    // Makes the unit; null makes none.
    std::function<Game3DModel*(int32_t type)> makeUnit;
    std::vector<std::unique_ptr<Game3DModel>> units;

    Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) override {
        calls.push_back("createUnit " + std::to_string(type) + " " + std::to_string(team) + " " +
                        std::to_string(playerOwner));
        if (!makeUnit) return nullptr;
        units.emplace_back(makeUnit(type));
        return units.back().get();
    }
    void createWorldObject(int32_t kind, GameWeapon*, float x, float y, float z) override {
        calls.push_back("worldObject " + std::to_string(kind) + " " + RecordingGameEffects::num(x) + " " +
                        RecordingGameEffects::num(z));
    }
    void setWorldTimeScale(float scale, float seconds) override {
        calls.push_back("timeScale " + RecordingGameEffects::num(scale) + " " + RecordingGameEffects::num(seconds));
    }
};

// A combatant with the game's stats an ability reads and writes, a model
// type and sub-type, skill factors, and the ability calls kept as lines.
class AbilityCombatant : public FakeCombatant {
public:
    AbilityCombatant() {
        for (const char* stat : {"damageStat", "armorStat", "defenseStat", "weightStat", "speedStat",
                                 "runSpeedStat", "baseDamageReductionPercent"}) {
            registerStat(stat, &gameStats[stat], -1e9f, 1e9f, 0.0f);
        }
        bindIntProperty("modelType", &modelType, 1, PropertyFlags::None);
        bindIntProperty("modelSubType", &subType, 1, PropertyFlags::None);
    }
    int32_t modelType = 1;
    std::map<std::string, float> gameStats;
    // Skill id -> factor modifyValueBySkill applies.
    std::map<int32_t, float> skillFactors;
    int32_t ai = 0;
    int32_t state = 0;
    GameWeapon* knockUp = nullptr;
    std::vector<Object*> perks;

    float modifyValueBySkill(int32_t skillId, float value, int32_t level) override {
        auto it = skillFactors.find(skillId);
        return it == skillFactors.end() ? FakeCombatant::modifyValueBySkill(skillId, value, level) : value * it->second;
    }
    void setState(int32_t s) override {
        state = s;
        calls.push_back("setState " + std::to_string(s));
    }
    void addAI(int32_t kind, float a, float b, float c) override {
        calls.push_back("addAI " + std::to_string(kind) + " " + RecordingGameEffects::num(a) + " " +
                        RecordingGameEffects::num(b) + " " + RecordingGameEffects::num(c));
    }
    void applyAIType(int32_t type) override { ai = type; }
    int32_t aiType() const override { return ai; }
    void setAIType(int32_t type) override { ai = type; }
    void gainMana(float amount) override {
        manaValue += amount;
        calls.push_back("gainMana " + RecordingGameEffects::num(amount));
    }
    void applyItemPerk(Object* perk) override { perks.push_back(perk); }
    void removeItemPerk(Object* perk) override { perks.erase(std::remove(perks.begin(), perks.end(), perk), perks.end()); }
    void setKnockUpSource(GameWeapon* weapon) override { knockUp = weapon; }
    GameWeapon* knockUpSource() const override { return knockUp; }
    bool retarget = true;
    bool freeMover = true;
    int32_t movementMode = 1;
    bool chase = true;
    bool canRetarget() const override { return retarget; }
    bool canMoveFreely() const override { return freeMover; }
    // The combatant's own aggro stays as it is.
    using Game3DModel::aggro;
    // Targets the fighter and, with retarget 0, keeps it.
    void aggro(Game3DModel* newTarget, int32_t force, int32_t retargetFlag) override {
        targetModel = newTarget;
        retarget = retargetFlag != 0;
        calls.push_back(std::string("aggro ") + (newTarget ? "fighter" : "none"));
    }
    void setMovementMode(int32_t mode) override { movementMode = mode; }
    void setChaseTarget(bool on) override { chase = on; }
};


}  // namespace keld::test

#include "engine/ui/progress/ProgressBar.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"

namespace keld::test {

// The running battle as fields: the tick, the heroes by player (weakly), the
// fly-by budget and the castles' wall lines, which the behind-wall queries
// answer from as the battle does (castles in team order; a line lies at its
// gate moved out along the team's forward direction by the margin, 90
// further for a model of another team than the one asked about).
class RecordingBattleState : public IBattleState {
public:
    RecordingBattleState() { setBattleState(this); }
    ~RecordingBattleState() override { setBattleState(nullptr); }
    RecordingBattleState(const RecordingBattleState&) = delete;
    RecordingBattleState& operator=(const RecordingBattleState&) = delete;

    struct WallLine {
        float gateX = 0.0f;
        float gateZ = 0.0f;
        float forwardX = 0.0f;
        float forwardZ = -1.0f;
    };

    int32_t tick = 0;
    std::map<int32_t, TypedReference<Game3DModel>> heroes;
    float budget = 0.0f;
    std::map<int32_t, WallLine> castles;
    std::vector<std::string> calls;

    int32_t secondTick() override { return tick; }
    Game3DModel* findHeroOfPlayer(int32_t player) override {
        auto it = heroes.find(player);
        return it == heroes.end() ? nullptr : it->second.get();
    }
    float flyByBudget() override { return budget; }
    void spendFlyByBudget(float amount) override {
        budget -= amount;
        calls.push_back("spendFlyBy " + RecordingGameEffects::num(amount));
    }
    bool hasTeamCastle(int32_t team) override { return castles.count(team) > 0; }
    int32_t deadEnemies = 0;
    void addDeadEnemy() override { ++deadEnemies; }
    int32_t deadEnemyCount() override { return deadEnemies; }
    std::set<int32_t> fallenHeroes;
    bool isHeroFallen(int32_t heroId) override { return fallenHeroes.count(heroId) > 0; }
    int32_t getBehindWallTeam(Game3DModel* model, int32_t team, float margin) override {
        calls.push_back("behindWall " + std::to_string(team));
        if (!model || model->dead) return 0;
        return behindLine(model->x, model->z, margin, model->team != team ? team : Game3DModel::NO_TEAM);
    }
    int32_t getBehindWallTeamAt(float x, float y, float z, float margin) override {
        calls.push_back("behindWallAt");
        return behindLine(x, z, margin, Game3DModel::NO_TEAM);
    }
    // The queued navigation changes, handed over and emptied when taken.
    std::vector<int32_t> pendingZones;
    std::vector<int32_t> pendingLayers;
    void takePendingZoneChanges(std::vector<int32_t>& zones, std::vector<int32_t>& layers) override {
        zones.insert(zones.end(), pendingZones.begin(), pendingZones.end());
        layers.insert(layers.end(), pendingLayers.begin(), pendingLayers.end());
        pendingZones.clear();
        pendingLayers.clear();
    }

private:
    int32_t behindLine(float x, float z, float margin, int32_t widerTeam) const {
        for (const auto& [t, line] : castles) {
            const float m = margin + (t == widerTeam ? 90.0f : 0.0f);
            const float dx = x - (line.gateX + line.forwardX * m);
            const float dz = z - (line.gateZ + line.forwardZ * m);
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length == 0.0f || (line.forwardX * dx + line.forwardZ * dz) / length < 0.0f) return t;
        }
        return 0;
    }
};

// A label as the HUD made it, keeping what it was told.
class RecordingWorldLabel : public WorldLabel {
public:
    // "screen <kind> <text>" or "world <style>".
    std::string made;
    TypedReference<Game3DModel> model;
    float height = 0.0f;
    float nearFade = 0.0f;
    float farFade = 0.0f;
    std::string text;
    std::string icon;
    bool visible = true;
    float fade = 1.0f;
    bool released = false;
    std::vector<std::string> calls;

    void setText(const std::string& value) override {
        text = value;
        calls.push_back("setText " + value);
    }
    void setVisible(bool on) override {
        visible = on;
        calls.push_back(on ? "show" : "hide");
    }
    void setFade(float value) override {
        fade = value;
        calls.push_back("setFade " + RecordingGameEffects::num(value));
    }
    void setIcon(const std::string& frame) override {
        icon = frame;
        calls.push_back("setIcon " + frame);
    }
    void release() override {
        released = true;
        calls.push_back("release");
    }
};

// The battle's HUD: it owns the labels it makes (kept until it dies, so a
// test reads a released one); with makesLabels off it makes none.
class RecordingBattleHud : public IBattleHud {
public:
    RecordingBattleHud() { setBattleHud(this); }
    ~RecordingBattleHud() override { setBattleHud(nullptr); }
    RecordingBattleHud(const RecordingBattleHud&) = delete;
    RecordingBattleHud& operator=(const RecordingBattleHud&) = delete;

    bool makesLabels = true;
    std::vector<std::unique_ptr<RecordingWorldLabel>> labels;
    // The tutorial hints shown, in order, and the "Research" button's state.
    std::vector<int32_t> hints;
    bool researchGreen = false;
    void showTutorialHint(int32_t id, DisplayObject*) override { hints.push_back(id); }
    void setResearchButtonGreen(bool on) override { researchGreen = on; }
    // The unit types whose quick-build entry was refreshed, in order.
    std::vector<int32_t> quickBuildRefreshed;
    void refreshQuickBuildUnit(int32_t unitType) override { quickBuildRefreshed.push_back(unitType); }
    bool isResearchButtonGreen() override { return researchGreen; }

    // A health bar asked for, with the bar made (null with makesHealthBars off).
    struct HealthBarRequest {
        TypedReference<Game3DModel> model;
        int32_t colour = 0;
        std::string label;
        bool showAlways = false;
        float width = 0.0f;
        float height = 0.0f;
        float scale = 0.0f;
        ProgressBar* bar = nullptr;
    };
    // Bars in the landed look, green when the colour is -1; the caller's
    // display owns them.
    bool makesHealthBars = true;
    std::vector<HealthBarRequest> healthBars;

    ProgressBar* makeHealthBar(Game3DModel* model, int32_t colour, const std::string& label, bool showAlways,
                               float width, float height, float scale) override {
        HealthBarRequest request;
        request.model.reset(model);
        request.colour = colour;
        request.label = label;
        request.showAlways = showAlways;
        request.width = width;
        request.height = height;
        request.scale = scale;
        if (makesHealthBars) {
            request.bar = new ProgressBar(colour == -1 ? 0x00ff00 : colour, width, height, 0.0, 1.0, 1.0);
        }
        healthBars.push_back(request);
        return request.bar;
    }

    WorldLabel* makeScreenLabel(Game3DModel* model, ScreenLabelKind kind, const std::string& text,
                                float height) override {
        if (!makesLabels) return nullptr;
        RecordingWorldLabel* label = add(model);
        label->made = "screen " + std::to_string(static_cast<int32_t>(kind)) + " " + text;
        label->text = text;
        label->height = height;
        return label;
    }
    WorldLabel* makeWorldLabel(Game3DModel* model, const std::string& style, float heightOffset, float nearFade,
                               float farFade) override {
        if (!makesLabels) return nullptr;
        RecordingWorldLabel* label = add(model);
        label->made = "world " + style;
        label->height = heightOffset;
        label->nearFade = nearFade;
        label->farFade = farFade;
        return label;
    }

    // The panes and the flagged build: "refresh KIND UNIT", "quickBuildToFront 0|1".
    std::vector<std::string> paneCalls;
    void refreshOpenPanes(int32_t kind, int32_t changedUnitId) override {
        paneCalls.push_back("refresh " + std::to_string(kind) + " " + std::to_string(changedUnitId));
    }
    void setQuickBuildToFront(bool on) override { paneCalls.push_back(on ? "quickBuildToFront 1" : "quickBuildToFront 0"); }
    // The gold counter's frame (no controls: no counter).
    CounterFrame goldCounter;
    CounterFrame goldCounterPosition() override { return goldCounter; }

private:
    RecordingWorldLabel* add(Game3DModel* model) {
        labels.push_back(std::make_unique<RecordingWorldLabel>());
        labels.back()->model.reset(model);
        return labels.back().get();
    }
};

}  // namespace keld::test

#include "game/services/IPaneServices.h"

namespace keld::test {

// The panes' services with a set HUD row width, counting the questions.
class PaneServicesDouble : public IPaneServices {
public:
    float rowWidth = 480.0f;
    int rowWidthAsked = 0;
    float hudRowWidth() override {
        ++rowWidthAsked;
        return rowWidth;
    }
    std::vector<HeroData*> skillWindows;
    std::vector<Game3DModel*> equipWindows;
    void openSkillWindow(HeroData* hero) override { skillWindows.push_back(hero); }
    void openEquipWindow(Game3DModel* heroModel) override { equipWindows.push_back(heroModel); }
};

}  // namespace keld::test
