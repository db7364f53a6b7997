// Windows: the open and close transitions (the layout's own animations, or
// the replaceable default pop-in and pop-out) and re-centring when the
// screen changes.
#include "engine/ui/windows/Window.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/SafeAreaBounds.h"

namespace keld {

namespace {

constexpr int kWindowEaseQuadOut = 2;
constexpr int kWindowEaseQuintOut = 5;
constexpr float kWindowPopScale = 0.9f;
constexpr float kWindowPopFade = 0.15f;
constexpr float kWindowPopTime = 0.2f;

// Retargets a started, unfinished animation of the value on the global
// animator; without one the value is set at once. True when retargeted.
bool windowRetarget(Window& window, float* value, float target) {
    Animation* running = globalAnimator().findAnimation(&window, value);
    if (running && running->isStarted() && !running->isFinished() && !running->isCancelled()) {
        running->setEndValue(target);
        return true;
    }
    return false;
}

// The finish runs when the animation ends, as a delayed call of the same
// length: a listener on the animation would give each pooled animation a
// dispatcher of its own, every open and close. A stale finish of the window
// is dropped first; show and hide drop the other kind.
void windowFinishWith(Window& window, void (Window::*finish)(Event*), const Animation& animation) {
    const SpecificFunctor<Window, Event*> call(&window, finish);
    globalDelayObject().cancelDelayedCall(call);
    delayCall(call, nullptr, animation.delay() + animation.duration());
}

}  // namespace

Vector2 Window::centredPosition() const {
    const SafeAreaBounds& bounds = safeAreaBounds();
    return {(bounds.getWidth() - width) * 0.5f + pivotX + centreOffsetX,
            (bounds.getHeight() - height) * 0.5f + pivotY + centreOffsetY};
}

void Window::setAlphaAtOnce(float value) {
    globalAnimator().stopPropertyAnimationsOf(this, &alpha, true);
    alpha = value;
    invalidateAnimated(AnimatedProperty::Alpha);
}

// --- Transitions ------------------------------------------------------------------------------------

void Window::animateIn() {
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishOpen);
    if (!animatedTransitions) {
        setAlphaAtOnce(1.0f);
        delayCall(finish, nullptr, frameStep());
        return;
    }
    DisplayObject* root = layoutRoot();
    const float end = root ? root->playTransitionsIn(0.0f) : 0.0f;
    if (end <= 0.0f) {
        if (openTransition) openTransition(*this);
        else finishOpen(nullptr);
        return;
    }
    // The layout's own animations carry the transition.
    animateAlpha(this, 0, 0, 0.0f, 1.0f, 0.0f);
    delayCall(finish, nullptr, frameStep());
}

void Window::animateOut() {
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishClose);
    if (!animatedTransitions) {
        setAlphaAtOnce(0.0f);
        delayCall(finish, nullptr, frameStep());
        return;
    }
    DisplayObject* root = layoutRoot();
    const float end = root ? root->playTransitionsOut(0.0f) : 0.0f;
    if (end <= 0.0f) {
        if (closeTransition) closeTransition(*this);
        else finishCloseAtOnce();
        return;
    }
    // Gone one frame before the layout has finished animating out.
    const float vanish = end - frameStep();
    animateAlpha(this, 0, 0, 0.0f, 0.0f, vanish);
    delayCall(finish, nullptr, vanish);
}

void Window::defaultPopIn(Window& window) {
    const Vector2 target = window.centredPosition();
    window.alpha = 0.0f;
    window.invalidateAnimated(AnimatedProperty::Alpha);
    window.setScale(kWindowPopScale, kWindowPopScale, window.scaleZ);
    // The shrunken window starts centred on the same point.
    window.setPosition(target.x + window.width * 0.05f, target.y + window.height * 0.05f, window.z);
    animateAlpha(&window, kWindowEaseQuadOut, 0, kWindowPopFade, 1.0f, 0.0f);
    animateProperty(&window, window.animatedScale(0), 1.0f, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, window.animatedScale(1), 1.0f, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, &window.x, target.x, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                    AnimatedProperty::Position);
    Animation* last = animateProperty(&window, &window.y, target.y, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                                      AnimatedProperty::Position);
    if (last) windowFinishWith(window, &Window::finishOpen, *last);
    else window.finishOpen(nullptr);
    window.centred = 1;
}

void Window::defaultPopOut(Window& window) {
    const SafeAreaBounds& bounds = safeAreaBounds();
    animateAlpha(&window, kWindowEaseQuadOut, 0, kWindowPopTime, 0.0f, 0.0f);
    animateProperty(&window, window.animatedScale(0), kWindowPopScale, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, window.animatedScale(1), kWindowPopScale, kWindowPopTime, kWindowEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, &window.x, (bounds.getWidth() - kWindowPopScale * window.width) * 0.5f, kWindowPopTime,
                    kWindowEaseQuintOut, 0.0f, AnimatedProperty::Position);
    Animation* last = animateProperty(&window, &window.y, (bounds.getHeight() - kWindowPopScale * window.height) * 0.5f,
                                      kWindowPopTime, kWindowEaseQuintOut, 0.0f, AnimatedProperty::Position);
    if (last) windowFinishWith(window, &Window::finishClose, *last);
    else window.finishCloseAtOnce();
}

// --- Centring ------------------------------------------------------------------------------------------

void Window::centerOnScreen(Event* event) {
    if (centred && isOpen()) {
        const Vector2 target = centredPosition();
        const bool movedX = windowRetarget(*this, &x, target.x);
        const bool movedY = windowRetarget(*this, &y, target.y);
        if (!movedX || !movedY) setPosition(movedX ? x : target.x, movedY ? y : target.y, z);
    }
    if (resetScaleOnResize) {
        const bool scaledX = windowRetarget(*this, animatedScale(0), 1.0f);
        const bool scaledY = windowRetarget(*this, animatedScale(1), 1.0f);
        if (!scaledX || !scaledY) setScale(scaledX ? scaleX : 1.0f, scaledY ? scaleY : 1.0f, scaleZ);
    }
}

}  // namespace keld
