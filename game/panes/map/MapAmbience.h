#pragma once
// The world map's ambience: translucent clouds drifting right over the map
// and small flocks of 3D birds crossing it, each moved endlessly by the
// global animator and given a parallax pivot against the map's scroll. All
// random values are local (visual). The map pane owns one and forwards its
// ambience operations to it.
#include <cstdint>
#include <map>

#include "engine/core/object/Reference.h"

namespace keld {

class DisplayObject;
class Model;
class Sprite;

class MapAmbience {
public:
    // Birds on the map at a time.
    static constexpr int kMaxBirds = 30;
    // The kind of the endless drift animations (constant rate).
    static constexpr uint8_t kDriftKind = 1;

    // mapContent holds the map image and everything drawn over it; both are
    // the pane's and outlive this.
    MapAmbience(DisplayObject& mapContent, DisplayObject& mapImage);
    ~MapAmbience();
    MapAmbience(const MapAmbience&) = delete;
    MapAmbience& operator=(const MapAmbience&) = delete;

    // Initial: the clouds replaced by 8 new ones and the border; otherwise
    // one new cloud just outside the left edge.
    void addClouds(bool initial);
    // 3–6 birds (at most 30 in all) entering from the bottom or right edge.
    void addBirdFlock();
    void removeBirds();
    // Once a frame: clouds and birds that left the map go, a cloud comes in
    // for each that left, now and then a new flock, the rest get their pivot.
    void updateAmbience();

    // Parallax factor to sprite or bird, ascending (the border among them).
    const std::map<float, TypedReference<Sprite>>& clouds() const { return clouds_; }
    const std::map<float, TypedReference<Model>>& birds() const { return birds_; }
    // Flocks that brought at least one bird, since construction.
    int32_t flocksStarted() const { return flocksStarted_; }

private:
    // The map image's size in mapContent's space.
    float mapWidth() const;
    float mapHeight() const;

    DisplayObject& mapContent_;
    DisplayObject& mapImage_;
    std::map<float, TypedReference<Sprite>> clouds_;
    std::map<float, TypedReference<Model>> birds_;
    int32_t flocksStarted_ = 0;
};

}  // namespace keld
