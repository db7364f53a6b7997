#pragma once
// A map ambience at its steady state for frame measurements: 8 clouds and the
// border, the full 30 birds, and every drifting cloud and bird moved well
// inside the map, so that no frame removes or adds one.
#include <cstddef>

#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"
#include "game/panes/map/MapAmbience.h"

namespace keld::test {

inline void fillSteadyMapAmbience(MapAmbience& ambience) {
    ambience.addClouds(true);
    while (ambience.birds().size() < size_t(MapAmbience::kMaxBirds)) ambience.addBirdFlock();
    // The border (key 0.25) never drifts; the clouds' keys are below 0.2.
    for (const auto& [key, cloud] : ambience.clouds()) {
        if (key < 0.2f) cloud->setPosition(1000.0f, 1000.0f, 0.0f);
    }
    for (const auto& [key, bird] : ambience.birds()) bird->setPosition(1000.0f, 1000.0f, 0.0f);
}

}  // namespace keld::test
