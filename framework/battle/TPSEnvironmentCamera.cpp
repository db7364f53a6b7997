// The follow camera of the third-person battle: the offset of the camera
// mode from the character, turned by the character's yaw and the turns not
// yet executed (so the camera answers a drag before the lockstep does),
// pulled in by the world model, kept inside the camera boundary and eased
// toward the wanted pose; the head-bob's tilt rolls and rotates the view.

#include <algorithm>
#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Angles.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/object/Functor.h"
#include "engine/input/GamePad.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {

constexpr float kCameraDegrees = 3.14159265f / 180.0f;

struct CameraModeValues {
    float pitchMin, pitchMax, pitchOffset, distance, angle;
    bool animatesPitchOffset;
};

// Modes 0 (near), 1 (far), 2 (free look), 3 (targeting).
constexpr CameraModeValues kCameraModes[4] = {
    {0.0f, 0.0f, 0.0f, 120.0f, 20.0f, true},
    {0.0f, 0.0f, 0.0f, 375.0f, 35.0f, true},
    {-60.0f, 60.0f, 0.0f, 350.0f, 50.0f, false},
    {0.0f, 0.0f, 0.0f, 375.0f, 35.0f, true},
};

// v turned about X by a degrees.
void cameraTurnAboutX(float v[3], float a) {
    const float s = std::sin(a * kCameraDegrees), c = std::cos(a * kCameraDegrees);
    const float y = v[1] * c - v[2] * s;
    const float z = v[1] * s + v[2] * c;
    v[1] = y;
    v[2] = z;
}

// v turned about Y by a degrees.
void cameraTurnAboutY(float v[3], float a) {
    const float s = std::sin(a * kCameraDegrees), c = std::cos(a * kCameraDegrees);
    const float x = v[0] * c + v[2] * s;
    const float z = -v[0] * s + v[2] * c;
    v[0] = x;
    v[2] = z;
}

// The character's display height: its bounds at the current frame, scaled.
float cameraCharacterHeight(Game3DModel* c) {
    if (!c) return 0.0f;
    float lo[3], hi[3];
    c->getBounds(lo, hi);
    if (!(hi[1] > lo[1])) return 0.0f;
    return (hi[1] - lo[1]) * c->scaleY;
}

}  // namespace

void TPSEnvironment::animateCameraValue(float* member, float value, float duration) {
    if (duration <= 0.0f) {
        globalAnimator().stopPropertyAnimationsOf(this, member, true);
        *member = value;
        return;
    }
    // Mode 1: a running animation of the value makes way.
    globalAnimator().addAnimation(AnimationTemplated<FloatValue>::allocate(this, member), 2, 1, duration, value, 0.0f);
}

void TPSEnvironment::setCameraMode(int32_t mode, float duration) {
    if (mode >= 0 && mode <= 3) {
        if (mode == 2) {
            cancelTargeting();
            modeBeforeFreeLook = lastNormalMode;
        }
        const CameraModeValues& m = kCameraModes[mode];
        animateCameraValue(&pitchMin, m.pitchMin, duration);
        animateCameraValue(&pitchMax, m.pitchMax, duration);
        if (m.animatesPitchOffset) animateCameraValue(&cameraPitchOffset, m.pitchOffset, duration);
        animateCameraValue(&cameraDistance, m.distance, duration);
        animateCameraValue(&cameraAngle, m.angle, duration);
        if (mode == 0 || mode == 1) lastNormalMode = mode;
    }
    cameraMode = mode;
    if (mode < 0 || mode > 3) return;
    const SpecificFunctor<TPSEnvironment> end(this, &TPSEnvironment::endCameraTransition);
    if (duration > 0.0f) {
        cameraTransitionRunning = true;
        globalDelayObject().cancelDelayedCall(end);
        globalDelayObject().delayCall(end, nullptr, duration);
    } else if (controlledCharacter_) {
        reapplyCameraFocus();
    }
}

void TPSEnvironment::endCameraTransition() { cameraTransitionRunning = false; }

void TPSEnvironment::reapplyCameraFocus() { setCameraFocus(cameraFocus[0], cameraFocus[1], cameraFocus[2]); }

void TPSEnvironment::enterTargetingCamera(Event*) { setCameraMode(3, 0.2f); }

void TPSEnvironment::pitchCamera(float delta, float min, float max, float duration) {
    const Game3DModel* c = controlledCharacter_;
    if (!c || c->dead != 0) return;
    if (!std::isfinite(delta)) return;
    const float target = std::clamp(cameraPitchOffset + delta, min, max);
    animateCameraValue(&cameraPitchOffset, target, duration);
    if (pitchRecentreDelay > 0.0f) {
        const float back = duration > 0.0f ? duration : 0.5f;
        // Mode 0 with a delay: it waits behind the move above.
        globalAnimator().addAnimation(AnimationTemplated<FloatValue>::allocate(this, &cameraPitchOffset), 2, 0, back,
                                      0.0f, duration + pitchRecentreDelay);
    }
}

