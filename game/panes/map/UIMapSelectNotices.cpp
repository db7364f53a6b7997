// The map pane's notice column: the summary of lands under attack, the
// attack list, crystal rewards and treasure. Until the banners are built the
// column stays empty.
#include "engine/ui/button/Button.h"
#include "game/panes/map/UIMapSelect.h"

namespace keld {

void UIMapSelect::toggleAttackList(Event*) {}

void UIMapSelect::onNoticeDismissed(Event*) {}

void UIMapSelect::collectPendingCrystals(Event*) {}

Button* UIMapSelect::createAttackSummaryButton() { return nullptr; }

Button* UIMapSelect::createAttackNotice(MapLandData&) { return nullptr; }

Button* UIMapSelect::createRewardNotice(MapLandData&) { return nullptr; }

Button* UIMapSelect::createTreasureNotice(MapLandData&) { return nullptr; }

}  // namespace keld
