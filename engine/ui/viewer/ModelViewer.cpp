// Model viewers: construction and destruction, the model with its mask fill
// and shadow, turning and tilting, zoom, layout, the turn buttons and the
// flash.
#include "engine/ui/viewer/ModelViewer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"

namespace keld {

namespace {

// The fill covers any screen the viewer stands on.
constexpr float kViewerMaskFillSide = 999999.0f;
constexpr float kViewerFlashInSeconds = 0.6f;
constexpr float kViewerFlashHoldSeconds = 1.6f;
constexpr float kViewerFlashOutSeconds = 0.4f;
constexpr float kViewerZoomSeconds = 0.5f;
constexpr int kViewerEasing = 2;
constexpr float kViewerButtonSide = 30.0f;

// Into [low, high], low winning when the limits cross.
float viewerClampTilt(float angle, float low, float high) { return std::max(low, std::min(angle, high)); }

void viewerSetAlpha(DisplayObject& object, float toAlpha) {
    globalAnimator().stopPropertyAnimationsOf(&object, &object.alpha);
    object.alpha = toAlpha;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

// --- Construction -------------------------------------------------------------------------------

ModelViewer::ModelViewer() {
    className_ = "ModelViewer";

    auto* area = new Sprite();
    addChildWithId(kHitAreaId, area);
    hitArea.reset(area);

    auto* pivot = new DisplayObject();
    addChild(pivot);
    modelPivot.reset(pivot);

    auto* flat = new Sprite();
    // Lies flat under the model.
    flat->Object3D::setRotation(90.0f, 0.0f, 0.0f);
    addChild(flat);
    shadow.reset(flat);

    auto* fill = new Fill(0x000000, kViewerMaskFillSide, kViewerMaskFillSide, 0.0f);
    fill->setPivotAlign(6, 6, -1);
    addChild(fill);
    maskFill.reset(fill);

    auto* glow = new Sprite();
    glow->alpha = 0.0f;
    glow->invalidateAnimated(AnimatedProperty::Alpha);
    glow->setInputEnabled(false);
    addChildWithId(kFlashId, glow);
    flashSprite.reset(glow);

    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &ModelViewer::onFrame));
}

ModelViewer::~ModelViewer() {
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    setModel(nullptr, true);
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &ModelViewer::onFrame));
}

// --- The model ------------------------------------------------------------------------------------

void ModelViewer::setModel(DisplayObject* newModel, bool removeOld) {
    baseScaleX = baseScaleY = baseScaleZ = 0.0f;
    if (Fill* fill = maskFill.get()) fill->setMask(newModel, kMaskFillOptions, 0);
    DisplayObject* old = model.get();
    // Showing the same model again must not release it.
    if (old && removeOld && old != newModel) {
        stopZoomAnimation(old);
        if (old->parent) old->parent->destroyChild(old);
        else old->destroy(true);
    }
    model.reset(newModel);
    if (!newModel) {
        if (Sprite* flat = shadow.get()) flat->setVisible(0);
        return;
    }
    if (DisplayObject* pivot = modelPivot.get()) pivot->addChild(newModel);
    zoom = minZoom;
    if (sizeFromModel) {
        const auto side = [this](float size, float scale) {
            return std::max(10.0f, std::ceil(size * scale * modelScaleFactor / 10.0f) * 10.0f + sizePadding);
        };
        setDimensions(side(newModel->width, newModel->scaleX), side(newModel->height, newModel->scaleY));
    }
    if (Sprite* flat = shadow.get()) {
        flat->setVisible(1);
        if (!shadowTexture.empty()) flat->setTexture(shadowTexture);
    }
    layout();
    if (flashOnSetModel) flash(true);
}

// --- Flash and mask fill -------------------------------------------------------------------------------

void ModelViewer::flash(bool animated) {
    Sprite* glow = flashSprite.get();
    if (!glow) return;
    globalAnimator().stopAnimationsOf(glow);
    const float seconds = animated ? kViewerFlashInSeconds : 0.0f;
    if (seconds > 0.0f) animateAlpha(glow, 0, 1, seconds, 1.0f, 0.0f);
    else viewerSetAlpha(*glow, 1.0f);
    // Mode 0 with a delay: the fade in above keeps running.
    animateAlpha(glow, 0, 0, seconds, 0.0f, kViewerFlashHoldSeconds);
}

void ModelViewer::hideFlash(bool animated) {
    Sprite* glow = flashSprite.get();
    if (!glow) return;
    globalAnimator().stopAnimationsOf(glow);
    if (animated) animateAlpha(glow, 0, 1, kViewerFlashOutSeconds, 0.0f, 0.0f);
    else viewerSetAlpha(*glow, 0.0f);
}

