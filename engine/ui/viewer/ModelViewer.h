#pragma once
// A 3D model shown inside the 2D UI and turned by the user: a drag turns it
// about its vertical axis and tilts it within limits, a released drag spins
// on and slows down, and after a short idle time the model turns by itself
// while its tilt returns to rest. The zoom moves between two limits (wheel,
// pinch or program), optional turn buttons repeat while held, a flat shadow
// lies under the model, a flash lights up when a new model is shown, and a
// screen-wide fill bound to the model's stencil mask fades in and out in a
// colour. No camera or light of its own: the layer that holds the viewer
// draws the model.
//
// The tilt is modelPivot's rotation about x; the turn is the model's own
// rotation about y. The model is held weakly, the other parts as children.
//
// ModelViewer.cpp: construction, the model, turning, zoom, layout, the turn
// buttons, the flash and the mask fill.
// ModelViewerInput.cpp: input, the per-frame update and the idle timer.
#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

class Event;
class Fill;
class LabelButton;

class ModelViewer : public UIComponent {
public:
    // The viewer's private event (the viewer as data) that starts the
    // automatic turn; it comes back through a delayed call to onEvent.
    static constexpr int AUTO_ROTATE_EVENT = 600;
    static constexpr int32_t kHitAreaId = 1000;
    static constexpr int32_t kFlashId = 1002;
    // setMask's options for the fill: the model's subtree is not part of the
    // mask it writes.
    static constexpr uint32_t kMaskFillOptions = 0x10000;
    // Device codes of key and pad drags.
    static constexpr int32_t kKeyDevice = 28;
    static constexpr int32_t kPadDevice = 29;

    ModelViewer();
    // Delayed calls cancelled, the model released, the frame listener
    // removed, then the component's own destruction.
    ~ModelViewer() override;

    // --- Virtual operations, in slot order -----------------------------------------------
    // The fill is bound to the new model's mask; with removeOld the old
    // model leaves and is released (never the new one itself). Null hides
    // the shadow and stops there; otherwise the model joins modelPivot at
    // minZoom, the shadow shows, layout, and the flash plays.
    virtual void setModel(DisplayObject* newModel, bool removeOld);
    virtual DisplayObject* getModel() const { return model.get(); }
    virtual DisplayObject* getModelPivot() const { return modelPivot.get(); }
    // Alpha up to 1 over 0.6 s (0 s not animated), back to 0 over the same
    // time 1.6 s later.
    virtual void flash(bool animated);
    virtual void hideFlash(bool animated);
    // The turn (the model's rotation about y) and the tilt (modelPivot's
    // about x); 0 without a model.
    virtual float getRotationY() const;
    virtual float getRotationX() const;
    // Duration above 0: animated with easing 2; otherwise at once. The turn
    // has no limits; the tilt is held in [minTilt, maxTilt]. Nothing
    // without a model or while the axis is locked.
    virtual void setRotationY(float angle, float duration);
    virtual void setRotationX(float angle, float duration);
    // Turn and tilt by the amounts (not Object3D::rotateBy, which every
    // display object has).
    virtual void rotateModelBy(float dY, float dX, float duration);
    // setRotationY, then setRotationX (not Object3D::setRotation).
    virtual void setModelRotation(float y, float x, float duration);
    virtual void setAutoRotate(bool on, float delay);
    virtual bool getAutoRotate() const { return autoRotate; }
    // Clamped into [minZoom, maxZoom]; the same zoom changes nothing.
    // Outside customModelLayout the model's own scale goes to base scale x
    // zoom over 0.5 s (easing 2); modelPivot stays at scale 1.
    virtual void setZoom(float newZoom);
    virtual void stopSpin();
    virtual void resetBaseScale();
    // Spin decay, key and pad steps, the idle timer and the automatic turn.
    virtual void onFrame();
    virtual void onLayoutDone() {}
    // Two LabelButtons with hold repeat; drag turning goes off.
    virtual void addRotateButtons();
    virtual void rotateLeft();
    virtual void rotateRight();
    virtual void fadeInMaskFill(int32_t rgb, float duration);
    virtual void fadeOutMaskFill(float duration);

