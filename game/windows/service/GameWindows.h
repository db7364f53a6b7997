#pragma once
// The game's one windows service: what the application asks of the game's
// windows, what the game's models ask of the battle's HUD and what the
// panes ask of the battle controls. Each operation answers as the seam's
// default until the window that fills it lands; the window transitions are
// the kit's, the overhead health bar is the panes' diamond gauge.

#include "game/services/IBattleHud.h"
#include "game/services/IGameWindows.h"
#include "game/services/IPaneServices.h"

namespace keld {

class GameWindows : public IGameWindows, public IBattleHud, public IPaneServices {
public:
    // The kit's open and close transitions for every window.
    void installWindowTransitions() override;
    // A diamond gauge bound to the model's "hp" and "maxHp": colour -1 is
    // white, the label its icon, shown always its percentage text, the
    // width its size, the height its border, the scale the icon's.
    ProgressBar* makeHealthBar(Game3DModel* model, int32_t colour, const std::string& label, bool showAlways,
                               float width, float height, float scale) override;
    // Every live build card of the kind refreshes; the switched unit's card
    // takes its new look.
    void refreshOpenPanes(int32_t kind, int32_t changedUnitId) override;
};

}  // namespace keld
