#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/math/Matrix.h"
#include "engine/display/DisplayInput.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

constexpr float kRadiansPerDegree = 0.01745329f;
// tan 22.5 degrees: half the base field of view.
constexpr float kTanHalfBaseFieldOfView = 0.41421356f;
// Below this roll the basis is built without one.
constexpr float kRollEpsilon = 0.001f;
// A portrait view narrower than 2:3 keeps a 2:3 screen's horizontal view.
constexpr float kPortraitAspect = 0.66667f;

// Truncation toward zero that saturates instead of overflowing (NaN gives
// the lowest value).
int32_t truncateToInt(float v) {
    if (!(v > -2147483648.0f)) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return int32_t(v);
}

bool isPortraitScreen() {
    if (const IUIBounds* bounds = uiBounds()) return bounds->isPortrait();
    return screenWidth() < screenHeight();
}

struct RendererInputs {
    int32_t shadowsMode = 0;
    bool cascadedShadows = false;
    float fogEnd = 0.0f;
    bool fogOn = false;
};

RendererInputs rendererInputs() {
    RendererInputs in;
    if (IGraphics* graphics = graphicsInstance()) {
        in.shadowsMode = graphics->shadowsMode;
        in.cascadedShadows = graphics->cascadedShadows;
        in.fogEnd = graphics->fogEnd;
        in.fogOn = graphics->renderSettings()->fogEnabled;
    }
    return in;
}

}  // namespace

Camera::Camera(Layer* layer) : layer_(layer) {
    className_ = "Camera";
    viewWidth_ = stageWidth();
    viewHeight_ = stageHeight();
    appliedViewWidth_ = truncateToInt(viewWidth_);
    appliedViewHeight_ = truncateToInt(viewHeight_);
    const RendererInputs in = rendererInputs();
    appliedFogEnd_ = in.fogEnd;
    appliedFogOn_ = in.fogOn;
    updateRotation();
    updateMatrices();
    updateFieldOfView();
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->addEventListener(IGraphics::EVENT_FOG_CHANGED, SpecificFunctor<Camera, void>(this, &Camera::onFogChanged));
        fogSource_.reset(graphics);
    }
}

Camera::~Camera() {
    if (layer_ && layer_->camera == this) layer_->camera = nullptr;
    layer_ = nullptr;
    if (IGraphics* graphics = fogSource_.get()) {
        graphics->removeEventListener(IGraphics::EVENT_FOG_CHANGED,
                                      SpecificFunctor<Camera, void>(this, &Camera::onFogChanged));
    }
    stopShake();
}

// --- Rotation and field of view ----------------------------------------------

void Camera::updateRotation() {
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (rotation_[axis] == lastAngles_[axis] && !matricesDirty_) continue;
        const float r = -rotation_[axis] * kRadiansPerDegree;
        sines_[axis] = std::sin(r);
        cosines_[axis] = std::cos(r);
        lastAngles_[axis] = rotation_[axis];
        changed = true;
    }
    if (!changed) return;
    const float sx = sines_[0], cx = cosines_[0];
    const float sy = sines_[1], cy = cosines_[1];
    const bool roll = std::fabs(rotation_[2]) >= kRollEpsilon;
    const float sz = roll ? sines_[2] : 0.0f, cz = roll ? cosines_[2] : 1.0f;
    float* m = basis_;
    m[0] = cz * cy + sz * sx * sy;
    m[1] = -sz * cy + cz * sx * sy;
    m[2] = cx * sy;
    m[3] = sz * cx;
    m[4] = cz * cx;
    m[5] = -sx;
    m[6] = -cz * sy + sz * sx * cy;
    m[7] = sz * sy + cz * sx * cy;
    m[8] = cx * cy;
    matricesDirty_ = true;
}

