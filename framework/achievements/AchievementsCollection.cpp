#include "framework/achievements/AchievementsCollection.h"

#include "engine/data/DataCollection.h"

namespace keld {

DataCollection& achievementsCollection() {
    static auto* collection = new DataCollection;  // never destroyed
    return *collection;
}

}  // namespace keld
