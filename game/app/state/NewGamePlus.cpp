#include "game/app/state/NewGamePlus.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "framework/stats/IStats.h"
#include "game/app/state/CampaignDays.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/heroes/HeroData.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace new_game_plus {

constexpr char kBuffSource[] = "newGamePlusBuff";
constexpr char kLabel[] = "New Game+";

bool eligible(const Level& level) {
    return !level.isEndless && level.type != Level::kCoop && level.type != Level::kVersus &&
           level.type != Level::kArena;
}

// A hero's state of the last level won: 0 never, 1 on Normal.
int32_t finalWinState(const HeroData& hero) {
    const auto it = hero.levelCompletion.find(HeroData::kExtraLevel);
    return it == hero.levelCompletion.end() ? 0 : it->second;
}

}  // namespace new_game_plus
}  // namespace

int32_t difficultyInForce() {
    const GameGlobals& g = gameGlobals();
    return g.isNetworkBattle ? kNormalDifficulty : g.difficulty;
}

int32_t newGamePlusCountInForce() {
    const GameGlobals& g = gameGlobals();
    return g.isNetworkBattle ? 0 : g.newGamePlusCount;
}

int32_t newGamePlusBuffTeam() {
    const GameGlobals& g = gameGlobals();
    return g.isNetworkBattle ? IGameState::kNoBuffTeam : g.playerTeam;
}

bool isNewGamePlusEligibleLevel() {
    const Level* level = getCurrentLevel();
    return level && new_game_plus::eligible(*level);
}

bool isNewGamePlusBuffActive(const Level* level) {
    if (newGamePlusCountInForce() < 1) return false;
    if (!level) level = getCurrentLevel();
    return level && new_game_plus::eligible(*level);
}

float getNewGamePlusMultiplier(int32_t, std::string_view statKey) {
    return newGamePlusFactorAt(newGamePlusCountInForce(), statKey);
}

float newGamePlusFactorAt(int32_t count, std::string_view statKey) {
    if (count < 1) return 1.0f;
    if (statKey == "hpStat") return 1.0f + 0.5f * static_cast<float>(count);
    if (statKey == "damageStat") return 1.0f + 0.25f * static_cast<float>(count);
    return 1.0f;
}

void applyNewGamePlusBuff(IStats* combatant) {
    if (!combatant) return;
    for (const char* stat : {"hpStat", "damageStat"}) {
        combatant->addStatModification(new_game_plus::kBuffSource, stat, true, -1, getNewGamePlusMultiplier(0, stat),
                                       -1.0f);
    }
}

std::string getNewGamePlusLabel(int32_t offset) {
    const int64_t n = static_cast<int64_t>(gameGlobals().newGamePlusCount) + offset;
    return n < 2 ? std::string(new_game_plus::kLabel) : new_game_plus::kLabel + std::to_string(n);
}

bool canStartNewGamePlus() {
    const GameGlobals& g = gameGlobals();
    if (g.newGamePlusCount >= kMaxNewGamePlusCycles) return false;
    if (!isEnemyKeepCaptured()) return false;
    bool anyWin = false;
    for (const HeroData* hero : g.heroList) {
        if (!hero) continue;
        const int32_t state = new_game_plus::finalWinState(*hero);
        if (state == 1) return true;
        anyWin = anyWin || state != 0;
    }
    return !anyWin;
}

bool requireNormalDifficulty(const std::string& featureName) {
    if (gameGlobals().difficulty != kEasyDifficulty) return true;
    closeAllWindows();
    showAlert(featureName + " is not available while Easy difficulty is enabled, change to Normal difficulty to play!");
    return false;
}

void startNewGamePlusBattle() {
    Player* player = gameGlobals().currentPlayer.as<Player>();
    if (!player) return;
    player->startNewGamePlus();
    if (KeldApplication* application = KeldApplication::current()) application->setState(kNewGamePlusBattleState);
}

}  // namespace keld
