#pragma once
// What the game's models ask of the battle's HUD: labels that hang over a
// model of the battle world (a keep's icon, a player's or a castle
// character's name, a unit's countdown), the tutorial hints a death shows
// and the "Research" button's green state. The battle's controls install
// their own; until then the default makes no labels (null), shows no hint
// and answers not green.

#include <cstdint>
#include <string>

#include "engine/core/object/Object.h"

namespace keld {

class DisplayObject;
class Game3DModel;
class ProgressBar;

// A label over a model, scaled and faded by camera distance. The HUD owns
// it: a holder keeps a weak reference (the HUD may go first) and calls
// release once it is done, after which the label fades out and is destroyed.
class WorldLabel : public Object {
public:
    virtual void setText(const std::string& text) = 0;
    virtual void setVisible(bool visible) = 0;
    // The label's fade value, its highest opacity: 0 hides it.
    virtual void setFade(float fade) = 0;
    // The icon's atlas frame; empty removes it.
    virtual void setIcon(const std::string& frame) = 0;
    virtual void release() = 0;
};

// The named labels: over a keep (an icon), over another player's hero, over
// a castle character. A player label shows its text plain (a peer's name is
// never read as markup).
enum class ScreenLabelKind : int32_t { Keep = 0, Player = 1, Character = 2 };

class IBattleHud {
public:
    virtual ~IBattleHud() = default;

    // A label of the kind over the model, its anchor `height` above the
    // model's origin, showing the text as plain text (a peer's name may
    // come in it: never read as markup); null without a HUD.
    virtual WorldLabel* makeScreenLabel(Game3DModel* model, ScreenLabelKind kind, const std::string& text,
                                        float height) {
        return nullptr;
    }
    // A floating label in the text style ("enemyLabel") at `heightOffset`
    // above the model, fading out between the near and far camera distances;
    // null without a HUD.
    virtual WorldLabel* makeWorldLabel(Game3DModel* model, const std::string& style, float heightOffset,
                                       float nearFade, float farFade) {
        return nullptr;
    }
    // The bar over a combatant, bound to its "hp" and "maxHp": the colour
    // (-1 the bar's own), the label text, shown always or only when hurt,
    // width, height and scale. Null (the default): the fighter keeps its own
    // bar, made when it is first shown. The caller adds it to the model's
    // overhead display, which owns it.
    virtual ProgressBar* makeHealthBar(Game3DModel* model, int32_t colour, const std::string& label, bool showAlways,
                                       float width, float height, float scale) {
        return nullptr;
    }
    // The battle tutorial hint of the id, pointing at the target (null: none).
    virtual void showTutorialHint(int32_t id, DisplayObject* target) {}
    // The "Research" button's green state.
    virtual void setResearchButtonGreen(bool on) {}
    // The quick-build bar shows the unit type's record afresh (a tech changed it).
    virtual void refreshQuickBuildUnit(int32_t unitType) {}
    virtual bool isResearchButtonGreen() { return false; }

    // --- The build and research panes ------------------------------------------
    // Refreshes the open panes of the kind (1 the build panes, 5 the research
    // panes); changedUnitId is the unit type whose automatic buying the local
    // team just switched, else -1.
    virtual void refreshOpenPanes(int32_t kind, int32_t changedUnitId) {}
    // The flagged build: while on, a unit built goes to the front of the
    // quick-build row.
    virtual void setQuickBuildToFront(bool on) {}

    // --- The gold counter ------------------------------------------------------
    // Where the gold counter sits in the battle controls: the controls (null
    // when there is no counter) and the counter's frame in them.
    struct CounterFrame {
        DisplayObject* controls = nullptr;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    virtual CounterFrame goldCounterPosition() { return {}; }

    // --- The castle's facilities (the keepers open them) ------------------------
    // Each opens the facility's window on its first page (0).
    virtual void openForgeWindow(int32_t page) {}
    virtual void openBuildingsWindow(int32_t page) {}
    virtual void openScribeWindow(int32_t page) {}
    virtual void openUnitsWindow(int32_t page) {}
    virtual void openMultiplayerModeWindow(int32_t page) {}
    virtual void openArenaWindow(int32_t page) {}
    // The hero selection window, on the hero preselected in the game-wide state.
    virtual void openHeroSelectWindow() {}
};

// The installed HUD, or the do-nothing default.
IBattleHud& battleHud();
// The caller keeps ownership; null restores the default.
void setBattleHud(IBattleHud* hud);

}  // namespace keld
