#pragma once
// Game-wide values the hero panes own: the hero type waiting to be recruited
// once the player has given up a hero for it, and the heroes who fell in
// the running battle (the battle fills the set and empties it when it ends);
// and the seam through which the panes change the player's roster, which
// the game's profile answers once installed. Game thread only.
#include <cstdint>
#include <set>

namespace keld {

class HeroData;

constexpr int32_t kNoPendingRecruit = -1;

// kNoPendingRecruit when no recruit waits; the hero selection window resets it.
int32_t& pendingRecruitType();

// Hero ids of the player's heroes killed in the running battle.
std::set<int32_t>& heroesKilledInBattle();

class IHeroRoster {
public:
    static constexpr int32_t kRecruitCost = 10;
    virtual ~IHeroRoster() = default;
    // False while no profile's roster is installed: the panes then recruit
    // and replace nobody (and spend nothing).
    virtual bool canChange() { return false; }
    // The hero joins as the last one, numbered and with starter gear.
    virtual HeroData* addHero(HeroData* hero) { return nullptr; }
    // The new hero takes the old one's place and number; the old one goes.
    virtual HeroData* replaceHero(HeroData* oldHero, HeroData* newHero) { return nullptr; }
    // Crystals a new hero costs.
    virtual int32_t recruitCost() { return kRecruitCost; }
};

// The installed roster, or the do-nothing default.
IHeroRoster& heroRoster();
// The caller keeps ownership; null restores the default.
void setHeroRoster(IHeroRoster* roster);

}  // namespace keld
