#include <cctype>
#include <string>
#include <string_view>

#include "engine/data/DataManager.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/Level.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace player_save {

constexpr std::string_view kItemPrefix = "equipment";

// "equipment" followed by decimal digits only: the numbered item keys, not
// other keys that merely share the prefix. A key the coming save rewrites
// (its plain number below the item count) is left to be overwritten.
bool isStaleItemKey(std::string_view key, size_t itemCount) {
    if (key.size() <= kItemPrefix.size() || key.substr(0, kItemPrefix.size()) != kItemPrefix) return false;
    const std::string_view digits = key.substr(kItemPrefix.size());
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (digits.size() > 1 && digits[0] == '0') return true;
    if (digits.size() > 9) return true;
    return std::stoul(std::string(digits)) >= itemCount;
}

// Closes the batch and puts the wallet back on every way out.
struct SaveScope {
    int32_t wallet = GameCurrency::currentWalletIndex;
    SaveScope() {
        DataManager::beginBatch();
        GameCurrency::setCurrentWallet(-1);
    }
    ~SaveScope() {
        GameCurrency::setCurrentWallet(wallet);
        DataManager::endBatch();
    }
};

}  // namespace player_save
}  // namespace

bool Player::save() {
    // The guest's section is never written: numbered keys without a player
    // would land in whatever section happens to be current.
    if (currentPlayerName().empty()) return false;
    player_save::SaveScope scope;
    GameGlobals& g = gameGlobals();
    g.lastSelectedMap = GameGlobals::kPlayerCastleLand;
    Level* mission = getCurrentMissionLevel();
    g.lastSelectedLevel = mission ? mission->type : 0;
    for (const auto& [id, record] : g.contentRegistry) record->updateSaveString();

    const bool written = GamePlayer::save();
    const std::string section = sectionOf(currentPlayerName());
    for (size_t i = 0; i < g.heroList.size(); ++i) {
        DataManager::setValue("hero" + std::to_string(i), g.heroList[i]->serializeProperties(), section);
    }
    DataManager::setSection(section);
    for (const std::string& key : DataManager::getKeys(section, player_save::kItemPrefix)) {
        if (player_save::isStaleItemKey(key, g.inventory.size())) DataManager::eraseSection(key, false);
    }
    for (size_t i = 0; i < g.inventory.size(); ++i) {
        DataManager::setValue(std::string(player_save::kItemPrefix) + std::to_string(i),
                              g.inventory[i]->serializeProperties(), section);
    }
    return written;
}

}  // namespace keld
