#pragma once
// The framework's persistent player: a Profile that also keeps, in the
// current player's save section, the own counters of the registered
// currencies ("currency" + name and "currency" + name + ".loops"), the
// unlocked flags of the registered achievements ("achievement" + id), the
// saved properties of every level ("level" + index) and the integer map
// "vsData". It decides whether a tutorial step may be completed, re-reports
// unlocked achievements when the local player signs in, and offers currency
// operations that save at once. The game's Player derives from it.
//
// What it saves lives in process-wide registries (currencies, achievements,
// levels and the two maps below); it adds no saved members of its own. A
// group below 0 selects every registered currency, 0 or more the currencies
// of that group. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/data/Profile.h"

namespace keld {

class Event;
class GameCurrencyAmount;

class GamePlayer : public Profile {
public:
    // The pause after re-reporting achievements on sign-in.
    static constexpr float kSignInPauseSeconds = 0.5f;

    struct DictionaryEntry {
        int32_t viewed = 0;
        int32_t unlocked = 0;
    };

    // Binds "dictionaryData" + id + ".viewed"/".unlocked" of every dictionary
    // entry and listens for the sign-in on the game network current now.
    GamePlayer();
    // Stops listening on the network it listened on, when that still lives.
    ~GamePlayer() override;

    // The current profile when it is a GamePlayer, else null.
    static GamePlayer* current();

    // --- Overrides of the profile ---------------------------------------------
    // False for a step never bound or done already, and during a multiplayer
    // match unless forced.
    bool completeTutorialStep(int step, bool force = false) override;
    // Everything in one save batch; nothing (false) for the guest.
    bool save() override;
    // Back to the defaults (properties, levels, empty counters, locked
    // achievements, no vsData), then the saved values; true when "data" was
    // found and unpacked. The counters, achievements and levels of a player
    // whose "data" is damaged are still read.
    bool load() override;

    // --- New operations, in order ----------------------------------------------
    virtual void saveAchievements();
    virtual void loadAchievements();
    // Unlocks the registered achievement of the id (if any) and stores its
    // flag as "1", registered or not.
    virtual void markAchievementUnlocked(int32_t id);
    // Zeroes both parts of the selected own counters.
    virtual void resetCurrencyCounters(int32_t group);
    virtual void loadCurrencyCounters(int32_t group);
    virtual void saveCurrencyCounters(int32_t group);
    // Through the current wallet (owner -1), then every counter saved in one
    // store write; spending saves only when paid.
    virtual void addCurrency(std::string_view name, int32_t amount);
    virtual bool spendCurrency(std::string_view name, int32_t amount);
    // A null price is refused.
    virtual bool spend(const GameCurrencyAmount* price);

    // --- Process-wide data ---------------------------------------------------------
    // Entry id -> flags; bound by players made later. Nothing adds entries yet.
    static std::map<int32_t, DictionaryEntry>& dictionaryRegistry();
    // Saved back as loaded; an empty map leaves the stored one alone.
    static std::map<int32_t, int32_t>& vsData();

    // The sign-in listener's pause; null restores sleepSeconds.
    using SignInPause = void (*)(float seconds);
    static void setSignInPause(SignInPause pause);

private:
    void onSignedIn(Event* event);
    static void saveVsData();
    static void loadVsData(const std::string& section);

    // The network the sign-in listener was added to.
    Reference signInNetwork_;
};

}  // namespace keld
