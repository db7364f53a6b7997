#include "framework/profile/GamePlayer.h"

#include <string>

#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Thread.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/DataManager.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"

namespace keld {

namespace {

const char* const kPlayerDataKey = "data";
const char* const kVsDataKey = "vsData";

struct PlayerModuleState {
    std::map<int32_t, GamePlayer::DictionaryEntry> dictionary;
    std::map<int32_t, int32_t> vsData;
    GamePlayer::SignInPause pause = &sleepSeconds;
};

PlayerModuleState& playerModule() {
    static auto* state = new PlayerModuleState;  // never destroyed
    return *state;
}

std::string playerCurrencyKey(const std::string& name) { return "currency" + name; }

std::string playerLoopsKey(const std::string& name) { return "currency" + name + ".loops"; }

std::string playerAchievementKey(int32_t id) { return "achievement" + std::to_string(id); }

// The registered currencies the group selects, in registration order.
template <class Visit>
void forPlayerCurrencies(int32_t group, Visit&& visit) {
    // A copy: a visit never registers, but the order must not move under it.
    const std::vector<std::string> names = GameCurrency::registrationOrder();
    for (const std::string& name : names) {
        GameCurrency* currency = GameCurrency::findCurrency(name);
        if (!currency || (group >= 0 && currency->group != group)) continue;
        visit(*currency);
    }
}

// One store write for the counters, or none more inside an open batch.
void savePlayerCountersInBatch(GamePlayer& player) {
    DataManager::beginBatch();
    player.saveCurrencyCounters(-1);
    DataManager::endBatch();
}

}  // namespace

GamePlayer::GamePlayer() {
    className_ = "GamePlayer";
    for (auto& [entryId, entry] : playerModule().dictionary) {
        const std::string key = "dictionaryData" + std::to_string(entryId);
        bindIntProperty(key + ".viewed", &entry.viewed, entry.viewed, PropertyFlags::Saved);
        bindIntProperty(key + ".unlocked", &entry.unlocked, entry.unlocked, PropertyFlags::Saved);
    }
    IGameNetwork* network = IGameNetwork::instance();
    signInNetwork_.reset(network);
    network->addEventListener(IGameNetwork::GAME_NETWORK_AUTHENTICATED,
                              SpecificFunctor<GamePlayer, Event*>(this, &GamePlayer::onSignedIn));
}

GamePlayer::~GamePlayer() {
    if (auto* network = signInNetwork_.as<IGameNetwork>()) {
        network->removeEventListener(IGameNetwork::GAME_NETWORK_AUTHENTICATED,
                                     SpecificFunctor<GamePlayer, Event*>(this, &GamePlayer::onSignedIn));
    }
}

GamePlayer* GamePlayer::current() { return dynamic_cast<GamePlayer*>(Profile::current()); }

void GamePlayer::onSignedIn(Event*) {
    IGameNetwork* network = IGameNetwork::instance();
    // A sign-in still pending does not count.
    if (!network->isServiceSupported() || !network->isAuthenticated(false)) return;
    for (const auto& [achievementId, achievement] : GameAchievement::registered()) {
        if (achievement->unlocked) network->reportAchievement(achievement->idName, 100.0f);
    }
    playerModule().pause(kSignInPauseSeconds);
}

// --- Tutorial ------------------------------------------------------------------

bool GamePlayer::completeTutorialStep(int step, bool force) {
    std::map<int, int32_t>& flags = tutorialFlags();
    auto it = flags.find(step);
    if (it == flags.end() || it->second == 1) return false;
    if (!force && IGameNetwork::instance()->isInMatch()) return false;
    // Through the bound property, so its listeners hear of it.
    setIntProperty("tutorial" + std::to_string(step), 1);
    return true;
}

// --- Save and load -------------------------------------------------------------

bool GamePlayer::save() {
    if (currentPlayerName().empty()) return false;
    selectDataSection();
    DataManager::beginBatch();
    const bool stored = DataManager::setValue(kPlayerDataKey, serializeProperties());
    saveCurrencyCounters(-1);
    saveAchievements();
    const std::vector<GameLevel*> levels = GameLevel::allLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string text = levels[i]->serializeProperties();
        if (!text.empty()) DataManager::setValue("level" + std::to_string(i), text);
    }
    saveVsData();
    DataManager::endBatch();
    applySoundSettings();
    return stored;
}

