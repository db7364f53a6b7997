#include "game/windows/service/GameWindows.h"

#include "framework/fighters/Game3DModel.h"
#include "game/panes/build/UIBuildData.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/windows/kit/SVWindow.h"

namespace keld {

void GameWindows::installWindowTransitions() { installGameWindowTransitions(); }

ProgressBar* GameWindows::makeHealthBar(Game3DModel* model, int32_t colour, const std::string& label,
                                        bool showAlways, float width, float height, float scale) {
    return new UIDiamondProgressBar(model, "hp", "maxHp", colour == -1 ? 0xFFFFFF : colour, label, showAlways, width,
                                    height, scale);
}

void GameWindows::refreshOpenPanes(int32_t kind, int32_t changedUnitId) {
    UIBuildData::autoBuyChangedUnitId = changedUnitId;
    UIBuildData::refreshAll(kind);
}

}  // namespace keld
