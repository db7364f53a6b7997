#include "game/panes/build/UIBuildData.h"

#include <algorithm>

namespace keld {

UIBuildData::UIBuildData(float, float) {
    className_ = "UIBuildData";
    livePanes.push_back(this);
}

UIBuildData::~UIBuildData() { livePanes.remove(this); }

void UIBuildData::updateTimers() {}
void UIBuildData::releaseOwnedRecords() {}
void UIBuildData::setCategory(int32_t value) { category = value; }
void UIBuildData::setTeam(int32_t teamNumber, int32_t player) {
    team = teamNumber;
    playerNumber = player;
}
void UIBuildData::updateItemCard(ToggleButton*) {}
void UIBuildData::clearItems() {}
void UIBuildData::refresh() { refreshDetails(); }
void UIBuildData::onItemSelected(Event*) {}
void UIBuildData::onActionButton(Event*) {}
void UIBuildData::refreshAll(int32_t) {}
int32_t UIBuildData::actionIdOf(const SVData*) const { return -1; }
SVSquareButton* UIBuildData::cardOf(int32_t) const { return nullptr; }
void UIBuildData::rebuildList() {}
GameTeam* UIBuildData::paneTeam() const { return nullptr; }

}  // namespace keld