void Camera::updateFieldOfView() {
    if (orthographic_) {
        // The logical screen, not the view size.
        orthoHalfWidth_ = 0.5f * stageWidth() / zoom_;
        orthoHalfHeight_ = 0.5f * stageHeight() / zoom_;
        tangentX_ = tangentY_ = 0.0f;
        halfAngleX_ = halfAngleY_ = 0.0f;
        secantX_ = secantY_ = 1.0f;
        nearPlaneWidth_ = 2.0f * orthoHalfWidth_;
        nearPlaneHeight_ = 2.0f * orthoHalfHeight_;
    } else {
        const float a = (kBaseFieldOfView / zoom_) * kRadiansPerDegree * 0.5f;
        const float aspect = viewWidth_ / viewHeight_;
        const float t = std::tan(a);
        tangentY_ = t;
        tangentX_ = t * aspect;
        if (portraitFieldOfView_ && isPortraitScreen() && aspect < kPortraitAspect) {
            tangentX_ = t * 0.666667f;
            tangentY_ = t / aspect / 1.5f;
        }
        halfAngleX_ = std::atan(tangentX_);
        halfAngleY_ = std::atan(tangentY_);
        secantX_ = 1.0f / std::cos(halfAngleX_);
        secantY_ = 1.0f / std::cos(halfAngleY_);
        nearPlaneWidth_ = nearDistance_ * tangentX_ * 2.0f;
        nearPlaneHeight_ = nearDistance_ * tangentY_ * 2.0f;
    }
    // The renderer spans the view at unit distance from -viewScale to +viewScale.
    viewScale[0] = tangentX_;
    viewScale[1] = tangentY_;
}

void Camera::setPortraitFieldOfView(bool on) {
    portraitFieldOfView_ = on;
    updateFieldOfView();
}

void Camera::setViewTransform(const float matrix[16]) {
    std::memcpy(extraView_, matrix, sizeof extraView_);
    extraViewEnabled_ = true;
    // The view is rebuilt at the next update even if nothing else moved.
    matricesDirty_ = true;
}

void Camera::clearViewTransform() {
    extraViewEnabled_ = false;
    matricesDirty_ = true;
}

void Camera::setViewSize(float width, float height, float offsetX, float offsetY) {
    touched_ = true;
    viewWidth_ = width;
    viewHeight_ = height;
    if (!portraitFieldOfView_) {
        position_[0] = width / 2.0f - offsetX;
        position_[1] = height / 2.0f - offsetY;
        position_[2] = (height / 2.0f) / kTanHalfBaseFieldOfView;
    }
    updateMatrices();
}

// --- Matrices ------------------------------------------------------------------

void Camera::volumeExtents(float d, float& h, float& v) const {
    if (orthographic_) {
        h = orthoHalfWidth_;
        v = orthoHalfHeight_;
    } else {
        h = tangentX_ * d;
        v = tangentY_ * d;
    }
}