void TPSEnvironment::setCameraFocus(float x, float y, float z) {
    float d = cameraDistance;
    if (d == 0.0f) d = 3.0f * cameraCharacterHeight(controlledCharacter_);
    if (d == 0.0f) d = 60.0f;
    float offset[3] = {0.0f, 0.0f, -d};
    cameraTurnAboutX(offset, 180.0f - cameraAngle);
    cameraOffset[0] = offset[0] + x;
    cameraOffset[1] = offset[1] + y;
    cameraOffset[2] = offset[2] + z;
    cameraBaseRotation[0] = cameraAngle;
    cameraBaseRotation[1] = 0.0f;
    cameraBaseRotation[2] = 0.0f;
    cameraFocus[0] = x;
    cameraFocus[1] = y;
    cameraFocus[2] = z;
    if (!cameraTransitionRunning) placeCamera(1.0f);
}

void TPSEnvironment::updateCamera() {
    IGamePad* pad = IGamePad::current();
    const float f = pad && pad->isConnected(0) ? 0.95f : cameraSmoothing;
    placeCamera(f);
}

void TPSEnvironment::placeCamera(float f) {
    Game3DModel* c = controlledCharacter_;
    Camera* cam = Layer3D::camera;
    if (!c || !cam) return;
    const float scale = controlledTimeScale();
    const float pitch = std::clamp(cameraPitchOffset + pendingPitch * scale, pitchMin, pitchMax);
    const float yaw = c->rotationY + pendingYaw * scale;

    float offset[3] = {cameraOffset[0], cameraOffset[1], cameraOffset[2]};
    cameraTurnAboutX(offset, -pitch);
    cameraTurnAboutY(offset, -yaw);
    float want[3] = {c->x + offset[0] + bobOffset[0], c->y + offset[1] + bobOffset[1],
                     c->z + offset[2] + bobOffset[2]};
    const float wantPitch = cameraBaseRotation[0] + pitch;

    if (cameraCollider) {
        const Vector3 centre = c->getCenterPosition();
        float dir[3] = {want[0] - centre.x, want[1] - centre.y, want[2] - centre.z};
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (length > 0.0f) {
            for (float& v : dir) v /= length;
            const float start[3] = {centre.x, centre.y, centre.z};
            float hit[3] = {0.0f, 0.0f, 0.0f};
            const float distance = cameraCollider->raycast(start, dir, hit, false, nullptr, -1, true);
            if (distance >= 0.0f && distance < length) {
                // Just in front of what the ray met.
                for (int i = 0; i < 3; ++i) want[i] = hit[i] - dir[i] * 6.0f;
            }
        }
    }
    if (cameraBoundary) {
        const Vector2 swept = cameraBoundary->sweepCircle(false, c->x, c->z, want[0], want[2], 1.0f);
        want[0] = swept.x;
        want[2] = swept.y;
    }

    const Vector3 p = cam->getPosition();
    cam->setPosition(p.x + (want[0] - p.x) * f, p.y + (want[1] - p.y) * f, p.z + (want[2] - p.z) * f);

    float camPitch = cam->rotationX();
    float camYaw = wrapAngleRange(cam->rotationY(), yaw - 180.0f, yaw + 180.0f);
    if (c->dead == 0) {
        camPitch = wrapAngleRange(camPitch, wantPitch - 180.0f, wantPitch + 180.0f);
        camPitch += (wantPitch - camPitch) * f;
        camYaw += (yaw - camYaw) * f;
    } else {
        camPitch = std::clamp(camPitch, pitchMin, pitchMax);
    }
    cam->setRotation(camPitch, camYaw, bobTilt[2]);

    const Vector3 forward = c->getForwardVector();
    const Vector3 up = c->getUpVector();
    SoundManager::setListenerPosition(c->x, c->y, c->z);
    SoundManager::setListenerOrientation(forward.x, forward.y, forward.z, up.x, up.y, up.z);
    sharedCharacterPosition[0] = c->x;
    sharedCharacterPosition[1] = c->y;
    sharedCharacterPosition[2] = c->z;

    if (bobTilt[0] != 0.0f || bobTilt[1] != 0.0f) {
        const SinCos r = sinCosDegrees(bobTilt[0]);
        const float screen[16] = {r.cos, r.sin, 0, 0, -r.sin, r.cos, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        cam->setViewTransform(screen);
        screenRotated_ = true;
    } else if (screenRotated_) {
        cam->clearViewTransform();
        screenRotated_ = false;
    }
}

}  // namespace keld