void ModelViewer::fadeInMaskFill(int32_t rgb, float duration) {
    Fill* fill = maskFill.get();
    if (!fill) return;
    fill->setColorHex(rgb);
    if (duration > 0.0f) animateAlpha(fill, kViewerEasing, 1, duration, 1.0f, 0.0f);
    else viewerSetAlpha(*fill, 1.0f);
}

void ModelViewer::fadeOutMaskFill(float duration) {
    Fill* fill = maskFill.get();
    if (!fill) return;
    if (duration > 0.0f) animateAlpha(fill, kViewerEasing, 1, duration, 0.0f, 0.0f);
    else viewerSetAlpha(*fill, 0.0f);
}

// --- Turning ----------------------------------------------------------------------------------------------

float ModelViewer::getRotationY() const {
    const DisplayObject* shown = model.get();
    return shown ? shown->rotationY : 0.0f;
}

float ModelViewer::getRotationX() const {
    const DisplayObject* pivot = modelPivot.get();
    return model.get() && pivot ? pivot->rotationX : 0.0f;
}

void ModelViewer::stopTurnAnimation(DisplayObject* target) {
    if (!turnAnimated_) return;
    turnAnimated_ = false;
    globalAnimator().stopPropertyAnimationsOf(target, &target->rotationY);
}

void ModelViewer::stopTiltAnimation(DisplayObject* target) {
    if (!tiltAnimated_) return;
    tiltAnimated_ = false;
    globalAnimator().stopPropertyAnimationsOf(target, &target->rotationX);
}

void ModelViewer::stopZoomAnimation(DisplayObject* target) {
    if (!zoomAnimated_) return;
    zoomAnimated_ = false;
    for (int axis = 0; axis < 3; ++axis) globalAnimator().stopPropertyAnimationsOf(target, target->animatedScale(axis));
}

void ModelViewer::setRotationY(float angle, float duration) {
    DisplayObject* shown = model.get();
    if (!shown || lockRotationY) return;
    if (duration > 0.0f) {
        animateProperty(shown, &shown->rotationY, angle, duration, kViewerEasing, 0.0f, AnimatedProperty::Rotation);
        turnAnimated_ = true;
        return;
    }
    stopTurnAnimation(shown);
    shown->Object3D::setRotation(shown->rotationX, angle, shown->rotationZ);
}

void ModelViewer::setRotationX(float angle, float duration) {
    DisplayObject* pivot = modelPivot.get();
    if (!model.get() || !pivot || lockRotationX) return;
    angle = viewerClampTilt(angle, minTilt, maxTilt);
    if (duration > 0.0f) {
        animateProperty(pivot, &pivot->rotationX, angle, duration, kViewerEasing, 0.0f, AnimatedProperty::Rotation);
        tiltAnimated_ = true;
        return;
    }
    stopTiltAnimation(pivot);
    // The automatic turn keeps a rested tilt: no rotation to queue.
    if (pivot->rotationX != angle) pivot->Object3D::setRotation(angle, pivot->rotationY, pivot->rotationZ);
}

void ModelViewer::rotateModelBy(float dY, float dX, float duration) {
    setModelRotation(getRotationY() + dY, getRotationX() + dX, duration);
}

void ModelViewer::setModelRotation(float y, float x, float duration) {
    setRotationY(y, duration);
    setRotationX(x, duration);
}

void ModelViewer::stopSpin() { spinY = spinX = 0.0f; }

void ModelViewer::turnStep(float direction) {
    if (!model.get()) return;
    globalDelayObject().cancelDelayedCallsOf(this);
    idleArmed = autoRotating = false;
    rotateModelBy(direction * buttonStep * frameFactor(), 0.0f, 0.0f);
    armIdleTimer();
}

void ModelViewer::rotateLeft() { turnStep(1.0f); }

void ModelViewer::rotateRight() { turnStep(-1.0f); }

// --- Zoom -----------------------------------------------------------------------------------------------------

void ModelViewer::setZoom(float newZoom) {
    // A NaN would pass the clamp and never equal the zoom.
    if (std::isnan(newZoom)) return;
    newZoom = std::max(minZoom, std::min(newZoom, maxZoom));
    if (newZoom == zoom) return;
    zoom = newZoom;
    DisplayObject* shown = model.get();
    if (!shown) return;
    // Without a base scale yet, the layout takes it and applies the zoom:
    // animating towards 0 x zoom would shrink the model to nothing.
    if (customModelLayout || baseScaleX == 0.0f) {
        layout();
        return;
    }
    const float targets[3] = {baseScaleX * zoom, baseScaleY * zoom, baseScaleZ * zoom};
    for (int axis = 0; axis < 3; ++axis) {
        animateProperty(shown, shown->animatedScale(axis), targets[axis], kViewerZoomSeconds, kViewerEasing, 0.0f,
                        AnimatedProperty::Scale);
    }
    zoomAnimated_ = true;
}