// Steps, in order:
//  1. volumetric shadows switch the infinite far plane on for good;
//  2. the projection's inputs (near, far, zoom, orthographic, the view size
//     truncated, cascaded shadow maps: every update) against their applied
//     copies; the changed ones are applied;
//  3. the fog end, fog-on and the infinite far plane also ask for a rebuild;
//  4-7. projection rebuild (see rebuildProjection);
//  8. the view is due when the position moved, a shake runs or the basis is
//     dirty; the eye is the position less the shake's offset;
//  9. rotation, then the view and the world-space volume when due, or when
//     the projection's inputs changed;
//  10. view-projection when either factor was rebuilt.
void Camera::updateMatrices() {
    const RendererInputs in = rendererInputs();
    if (in.shadowsMode == 1) infiniteFar_ = true;
    // Nothing of the camera's own was set since the last update, and the
    // renderer's values are those applied: nothing to compare further.
    if (!touched_ && !matricesDirty_ && !shake_.shaking && !(in.shadowsMode == 2 && in.cascadedShadows) &&
        infiniteFar_ == appliedInfiniteFar_ && in.fogEnd == appliedFogEnd_ && in.fogOn == appliedFogOn_) {
        return;
    }
    touched_ = false;

    bool inputsChanged = false;
    bool zoomOrOrthographic = false;
    if (farDistance_ != appliedFar_ || nearDistance_ != appliedNear_) {
        appliedFar_ = farDistance_;
        appliedNear_ = nearDistance_;
        inputsChanged = true;
    }
    if (zoom_ != appliedZoom_ || orthographic_ != appliedOrthographic_) {
        appliedZoom_ = zoom_;
        appliedOrthographic_ = orthographic_;
        inputsChanged = zoomOrOrthographic = true;
    }
    const int32_t width = truncateToInt(viewWidth_), height = truncateToInt(viewHeight_);
    if (width != appliedViewWidth_ || height != appliedViewHeight_) {
        appliedViewWidth_ = width;
        appliedViewHeight_ = height;
        inputsChanged = true;
    }
    if (in.shadowsMode == 2 && in.cascadedShadows) inputsChanged = true;

    const bool projectionDue = inputsChanged || infiniteFar_ != appliedInfiniteFar_ || in.fogEnd != appliedFogEnd_ ||
                               in.fogOn != appliedFogOn_;
    if (projectionDue) {
        appliedFogEnd_ = in.fogEnd;
        appliedFogOn_ = in.fogOn;
        rebuildProjection(inputsChanged);
    }

    const bool moved = position_[0] != lastPosition_[0] || position_[1] != lastPosition_[1] ||
                       position_[2] != lastPosition_[2];
    const bool viewDue = moved || shake_.shaking || matricesDirty_;
    float eye[3] = {position_[0], position_[1], position_[2]};
    if (shake_.shaking) {
        for (int i = 0; i < 3; ++i) eye[i] -= shake_.offset[i];
    }
    if (viewDue) std::memcpy(lastPosition_, position_, sizeof lastPosition_);

    updateRotation();
    // The world-space volume follows near, far and the view size too, not
    // only the zoom: it is what culling reads.
    const bool viewBuilt = viewDue || matricesDirty_ || zoomOrOrthographic || inputsChanged;
    if (viewBuilt) rebuildView(eye);
    if (projectionDue || viewBuilt) multiplyMatrix4(viewProjection, view_, projection);
}

void Camera::rebuildProjection(bool inputsChanged) {
    appliedInfiniteFar_ = infiniteFar_;
    zoom_ = std::max(kMinZoom, zoom_);
    updateFieldOfView();
    if (inputsChanged) {
        Vector3* c = cameraVolume_.box.corners;
        const float distances[2] = {farDistance_, nearDistance_};
        for (int plane = 0; plane < 2; ++plane) {
            const float d = distances[plane];
            float h = 0.0f, v = 0.0f;
            volumeExtents(d, h, v);
            Vector3* q = c + plane * 4;
            q[0] = {-h, -v, -d};
            q[1] = {-h, v, -d};
            q[2] = {h, -v, -d};
            q[3] = {h, v, -d};
        }
        cameraVolume_.updateNormals();
    }

    nearCopy_ = nearDistance_;
    const float n = nearDistance_, f = farDistance_;
    float* m = projection;
    std::fill(m, m + 16, 0.0f);
    if (orthographic_) {
        m[0] = 2.0f / (2.0f * orthoHalfWidth_);
        m[5] = 2.0f / (2.0f * orthoHalfHeight_);
        m[10] = 2.0f / (n - f);
        m[14] = (n + f) / (n - f);
        m[15] = 1.0f;
    } else {
        m[0] = 1.0f / tangentX_;
        m[5] = 1.0f / tangentY_;
        m[11] = -1.0f;
        if (infiniteFar_) {
            m[10] = -1.0f;
            m[14] = -2.0f * n;
        } else {
            m[10] = (f + n) / (n - f);
            m[14] = 2.0f * f * n / (n - f);
        }
    }
    // The screen never turns here, so no rotation of the x and y rows.
    if (graphicsApi() == kGraphicsApiMetal) {
        // Depth 0 to 1 instead of -1 to 1.
        for (int column = 0; column < 4; ++column) {
            float* col = m + column * 4;
            col[2] = 0.5f * col[2] + 0.5f * col[3];
        }
    }
    nearClip = n;
    farClip = f;
}

