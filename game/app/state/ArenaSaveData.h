#pragma once
// The running arena of the profile: the rounds won so far, the run's hero and
// that hero's health and mana at the end of the last round. The profile owns
// one and saves it as its child "arenaData"; the battle reads it when an arena
// round starts and writes it when one ends. Game thread only.

#include <cstdint>
#include <string_view>

#include "engine/core/object/Object.h"

namespace keld {

class ArenaSaveData : public Object {
public:
    // The four saved properties, bound at their defaults.
    ArenaSaveData();
    ~ArenaSaveData() override;

    // Rounds won in the running arena; 0 before the first round is won.
    int32_t currentRound = 0;
    // Index into the hero list of the run's hero.
    int32_t selectedHeroIndex = 0;
    float heroHp = 0.0f;
    float heroMana = 0.0f;

    // A saved value that is not a whole number of at least 0 (the round and
    // the index) or a finite number of at least 0 (health and mana) is refused
    // with a log line and the property keeps its value.
    void deserializeProperties(std::string_view packed) override;
};

}  // namespace keld
