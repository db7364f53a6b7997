#pragma once
// The battle's factories and queries that the game's weapons, abilities and
// items call. The default answers with nothing.

#include <cstdint>

namespace keld {

class Model;

class IBattleServices {
public:
    virtual ~IBattleServices() = default;

    // A new hero of the race standing alone, to show an armour on; owned by
    // the caller. Null when the battle has none.
    virtual Model* createPreviewHero(int32_t race) { return nullptr; }
};

// The installed services, or the do-nothing default.
IBattleServices& battleServices();
// The caller keeps ownership; null restores the default.
void setBattleServices(IBattleServices* services);

}  // namespace keld
