#include "game/campaign/records/TeamBuildingRecord.h"

#include "game/campaign/records/BuildingData.h"

namespace keld {

TeamBuildingRecord::TeamBuildingRecord(BuildingData* record) : TeamContentRecord(record), building_(record) {
    className_ = "TeamBuildingRecord";
}

TeamBuildingRecord::~TeamBuildingRecord() = default;

int32_t TeamBuildingRecord::buildingIndex() const { return building_->buildingIndex; }
void TeamBuildingRecord::setBuildingIndex(int32_t index) { building_->buildingIndex = index; }

}  // namespace keld
