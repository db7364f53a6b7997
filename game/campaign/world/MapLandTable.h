#pragma once
// The world map's constant land data: each land's table row, its
// description, its scenery props and its table rewards. Read once when a
// land record is built.

#include <cstdint>

namespace keld {

struct MapLandGroundProp {
    int32_t kind;
    float density;
    float radius;
};

struct MapLandReward {
    int32_t type;
    float amount;
    float param;
};

struct MapLandRow {
    int32_t id;
    const char* name;
    const char* description;
    int32_t landKind;
    int32_t terrain;
    int32_t strength;
    float mapX;
    float mapY;
    const char* mapModel;
    // Ends at the first 0.
    int32_t links[6];
    bool isVillage;
    bool isMainCastle;
    bool isHidden;
    bool mirrorsCastle;
    int32_t missionType;
    int32_t shieldObelisks;
    const MapLandGroundProp* props;
    int32_t propCount;
    // At most one table reward a land.
    const MapLandReward* reward;
};

// The row of the land, or null outside 6000 to 6034.
const MapLandRow* findMapLandRow(int32_t id);

}  // namespace keld
