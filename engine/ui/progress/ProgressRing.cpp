// Progress rings: the arc, the caps and the animated displayed value.
#include "engine/ui/progress/ProgressRing.h"

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

namespace {

// An arc this wide is drawn as the full ring: no ends to mark.
constexpr float kProgressRingFullArc = 359.9f;

}  // namespace

ProgressRing::ProgressRing(int32_t segmentsIn, float radius1In, float radius2In, float maxAngleIn, float uRepeatIn,
                           float vScaleIn, float vTopInsetIn, float vBottomInsetIn)
    : Tube(segmentsIn, true, radius1In, radius2In, 0.0f, uRepeatIn, vScaleIn, vTopInsetIn, vBottomInsetIn),
      Progress(0.0, 1.0, 1.0) {
    className_ = "ProgressRing";
    radius1 = radius1In;
    radius2 = radius2In;
    maxAngle = maxAngleIn;
    setAlphaBlending(true);
    setIgnoreLighting(true);
    // A flat ring over the UI: a 2D layer draws only records without depth.
    setDepthEnabled(false, false);
    buildMesh();
}

ProgressRing::~ProgressRing() {
    if (pendingAnimations > 0) globalAnimator().stopPropertyAnimationsOf(this, &displayedValue);
}

// --- Caps ---------------------------------------------------------------------------------------------

void ProgressRing::releaseCap(TypedReference<DisplayObject>& cap, const DisplayObject* kept1,
                              const DisplayObject* kept2) {
    DisplayObject* old = cap.get();
    cap.reset(nullptr);
    if (!old || old == kept1 || old == kept2) return;
    old->destroy(true);
}

void ProgressRing::setCapImages(const std::string& image1, const std::string& image2) {
    releaseCap(capStart, nullptr, nullptr);
    releaseCap(capEnd, nullptr, nullptr);
    auto* first = new Sprite();
    first->setTexture(image1);
    auto* second = new Sprite();
    second->setTexture(image2.empty() ? image1 : image2);
    capStart.reset(first);
    capEnd.reset(second);
    addChild(first);
    addChild(second);
    placeCaps();
}

void ProgressRing::setCaps(DisplayObject* a, DisplayObject* b) {
    // A cap passed again must survive: only the replaced ones go.
    releaseCap(capStart, a, b);
    releaseCap(capEnd, a, b);
    capStart.reset(a);
    capEnd.reset(b);
    if (a && a->parent != this) addChild(a);
    if (b && b->parent != this) addChild(b);
    placeCaps();
}

void ProgressRing::placeCaps() {
    DisplayObject* caps[2] = {capStart.get(), capEnd.get()};
    if (arcDegrees >= kProgressRingFullArc) {
        for (DisplayObject* cap : caps) {
            if (cap) cap->setVisible(0);
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        DisplayObject* cap = caps[i];
        if (!cap) continue;
        cap->setVisible(1);
        cap->setPivot(cap->width * 0.5f, -radius1, cap->pivotZ);
        cap->setRotation(90.0f, i == 0 ? 90.0f : arcDegrees + 90.0f, 0.0f);
        cap->setPosition(cap->x, 0.1f, cap->z);
    }
}

// --- Value ----------------------------------------------------------------------------------------------

void ProgressRing::setRingValue(bool force, float newValue) {
    if (!force && getValue() == double(newValue)) return;
    setValue(false, double(newValue));
    if (!animate) {
        displayedValue = float(getValue());
        if (pendingAnimations >= 1) {
            pendingAnimations = 0;
            globalAnimator().stopPropertyAnimationsOf(this, &displayedValue);
        }
        updateMesh();
        return;
    }
    if (!forceRebuild) {
        Animation* running =
            animateProperty(this, &displayedValue, float(getValue()), animationDuration, easing, animationDelay);
        if (running) {
            ++pendingAnimations;
            running->events().addEventListener(
                Animation::EVENT_FINISHED,
                SpecificFunctor<ProgressRing, Event*>(this, &ProgressRing::onValueAnimationFinished));
        }
    }
    refresh();
}

void ProgressRing::onValueAnimationFinished(Event* event) {
    (void)event;
    refresh();
}

void ProgressRing::refresh() {
    forceRebuild = true;
    updateMesh();
    forceRebuild = false;
}

// --- Geometry -------------------------------------------------------------------------------------------

void ProgressRing::updateMesh() {
    if (!forceRebuild && getValue() == drawnFraction) return;
    markArraysChanged();
    buildMesh();
}

void ProgressRing::buildMesh() {
    const double maximumValue = getMaximum();
    const float shown = animate ? displayedValue : float(getValue());
    const float fraction = maximumValue > 0.0 ? float(double(shown) / maximumValue) : 0.0f;
    arcDegrees = fraction > 1.0f ? maxAngle : fraction < 0.0f ? 0.0f : fraction * maxAngle;
    if (maxAngle < 360.0f) uRepeat = maxAngle / 360.0f;
    topRadius = radius1;
    bottomRadius = radius2;
    setHeight(0.0f);
    Tube::buildMesh();
    placeCaps();
    drawnFraction = fraction;
}

}  // namespace keld
