// The top layer's screen transitions: the pieces that cover the screen when
// a state change is requested and uncover it once the new state is applied
// (a fade, bars, a closing circle), each reporting its end as event 0.
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld {

namespace {

constexpr float kTopLayerFadeTime = 0.4f;
constexpr float kTopLayerBarStart = -50.0f;
constexpr float kTopLayerBarStep = 60.0f;
constexpr float kTopLayerBarWidth = 100.0f;
constexpr float kTopLayerBarHeight = 1.25f;
constexpr float kTopLayerBarDelay = 0.2f;
constexpr float kTopLayerBarTime = 0.16f;
constexpr float kTopLayerBarTilt = 3.0f;
constexpr const char* kTopLayerBarName = "transitionBar";
constexpr const char* kTopLayerCircleName = "transitionCircle";
constexpr const char* kTopLayerCircleBgName = "transitionBg";
constexpr float kTopLayerCircleMargin = 200.0f;
constexpr float kTopLayerCircleClosed = 0.3f;
constexpr float kTopLayerCircleTime = 1.4f;
constexpr float kTopLayerCircleCover = 1.5f;
constexpr float kTopLayerCircleReveal = 1.6f;
constexpr float kTopLayerCircleBgSize = 999999.0f;
constexpr float kTopLayerCircleFollowFade = 0.1f;
constexpr int kTopLayerReplace = 1;
constexpr int kTopLayerKeep = 0;

struct TopLayerScreen {
    float width = 0.0f, height = 0.0f;
};

TopLayerScreen topLayerScreen(const TopLayer& layer) {
    const IUIBounds* bounds = uiBounds();
    return bounds ? TopLayerScreen{bounds->getScreenWidth(), bounds->getScreenHeight()}
                  : TopLayerScreen{layer.width, layer.height};
}

void topLayerScaleTo(DisplayObject& piece, int axis, float target, float duration, int easing, float delay,
                     bool removeWhenDone) {
    Animation* animation =
        animateProperty(&piece, piece.animatedScale(axis), target, duration, easing, delay, AnimatedProperty::Scale);
    if (animation && removeWhenDone) animation->setRemoveTargetWhenDone(true);
}

void topLayerFadeTo(DisplayObject& piece, int mode, float duration, float alpha, float delay, bool removeWhenDone) {
    Animation* animation = animateAlpha(&piece, 0, mode, duration, alpha, delay);
    if (animation && removeWhenDone) animation->setRemoveTargetWhenDone(true);
}

// The circle's scale that covers the whole screen with its opaque rim.
float topLayerCircleOpenScale(const TopLayerScreen& screen, const DisplayObject& circle) {
    const float diagonal = std::sqrt(screen.width * screen.width + screen.height * screen.height);
    return circle.width > 0.0f ? (diagonal + kTopLayerCircleMargin) / circle.width : 1.0f;
}

}  // namespace

void TopLayer::finishTransition(float seconds) {
    const float until = seconds + frameStep();
    dispatchCompleteAfter(until);
    FocusManager::suspendNavigation(until);
}

bool TopLayer::onStateChangeRequested() {
    const float length = transitionOutPieces();
    if (length < 0.0f) return false;
    finishTransition(length);
    return true;
}

bool TopLayer::onStateEntered() {
    const float length = transitionInPieces();
    if (length < 0.0f) return false;
    finishTransition(length);
    return true;
}

float TopLayer::transitionOutPieces() {
    DisplayObject* container = transitionContainer.get();
    if (transitionType == TRANSITION_NONE) return -1.0f;
    if (!container) return 0.0f;
    const TopLayerScreen screen = topLayerScreen(*this);
    // The screen may have changed since the layer was made.
    const IUIBounds* bounds = uiBounds();
    container->width = screen.width;
    container->height = screen.height;
    container->setPosition(bounds ? -bounds->getX() : 0.0f, bounds ? -bounds->getY() : 0.0f, 0.0f);
    const float dt = frameStep();
    switch (transitionType) {
        case TRANSITION_FADE: {
            auto* fill = new Fill(transitionColor, screen.width, screen.height, 0.0f);
            container->addChild(fill);
            topLayerFadeTo(*fill, kTopLayerReplace, kTopLayerFadeTime, 1.0f, 0.0f, false);
            // Gone a frame after the state changed, when the reveal covers the screen.
            topLayerFadeTo(*fill, kTopLayerKeep, 2.0f * dt, 1.0f, kTopLayerFadeTime, true);
            return kTopLayerFadeTime;
        }
        case TRANSITION_BARS: {
            float delay = 0.0f;
            int bars = 0;
            for (float x = kTopLayerBarStart; x < screen.width + 50.0f; x += kTopLayerBarStep) {
                auto* bar = new Fill(transitionColor, kTopLayerBarWidth, kTopLayerBarHeight * screen.height, 1.0f);
                bar->setName(kTopLayerBarName);
                bar->setRotationZ(localRandomFloat(-kTopLayerBarTilt, kTopLayerBarTilt));
                bar->setPivotAlign(6, 6);
                bar->setPosition(x, screen.height * 0.5f, 0.0f);
                bar->setScale(0.0f, 1.0f, 1.0f);
                container->addChild(bar);
                topLayerScaleTo(*bar, 0, 1.0f, kTopLayerBarTime, 0, delay, false);
                delay += kTopLayerBarDelay;
                ++bars;
            }
            return kTopLayerBarDelay * float(bars) + 0.1f;
        }
        case TRANSITION_CIRCLE: {
            auto* circle = new Sprite(kCircleMaskTexture, kCircleMaskSize, kCircleMaskSize);
            circle->setName(kTopLayerCircleName);
            circle->setColorHex(0x000000);
            circle->setPivotAlign(6, 6);
            const float open = topLayerCircleOpenScale(screen, *circle);
            circle->setScale(open, open, 1.0f);
            circle->setPosition(container->width * 0.5f, container->height * 0.5f, 0.0f);
            container->addChild(circle);
            topLayerScaleTo(*circle, 0, kTopLayerCircleClosed, kTopLayerCircleTime, 2, 0.0f, false);
            topLayerScaleTo(*circle, 1, kTopLayerCircleClosed, kTopLayerCircleTime, 2, 0.0f, false);
            auto* background = new Fill(0x000000, kTopLayerCircleBgSize, kTopLayerCircleBgSize, 1.0f);
            background->setName(kTopLayerCircleBgName);
            background->setColorHex(circle->getColor());
            background->setPivotAlign(6, 6);
            background->setPosition(container->width * 0.5f, container->height * 0.5f, 0.0f);
            container->addChild(background);
            // Drawn only outside the circle's square: the sprite's rim covers the rest.
            background->setMask(circle, 0, 1);
            circlePiece_ = circle;
            circleBackground_ = background;
            return kTopLayerCircleCover;
        }
        default:
            return 0.0f;
    }
}

float TopLayer::transitionInPieces() {
    DisplayObject* container = transitionContainer.get();
    if (transitionType == TRANSITION_NONE) return -1.0f;
    if (!container) return 0.0f;
    const TopLayerScreen screen = topLayerScreen(*this);
    const float dt = frameStep();
    switch (transitionType) {
        case TRANSITION_FADE: {
            auto* fill = new Fill(transitionColor, screen.width, screen.height, 1.0f);
            container->addChild(fill);
            topLayerFadeTo(*fill, kTopLayerReplace, kTopLayerFadeTime, 0.0f, dt, true);
            return kTopLayerFadeTime;
        }
        case TRANSITION_BARS: {
            float delay = 0.0f;
            int bars = 0;
            const std::string barName = kTopLayerBarName;
            while (DisplayObject* bar = container->getChildByName(barName)) {
                bar->setName(std::string());
                topLayerScaleTo(*bar, 0, 0.0f, kTopLayerBarTime, 0, delay, true);
                delay += kTopLayerBarDelay;
                ++bars;
            }
            return kTopLayerBarDelay * float(bars) + kTopLayerBarDelay;
        }
        case TRANSITION_CIRCLE: {
            if (DisplayObject* circle = container->getChildByName(kTopLayerCircleName)) {
                const float open = topLayerCircleOpenScale(screen, *circle);
                topLayerScaleTo(*circle, 0, open, kTopLayerCircleTime, 1, 0.0f, false);
                topLayerScaleTo(*circle, 1, open, kTopLayerCircleTime, 1, 0.0f, true);
            }
            if (DisplayObject* background = container->getChildByName(kTopLayerCircleBgName))
                topLayerFadeTo(*background, kTopLayerReplace, dt, 0.0f, kTopLayerCircleTime - dt, true);
            return kTopLayerCircleReveal;
        }
        default:
            return 0.0f;
    }
}

void TopLayer::followCircle() {
    DisplayObject* background = circleBackground_.get();
    if (!background) return;
    const DisplayObject* circle = circlePiece_.get();
    if (circle && !circle->isReleased()) return;
    circleBackground_.reset();
    circlePiece_.reset();
    topLayerFadeTo(*background, kTopLayerReplace, kTopLayerCircleFollowFade, 0.0f, 0.0f, true);
}

}  // namespace keld
