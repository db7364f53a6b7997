#pragma once
// The game's visual effects that its weapons show. The effects code installs
// its own; until then the default shows nothing.

namespace keld {

class GameWeapon;

class IGameEffects {
public:
    virtual ~IGameEffects() = default;
    // The swing of a wide-angle attack.
    virtual void spawnWideSwingEffect(GameWeapon* weapon) {}
};

// The installed effects, or the do-nothing default.
IGameEffects& gameEffects();
// The caller keeps ownership; null restores the default.
void setGameEffects(IGameEffects* effects);

}  // namespace keld
