#include "app/scenes/CheckSceneInput.h"

#include <algorithm>
#include <cmath>

#include "app/scenes/CheckScene.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/ui/input/AnalogStick.h"

namespace keld::app {

namespace {

using InputLayout = CheckSceneInputLayout;

constexpr const char* kTextFont = "Arial.ttf";

bool isEnd(int type) {
    return type == kInputKeyUp || type == kInputPadButtonUp || type == kInputRelease || type == kInputTap;
}

// The larger component names the way it went.
const char* wayOf(float dx, float dy) {
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0.0f ? "right" : "left";
    return dy >= 0.0f ? "up" : "down";
}

}  // namespace

CheckSceneInput::CheckSceneInput(Layer2D* layer) : FocusManagerBase(layer) {
    auto* marker = new Sprite();
    marker->setUntextured(true);
    marker->setDimensions(InputLayout::kMarkerSize, InputLayout::kMarkerSize);
    marker->setPosition(InputLayout::kMarkerX, InputLayout::kMarkerY, 0.0f);
    marker->setColorHex(InputLayout::kColours[0]);
    marker->setIgnoreLighting(true);
    layer->addChild(marker);
    marker_.reset(marker);

    auto* status = new TextField(kTextFont, InputLayout::kTextSize);
    status->setPosition(InputLayout::kTextX, InputLayout::kTextY, 0.0f);
    // A field without a box lays out nothing.
    status->width = InputLayout::kTextWidth;
    status->height = InputLayout::kTextHeight;
    status->setLineSpacing(InputLayout::kTextLineSpacing);
    status->setIgnoreLighting(true);
    status->enableRichText();
    layer->addChild(status);
    status_.reset(status);

    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &CheckSceneInput::update));
    refreshStatus();
}

CheckSceneInput::~CheckSceneInput() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &CheckSceneInput::update));
}

const char* CheckSceneInput::modeName(int inputMode) {
    switch (inputMode) {
        case 0: return "keyboard and mouse";
        case 1: return "touch";
        case 2: return "game pad";
        default: return "unknown";
    }
}

const char* CheckSceneInput::deviceName(int device) {
    switch (device) {
        case kInputDeviceTouch: return "touch";
        case kInputDevicePointer: return "mouse";
        case kInputDeviceKeyboard: return "keyboard";
        case kInputDeviceGamePad: return "game pad";
        default: return "other";
    }
}

bool CheckSceneInput::handleInput(InputEvent& event) {
    Sprite* marker = marker_.get();
    if (event.device == kInputDeviceTouch && event.actionName.empty()) {
        if (!marker) return true;
        if (event.type == kInputPress) {
            pressedOnMarker_ = marker->hitTestPoint(&event, false, event.x, event.y);
            return !pressedOnMarker_;
        }
        if (event.type != kInputTap && event.type != kInputRelease) return true;
        // A press that began on the marker and ends on it.
        const bool click = pressedOnMarker_ && marker->hitTestPoint(&event, false, event.x, event.y);
        pressedOnMarker_ = false;
        if (!click) return true;
        recolour(event.type == kInputTap ? "tap" : "click");
        return false;
    }
    if (event.actionName.empty() || isLegacyInputName(event.actionName)) return true;
    if (!isEnd(event.type)) lastAction_ = event.actionName;
    if (event.actionName == kMoveAction) {
        answerMove(event);
        return false;
    }
    if (event.actionName == kInteractAction) {
        if (event.type == kInputKeyDown || event.type == kInputPadButtonDown || event.type == kInputPress) {
            recolour(deviceName(event.device));
        }
        return false;
    }
    return true;
}

void CheckSceneInput::recolour(const char* cause) {
    colour_ = (colour_ + 1) % static_cast<int>(InputLayout::kColours.size());
    if (Sprite* marker = marker_.get()) marker->setColorHex(InputLayout::kColours[colour_]);
    logMessage("check scene: marker colour %d (#%06x) by %s", colour_, static_cast<unsigned>(InputLayout::kColours[colour_]),
               cause);
}

