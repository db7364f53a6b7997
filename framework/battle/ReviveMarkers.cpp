#include "framework/battle/ReviveMarkers.h"

#include "engine/data/DataCollection.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/interaction/Game3DReviveObject.h"

namespace keld {

namespace {

// The kept marker while it is still the world's child; an entry whose
// marker was deleted elsewhere is never read through.
Game3DReviveObject* keptReviveMarker(Game3DEnvironment* world, int32_t unitNumber) {
    const auto it = world->reviveMarkers.find(unitNumber);
    if (it == world->reviveMarkers.end() || !world->containsChild(it->second)) return nullptr;
    return dynamic_cast<Game3DReviveObject*>(it->second);
}

}  // namespace

void makeReviveMarkers(Game3DEnvironment* world) {
    if (!world || !Game3DModel::models) return;
    Game3DModel* controlled = world->controlledCharacter();
    for (const auto& [unit, character] : world->playerCharacters) {
        DataCollection* teammates =
            Game3DModel::models->filterByInt("team", character->team)->filterByInt("dead", 0);
        const bool ally = character != controlled && controlled && character->team == controlled->team;
        if (Game3DReviveObject* old = keptReviveMarker(world, unit)) old->destroy(true);
        auto* marker = new Game3DReviveObject(character, teammates, ally);
        world->addChild(marker);
        world->reviveMarkers[unit] = marker;
    }
}

void forgetReviveMarker(Game3DEnvironment* world, int32_t unitNumber) {
    if (Game3DReviveObject* marker = keptReviveMarker(world, unitNumber)) marker->setRevivedFighter(nullptr);
}

}  // namespace keld
