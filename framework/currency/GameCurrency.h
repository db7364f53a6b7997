#pragma once
// The money of the game: the registry of currencies, each with a counter of
// its own, the wallets of a battle's teams and players, the rewards of store
// products and the redeem listener. Every operation that takes an owner
// reads it as:
//   OWN_COUNTER (-3)     the currency's own counter
//   ALL_WALLETS (-2)     every wallet (reads: the sum over all wallets)
//   CURRENT_WALLET (-1)  the current wallet, or the own counter when none is
//                        current; any other negative means the same
//   0 or more            the wallet of that index, or the own counter when
//                        there is none
// Walks go by currency name, registration order or wallet index, never by
// address. CURRENCY_CHANGED listeners are presentation only. The module
// state is made on first use and lives for the process. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrencyAmount.h"

namespace keld {

class DisplayObject;
class Event;

class GameCurrency : public Object {
public:
    static constexpr int32_t OWN_COUNTER = -3;
    static constexpr int32_t ALL_WALLETS = -2;
    static constexpr int32_t CURRENT_WALLET = -1;
    // Dispatched on dispatcher() after changes, without data.
    static constexpr int CURRENCY_CHANGED = 13;
    // The most one redeem reply credits of one currency.
    static constexpr int64_t kMaxRedeemCredit = 1000000;

    // Registered through create; the own counter starts at the initial value,
    // clamped.
    GameCurrency(std::string name, std::string displayName, std::string kind, std::string icon,
                 int64_t initialValue, int64_t maximum);
    ~GameCurrency() override;

    // The own counter's value; set stores it clamped to [0, maximum].
    int64_t ownCounter() const;
    void setOwnCounter(int64_t value);

    // --- Fields -----------------------------------------------------------------
    std::string name;
    std::string displayName;
    std::string kind;
    std::string icon;
    int32_t group = 0;
    // The own counter in the amounts' two parts.
    int32_t ownLow = 0;
    int32_t ownChunks = 0;
    int64_t minimum = 0;
    // 0 or less: no maximum.
    int64_t maximum = 0;

    // --- Module switches and state ----------------------------------------------
    // While on, most tests succeed and spending takes nothing.
    static inline bool freePurchases = false;
    // While on, create installs the redeem listener.
    static inline bool redeemRewards = true;
    // "," between groups of three digits in labels.
    static inline bool thousandsSeparators = true;
    // The index the current wallet was selected with.
    static inline int32_t currentWalletIndex = -1;

    static EventDispatcher& dispatcher();

    // --- The registry -----------------------------------------------------------
    // Registers a new currency; one of the same name is destroyed (deferred)
    // and its name moves to the end of the registration order.
    static GameCurrency* create(std::string_view name, std::string_view displayName, std::string_view kind,
                                std::string_view icon, int64_t initialValue, int64_t maximum);
    static GameCurrency* findCurrency(std::string_view name);
    // -1 for a name not registered.
    static int64_t getMaximum(std::string_view name);
    // The registered names, first registered first.
    static const std::vector<std::string>& registrationOrder();

    // --- Money by owner ------------------------------------------------------------
    static int64_t getAmount(std::string_view name, int32_t owner);
    static void setAmount(std::string_view name, int64_t value, int32_t owner);
    static void addAmount(std::string_view name, int64_t value, int32_t owner);
    static void subtractAmount(std::string_view name, int64_t value, int32_t owner);
    static void add(const GameCurrencyAmount* amount, int32_t owner);
    static void subtract(const GameCurrencyAmount* amount, int32_t owner);
    static bool hasAmount(std::string_view name, int32_t value, int32_t owner);
    // A null price is refused.
    static bool canAfford(const GameCurrencyAmount* price, int32_t owner);
    static bool spendAmount(std::string_view name, int64_t value, int32_t owner);
    static bool spend(const GameCurrencyAmount* price, int32_t owner);

    // --- Wallets ----------------------------------------------------------------------
    // An existing wallet is emptied and given the source (nothing without
    // one); else a new wallet holding the source. Maxima apply.
    static void setWallet(int32_t index, const GameCurrencyAmount* source);
    // Owned by the module: never destroy it.
    static GameCurrencyAmount* getWallet(int32_t index);
    static GameCurrencyAmount* currentWallet();
    static void setCurrentWallet(int32_t index);
    // Every wallet destroyed (deferred); no current wallet, index -1.
    static void clearWallets();

    // --- Product rewards --------------------------------------------------------------
    static void registerProductReward(std::string_view productId, std::string_view name, int64_t value);
    static GameCurrencyAmount* getProductReward(std::string_view productId);
    static void grantProductReward(std::string_view productId, int32_t owner);

    // The current wallet as GameCurrencyAmount::writeToLabel writes it; with
    // none current, the own counters (no "name" box).
    static void writeWalletToLabel(DisplayObject* container, std::string& fontName, int32_t fontSize,
                                   int32_t textColor, bool showZero, bool showIcons, const std::string& prefix,
                                   float iconOffsetX, float iconOffsetY, float iconGap, int32_t group);

    // A fresh start for the module (tests, a new game): every currency,
    // wallet and product reward destroyed (deferred), the switches and the
    // current wallet index back to their defaults, the redeem listener
    // removed from the current networking service.
    static void resetModule();

private:
    // The redeem reply (event 4325 on the networking service): credits each
    // registered currency to owner -1, then saves the current profile once.
    static void onRedeemSuccess(Event* event);
    static void installRedeemListener();
    static void removeRedeemListener();
};

}  // namespace keld
