#pragma once
// A layer's view of its scene: view, projection and view-projection, the view
// volume in camera and world space, the field of view, near and far
// distances, and the conversions between screen points and world points. A
// 3D layer moves it freely; a 2D layer aims it with setViewSize so that the
// plane z = 0 shows one unit per screen unit.
//
// Setters only store. updateMatrices compares every input with the copy it
// last applied and rebuilds only what depends on a changed one; it also keeps
// the fields the renderer reads (RenderCamera) current. Angles are degrees,
// matrices column-major on column vectors. At zero angles the camera looks
// along -z with +y up; positive rotationX pitches down, positive rotationY
// turns toward +x.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/scene/CameraFrustum.h"
#include "engine/scene/CameraShake.h"

namespace keld {

class IGraphics;
class Layer;

class Camera : public EventDispatcher, public RenderCamera {
public:
    // A world ray; the direction is not normalised.
    struct Ray {
        Vector3 start;
        Vector3 direction;
    };
    struct Pixel {
        int32_t x = 0;
        int32_t y = 0;
    };

    static constexpr float kDefaultNear = 6.0f;
    static constexpr float kDefaultFar = 3600.0f;
    // Zoom divides this vertical field of view (degrees).
    static constexpr float kBaseFieldOfView = 45.0f;
    static constexpr float kMinZoom = 0.55f;

    // Builds the rotation, field of view and matrices, and listens for the
    // renderer's fog changes. Does not install itself in the layer.
    explicit Camera(Layer* layer);
    // Leaves its layer, stops listening and stops a running shake.
    ~Camera() override;

    Layer* layer() const { return layer_; }
    // The layer goes first: it forgets the camera without deleting it.
    void clearLayer() { layer_ = nullptr; }

    // --- Matrices ---------------------------------------------------------
    // Recomputes the rotation basis for the angles that changed.
    void updateRotation();
    // Rebuilds what changed of projection, view, the two view volumes and
    // view-projection (see Camera.cpp for the order).
    void updateMatrices();
    // Angles, tangents, secants, orthographic half sizes and near-plane size.
    void updateFieldOfView();
    // Stores the view size; unless the portrait field of view is on, puts the
    // camera where the plane z = 0 shows width x height units, offset by
    // (offsetX, offsetY). Then updateMatrices.
    void setViewSize(float width, float height, float offsetX, float offsetY);
    // On narrow portrait screens holds the horizontal view at that of a 2:3
    // screen and widens the vertical one.
    void setPortraitFieldOfView(bool on);
    // Applied after the view matrix until cleared.
    void setViewTransform(const float matrix[16]);
    void clearViewTransform();
    void setZoom(float zoom) {
        zoom_ = zoom;
        touched_ = true;
    }
    float zoom() const { return zoom_; }
    void setOrthographic(bool on) {
        orthographic_ = on;
        touched_ = true;
    }
    bool isOrthographic() const { return orthographic_; }

    // --- Distances --------------------------------------------------------
    // Applied at the next updateMatrices.
    void setNearDistance(float distance) {
        nearDistance_ = distance;
        touched_ = true;
    }
    // Stores the far distance and the view distance it gives the layer's
    // objects (the renderer's fog end); when either changed, every object of
    // the layer is told the far distance.
    void setFarDistance(float distance);
    // The renderer's fog settings changed: the far distance is applied again.
    void onFogChanged();
    float nearDistance() const { return nearDistance_; }
    float farDistance() const { return farDistance_; }
    // The distance last handed to the layer's objects as the fog's end.
    float effectiveViewDistance() const { return effectiveViewDistance_; }
    // Near, far and focus of shadow fitting without cascades.
    void setShadowRange(float nearDistance, float farDistance, float focus);
    // Near, far, then the focus factors of cascades 0 to 3.
    const float* cascadeRanges() const { return cascadeRanges_; }
    // Near, far, focus.
    const float* singleRange() const { return singleRange_; }

