#include "app/scenes/CheckScene.h"
#include "engine/display/Layer2D.h"

namespace keld::app {

void CheckScene::addOverlay() { overlay_.reset(new Layer2D()); }

}  // namespace keld::app
