// Model viewer input: drags that turn and tilt, the wheel and the pinch that
// zoom, "GenericUIScroll" keys and sticks; the per-frame update (spin decay,
// key and pad steps, the automatic turn) and the idle timer that starts it.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/PinchGesture.h"
#include "engine/ui/viewer/ModelViewer.h"

namespace keld {

namespace {

constexpr std::string_view kViewerTurnAction = "GenericUIScroll";
// Pinch zoom per unit of finger distance.
constexpr float kViewerPinchStep = 0.0005f;
// A spin slower than this (degrees per frame) stops.
constexpr float kViewerSpinStop = 0.1f;
// A key or stick drag turns one step per frame past this deflection.
constexpr float kViewerStickDeadZone = 0.25f;

float viewerDecay(float v, float friction) {
    v -= v * friction;
    return std::fabs(v) < kViewerSpinStop ? 0.0f : v;
}

}  // namespace

void ModelViewer::onEvent(Event* event) {
    UIComponent::onEvent(event);
    if (event && event->type == AUTO_ROTATE_EVENT && event->data == this) autoRotating = true;
}

void ModelViewer::cancelIdleTimer() {
    if (!idleArmed) return;
    globalDelayObject().cancelDelayedCallsOf(this);
    idleArmed = autoRotating = false;
}

void ModelViewer::armIdleTimer() {
    idleArmed = true;
    if (!autoRotate) return;
    globalDelayObject().cancelDelayedCallsOf(this);
    if (autoRotateDelay <= 0.0f) {
        autoRotating = true;
        return;
    }
    autoRotating = false;
    delayCall(SpecificFunctor<ModelViewer, Event*>(this, &ModelViewer::onEvent), new Event(AUTO_ROTATE_EVENT, this),
              autoRotateDelay);
}

void ModelViewer::setAutoRotate(bool on, float delay) {
    if (on) {
        autoRotateDelay = delay;
        if (idleArmed) {
            globalDelayObject().cancelDelayedCallsOf(this);
            if (delay <= 0.0f || autoRotating) {
                autoRotating = true;
            } else {
                autoRotating = false;
                delayCall(SpecificFunctor<ModelViewer, Event*>(this, &ModelViewer::onEvent),
                          new Event(AUTO_ROTATE_EVENT, this), delay);
            }
        }
    } else {
        autoRotating = false;
        globalDelayObject().cancelDelayedCallsOf(this);
    }
    autoRotate = on;
}

// --- Input --------------------------------------------------------------------------------------------------

bool ModelViewer::dispatchInput(InputEvent& event) {
    if (!isEnabled()) return true;
    // The children first, bottom first: the turn buttons answer before a
    // drag can start under them.
    for (int32_t i = 0, count = getNumChildren(); i < count; ++i) {
        DisplayObject* child = getChildAt(i);
        if (!child || child->isReleased() || !child->inputEnabled || !(child->alpha > 0.0f)) continue;
        if (!child->dispatchInput(event)) return false;
        count = getNumChildren();
    }
    if (!model.get()) return true;

    const float zoomStep =
        customModelLayout ? kViewerPinchStep * std::max(1.0f, (maxZoom - minZoom) * 0.8f) : kViewerPinchStep;
    const int type = event.type;
    const bool pointer = type < kInputKeyDown || type > kInputPadAxis;
    const bool turnAction = event.actionName == kViewerTurnAction;

    switch (type) {
        case kInputPress:
        case kInputKeyDown:
        case kInputPadButtonDown:
            if ((pointer || turnAction) && dragRotate && (!pointer || hitTestPoint(&event, false, event.x, event.y))) {
                cancelIdleTimer();
                dragIndex = event.index;
                dragDevice = event.device;
                dragging = true;
                if (pointer) {
                    dragStartX = event.x;
                    dragStartY = event.y;
                } else {
                    dragStartX = event.isAxis ? event.deltaX : event.x;
                    dragStartY = event.isAxis ? event.deltaY : event.y;
                }
                dragStartRotationY = getRotationY();
                dragStartRotationX = modelPivot.get() ? modelPivot->rotationX : 0.0f;
                hideFlash(true);
            }
            break;
        case kInputTap:
        case kInputRelease:
        case kInputKeyUp:
        case kInputPadButtonUp:
            if ((pointer || turnAction) && dragRotate && dragging && event.index == dragIndex) {
                dragging = false;
                dragIndex = dragDevice = -1;
            }
            break;
        case kInputDrag:
            if (dragRotate && dragging && event.index == dragIndex && !pinchValues().pinchActive) {
                cancelIdleTimer();
                const float turnBefore = getRotationY(), tiltBefore = getRotationX();
                setModelRotation(dragStartRotationY + (dragStartX - event.x) * dragSensitivity,
                                 dragStartRotationX + (event.y - dragStartY) * dragSensitivity, 0.0f);
                spinY = getRotationY() - turnBefore;
                spinX = getRotationX() - tiltBefore;
            }
            break;
        case kInputWheel:
            setZoom(std::clamp(zoom + event.deltaY * (maxZoom - minZoom) * 0.01f, minZoom, std::max(minZoom, maxZoom)));
            if (customModelLayout) return false;
            break;
        case kInputPadAxis:
            if (dragging && event.device == dragDevice && event.index == dragIndex) {
                dragStartX = event.deltaX;
                dragStartY = event.deltaY;
            }
            break;
        case kInputPinchIn:
            setZoom(std::max(minZoom, zoom - pinchValues().pinchDistance * zoomStep));
            if (customModelLayout) return false;
            break;
        case kInputPinchOut:
            setZoom(std::min(maxZoom, zoom + pinchValues().pinchDistance * zoomStep));
            if (customModelLayout) return false;
            break;
        default:
            break;
    }
    return UIComponent::dispatchInput(event);
}

// --- The frame --------------------------------------------------------------------------------------------------

void ModelViewer::onFrame() {
    if (spinY != 0.0f || spinX != 0.0f) {
        spinY = viewerDecay(spinY, spinFriction);
        spinX = viewerDecay(spinX, spinFriction);
    }
    if (dragging) {
        if (dragDevice == kKeyDevice || dragDevice == kPadDevice) {
            if (dragStartX < -kViewerStickDeadZone) rotateLeft();
            else if (dragStartX > kViewerStickDeadZone) rotateRight();
        }
        return;
    }
    if (spinY != 0.0f || spinX != 0.0f) {
        cancelIdleTimer();
        rotateModelBy(spinY, spinX, 0.0f);
    } else if (!idleArmed) {
        armIdleTimer();
    } else if (autoRotating) {
        const float turn = getRotationY() + autoRotateSpeed * frameFactor();
        const float tilt = getRotationX();
        float newTilt;
        // One degree a frame whatever the rate.
        if (std::fabs(restTilt - tilt) < 1.0f) newTilt = restTilt;
        else newTilt = tilt - restTilt > 0.0f ? tilt - 1.0f : tilt + 1.0f;
        setModelRotation(turn, newTilt, 0.0f);
    }
}

}  // namespace keld
