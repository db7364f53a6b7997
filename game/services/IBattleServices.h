#pragma once
// The battle's factories and queries that the game's weapons, abilities and
// items call. The default answers with nothing.

#include <cstdint>
#include <string>

namespace keld {

class Game3DModel;
class GameWeapon;
class Layer;
class Model;
class Object;

class IBattleServices {
public:
    virtual ~IBattleServices() = default;

    // A new hero of the race standing alone, to show an armour on; owned by
    // the caller. Null when the battle has none.
    virtual Model* createPreviewHero(int32_t race) { return nullptr; }

    // A projectile of the weapon, not yet in the battle; null when the battle
    // makes none.
    virtual Object* createProjectile(GameWeapon* weapon) { return nullptr; }
    // A new unit of the type for the team and player, in the battle (which
    // owns it) but not yet placed or spawned; null when the battle makes none.
    virtual Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) { return nullptr; }
    // A world object of the kind made by the ability at the point.
    virtual void createWorldObject(int32_t kind, GameWeapon* ability, float x, float y, float z) {}
    // The battle's time scale for the seconds; heroes keep 1.
    virtual void setWorldTimeScale(float scale, float seconds) {}
    // The battle's time scale now: 1 unless a slow motion runs.
    virtual float worldTimeScale() { return 1.0f; }
    // The world objects of the kind whose int "creator" is the unit number
    // (a world object an ability makes takes its owner's unit number).
    virtual int32_t countWorldObjects(int32_t kind, int32_t creator) { return 0; }
    // The battle environment's layer, which owns the lights and units put
    // into it; null outside a battle. The default is the current battle
    // world's layer.
    virtual Layer* battleLayer();

    // Rebuilds every missing or destroyed wall section of the team.
    virtual void rebuildWalls(int32_t team) {}

    // --- Castle NPCs ------------------------------------------------------------
    // Where the castle model's bone (a named point: "keep", "blacksmith")
    // stands in the world; false when there is no castle or no such bone.
    virtual bool castleBonePosition(const std::string& bone, float out[3]) { return false; }
};

// The installed services, or the do-nothing default.
IBattleServices& battleServices();
// The caller keeps ownership; null restores the default.
void setBattleServices(IBattleServices* services);

}  // namespace keld
