#pragma once
// The check scene's answers to input, in the lower-left quarter of its 2D
// layer: a marker that "Move" moves (W, A, S, D or the left stick) and that
// "Interact" (SPACE or the pad's A) or a click or tap on it recolours, and a
// text field above it with the input mode, the last action and the prompt
// of "Interact" for the current device. It is one of the layer's input
// handlers, so it sees the records the layer's children leave. Each answer
// logs one line that starts with "check scene:".
//
// With an on-screen stick bound to "Move" (followStick), the stick takes
// the "Move" records and the marker moves by the stick's value instead:
// keys, the pad's left stick and a drag on the stick alike.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/display/FocusManagerBase.h"

namespace keld {
class AnalogStick;
class Layer2D;
class Sprite;
class TextField;
}  // namespace keld

namespace keld::app {

// Stage units, y up, from the layer's bottom-left corner. The status lines
// sit beside the marker, clear of the sphere.
struct CheckSceneInputLayout {
    static constexpr float kMarkerX = 24.0f;
    static constexpr float kMarkerY = 24.0f;
    static constexpr float kMarkerSize = 40.0f;
    // The text's last line sits on the box's bottom edge and the lines
    // above it: the box grows upwards and stays inside the screen. An
    // outline font's line is only as tall as its ascent: the spacing keeps
    // one line's descenders clear of the next line.
    static constexpr float kTextX = 76.0f;
    static constexpr float kTextY = 4.0f;
    static constexpr int32_t kTextSize = 12;
    static constexpr float kTextLineSpacing = 8.0f;
    static constexpr float kTextWidth = 220.0f;
    static constexpr float kTextHeight = 96.0f;
    // At full deflection.
    static constexpr float kMarkerSpeed = 150.0f;
    // The marker cycles through these on each "Interact" or click.
    static constexpr std::array<int32_t, 4> kColours{0xff8c1a, 0x2e86ff, 0x3ccf4e, 0xe040d0};
};

inline constexpr const char* kMoveAction = "Move";
inline constexpr const char* kInteractAction = "Interact";

class CheckSceneInput : public FocusManagerBase {
public:
    // Adds the marker and the text field to `layer` and answers its input.
    explicit CheckSceneInput(Layer2D* layer);
    ~CheckSceneInput() override;

    // False for the records it answered (consumed).
    bool handleInput(InputEvent& event) override;
    // Once a frame: moves the marker and refreshes the text.
    void update();
    // The marker's next colour, logged with the cause.
    void recolour(const char* cause);
    // Moves the marker by the stick's value while it is active.
    void followStick(AnalogStick* stick);
    // A record the stick took; `started` when it began the stick's tracking.
    void answerStick(const InputEvent& event, bool started);

    // Null once the layer has let them go.
    Sprite* marker() const { return marker_.get(); }
    TextField* status() const { return status_.get(); }
    int colourIndex() const { return colour_; }
    // The status text without the prompt's markup.
    const std::string& statusLine() const { return statusLine_; }

    // "keyboard and mouse", "touch" or "game pad".
    static const char* modeName(int inputMode);
    static const char* deviceName(int device);

private:
    void answerMove(const InputEvent& event);
    void followStickValue();
    void moveMarker();
    void logMarkerMoved(int device);
    void refreshStatus();

    TypedReference<Sprite> marker_;
    TypedReference<TextField> status_;
    int colour_ = 0;
    // The direction "Move" holds, and where the marker was when it began.
    float moveX_ = 0.0f, moveY_ = 0.0f;
    float startX_ = 0.0f, startY_ = 0.0f;
    bool pressedOnMarker_ = false;
    TypedReference<AnalogStick> stick_;
    bool stickWasActive_ = false;
    // The device that began the stick's tracking.
    int stickDevice_ = -1;
    int shownMode_ = -1;
    std::string lastAction_;
    std::string statusLine_;
    std::string text_;
};

}  // namespace keld::app
