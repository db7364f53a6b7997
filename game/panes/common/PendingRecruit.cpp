#include "game/panes/common/PendingRecruit.h"

namespace keld {

namespace {
namespace pendingrecruit {

IHeroRoster*& installedRoster() {
    static IHeroRoster* roster = nullptr;
    return roster;
}

}  // namespace pendingrecruit
}  // namespace

int32_t& pendingRecruitType() {
    static int32_t type = kNoPendingRecruit;
    return type;
}

std::set<int32_t>& heroesKilledInBattle() {
    static std::set<int32_t> ids;
    return ids;
}

IHeroRoster& heroRoster() {
    static IHeroRoster fallback;
    IHeroRoster* roster = pendingrecruit::installedRoster();
    return roster ? *roster : fallback;
}

void setHeroRoster(IHeroRoster* roster) { pendingrecruit::installedRoster() = roster; }

}  // namespace keld