void ModelViewer::resetBaseScale() { baseScaleX = baseScaleY = baseScaleZ = 0.0f; }

// --- Layout ----------------------------------------------------------------------------------------------------

void ModelViewer::layout() {
    Sprite* area = hitArea.get();
    if (sizeFromHitArea && area && area->width > 0.0f && area->height > 0.0f) setDimensions(area->width, area->height);
    UIComponent::layout();

    DisplayObject* pivot = modelPivot.get();
    DisplayObject* shown = model.get();
    if (shown && pivot) {
        if (baseScaleX != 0.0f) {
            shown->setScale(baseScaleX, baseScaleY, baseScaleZ);
        } else {
            shown->setScale(shown->scaleX * modelScaleFactor, shown->scaleY * modelScaleFactor,
                            shown->scaleZ * modelScaleFactor);
            baseScaleX = shown->scaleX;
            baseScaleY = shown->scaleY;
            baseScaleZ = shown->scaleZ;
        }
        zoom = std::max(minZoom, std::min(zoom, maxZoom));
        if (!customModelLayout) {
            // The layout's size wins over a zoom still on its way.
            stopZoomAnimation(shown);
            shown->setScale(baseScaleX * zoom, baseScaleY * zoom, baseScaleZ * zoom);
            pivot->setPosition(width / 2.0f, height / 2.0f, 0.0f);
            shown->setPosition(modelOffsetX, modelOffsetY, modelOffsetZ);
        }
        if (Sprite* flat = shadow.get()) {
            flat->alpha = shadowAlpha;
            flat->invalidateAnimated(AnimatedProperty::Alpha);
            flat->setPosition(pivot->x + shown->x, pivot->y + shown->y, pivot->z + shown->z);
            flat->setScale(pivot->scaleX * shown->scaleX, pivot->scaleY * shown->scaleY, pivot->scaleZ * shown->scaleZ);
            const float side = shadowSize == -1.0f ? std::max(shown->width, shown->depthSize) : shadowSize;
            flat->setDimensions(side, side);
            flat->setPivotAlign(6, 6, -1);
            flat->setPosition(flat->x + shadowOffsetX, flat->y + shadowOffsetY, flat->z + shadowOffsetZ);
        }
    }

    if (pivot) {
        const float tilt = pivot->rotationX;
        if (tilt < minTilt || tilt > maxTilt) {
            stopTiltAnimation(pivot);
            pivot->Object3D::setRotation(viewerClampTilt(tilt, minTilt, maxTilt), pivot->rotationY,
                                         pivot->rotationZ);
        }
    }

    LabelButton* left = rotateLeftButton.get();
    LabelButton* right = rotateRightButton.get();
    for (LabelButton* button : {left, right}) {
        if (!button) continue;
        const float bx = button == left ? buttonMargin + button->pivotX
                                        : width - button->width - buttonMargin + button->pivotX;
        button->setPosition(bx, (height - button->height) * 0.5f + button->pivotY, button->z);
    }

    if (Sprite* glow = flashSprite.get()) {
        glow->setPosition((width - glow->width) / 2.0f + flashOffsetX, (height - glow->height) / 2.0f + flashOffsetY,
                          0.0f);
    }
    onLayoutDone();
}

// --- Turn buttons ---------------------------------------------------------------------------------------------

void ModelViewer::destroyRotateButtons() {
    for (TypedReference<LabelButton>* held : {&rotateLeftButton, &rotateRightButton}) {
        if (LabelButton* button = held->get()) {
            button->removeEventListener(Button::PRESSED, SpecificFunctor(this, &ModelViewer::rotateLeft));
            button->removeEventListener(Button::REPEAT, SpecificFunctor(this, &ModelViewer::rotateLeft));
            button->removeEventListener(Button::PRESSED, SpecificFunctor(this, &ModelViewer::rotateRight));
            button->removeEventListener(Button::REPEAT, SpecificFunctor(this, &ModelViewer::rotateRight));
            button->destroy(true);
        }
        held->reset();
    }
}

void ModelViewer::addRotateButtons() {
    destroyRotateButtons();
    auto* left = new LabelButton();
    auto* right = new LabelButton();
    for (LabelButton* button : {left, right}) {
        button->setHoldWithRing(true, 0.0f, true);
        button->setChildColorAlpha(kBackgroundId, 0xFFFFFF, 1.0f, kViewerButtonSide, kViewerButtonSide);
        button->layout();
        const SpecificFunctor step =
            button == left ? SpecificFunctor(this, &ModelViewer::rotateLeft) : SpecificFunctor(this, &ModelViewer::rotateRight);
        button->addEventListener(Button::PRESSED, step);
        button->addEventListener(Button::REPEAT, step);
        addChild(button);
    }
    rotateLeftButton.reset(left);
    rotateRightButton.reset(right);
    dragRotate = false;
    layout();
}

}  // namespace keld
