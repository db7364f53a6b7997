#pragma once
// The results screen at the end of a game: a black full-screen window with
// a title and a column of rows, each a label and a number that counts up
// from 0. It plays itself as a sequence of steps (title, rows counting,
// values final, leave), each after a delay or at once on a touch or the
// cancel action, so an impatient player can skip to the end. The last step
// closes the window or asks for the state given at construction. A base:
// the owner adds the rows and may extend the steps and the refresh. Its
// look comes from the bundle's "end_game.keld". Game thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Button;
class Event;
class LabelBox;
class Layout;
class TextField;

// One result row; filled by the owner through the pointer addRow returns.
struct EndGameRow {
    int32_t id = 0;
    bool showAsDuration = false;
    std::string icon;
    std::string label;
    std::string prefix;
    std::string suffix;
    float target = 0.0f;
    // 0 to 3; any other count shows 4.
    int32_t decimals = 0;
    // The gap above the row; none when not above 0.
    float spacingBefore = 10.0f;
    float iconOffsetX = 0.0f;
    float iconOffsetY = 0.0f;
    // 2 the icon before the text, any other after it.
    int32_t iconSide = 3;
};

class GameEndGameWindow : public Window {
public:
    static constexpr const char* kTitle = "You Won!";
    // The name of the row animations that step 3 finishes.
    static constexpr const char* kRowAnimationName = "step2";
    static constexpr float kCountSeconds = 0.6f;

    // nextState -1: the last step closes the window.
    explicit GameEndGameWindow(int32_t nextState);
    ~GameEndGameWindow() override;

    // --- Virtual operations, in slot order --------------------------------------------
    // Forgets every row; the displays built stay until the next buildRows.
    virtual void clearRows();
    virtual void buildRows();
    // The row lives until clearRows (later rows do not move it).
    virtual EndGameRow* addRow(int32_t id, const std::string& label, int32_t decimals, float target);
    virtual void onStepDone() {}
    virtual void notifyRowShown();
    virtual void notifyRowDone();
    virtual void rowShown(EndGameRow& row) {}
    virtual void rowDone(EndGameRow& row) {}
    // Every row's shown value into its text; once a frame.
    virtual void refreshValues();
    virtual void advanceStepLater(Event* event);
    virtual void advanceStep(Event* event);

    // --- Overrides ------------------------------------------------------------------------
    void onOpened() override;
    // Advances the sequence instead of closing.
    void onCloseButton(Event* event) override;

    const std::vector<std::unique_ptr<EndGameRow>>& getRows() const { return rows; }

    // --- Fields, in order (the margins are the window's marginX and marginY) ---------------
    int32_t step = 0;
    int32_t rowIndex = 0;
    TypedReference<Button> tapButton;
    TypedReference<TextField> titleText;
    TypedReference<Layout> rowsLayout;
    std::vector<TypedReference<TextField>> labelTexts;
    std::vector<TypedReference<TextField>> valueTexts;
    std::vector<TypedReference<LabelBox>> valueBoxes;
    // Animated in place: sized by buildRows only, after the animations on it
    // have been stopped.
    std::vector<float> displayedValues;
    float openDelay = 0.2f;
    float titleStepDelay = 0.2f;
    float rowStepTime = 0.2f;
    int32_t nextState = -1;
    float defaultRowSpacing = 10.0f;
    std::string rowBackgroundTexture;
    std::string labelStyle;
    std::string valueStyle;
    std::string rowSound;

protected:
    std::vector<std::unique_ptr<EndGameRow>> rows;

private:
    void onSceneUpdate(Event* event);
    void onRowFadeDone(Event* event);
    // Stops the float animations writing into displayedValues.
    void stopValueAnimations();
    void scheduleNextStep(float seconds);
    // The leaving step: close, or ask for nextState.
    void leave();

    // The value each text shows now, so an unchanged value formats nothing;
    // NaN until shown.
    std::vector<float> shownValues_;
};

}  // namespace keld
