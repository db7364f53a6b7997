#pragma once
// What the game's records ask of the global game state: the content
// registry and the teams' own copies, the battle and test-mode flags, the
// profile's values, the hero list, names, crystals and the texts and
// numbers the whole game shares. The game application installs its own;
// until then the default answers with nothing (null, 0, false, empty).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class DisplayObject;
class Equipment;
class Game3DModel;
class GameCurrencyAmount;
class GameTeam;
class HeroData;
class MapLandData;
class MapReward;
class SVData;
class SVModel;

// One stat buff of the level being played: a factor (multiplicative) or an
// amount added.
struct LevelStatBuff {
    std::string stat;
    bool multiplicative = false;
    float value = 0.0f;
};

// A unit kind's introduction card: its name, its text and how far it has
// been introduced (0 not shown, 1 shown in this battle, 2 introduced).
struct IntroCard {
    std::string name;
    std::string text;
    int32_t state = 0;
};

// A reward that a held map land grants; kind 3 discounts the unit type held
// in targetValue by the fraction in amount.
struct ActiveMapReward {
    int32_t kind = 0;
    float targetValue = 0.0f;
    float amount = 0.0f;
};

class IGameState {
public:
    virtual ~IGameState() = default;

    // The registry's record of the id, or null.
    virtual SVData* getDataById(int32_t id) { return nullptr; }
    // Every record of the registry by id, ascending.
    virtual const std::map<int32_t, SVData*>& contentRegistry() {
        static const std::map<int32_t, SVData*> none;
        return none;
    }
    // The team's own copy of a record; ids from 200000 up index the hero list.
    virtual SVData* getTeamData(int32_t team, int32_t id) { return nullptr; }
    virtual GameTeam* getTeam(int32_t number) { return nullptr; }
    // The numbers of the team table's teams, ascending.
    virtual std::vector<int32_t> teamNumbers() { return {}; }
    // The player on whose behalf a unit is being built, around its spawn; 0 none.
    virtual int32_t spawningPlayer() { return 0; }
    // Adds the combatant's contribution to its team's shared stats and marks
    // it registered (its currencyIncomeRegistered); the default adds nothing
    // and leaves the mark clear, so nothing is taken off again.
    virtual void registerTeamContribution(SVModel* model) {}
    virtual bool isInBattle() { return false; }
    virtual bool freePurchaseSwitch() { return false; }
    virtual int32_t localTeam() { return 0; }
    // 0 single player, 1 co-op, 2 versus.
    virtual int32_t multiplayerMode() { return 0; }
    virtual std::vector<ActiveMapReward> activeMapRewards() { return {}; }
    virtual bool isUnitBlockedForTeam(int32_t unitType, int32_t team) { return false; }
    virtual bool isTechBlockedForTeam(int32_t techId, int32_t team) { return false; }
    // The player has the record bought automatically whenever it can be.
    virtual bool isAutoBuyEnabled(int32_t team, int32_t recordId, int32_t player) { return false; }
    // A saved int of the profile: "newGamePlusCount", "difficulty",
    // "mainMissionIndex", "effectsSetting"; 0 when unknown.
    virtual int32_t profileInt(std::string_view key) { return 0; }
    // The player's heroes in list order; not owned.
    virtual std::vector<HeroData*> heroList() { return {}; }
    // A name of the type's list drawn from the local stream; with the flag,
    // names of the heroes in the list are left out.
    virtual std::string getRandomHeroName(int32_t heroType, bool leaveOutUsed) { return {}; }
    virtual void addCrystals(int64_t amount, bool asLastReward) {}
    // The text of one stat modification (kind 1 multiplies).
    virtual std::string getStatModificationText(std::string_view stat, int32_t kind, bool display, float value) {
        return {};
    }
    virtual int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) { return 0; }
    virtual std::string getRaceName(int32_t race) { return {}; }
    virtual std::string getHeroClassName(int32_t discipline) { return {}; }
    // Cumulative experience to reach the level on the curve (1 default, 2 the
    // doubled one); 0 for a level of 0 or less.
    virtual int64_t getExperienceForLevel(int32_t level, int32_t curve) { return 0; }
    // The terrain type of the current map land (4 snow); 0 without one.
    virtual int32_t currentTerrainType() { return 0; }
    // The selected hero's record, or null.
    virtual HeroData* getSelectedHeroData() { return nullptr; }
    // The level of the hero of the team's player (the same answer on every
    // device of a match); 0 without one.
    virtual int32_t sideHeroLevel(int32_t team) { return 0; }

    // --- Damage intake and death -------------------------------------------
    // What a combatant's intake reads may not depend on which device runs it:
    // in a network battle every device answers alike (no New Game+ team,
    // count 0), never from its own profile.
    // The game mode: 2 versus, 3 to 5 around the player's hero, 5 the arena.
    virtual int32_t battleMode() { return 0; }
    // A battle of a network match (co-op or versus).
    virtual bool isNetworkBattle() { return false; }
    // The profile's count outside a match, 0 in a network battle.
    virtual int32_t newGamePlusCount() { return 0; }
    virtual bool isNewGamePlusBuffActive() { return false; }
    // The team the New Game+ and difficulty factors apply to: the local team
    // outside a match, none (-1000) in a network battle.
    virtual int32_t newGamePlusBuffTeam() { return kNoBuffTeam; }
    // Takes the combatant's contribution off its team's shared stats and its
    // owner player's and clears its mark (currencyIncomeRegistered); the
    // default takes nothing off and leaves the mark, so the combatant's
    // destruction still settles it.
    virtual void withdrawTeamContribution(SVModel* model) {}

    static constexpr int32_t kNoBuffTeam = -1000;

    // --- World objects ------------------------------------------------------
    // The arena's round counter: one more for each round won (0 outside it).
    virtual int32_t arenaRound() { return 0; }
    // Enemies of the current arena round still to be beaten.
    virtual int32_t arenaEnemiesLeft() { return 0; }
    virtual void setArenaEnemiesLeft(int32_t count) {}

    // --- The combatant's per-frame update ---------------------------------
    // The current map land (6000 the player's castle land); 0 without one.
    virtual int32_t currentLandId() { return 0; }
    virtual bool currentLandCleared() { return false; }
    // The team holding the land's castle, the same on every device: the
    // local team on the player's lands outside a match, the land record's
    // owner on the match lands; 0 when none.
    virtual int32_t landOwnerTeam(int32_t land) { return 0; }
    // The campaign's stage; 0 before the first.
    virtual int32_t campaignStage() { return 0; }
    // The update counter at the last intrusion behind a castle wall.
    virtual void setLastIntrusionTime(int32_t updateCount) {}

    // --- Buildings -------------------------------------------------------------
    // Buffs a building of newGamePlusBuffTeam() while isNewGamePlusBuffActive().
    virtual void applyNewGamePlusBuff(SVModel* model) {}
    // The battle's game-wide flag that locks every side gate.
    virtual bool sideGatesLocked() { return false; }
    // The current map land's side: 0 the player's castle, 1 an enemy
    // stronghold; -1 without a land.
    virtual int32_t currentLandSide() { return -1; }
    // The castle mission reached (the tutorial's count); 0 before the first.
    virtual int32_t castleMission() { return 0; }
    // The current level's lighting kind (3 the night levels); 0 without one.
    virtual int32_t levelLightingKind() { return 0; }
    // --- The players' team actions ------------------------------------------
    // Switches the automatic buying of the unit type on the team for the
    // player; false when refused (nothing changes then).
    virtual bool toggleAutoBuy(int32_t team, int32_t unitType, int32_t player) { return false; }

    // --- Castle NPCs: the profile's inventory, rarities, replay, saving ------
    // True when the inventory took the item (it owns it from then on); the
    // default has none and the caller keeps it.
    virtual bool addEquipmentToInventory(Equipment* item) { return false; }
    // The rarity's display name and 0xRRGGBB colour (1 common ... 6).
    virtual std::string getRarityName(int32_t rarity) { return {}; }
    virtual int32_t getRarityColor(int32_t rarity) { return 0xFFFFFF; }
    // The next battle replays a completed land (its rewards and return differ).
    virtual void setReplaying(bool on) {}
    virtual bool isReplaying() { return false; }
    // The race of the player's selected hero (0 human); 0 without one.
    virtual int32_t playerHeroRace() { return 0; }
    // Writes the current profile.
    virtual void saveProfile() {}

    // --- Units entering the battle --------------------------------------------
    // The hero of the team's player (GameTeam::Player::hero), or null.
    virtual Game3DModel* getPlayerHero(int32_t team, int32_t player) { return nullptr; }
    // The computer's attacking team of the battle; 0 without one.
    virtual int32_t enemyTeam() { return 0; }
    // In an online versus match: the local player's selected hero's level
    // and the opponent's received at match start; false outside one.
    virtual bool versusHeroLevels(int32_t& ownLevel, int32_t& opponentLevel) { return false; }
    // The campaign scales enemies to the main mission's progress.
    virtual bool levelScalingOn() { return false; }
    // The level number of the current main mission; the number of the level
    // being played; that level's stat buffs, in the level's order.
    virtual int32_t getCurrentMissionLevel() { return 0; }
    virtual int32_t currentLevelNumber() { return 0; }
    virtual std::vector<LevelStatBuff> levelStatBuffs() { return {}; }
    // The current map land's mode (1 a land without the castle approach).
    virtual int32_t mapLandMode() { return 0; }
    // The game's graphics detail level (0 lowest).
    virtual int32_t graphicsDetail() { return 0; }
    // The introduction card of the unit type (held by the game state, which
    // keeps the state written through it), or null for a type without one.
    virtual IntroCard* introCard(int32_t unitType) { return nullptr; }
    // True while the game holds introduction cards back.
    virtual bool introCardsHeldBack() { return false; }

    // --- Spawn points ------------------------------------------------------------
    // Entry `index` of the player's hero list as the match shared it, the
    // same record on every device (outside a match the profile's own list);
    // null when the player has no such list or no such entry.
    virtual HeroData* playerHeroRecord(int32_t player, int32_t index) { return nullptr; }
    // A new hero combatant of the record's race, set up from the record; with
    // equip it wears copies of the items the hero wears, and with preview too
    // the record's battleTime is set to 0.01 first (it counts as summoned).
    // Either way a battle combatant (not a Hero(race, true) preview), not
    // yet in any world; null when the game makes none.
    virtual SVModel* createHeroModel(HeroData* hero, bool equip, bool preview) { return nullptr; }

    // --- Campaign notices and speech ---------------------------------------------
    // Queues a short notification, shown outside battle.
    virtual void pushGlobalMessage(const std::string& text) {}
    // The current map land's kind: 0 the player's castle, 1 the enemy keep,
    // 2 an outpost; -1 without one.
    virtual int32_t currentLandKind() { return -1; }
    virtual bool currentLandUnderAttack() { return false; }
    // The current main mission's level is the endless defence.
    virtual bool isCurrentMissionEndless() { return false; }

    // --- Campaign days ---------------------------------------------------------
    // The land whose battle is being or was last played; null when none is.
    virtual MapLandData* currentMapLand() { return nullptr; }
    // The land of the id becomes current (null when there is none) and the old
    // one previous; a land mirroring the castle takes copies of its buildings.
    virtual MapLandData* setCurrentMapLand(int32_t id) { return nullptr; }
    // The castle's attack arrives today (outside free purchases and the
    // endless defence).
    virtual bool isCastleAttackDue() { return false; }
    // Held outposts and keeps over all shown outposts and keeps; 0 with none.
    virtual float getConquestRatio() { return 0.0f; }
    // Days the castle attack waits before it may start again.
    virtual int32_t mainMissionDelay() { return 0; }
    virtual void setMainMissionDelay(int32_t days) {}
    virtual void setMainMissionLosses(int32_t losses) {}
    // The battle just played was won.
    virtual bool lastBattleWon() { return false; }
    // Crystals for winning a battle on the current land.
    virtual int32_t getLandBattleCrystalReward() { return 0; }
    // Adds to the battle's crystal tally (the crystals shown at its end).
    virtual void addToCrystalTally(int32_t amount) {}
    // Treasures found on the lands this day.
    virtual int32_t treasuresFoundToday() { return 0; }
    virtual void addTreasureFound(int32_t count) {}
    // The list of rewards in force (the land keeps owning them).
    virtual void addActiveMapReward(MapReward* reward) {}
    virtual void removeActiveMapReward(MapReward* reward) {}
    // Queues a long message, shown in the big-message window.
    virtual void pushStoryMessage(const std::string& text) {}
    // A sound file the HUD plays once, however often it is added.
    virtual void addNotificationSound(const std::string& name) {}
    // Starts the next attack on the castle when the campaign allows; true
    // when it started one.
    virtual bool tryStartCastleAttack() { return false; }
    // Held, shown outposts with an attack under way; with the flag, the
    // castle too when its attack is under way outside the endless defence.
    virtual int32_t countLandsUnderAttack(bool withCastle) { return 0; }
    // Held, shown outposts.
    virtual int32_t countHeldOutposts() { return 0; }
    // One of the held, shown outposts (with an attack at least `minimum`
    // days off), drawn from the local stream; null when there is none.
    virtual MapLandData* getRandomHeldOutpost() { return nullptr; }
    virtual MapLandData* getRandomAttackedOutpost(int32_t minimum) { return nullptr; }

    // --- The game's windows ------------------------------------------------------
    // A game window opening over the battle: every other child of the battle
    // controls is hidden (visibility counter down) and the top layer's
    // messages fade out; nothing without controls.
    virtual void hideControlsForWindow(DisplayObject* window) {}
    // The reverse, with the messages faded too; once no engine window is open,
    // the registered tutorial cues show their messages again.
    virtual void showControlsAfterWindow(DisplayObject* window) {}
    // Writes the amount (null: the current wallet, limited to the style's
    // currency) into the label in the currency text style.
    virtual void showCurrencyAmount(DisplayObject* label, const std::string& style, const GameCurrencyAmount* amount) {
    }
    // A window going away: the top layer takes its menu effect back when the
    // window holds it.
    virtual void reclaimMenuEffect(DisplayObject* window) {}

    // --- Panes over the battle's 3D world -----------------------------------------
    // A pane (with its overlay, or null) the top layer keeps touches for while
    // it is shown; unregistered when it goes.
    virtual void registerEnvironmentPane(DisplayObject* pane, DisplayObject* overlay) {}
    virtual void unregisterEnvironmentPane(DisplayObject* pane) {}

    // --- Prices ------------------------------------------------------------------
    // Tells the player a price is out of reach ("Can't afford that!"); the
    // amount (or null) names what was asked.
    virtual void showCantAfford(const GameCurrencyAmount* amount) {}

    // --- Tutorial ------------------------------------------------------------------
    // A tutorial message or focus is on screen.
    virtual bool isTutorialShowing() { return false; }
};

// The installed state, or the do-nothing default.
IGameState& gameState();
// The caller keeps ownership; null restores the default.
void setGameState(IGameState* state);

}  // namespace keld
