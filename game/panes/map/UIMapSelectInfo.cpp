// The map pane's information panel and travel. Until the panel is built the
// pane only keeps an empty, input-off panel and lays nothing out.
#include "engine/display/DisplayObject.h"
#include "game/panes/map/UIMapSelect.h"

namespace keld {

namespace {
namespace mapselectinfo {

constexpr float kPanelWidth = 320.0f;
constexpr float kPanelHeight = 255.0f;

}  // namespace mapselectinfo
}  // namespace

void UIMapSelect::buildLandInfo() {
    infoPanel = new DisplayObject();
    infoPanel->width = mapselectinfo::kPanelWidth;
    infoPanel->height = mapselectinfo::kPanelHeight;
    infoPanel->setInputEnabled(false);
    addChild(infoPanel);
}

void UIMapSelect::releaseLandInfo() {}

void UIMapSelect::refreshLandInfo() { layoutLandInfo(); }

void UIMapSelect::hideLandInfo(bool) {}

void UIMapSelect::showLandInfo() {}

void UIMapSelect::layoutLandInfo() {}

void UIMapSelect::onTravel(Event*) {}

}  // namespace keld