bool GamePlayer::load() {
    selectDataSection();
    // Back to the defaults first: nothing of the previous player may reach
    // this one's section on the next save.
    resetProperties();
    setStringProperty("name", currentPlayerName());
    // No music-player switch on this machine.
    setIntProperty("iPodEnabled", 0);
    setStringProperty("playerId", deviceFacts().deviceId + std::to_string(serverNow()));
    resetCurrencyCounters(-1);
    GameLevel::resetAll();
    GameAchievement::lockAll();
    vsData().clear();

    // Read from the player's section by name: a listener of the steps above
    // may have made another section current.
    const std::string section = sectionOf(currentPlayerName());
    const std::string data = DataManager::getValue(kPlayerDataKey, section);
    bool intact = false;
    if (!data.empty()) {
        loadCurrencyCounters(-1);
        loadAchievements();
        const std::vector<GameLevel*> levels = GameLevel::allLevels();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const std::string key = "level" + std::to_string(i);
            const std::string text = DataManager::getValue(key, section);
            if (!text.empty() && checkSavedValue(key, text, section, levels[i]->isSavedTextIntact(text)))
                levels[i]->deserializeProperties(text);
        }
        loadVsData(section);
        intact = readSavedData(data, section);
    }

    applySoundSettings();
    // The stored settings' check and the bindings' repair, as every profile.
    runExtensionLoadSteps();
    ICloud* cloud = ICloud::getInstance();
    cloud->setAutoUpload(iCloudAutomatic != 0);
    cloud->setAutoDownload(iCloudAutomatic != 0);
    applyGraphicsOptions();
    return intact;
}

// --- Achievements ----------------------------------------------------------------

void GamePlayer::saveAchievements() {
    selectDataSection();
    for (const auto& [achievementId, achievement] : GameAchievement::registered()) {
        DataManager::setInt(playerAchievementKey(achievementId), achievement->unlocked);
    }
}

void GamePlayer::loadAchievements() {
    selectDataSection();
    for (const auto& [achievementId, achievement] : GameAchievement::registered()) {
        DataManager::readInt(playerAchievementKey(achievementId), &achievement->unlocked);
    }
}

void GamePlayer::markAchievementUnlocked(int32_t id) {
    selectDataSection();
    GameAchievement::unlockById(id);
    DataManager::setBool(playerAchievementKey(id), true);
}

// --- Currency counters ---------------------------------------------------------------

void GamePlayer::resetCurrencyCounters(int32_t group) {
    // The chunks too: a player loaded without a save starts from nothing.
    forPlayerCurrencies(group, [](GameCurrency& c) {
        c.ownLow = 0;
        c.ownChunks = 0;
    });
}

void GamePlayer::loadCurrencyCounters(int32_t group) {
    selectDataSection();
    forPlayerCurrencies(group, [](GameCurrency& c) {
        DataManager::readInt(playerCurrencyKey(c.name), &c.ownLow);
        DataManager::readInt(playerLoopsKey(c.name), &c.ownChunks);
    });
}

void GamePlayer::saveCurrencyCounters(int32_t group) {
    selectDataSection();
    forPlayerCurrencies(group, [](GameCurrency& c) {
        DataManager::setInt(playerCurrencyKey(c.name), c.ownLow);
        DataManager::setInt(playerLoopsKey(c.name), c.ownChunks);
    });
}

void GamePlayer::addCurrency(std::string_view name, int32_t amount) {
    GameCurrency::addAmount(name, amount, GameCurrency::CURRENT_WALLET);
    savePlayerCountersInBatch(*this);
}

bool GamePlayer::spendCurrency(std::string_view name, int32_t amount) {
    if (!GameCurrency::spendAmount(name, amount, GameCurrency::CURRENT_WALLET)) return false;
    savePlayerCountersInBatch(*this);
    return true;
}

bool GamePlayer::spend(const GameCurrencyAmount* price) {
    if (!GameCurrency::spend(price, GameCurrency::CURRENT_WALLET)) return false;
    savePlayerCountersInBatch(*this);
    return true;
}

// --- Process-wide data -----------------------------------------------------------------

std::map<int32_t, GamePlayer::DictionaryEntry>& GamePlayer::dictionaryRegistry() { return playerModule().dictionary; }

std::map<int32_t, int32_t>& GamePlayer::vsData() { return playerModule().vsData; }

void GamePlayer::setSignInPause(SignInPause pause) { playerModule().pause = pause ? pause : &sleepSeconds; }

void GamePlayer::saveVsData() {
    const std::map<int32_t, int32_t>& data = vsData();
    // An empty map leaves what the store holds.
    if (data.empty()) return;
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : data) texts.emplace(std::to_string(key), std::to_string(value));
    selectDataSection();
    DataManager::setValue(kVsDataKey, packStringMap(texts));
}

void GamePlayer::loadVsData(const std::string& section) {
    std::map<int32_t, int32_t>& data = vsData();
    data.clear();
    const std::string packed = DataManager::getValue(kVsDataKey, section);
    if (packed.empty()) return;
    // Numbers as atoi reads them, saturating instead of overflowing.
    for (const auto& [key, value] : unpackStringMap(packed)) data[toInt(key)] = toInt(value);
}

}  // namespace keld