    // --- Position and rotation ---------------------------------------------
    void setPosition(float x, float y, float z);
    void setRotation(float x, float y, float z);
    void rotateBy(float dx, float dy, float dz);
    Vector3 getPosition() const { return {position_[0], position_[1], position_[2]}; }
    float rotationX() const { return rotation_[0]; }
    float rotationY() const { return rotation_[1]; }
    float rotationZ() const { return rotation_[2]; }
    Vector3 getForwardVector();
    Vector3 getUpVector() const { return {basis_[1], basis_[4], basis_[7]}; }
    void getAxes(Vector3& forward, Vector3& up, Vector3& right);
    // Rows m0 ... m8: right = (m0, m3, m6), up = (m1, m4, m7),
    // backward = (m2, m5, m8).
    const float* rotationBasis() const { return basis_; }

    // --- Screen and world ----------------------------------------------------
    // The ray through a point of the view (x right, y up, origin at the
    // view's bottom left); with `ui` the point is in UI units. A perspective
    // ray starts at the camera and reaches the near plane.
    Ray screenToWorldRay(bool ui, bool update, float x, float y);
    // The screen point of a world point, in stage units (UI units with
    // `ui`); (-1, -1) when its clip w is 0.
    Vector2 worldToScreen(bool ui, float x, float y, float z);
    // The same in render-viewport pixels, without updating the matrices.
    Pixel worldToScreenPixels(float x, float y, float z) const;

    // --- Visibility (current matrices; none updates them) -------------------
    bool isPointVisible(float x, float y, float z) const;
    // Inside the view sideways, at any depth.
    bool isPointInViewXY(float x, float y, float z) const;
    bool isInFront(float x, float y, float z) const;
    // True when the sphere (local centre through the world matrix) is
    // certainly outside the view up to `farDistance`.
    bool isSphereOutside(const float matrix[16], float x, float y, float z, float radius, float farDistance) const;
    // True when the sphere (local centre through the world matrix) lies
    // wholly inside the world-space volume: whatever it holds overlaps it.
    bool isSphereInside(const float matrix[16], float x, float y, float z, float radius) const;
    // Both tests above from one look at the sphere: outside (isSphereOutside
    // up to `farDistance`), else inside (isSphereInside), else across a face.
    enum class SphereSide { Outside, Inside, Crossing };
    SphereSide sphereSide(const float matrix[16], float x, float y, float z, float radius, float farDistance) const;
    // The same for a centre already in world space (as the world matrix
    // takes a local centre: the answers are equal).
    SphereSide worldSphereSide(const float centre[3], float radius, float farDistance) const;
    // worldSphereSide over `count` packed spheres, five floats each (centre,
    // radius, far distance): the side of each as a byte (SphereSide's value).
    void worldSphereSides(const float* spheres, int32_t count, uint8_t* sides) const;
    // True when the sphere lies wholly between the two distances along the
    // view direction.
    bool isSphereWithinDepth(float x, float y, float z, float radius, float nearDistance, float farDistance) const;

    // --- Shake (CameraShake.cpp) ---------------------------------------------
    // Moves the eye through `points` random offsets of at most `magnitude` on
    // each axis and back to rest over `duration` seconds. Stops a running
    // shake first; no points, no magnitude or more than
    // CameraShake::kMaxPoints points only stop it.
    void shake(int32_t points, float magnitude, float duration);
    bool isShaking() const { return shake_.shaking; }
    float getShakeMagnitude() const { return shake_.magnitude; }
    const CameraShake& shakeState() const { return shake_; }
    // Completion of a segment's z tween.
    void onShakeSegmentDone();

