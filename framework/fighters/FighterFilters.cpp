#include "framework/fighters/FighterFilters.h"

#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

FighterFilters fighterFiltersOfTeam(int32_t team) {
    FighterFilters f;
    DataCollection* all = Game3DModel::models;
    if (!all) return f;
    f.allies = all->filterByInt("team", team);
    f.enemies = all->filterByInt("team", team, DataCollection::NotEqual)
                    ->filterByInt("team", Game3DModel::NO_TEAM, DataCollection::NotEqual);
    f.attackableEnemies = f.enemies->filterByInt("targetable", 1)->filterByInt("dead", 0);
    return f;
}

}  // namespace keld
