#include "engine/input/PinchGesture.h"

#include <cmath>

namespace keld {

PinchValues& pinchValues() {
    static PinchValues values;
    return values;
}

namespace {

float distanceBetween(float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

PinchGesture::PinchGesture() { init(); }

void PinchGesture::init() {
    name = "pinch";
    type = -1;
    pinchValues().pinchActive = false;
}

void PinchGesture::feed(const InputEvent& record) {
    if (!enabled) return;
    PinchValues& v = pinchValues();
    if (v.pinchActive) {
        if (record.type != kInputDrag && record.type != kInputPressure) {
            v.pinchActive = false;
            v.pinchMoving = false;
        } else if (record.index == 0) {
            previous0X = finger0X;
            previous0Y = finger0Y;
            finger0X = record.x;
            finger0Y = record.y;
        } else if (record.index == 1) {
            previous1X = finger1X;
            previous1Y = finger1Y;
            finger1X = record.x;
            finger1Y = record.y;
        }
        return;
    }
    if (record.type != kInputPress) return;
    if (record.index == 0) {
        finger0X = previous0X = record.x;
        finger0Y = previous0Y = record.y;
        sinceFinger0Press_.restart();
    } else if (record.index == 1 && sinceFinger0Press_.elapsedMilliseconds() < kPinchStartWindowMs) {
        finger1X = previous1X = record.x;
        finger1Y = previous1Y = record.y;
        v.pinchActive = true;
        v.pinchCentreX = (finger0X + finger1X) * 0.5f;
        v.pinchCentreY = (finger0Y + finger1Y) * 0.5f;
        v.pinchStartDistance = v.pinchDistance = distanceBetween(finger0X, finger0Y, finger1X, finger1Y);
    }
}

void PinchGesture::update() {
    PinchValues& v = pinchValues();
    if (!v.pinchActive) return;
    v.pinchCentreX = (finger0X + finger1X) * 0.5f;
    v.pinchCentreY = (finger0Y + finger1Y) * 0.5f;
    const float d = distanceBetween(finger0X, finger0Y, finger1X, finger1Y);
    if (!v.pinchMoving && std::fabs(d - v.pinchStartDistance) <= kPinchDistanceThreshold) return;
    if (d == v.pinchDistance) return;
    v.pinchMoving = true;
    if (d > v.pinchDistance) {
        name = "pinch out";
        type = kInputPinchOut;
    } else {
        name = "pinch in";
        type = kInputPinchIn;
    }
    v.pinchDelta = d - v.pinchDistance;
    v.pinchDistance = d;
    complete();
}

}  // namespace keld
