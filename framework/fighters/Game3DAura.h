#pragma once
// One aura a fighter emits: its reach, time, the models it looks at, the
// stat changes it gives the models inside and, for a hostile aura, the
// weapon that hits them. Owned by the emitter's auras map.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class DataCollection;
class Game3DModel;
class GameWeapon;

class Game3DAura {
public:
    struct Modification {
        uint8_t kind = 0;
        int32_t id = 0;
        std::string statName;
        float value = 0.0f;
    };

    Game3DAura() = default;
    // Releases the held weapon (deferred) and drops the modifications.
    virtual ~Game3DAura();
    Game3DAura(const Game3DAura&) = delete;
    Game3DAura& operator=(const Game3DAura&) = delete;

    // Releases the weapon held before (deferred) and holds the new one
    // (may be null), marking it as an aura's weapon (useKind 133).
    virtual void setWeapon(GameWeapon* newWeapon);
    GameWeapon* getWeapon() const { return weapon.get(); }

    bool affectsEmitter = false;
    bool expired = false;
    bool friendly = false;
    float radius = 0.0f;
    float timeLeft = 0.0f;
    float hitInterval = 0.0f;
    TypedReference<DataCollection> candidates;
    std::vector<Modification> modifications;
    TypedReference<GameWeapon> weapon;

    // The mark the models inside carry: the emitter's id string, "." and the
    // name. Made once, so a steady pass builds no text.
    std::string key;
    // The models inside, in entry order. Kept so that one that leaves the
    // candidates while inside (death, invisibility, a new team) is still
    // let go; weak, as a model may be deleted while inside.
    std::vector<TypedReference<Game3DModel>> affected;
    // Set with expired when the time ran out in a pass: deleted at its end.
    bool runOut = false;
};

}  // namespace keld