    // --- What the rebuilds made ------------------------------------------------
    const float* viewMatrix() const { return view_; }
    const CameraFrustum& cameraSpaceVolume() const { return cameraVolume_; }
    const CameraFrustum& worldSpaceVolume() const { return worldVolume_; }
    // Changes whenever updateMatrices moves the world-space volume (unique
    // across cameras): a test against the volume holds while it stays.
    uint64_t volumeStamp() const { return volumeStamp_; }
    float tangentX() const { return tangentX_; }
    float tangentY() const { return tangentY_; }
    float halfAngleX() const { return halfAngleX_; }
    float halfAngleY() const { return halfAngleY_; }
    float secantX() const { return secantX_; }
    float secantY() const { return secantY_; }
    float orthoHalfWidth() const { return orthoHalfWidth_; }
    float orthoHalfHeight() const { return orthoHalfHeight_; }
    float nearPlaneWidth() const { return nearPlaneWidth_; }
    float nearPlaneHeight() const { return nearPlaneHeight_; }
    float viewWidth() const { return viewWidth_; }
    float viewHeight() const { return viewHeight_; }
    // Set once shadows are volumetric, never cleared.
    bool hasInfiniteFarPlane() const { return infiniteFar_; }

private:
    // A sphere centre in the view's frame: distance along the view, and the
    // distances off its axis across and up.
    struct SphereView {
        float depth, across, upward;
    };
    SphereView viewOfSphere(const float matrix[16], float x, float y, float z) const;
    SphereView viewOfWorldPoint(const float world[3]) const;
    bool isViewOutside(const SphereView& v, float radius, float farDistance) const;
    bool isViewInside(const SphereView& v, float radius) const;
    void stopShake();
    void startShakeSegment();
    void rebuildProjection(bool inputsChanged);
    void rebuildView(const float eye[3]);
    // The volume corners at distance d: (-h, -v), (-h, v), (h, -v), (h, v).
    void volumeExtents(float d, float& h, float& v) const;

    Layer* layer_ = nullptr;
    TypedReference<IGraphics> fogSource_;

    CameraFrustum cameraVolume_;
    CameraFrustum worldVolume_;
    uint64_t volumeStamp_ = 0;
    float basis_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float view_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float extraView_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float position_[3] = {0.0f, 0.0f, 0.0f};
    float rotation_[3] = {0.0f, 0.0f, 0.0f};
    float zoom_ = 1.0f;
    float halfAngleX_ = 0.0f, halfAngleY_ = 0.0f;
    float tangentX_ = 0.0f, tangentY_ = 0.0f;
    float secantX_ = 1.0f, secantY_ = 1.0f;
    float orthoHalfWidth_ = 0.0f, orthoHalfHeight_ = 0.0f;
    float nearCopy_ = kDefaultNear;
    float nearPlaneWidth_ = 0.0f, nearPlaneHeight_ = 0.0f;
    bool infiniteFar_ = false;
    float cascadeRanges_[6] = {20.0f, 6000.0f, 0.8f, 0.8f, 0.8f, 0.5f};
    float singleRange_[3] = {20.0f, 6000.0f, 0.5f};
    float viewWidth_ = 0.0f, viewHeight_ = 0.0f;
    float lastPosition_[3] = {0.0f, 0.0f, 0.0f};
    bool orthographic_ = false;
    bool extraViewEnabled_ = false;
    float nearDistance_ = kDefaultNear;
    float farDistance_ = kDefaultFar;
    // The inputs of the last projection rebuild.
    float appliedZoom_ = -1.0f, appliedFar_ = -1.0f, appliedNear_ = -1.0f;
    int32_t appliedViewWidth_ = 0, appliedViewHeight_ = 0;
    float appliedFogEnd_ = 0.0f;
    bool appliedFogOn_ = false, appliedInfiniteFar_ = false, appliedOrthographic_ = false;
    float effectiveViewDistance_ = kDefaultFar;
    bool portraitFieldOfView_ = false;
    bool matricesDirty_ = false;
    // A setter ran since the last update: the inputs need comparing.
    bool touched_ = true;
    float lastAngles_[3] = {0.0f, 0.0f, 0.0f};
    float sines_[3] = {0.0f, 0.0f, 0.0f};
    float cosines_[3] = {1.0f, 1.0f, 1.0f};
    CameraShake shake_;
};

}  // namespace keld