void Camera::rebuildView(const float eye[3]) {
    const float* b = basis_;
    const Vector3 right{b[0], b[3], b[6]}, up{b[1], b[4], b[7]}, back{b[2], b[5], b[8]};
    const Vector3 e{eye[0], eye[1], eye[2]};
    const Vector3 rows[3] = {right, up, back};
    for (int r = 0; r < 3; ++r) {
        view_[r] = rows[r].x;
        view_[4 + r] = rows[r].y;
        view_[8 + r] = rows[r].z;
        view_[12 + r] = -rows[r].dot(e);
        axes[r][0] = rows[r].x;
        axes[r][1] = rows[r].y;
        axes[r][2] = rows[r].z;
    }
    view_[3] = view_[7] = view_[11] = 0.0f;
    view_[15] = 1.0f;

    // From the position, not the eye: a shake does not move the culling.
    const Vector3 p{position_[0], position_[1], position_[2]};
    const Vector3 forward = back * -1.0f;
    const float distances[2] = {farDistance_, nearDistance_};
    Vector3* c = worldVolume_.box.corners;
    Vector3 before[8];
    std::copy(c, c + 8, before);
    for (int plane = 0; plane < 2; ++plane) {
        const float d = distances[plane];
        float h = 0.0f, v = 0.0f;
        volumeExtents(d, h, v);
        const Vector3 centre = p + forward * d;
        Vector3* q = c + plane * 4;
        q[0] = centre - right * h - up * v;
        q[1] = centre - right * h + up * v;
        q[2] = centre + right * h - up * v;
        q[3] = centre + right * h + up * v;
    }
    // The rest of the volume follows from its corners.
    if (volumeStamp_ == 0 || std::memcmp(before, c, sizeof before) != 0) {
        static uint64_t volumeStamps = 0;
        volumeStamp_ = ++volumeStamps;
    }
    worldVolume_.updateNormals();
    worldVolume_.updateCornerTables();

    if (extraViewEnabled_) multiplyMatrix4(view_, view_, extraView_);
    matricesDirty_ = false;
    std::memcpy(position, eye, sizeof position);
}

// --- Distances -----------------------------------------------------------------

void Camera::setFarDistance(float distance) {
    IGraphics* graphics = graphicsInstance();
    // A sky box that ignores fog must stay in view: objects then reach the
    // far distance instead of the fog's end.
    const bool skyIgnoresFog = layer_ && layer_->skyBoxIgnoresFog();
    const float effective = skyIgnoresFog ? distance : graphics ? graphics->fogEnd : 0.0f;
    if (farDistance_ == distance && effectiveViewDistance_ == effective) return;
    touched_ = true;
    farDistance_ = distance;
    effectiveViewDistance_ = effective;
    if (!layer_) return;
    for (DisplayObject* o = DisplayObject::allDisplayObjects.head(); o; o = DisplayObject::AllList::next(o)) {
        if (o->layer == layer_) o->setFarDistanceFromCamera(distance);
    }
}

void Camera::onFogChanged() { setFarDistance(farDistance_); }

void Camera::setShadowRange(float nearDistance, float farDistance, float focus) {
    singleRange_[0] = nearDistance;
    singleRange_[1] = farDistance;
    singleRange_[2] = focus;
}

// --- Position and rotation -------------------------------------------------------

void Camera::setPosition(float x, float y, float z) {
    touched_ = true;
    position_[0] = x;
    position_[1] = y;
    position_[2] = z;
}

void Camera::setRotation(float x, float y, float z) {
    touched_ = true;
    rotation_[0] = x;
    rotation_[1] = y;
    rotation_[2] = z;
}

void Camera::rotateBy(float dx, float dy, float dz) {
    touched_ = true;
    rotation_[0] += dx;
    rotation_[1] += dy;
    rotation_[2] += dz;
}

Vector3 Camera::getForwardVector() {
    updateRotation();
    return {-basis_[2], -basis_[5], -basis_[8]};
}

