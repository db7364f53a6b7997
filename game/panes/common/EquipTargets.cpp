#include "game/panes/common/EquipTargets.h"

#include "engine/core/object/Reference.h"
#include "framework/teams/TeamServices.h"
#include "game/combat/SVModel.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace equip_targets {

struct Targets {
    TypedReference<SVModel> hero;
    bool markUnusable = false;
};

// Made on first use and never destroyed, like the game's other globals.
Targets& targets() {
    static auto* state = new Targets;
    return *state;
}

}  // namespace equip_targets
}  // namespace

SVModel* equipHero() { return equip_targets::targets().hero.get(); }

void setEquipHero(SVModel* hero) { equip_targets::targets().hero.reset(hero); }

SVModel* currentEquipHero() {
    if (SVModel* hero = equipHero()) return hero;
    IGameState& state = gameState();
    Game3DModel* player = state.getPlayerHero(state.localTeam(), teamGame().localPlayerNumber());
    auto* hero = dynamic_cast<SVModel*>(player);
    if (hero) setEquipHero(hero);
    return hero;
}

bool markUnusableItems() { return equip_targets::targets().markUnusable; }

void setMarkUnusableItems(bool on) { equip_targets::targets().markUnusable = on; }

}  // namespace keld
