#include "game/panes/map/MapAmbience.h"

#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"

namespace keld {

MapAmbience::MapAmbience(DisplayObject& mapContent, DisplayObject& mapImage)
    : mapContent_(mapContent), mapImage_(mapImage) {}

MapAmbience::~MapAmbience() = default;

void MapAmbience::addClouds(bool initial) {}

void MapAmbience::addBirdFlock() {}

void MapAmbience::removeBirds() {}

void MapAmbience::updateAmbience() {}

}  // namespace keld