void Camera::getAxes(Vector3& forward, Vector3& up, Vector3& right) {
    updateRotation();
    forward = {-basis_[2], -basis_[5], -basis_[8]};
    up = {basis_[1], basis_[4], basis_[7]};
    right = {basis_[0], basis_[3], basis_[6]};
}

// --- Screen and world ----------------------------------------------------------------

Camera::Ray Camera::screenToWorldRay(bool ui, bool update, float x, float y) {
    if (ui) {
        if (const IUIBounds* bounds = uiBounds()) {
            x += bounds->getX();
            y += bounds->getY();
        }
    }
    if (update) updateMatrices();
    const float layerX = layer_ ? layer_->x : 0.0f, layerY = layer_ ? layer_->y : 0.0f;
    const float dx = x - viewWidth_ / 2.0f + layerX;
    const float dy = y - viewHeight_ / 2.0f + layerY;
    const float* b = basis_;
    const Vector3 right{b[0], b[3], b[6]}, up{b[1], b[4], b[7]}, forward{-b[2], -b[5], -b[8]};
    const Vector3 p{position_[0], position_[1], position_[2]};
    Ray ray;
    if (orthographic_) {
        ray.start = p + forward * nearDistance_ + right * dx + up * dy;
        ray.direction = forward;
    } else {
        const float sx = dx / (viewWidth_ / 2.0f) * nearPlaneWidth_ * 0.5f;
        const float sy = dy / (viewHeight_ / 2.0f) * nearPlaneHeight_ * 0.5f;
        ray.start = p;
        ray.direction = forward * nearDistance_ + right * sx + up * sy;
    }
    return ray;
}

Vector2 Camera::worldToScreen(bool ui, float x, float y, float z) {
    updateMatrices();
    // Only the clip x, y and w are needed.
    const float* m = viewProjection;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (cw == 0.0f) return {-1.0f, -1.0f};
    Vector2 screen{(cx / cw * 0.5f + 0.5f) * orientedStageWidth(), (cy / cw * 0.5f + 0.5f) * orientedStageHeight()};
    if (ui) {
        if (const IUIBounds* bounds = uiBounds()) screen = bounds->toUIUnits(screen.x, screen.y);
    }
    return screen;
}

Camera::Pixel Camera::worldToScreenPixels(float x, float y, float z) const {
    const float point[4] = {x, y, z, 1.0f};
    float c[4];
    transformVector4(c, point, viewProjection);
    if (c[3] == 0.0f) return {-1, -1};
    const ViewportRect viewport = renderViewport();
    // A point near the eye plane lands far off screen: held within int32.
    return {truncateToInt((c[0] / c[3] * 0.5f + 0.5f) * float(viewport.width)),
            truncateToInt((c[1] / c[3] * 0.5f + 0.5f) * float(viewport.height))};
}

// --- Visibility ----------------------------------------------------------------------

bool Camera::isPointVisible(float x, float y, float z) const {
    const float point[4] = {x, y, z, 1.0f};
    float c[4];
    transformVector4(c, point, viewProjection);
    return std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3];
}

bool Camera::isPointInViewXY(float x, float y, float z) const {
    const float point[4] = {x, y, z, 1.0f};
    float c[4];
    transformVector4(c, point, viewProjection);
    return -c[3] <= c[0] && c[0] <= c[3] && -c[3] <= c[1] && c[1] <= c[3];
}

bool Camera::isInFront(float x, float y, float z) const {
    const float point[4] = {x, y, z, 1.0f};
    float v[4];
    transformVector4(v, point, view_);
    return v[2] < 0.0f;
}

Camera::SphereView Camera::viewOfSphere(const float matrix[16], float x, float y, float z) const {
    const float local[4] = {x, y, z, 1.0f};
    float world[4];
    transformVector4(world, local, matrix);
    return viewOfWorldPoint(world);
}

