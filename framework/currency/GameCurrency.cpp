#include "framework/currency/GameCurrency.h"

#include <algorithm>
#include <utility>

#include "engine/display/DisplayObject.h"
#include "framework/currency/CurrencyLabels.h"

namespace keld {

namespace {

struct CurrencyModuleState {
    std::map<std::string, GameCurrency*, std::less<>> registry;
    std::vector<std::string> order;
    std::map<int32_t, GameCurrencyAmount*> wallets;
    GameCurrencyAmount* current = nullptr;
    std::map<std::string, GameCurrencyAmount*, std::less<>> rewards;
};

CurrencyModuleState& currencyModule() {
    static auto* state = new CurrencyModuleState;  // never destroyed
    return *state;
}

enum class CurrencyChange { Set, Add, Subtract };

void changeOwnCounter(GameCurrency& currency, CurrencyChange change, int64_t value) {
    switch (change) {
        case CurrencyChange::Set: currency.setOwnCounter(value); break;
        case CurrencyChange::Add:
            currency.setOwnCounter(currencySaturatingAdd(currency.ownCounter(), value));
            break;
        case CurrencyChange::Subtract:
            currency.setOwnCounter(currencySaturatingSubtract(currency.ownCounter(), value));
            break;
    }
}

void changeWallet(GameCurrencyAmount& wallet, CurrencyChange change, std::string_view name, int64_t value) {
    switch (change) {
        case CurrencyChange::Set: wallet.setAmount(name, value); break;
        case CurrencyChange::Add: wallet.addAmount(name, value); break;
        case CurrencyChange::Subtract: wallet.subtractAmount(name, value); break;
    }
}

// The wallet an owner of -1 or more means; null when there is none.
GameCurrencyAmount* targetWallet(int32_t owner) {
    CurrencyModuleState& state = currencyModule();
    if (owner < 0) return state.current;
    auto it = state.wallets.find(owner);
    return it == state.wallets.end() ? nullptr : it->second;
}

int64_t ownCounterOf(std::string_view name) {
    const GameCurrency* currency = GameCurrency::findCurrency(name);
    return currency ? currency->ownCounter() : 0;
}

void notifyCurrencyChanged() { GameCurrency::dispatcher().dispatchEvent(GameCurrency::CURRENCY_CHANGED); }

void changeByOwner(std::string_view name, int64_t value, int32_t owner, CurrencyChange change) {
    CurrencyModuleState& state = currencyModule();
    if (owner == GameCurrency::OWN_COUNTER) {
        if (GameCurrency* currency = GameCurrency::findCurrency(name)) changeOwnCounter(*currency, change, value);
        return;
    }
    if (owner == GameCurrency::ALL_WALLETS) {
        for (auto& [index, wallet] : state.wallets) changeWallet(*wallet, change, name, value);
        return;
    }
    if (GameCurrencyAmount* wallet = targetWallet(owner)) {
        changeWallet(*wallet, change, name, value);
        notifyCurrencyChanged();
        return;
    }
    if (GameCurrency* currency = GameCurrency::findCurrency(name)) {
        changeOwnCounter(*currency, change, value);
        notifyCurrencyChanged();
    }
}

void changeAmountByOwner(const GameCurrencyAmount* amount, int32_t owner, bool adding) {
    if (!amount) return;
    CurrencyModuleState& state = currencyModule();
    if (owner == GameCurrency::OWN_COUNTER) {
        for (const auto& [name, low] : amount->lowParts()) {
            changeByOwner(name, amount->getAmount(name), owner,
                          adding ? CurrencyChange::Add : CurrencyChange::Subtract);
        }
        return;
    }
    if (owner == GameCurrency::ALL_WALLETS) {
        for (auto& [index, wallet] : state.wallets) adding ? wallet->add(amount) : wallet->subtract(amount);
        return;
    }
    if (GameCurrencyAmount* wallet = targetWallet(owner)) {
        adding ? wallet->add(amount) : wallet->subtract(amount);
    } else {
        // Through the current wallet's owner code: the own counters here,
        // each currency with its own event.
        for (const auto& [name, low] : amount->lowParts()) {
            changeByOwner(name, amount->getAmount(name), GameCurrency::CURRENT_WALLET,
                          adding ? CurrencyChange::Add : CurrencyChange::Subtract);
        }
    }
    notifyCurrencyChanged();
}

// hasAmount in 64 bits, so that spending a large value is checked whole.
bool hasAmountOf(std::string_view name, int64_t value, int32_t owner) {
    CurrencyModuleState& state = currencyModule();
    if (owner == GameCurrency::OWN_COUNTER) return GameCurrency::freePurchases || ownCounterOf(name) >= value;
    if (owner == GameCurrency::ALL_WALLETS) {
        for (const auto& [index, wallet] : state.wallets) {
            if (!wallet->unlimited && wallet->getAmount(name) < value) return false;
        }
        return true;
    }
    if (GameCurrencyAmount* wallet = targetWallet(owner)) {
        return GameCurrency::freePurchases || wallet->unlimited || wallet->getAmount(name) >= value;
    }
    return GameCurrency::freePurchases || GameCurrency::getAmount(name, owner) >= value;
}

}  // namespace

GameCurrency::GameCurrency(std::string name, std::string displayName, std::string kind, std::string icon,
                           int64_t initialValue, int64_t maximum)
    : name(std::move(name)), displayName(std::move(displayName)), kind(std::move(kind)), icon(std::move(icon)),
      maximum(maximum) {
    className_ = "GameCurrency";
    setOwnCounter(initialValue);
}

GameCurrency::~GameCurrency() = default;

int64_t GameCurrency::ownCounter() const {
    return int64_t(ownLow) + int64_t(ownChunks) * GameCurrencyAmount::kChunkSize;
}

void GameCurrency::setOwnCounter(int64_t value) {
    if (maximum > 0 && value > maximum) value = maximum;
    value = std::clamp<int64_t>(value, minimum, GameCurrencyAmount::kLargestValue);
    splitCurrencyValue(value, ownLow, ownChunks);
}

EventDispatcher& GameCurrency::dispatcher() {
    static auto* events = new EventDispatcher;  // never destroyed
    return *events;
}

GameCurrency* GameCurrency::create(std::string_view name, std::string_view displayName, std::string_view kind,
                                   std::string_view icon, int64_t initialValue, int64_t maximum) {
    CurrencyModuleState& state = currencyModule();
    auto* currency = new GameCurrency(std::string(name), std::string(displayName), std::string(kind),
                                      std::string(icon), initialValue, maximum);
    if (auto it = state.registry.find(name); it != state.registry.end()) {
        it->second->destroy(true);
        state.registry.erase(it);
        state.order.erase(std::find(state.order.begin(), state.order.end(), name));
    }
    state.registry.emplace(currency->name, currency);
    state.order.push_back(currency->name);
    if (redeemRewards) installRedeemListener();
    return currency;
}

GameCurrency* GameCurrency::findCurrency(std::string_view name) {
    const CurrencyModuleState& state = currencyModule();
    auto it = state.registry.find(name);
    return it == state.registry.end() ? nullptr : it->second;
}

int64_t GameCurrency::getMaximum(std::string_view name) {
    const GameCurrency* currency = findCurrency(name);
    return currency ? currency->maximum : -1;
}

const std::vector<std::string>& GameCurrency::registrationOrder() { return currencyModule().order; }

int64_t GameCurrency::getAmount(std::string_view name, int32_t owner) {
    const CurrencyModuleState& state = currencyModule();
    if (owner == OWN_COUNTER) return ownCounterOf(name);
    if (owner == ALL_WALLETS) {
        int64_t sum = 0;
        for (const auto& [index, wallet] : state.wallets) sum = currencySaturatingAdd(sum, wallet->getAmount(name));
        return sum;
    }
    if (const GameCurrencyAmount* wallet = targetWallet(owner)) return wallet->getAmount(name);
    return ownCounterOf(name);
}

void GameCurrency::setAmount(std::string_view name, int64_t value, int32_t owner) {
    changeByOwner(name, value, owner, CurrencyChange::Set);
}

void GameCurrency::addAmount(std::string_view name, int64_t value, int32_t owner) {
    changeByOwner(name, value, owner, CurrencyChange::Add);
}

void GameCurrency::subtractAmount(std::string_view name, int64_t value, int32_t owner) {
    changeByOwner(name, value, owner, CurrencyChange::Subtract);
}

void GameCurrency::add(const GameCurrencyAmount* amount, int32_t owner) { changeAmountByOwner(amount, owner, true); }

void GameCurrency::subtract(const GameCurrencyAmount* amount, int32_t owner) {
    changeAmountByOwner(amount, owner, false);
}

bool GameCurrency::hasAmount(std::string_view name, int32_t value, int32_t owner) {
    return hasAmountOf(name, value, owner);
}

bool GameCurrency::canAfford(const GameCurrencyAmount* price, int32_t owner) {
    if (!price) return false;
    const CurrencyModuleState& state = currencyModule();
    if (owner == OWN_COUNTER) return freePurchases || price->isAffordable(OWN_COUNTER);
    if (owner == ALL_WALLETS) {
        for (const auto& [index, wallet] : state.wallets) {
            if (!wallet->covers(price)) return false;
        }
        return true;
    }
    if (const GameCurrencyAmount* wallet = targetWallet(owner)) return freePurchases || wallet->covers(price);
    return freePurchases || price->isAffordable(owner);
}

bool GameCurrency::spendAmount(std::string_view name, int64_t value, int32_t owner) {
    CurrencyModuleState& state = currencyModule();
    if (!hasAmountOf(name, value, owner)) return false;
    if (owner == ALL_WALLETS) {
        for (auto& [index, wallet] : state.wallets) wallet->subtractAmount(name, value);
        notifyCurrencyChanged();
        return true;
    }
    if (!freePurchases) subtractAmount(name, value, owner);
    return true;
}

bool GameCurrency::spend(const GameCurrencyAmount* price, int32_t owner) {
    if (!price) return false;
    CurrencyModuleState& state = currencyModule();
    if (owner == ALL_WALLETS) {
        for (const auto& [index, wallet] : state.wallets) {
            if (!wallet->covers(price)) return false;
        }
        for (auto& [index, wallet] : state.wallets) wallet->subtract(price);
        notifyCurrencyChanged();
        return true;
    }
    if (!canAfford(price, owner)) return false;
    if (!freePurchases) subtract(price, owner);
    return true;
}

void GameCurrency::setWallet(int32_t index, const GameCurrencyAmount* source) {
    CurrencyModuleState& state = currencyModule();
    auto it = state.wallets.find(index);
    if (it != state.wallets.end() && it->second) {
        // A wallet given to itself stays as it is.
        if (!source || source == it->second) return;
        it->second->clear();
        it->second->add(source);
        return;
    }
    auto* wallet = new GameCurrencyAmount();
    wallet->add(source);
    state.wallets[index] = wallet;
}

GameCurrencyAmount* GameCurrency::getWallet(int32_t index) {
    const CurrencyModuleState& state = currencyModule();
    auto it = state.wallets.find(index);
    return it == state.wallets.end() ? nullptr : it->second;
}

GameCurrencyAmount* GameCurrency::currentWallet() { return currencyModule().current; }

void GameCurrency::setCurrentWallet(int32_t index) {
    currencyModule().current = getWallet(index);
    currentWalletIndex = index;
}

void GameCurrency::clearWallets() {
    CurrencyModuleState& state = currencyModule();
    for (auto& [index, wallet] : state.wallets) {
        if (wallet) wallet->destroy(true);
    }
    state.wallets.clear();
    state.current = nullptr;
    currentWalletIndex = -1;
}

void GameCurrency::registerProductReward(std::string_view productId, std::string_view name, int64_t value) {
    CurrencyModuleState& state = currencyModule();
    auto it = state.rewards.find(productId);
    if (it == state.rewards.end()) it = state.rewards.emplace(std::string(productId), new GameCurrencyAmount()).first;
    it->second->addAmount(name, value);
}

GameCurrencyAmount* GameCurrency::getProductReward(std::string_view productId) {
    const CurrencyModuleState& state = currencyModule();
    auto it = state.rewards.find(productId);
    return it == state.rewards.end() ? nullptr : it->second;
}

void GameCurrency::grantProductReward(std::string_view productId, int32_t owner) {
    if (const GameCurrencyAmount* reward = getProductReward(productId)) add(reward, owner);
}

void GameCurrency::writeWalletToLabel(DisplayObject* container, std::string& fontName, int32_t fontSize,
                                      int32_t textColor, bool showZero, bool showIcons, const std::string& prefix,
                                      float iconOffsetX, float iconOffsetY, float iconGap, int32_t group) {
    if (const GameCurrencyAmount* wallet = currentWallet()) {
        wallet->writeToLabel(container, fontName, fontSize, textColor, showZero, showIcons, prefix, iconOffsetX,
                             iconOffsetY, iconGap, group);
        return;
    }
    if (fontName.empty()) fontName = CurrencyLabelStyle::kDefaultFont;
    if (!container) return;
    container->destroyAllChildren();
    const CurrencyLabelStyle style{fontName, fontSize, textColor, showIcons, prefix, iconOffsetX, iconOffsetY, iconGap};
    for (const std::string& name : registrationOrder()) {
        const GameCurrency* currency = findCurrency(name);
        if (!currency || (group >= 0 && currency->group != group)) continue;
        const int64_t value = currency->ownCounter();
        if (value <= 0 && !showZero) continue;
        addCurrencyBox(container, *currency, value, style);
    }
}

void GameCurrency::resetModule() {
    CurrencyModuleState& state = currencyModule();
    clearWallets();
    for (auto& [name, currency] : state.registry) currency->destroy(true);
    state.registry.clear();
    state.order.clear();
    for (auto& [id, reward] : state.rewards) reward->destroy(true);
    state.rewards.clear();
    freePurchases = false;
    redeemRewards = true;
    thousandsSeparators = true;
    removeRedeemListener();
}

}  // namespace keld
