#include "app/scenes/CheckScene.h"

namespace keld::app {

void CheckScene::addInputAnswers() {}

}  // namespace keld::app
