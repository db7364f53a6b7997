#pragma once
// The battle's factories and queries that the game's weapons, abilities and
// items call. Nothing yet; the default answers with nothing.

namespace keld {

class IBattleServices {
public:
    virtual ~IBattleServices() = default;
};

// The installed services, or the do-nothing default.
IBattleServices& battleServices();
// The caller keeps ownership; null restores the default.
void setBattleServices(IBattleServices* services);

}  // namespace keld
