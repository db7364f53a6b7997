#include "game/panes/build/UIBuildData.h"

namespace keld {

void UIBuildData::showLevelMarks(SVData*) {}

void UIBuildData::showNextLevelPreview(SVData*) {}

void UIBuildData::refreshDetails() {}

}  // namespace keld