Camera::SphereView Camera::viewOfWorldPoint(const float world[3]) const {
    const float* b = basis_;
    const Vector3 right{b[0], b[3], b[6]}, up{b[1], b[4], b[7]}, forward{-b[2], -b[5], -b[8]};
    const Vector3 p = Vector3{world[0], world[1], world[2]} - Vector3{position_[0], position_[1], position_[2]};
    return {p.dot(forward), std::fabs(p.dot(right)), std::fabs(p.dot(up))};
}

bool Camera::isViewOutside(const SphereView& v, float radius, float farDistance) const {
    const float depth = v.depth, across = v.across, upward = v.upward;
    const float mid = (nearCopy_ + farDistance) / 2.0f;
    if (std::fabs(depth - mid) > (mid - nearCopy_) + radius) return true;
    if (orthographic_) return upward > orthoHalfHeight_ + radius || across > orthoHalfWidth_ + radius;
    return upward > depth * tangentY_ + radius * secantY_ || across > depth * tangentX_ + radius * secantX_;
}

bool Camera::isViewInside(const SphereView& v, float radius) const {
    const float depth = v.depth, across = v.across, upward = v.upward;
    if (depth - radius < nearDistance_ || depth + radius > farDistance_) return false;
    if (orthographic_) return upward <= orthoHalfHeight_ - radius && across <= orthoHalfWidth_ - radius;
    return upward <= depth * tangentY_ - radius * secantY_ && across <= depth * tangentX_ - radius * secantX_;
}

bool Camera::isSphereOutside(const float matrix[16], float x, float y, float z, float radius,
                             float farDistance) const {
    return isViewOutside(viewOfSphere(matrix, x, y, z), radius, farDistance);
}

bool Camera::isSphereInside(const float matrix[16], float x, float y, float z, float radius) const {
    return isViewInside(viewOfSphere(matrix, x, y, z), radius);
}

Camera::SphereSide Camera::sphereSide(const float matrix[16], float x, float y, float z, float radius,
                                      float farDistance) const {
    const SphereView v = viewOfSphere(matrix, x, y, z);
    if (isViewOutside(v, radius, farDistance)) return SphereSide::Outside;
    return isViewInside(v, radius) ? SphereSide::Inside : SphereSide::Crossing;
}

Camera::SphereSide Camera::worldSphereSide(const float centre[3], float radius, float farDistance) const {
    const SphereView v = viewOfWorldPoint(centre);
    if (isViewOutside(v, radius, farDistance)) return SphereSide::Outside;
    return isViewInside(v, radius) ? SphereSide::Inside : SphereSide::Crossing;
}

void Camera::worldSphereSides(const float* spheres, int32_t count, uint8_t* sides) const {
    for (int32_t k = 0; k < count; ++k, spheres += 5) {
        const SphereView v = viewOfWorldPoint(spheres);
        SphereSide side = SphereSide::Outside;
        if (!isViewOutside(v, spheres[3], spheres[4])) {
            side = isViewInside(v, spheres[3]) ? SphereSide::Inside : SphereSide::Crossing;
        }
        sides[k] = uint8_t(side);
    }
}

bool Camera::isSphereWithinDepth(float x, float y, float z, float radius, float nearDistance,
                                 float farDistance) const {
    const float* b = basis_;
    const Vector3 forward{-b[2], -b[5], -b[8]};
    const float mid = (nearDistance + farDistance) / 2.0f;
    const float depth = (Vector3{x, y, z} - Vector3{position_[0], position_[1], position_[2]}).dot(forward);
    return std::fabs(depth - mid) <= (mid - nearDistance) - radius;
}

namespace {

// The display list's screen ray: through the layer's camera, in stage units.
bool layerCameraRay(Layer& layer, float x, float y, ScreenRay& out) {
    if (!layer.camera) return false;
    const Camera::Ray ray = layer.camera->screenToWorldRay(false, true, x, y);
    out.start = ray.start;
    out.direction = ray.direction;
    return true;
}

void installRaySource() { setScreenRaySource(layerCameraRay); }

void removeRaySource() {
    if (screenRaySource() == layerCameraRay) setScreenRaySource(nullptr);
}

}  // namespace

INITIALIZER(installRaySource, removeRaySource);

}  // namespace keld
