// The third-person battle's own input: the look drag (touch drag, hover or
// the "Look" action), taps for the ability targeting, the "Quick Turn"
// button and the swipe down. Events are only read, never consumed: the
// sticks and the HUD see them too.

#include <algorithm>
#include <cmath>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/input/SwipeGesture.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/scene/Camera.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {

bool tpsInputIsAction(const InputEvent& event, const InputAction* action) {
    return action && !event.actionName.empty() && event.actionName == action->name;
}

bool tpsInputFinite(const InputEvent& event) {
    return std::isfinite(event.x) && std::isfinite(event.y) && std::isfinite(event.deltaX) &&
           std::isfinite(event.deltaY);
}

bool tpsWindowScreenEnabled(LayerSlot* slot) {
    auto* layer = slot ? dynamic_cast<UILayer2D*>(slot) : nullptr;
    return layer && layer->isWindowScreenEnabled();
}

}  // namespace

bool TPSEnvironment::dispatchInput(InputEvent& event) {
    if (battleWon || battleLost || !controlEnabled || GameBehaviorRegistry::isGlobalPaused()) return true;
    if (event.index == applicationEvents().getIntProperty("moveFinger")) return true;
    if (event.type == kInputMove && targeting) return true;
    // Numbers that are not finite turn nothing.
    if (!tpsInputFinite(event)) return true;

    const InputAction* look = findInputAction("Look");
    const InputAction* turn = findInputAction("Quick Turn");
    const bool isLook = tpsInputIsAction(event, look);
    const bool isQuickTurn = tpsInputIsAction(event, turn);

    switch (event.type) {
        case kInputPress:
        case kInputPadButtonDown:
            if (event.type == kInputPadButtonDown && !isLook && !isQuickTurn) break;
            if (isQuickTurn) {
                quickTurn();
            } else if (Camera* cam = Layer3D::camera) {
                previousCameraRotation[0] = cam->rotationX();
                previousCameraRotation[1] = cam->rotationY();
                previousCameraRotation[2] = cam->rotationZ();
                lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
            }
            break;
        case kInputTap:
        case kInputRelease:
        case kInputPadButtonUp:
            if (event.type == kInputPadButtonUp && !isLook) break;
            handleTargetingInput(event);
            lookDragDistance = 0.0f;
            looking = false;
            break;
        case kInputDrag:
        case kInputMove:
            applyLook(event, false);
            break;
        case kInputPadAxis:
            if (isLook) applyLook(event, true);
            break;
        case kInputSwipe:
            if (getSwipeDirection(event.index).y < -0.6f && Window::openWindowCount == 0 &&
                tpsProfileInt("swipeDownToTurnAround", 0) != 0) {
                quickTurn();
            }
            break;
        default:
            break;
    }
    return true;
}

void TPSEnvironment::applyLook(const InputEvent& event, bool analog) {
    looking = true;
    float dy = -event.deltaY;
    float dx = event.deltaX;
    if (tpsProfileInt("inverseLookY", 0) != 0) dy = -dy;
    if (tpsProfileInt("inverseLookX", 0) != 0) dx = -dx;
    if (analog) {
        dy = dy * std::fabs(dy) * 4.0f;
        dx = dx * std::fabs(dx) * 7.0f;
    }
    Camera* cam = Layer3D::camera;
    float zoom = cam ? cam->zoom() : 1.0f;
    if (!(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
    float k = lookSensitivity * tpsProfileFloat("sensitivity", 1.0f) / zoom;
    if (zoom > 1.01f) k *= 0.5f;
    dy *= k;
    dx *= k;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;

    const Game3DModel* c = controlledCharacter_;
    if (c && c->dead == 0) {
        pitchInput += dy;
        turnInput += dx;
        lookDragDistance += std::fabs(dx);
        return;
    }
    pitchInput = 0.0f;
    turnInput = 0.0f;
    if (cam) {
        cam->rotateBy(dy, dx, 0.0f);
        cam->setRotation(std::clamp(cam->rotationX(), pitchMin, pitchMax), cam->rotationY(), cam->rotationZ());
    }
    lookDragDistance += std::sqrt(dx * dx + dy * dy);
}

void TPSEnvironment::cancelLookWhenWindowOpen() {
    KeldApplication* application = KeldApplication::current();
    if (!application) return;
    if (tpsWindowScreenEnabled(application->sceneLayer2D()) || tpsWindowScreenEnabled(application->topLayer())) {
        looking = false;
    }
}

}  // namespace keld