    // --- Overrides -----------------------------------------------------------------------------
    // AUTO_ROTATE_EVENT from this viewer starts the automatic turn.
    void onEvent(Event* event) override;
    bool dispatchInput(InputEvent& event) override;
    void layout() override;

    // Starts the idle countdown that leads to the automatic turn.
    void armIdleTimer();

    // --- Reading -------------------------------------------------------------------------------
    Sprite* getHitArea() const { return hitArea.get(); }
    Sprite* getShadow() const { return shadow.get(); }
    Sprite* getFlashSprite() const { return flashSprite.get(); }
    Fill* getMaskFill() const { return maskFill.get(); }
    LabelButton* getRotateLeftButton() const { return rotateLeftButton.get(); }
    LabelButton* getRotateRightButton() const { return rotateRightButton.get(); }

    // --- Fields ----------------------------------------------------------------------------------
    TypedReference<DisplayObject> model;
    TypedReference<DisplayObject> modelPivot;
    float dragStartX = 0.0f, dragStartY = 0.0f;
    float dragStartRotationY = 0.0f, dragStartRotationX = 0.0f;
    float spinY = 0.0f, spinX = 0.0f;
    bool dragging = false;
    int32_t dragIndex = -1;
    int32_t dragDevice = -1;
    bool idleArmed = false;
    bool autoRotating = false;
    bool autoRotate = true;
    float autoRotateDelay = 1.0f;
    float zoom = 1.0f;
    float baseScaleX = 0.0f, baseScaleY = 0.0f, baseScaleZ = 0.0f;
    TypedReference<Sprite> hitArea;
    TypedReference<Sprite> flashSprite;
    TypedReference<Sprite> shadow;
    TypedReference<Fill> maskFill;
    TypedReference<LabelButton> rotateLeftButton;
    TypedReference<LabelButton> rotateRightButton;
    std::string shadowTexture;
    bool customModelLayout = false;
    bool dragRotate = true;
    bool sizeFromHitArea = true;
    bool sizeFromModel = false;
    float sizePadding = 0.0f;
    float buttonMargin = 5.0f;
    bool flashOnSetModel = true;
    float flashOffsetX = 0.0f, flashOffsetY = 0.0f;
    float modelOffsetX = 0.0f, modelOffsetY = 0.0f, modelOffsetZ = 0.0f;
    float modelScaleFactor = 1.0f;
    // Degrees per frame at 30 frames a second.
    float autoRotateSpeed = 1.0f;
    float restTilt = 0.0f;
    float maxTilt = 30.0f, minTilt = -30.0f;
    bool lockRotationY = false, lockRotationX = false;
    float maxZoom = 3.0f, minZoom = 1.0f;
    // -1: the larger of the model's width and depth.
    float shadowSize = -1.0f;
    float shadowAlpha = 0.4f;
    float shadowOffsetX = 0.0f, shadowOffsetY = 0.0f, shadowOffsetZ = 0.0f;
    float spinFriction = 0.1f;
    float dragSensitivity = 1.0f;
    // Degrees per turn-button step at 30 frames a second.
    float buttonStep = 6.0f;

private:
    // Cancels the pending automatic turn when the idle timer runs.
    void cancelIdleTimer();
    // Stops the viewer's own animations of one value, when it started any.
    void stopTurnAnimation(DisplayObject* target);
    void stopTiltAnimation(DisplayObject* target);
    void stopZoomAnimation(DisplayObject* target);
    void destroyRotateButtons();
    // One turn-button step (1 left, -1 right), then the idle timer again.
    void turnStep(float direction);

    // Set while an animation the viewer started may still run on the value:
    // the per-frame turn then skips the animator's look-ups.
    bool turnAnimated_ = false;
    bool tiltAnimated_ = false;
    bool zoomAnimated_ = false;
};

}  // namespace keld
