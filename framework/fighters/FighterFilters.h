#pragma once
// A team's live views of Game3DModel::models: its allies (same team), its
// enemies (another team, not NO_TEAM) and its attackable enemies (enemies
// that are targetable (exactly 1) and alive). Each is a chain of property
// filters, made once per team and then kept current by the collections.

#include <cstdint>

namespace keld {

class DataCollection;

struct FighterFilters {
    DataCollection* allies = nullptr;
    DataCollection* enemies = nullptr;
    DataCollection* attackableEnemies = nullptr;
};

// Null members when no fighter was made yet.
FighterFilters fighterFiltersOfTeam(int32_t team);

}  // namespace keld