void CheckSceneInput::answerMove(const InputEvent& event) {
    // Key records carry the held keys' axis, the stick its deflection; both
    // come back to 0 when let go.
    const bool wasMoving = moveX_ != 0.0f || moveY_ != 0.0f;
    moveX_ = std::isfinite(event.x) ? std::clamp(event.x, -1.0f, 1.0f) : 0.0f;
    moveY_ = std::isfinite(event.y) ? std::clamp(event.y, -1.0f, 1.0f) : 0.0f;
    const bool moving = moveX_ != 0.0f || moveY_ != 0.0f;
    Sprite* marker = marker_.get();
    if (moving && !wasMoving) {
        if (marker) {
            startX_ = marker->x;
            startY_ = marker->y;
        }
        // + 0 prints a negative zero as 0.
        logMessage("check scene: Move (%.2f, %.2f) by %s", moveX_ + 0.0f, moveY_ + 0.0f, deviceName(event.device));
    } else if (!moving && wasMoving) {
        logMarkerMoved(event.device);
    }
}

void CheckSceneInput::logMarkerMoved(int device) {
    const Sprite* marker = marker_.get();
    if (!marker) return;
    const float dx = marker->x - startX_, dy = marker->y - startY_;
    logMessage("check scene: marker moved %s by (%.1f, %.1f) to (%.1f, %.1f) by %s", wayOf(dx, dy), dx, dy, marker->x,
               marker->y, deviceName(device));
}

void CheckSceneInput::followStick(AnalogStick* stick) {
    stick_.reset(stick);
    stickWasActive_ = false;
}

void CheckSceneInput::answerStick(const InputEvent& event, bool started) {
    const bool named = !event.actionName.empty();
    if (named && !isEnd(event.type)) lastAction_ = event.actionName;
    if (!started) return;
    stickDevice_ = event.device;
    if (named) {
        // The direction the action holds; the stick's value ramps up to it.
        const float x = std::isfinite(event.x) ? std::clamp(event.x, -1.0f, 1.0f) : 0.0f;
        const float y = std::isfinite(event.y) ? std::clamp(event.y, -1.0f, 1.0f) : 0.0f;
        logMessage("check scene: Move (%.2f, %.2f) by %s", x + 0.0f, y + 0.0f, deviceName(event.device));
    } else {
        logMessage("check scene: stick held by %s", deviceName(event.device));
    }
}

void CheckSceneInput::followStickValue() {
    const AnalogStick* stick = stick_.get();
    const bool active = stick && stick->isActive();
    if (active) {
        if (!stickWasActive_) {
            if (const Sprite* marker = marker_.get()) {
                startX_ = marker->x;
                startY_ = marker->y;
            }
        }
        moveX_ = std::clamp(stick->getValueX(), -1.0f, 1.0f);
        moveY_ = std::clamp(stick->getValueY(), -1.0f, 1.0f);
    } else if (stickWasActive_) {
        moveX_ = moveY_ = 0.0f;
        logMarkerMoved(stickDevice_);
    }
    stickWasActive_ = active;
}

void CheckSceneInput::update() {
    followStickValue();
    moveMarker();
    refreshStatus();
}

void CheckSceneInput::moveMarker() {
    Sprite* marker = marker_.get();
    if (!marker || (moveX_ == 0.0f && moveY_ == 0.0f)) return;
    // Kept in the lower-left quarter, clear of the other parts of the layer.
    const float maxX = std::max(0.0f, stageWidth() * 0.5f - InputLayout::kMarkerSize);
    const float maxY = std::max(0.0f, stageHeight() * 0.5f - InputLayout::kMarkerSize);
    const float step = InputLayout::kMarkerSpeed * frameStep();
    const float x = std::clamp(marker->x + moveX_ * step, 0.0f, maxX);
    const float y = std::clamp(marker->y + moveY_ * step, 0.0f, maxY);
    marker->setPosition(x, y, marker->z);
}

void CheckSceneInput::refreshStatus() {
    const int mode = Device::inputMode();
    if (mode != shownMode_) {
        if (shownMode_ >= 0) logMessage("check scene: input mode %s", modeName(mode));
        shownMode_ = mode;
    }
    std::string line = "mode: ";
    line += modeName(mode);
    line += "\nlast action: ";
    line += lastAction_.empty() ? "none" : lastAction_.c_str();
    line += "\n";
    line += kInteractAction;
    line += ": ";
    if (line != statusLine_) statusLine_ = line;
    // The prompt follows the device and the bindings: built every frame,
    // handed to the field only when it changed.
    std::string text = statusLine_;
    text += getPromptTextByName(kInteractAction);
    if (text == text_) return;
    text_ = std::move(text);
    if (TextField* status = status_.get()) status->setText(text_);
}

void CheckSceneInputDeleter::operator()(CheckSceneInput* input) const { delete input; }

void CheckScene::addInputAnswers() { input_.reset(new CheckSceneInput(overlay_.get())); }

}  // namespace keld::app
