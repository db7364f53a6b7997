#pragma once
// A team's record of one building: the content record interface answered
// from an owned BuildingData, with its slot on the land (a tower's index).

#include <cstdint>

#include "game/data/TeamContentRecord.h"

namespace keld {

class BuildingData;

class TeamBuildingRecord : public TeamContentRecord {
public:
    // Takes ownership of the record.
    explicit TeamBuildingRecord(BuildingData* record);
    ~TeamBuildingRecord() override;

    BuildingData* building() const { return building_; }

    int32_t buildingIndex() const override;
    void setBuildingIndex(int32_t index) override;

private:
    BuildingData* building_;
};

}  // namespace keld
