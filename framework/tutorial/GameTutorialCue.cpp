// Tutorial cues: placement and build, the slide cycle, dimmer, click, input
// lock and pause, dismissal, and the registry by cue id.
#include "framework/tutorial/GameTutorialCue.h"

#include <algorithm>

#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/InputLock.h"
#include "engine/ui/button/Button.h"
#include "framework/screens/pause/GamePauseWindow.h"

namespace keld {

namespace {

constexpr float kDismissFade = 0.25f;
constexpr float kDimmerFade = 0.25f;
constexpr float kDefaultDimAlpha = 0.6f;
constexpr float kBoxSide = 999999.0f;
constexpr float kSlidePause = 0.5f;
constexpr float kPulseScale = 0.85f;
constexpr float kLabelPulseTime = 0.5f;
constexpr float kGlowTurnPerThirtieth = 2.0f;
constexpr const char* kTempButtonName = "temp";

void cueSetAlpha(DisplayObject* object, float value) {
    if (!object) return;
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

// Scale 1 -> 0.85 and back without end, one leg per `leg` seconds.
void cuePulse(DisplayObject* object, float leg) {
    float* axes[2] = {&object->scaleX, &object->scaleY};
    for (float* axis : axes) {
        auto* pulse = AnimationTemplated<FloatScaleTransform>::allocate();
        pulse->setAnimationTarget(object);
        pulse->setValueAddress(axis);
        // Each repeat swaps the ends: 1 -> 0.85 -> 1 ...
        pulse->setStartValue(1.0f);
        pulse->setRepeat(0, -1, leg, 0.0f);
        globalAnimator().addAnimation(pulse, kEaseLinear, 1, leg, kPulseScale, 0.0f);
    }
}

// Out with a fade, then off its parent and deleted.
void cueFadeAway(DisplayObject* object) {
    if (Animation* fade = animateAlpha(object, kEaseRegularOut, 1, kDismissFade, 0.0f, 0.0f)) {
        fade->setRemoveTargetWhenDone(true);
    } else {
        object->destroy(true);
    }
}

}  // namespace

std::string& GameTutorialCue::glowTexture() {
    static std::string* name = new std::string();
    return *name;
}
std::string& GameTutorialCue::pointerTexture() {
    static std::string* name = new std::string();
    return *name;
}
std::string& GameTutorialCue::arrowTexture() {
    static std::string* name = new std::string();
    return *name;
}

GameTutorialCue::Registry& GameTutorialCue::cues() {
    static Registry* registry = new Registry();
    return *registry;
}

// --- Life ----------------------------------------------------------------------------------------------

GameTutorialCue::GameTutorialCue(int32_t id, int32_t kind, DisplayObject* target, int32_t horizontalAnchor,
                                 int32_t verticalAnchor, bool useGlobal, float offsetX, float offsetY)
    : cueKind(kind), cueId(id) {
    Vector3 p = useGlobal ? target->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f) : target->getPosition();
    p.x -= target->pivotX * target->scaleX;
    p.y -= target->pivotY * target->scaleY;
    p.x += offsetX;
    p.y += offsetY;
    if (useGlobal) {
        const IUIBounds& bounds = safeAreaBounds();
        p.x -= bounds.getX();
        p.y -= bounds.getY();
    }
    auto* arrow = new Sprite(arrowTexture(), 0.0f, 0.0f);
    addChildAt(arrow, 0);
    image_.reset(arrow);
    const float targetWidth = target->width * target->scaleX;
    const float targetHeight = target->height * target->scaleY;
    switch (horizontalAnchor) {
        case 2: p.x -= arrow->width / 2.0f; break;
        case 3: p.x += targetWidth + arrow->width / 2.0f; break;
        case 6: p.x += targetWidth / 2.0f; break;
        default: break;
    }
    switch (verticalAnchor) {
        case 0: p.y += targetHeight + arrow->height / 2.0f; break;
        case 6: p.y += targetHeight / 2.0f; break;
        case 1: p.y -= arrow->height / 2.0f; break;
        default: break;
    }
    basePosition = {p.x, p.y};
    build();
    targetObject = target;
}

GameTutorialCue::GameTutorialCue(int32_t id, int32_t kind, float px, float py) : cueKind(kind), cueId(id) {
    basePosition = {px, py};
    build();
}

GameTutorialCue::~GameTutorialCue() {
    if (pausesGame) {
        pausesGame = false;
        GamePauseWindow::resumeGame();
    }
    if (locksInput) releaseLock();
    if (Sprite* dim = dimmer_.get()) {
        if (dim->parent != this) dim->destroy(true);
        dimmer_.reset();
    }
    if (clickSource_) stopListening();
    unregister();
}

void GameTutorialCue::build() {
    className_ = "GameTutorialCue";
    ready = true;
    dismissPending = pausesGame = locksInput = clickDismissesAll = false;
    directionIndex = 0;
    targetObject = nullptr;
    slideTime = 1.5f;
    fadeTime = 0.25f;
    slideDistance = 40.0f;
    messageText.clear();
    lockedButton.reset();
    clickSource_.reset();
    dimmer_.reset();

    setPositionVec2(basePosition);
    if (!image_) {
        auto* plain = new Sprite();
        plain->setUntextured(true);
        addChild(plain);
        image_.reset(plain);
    }
    Sprite* picture = image_.get();
    auto* caption = new TextField("Arial.ttf", 8, 8, 9);
    caption->setText(getName());
    caption->setPivotAlign(6, 6, -1);
    addChild(caption);
    label_.reset(caption);

    const auto dress = [&](const std::string& texture, int32_t rgb) {
        if (!texture.empty()) {
            picture->setUntextured(false);
            picture->setTexture(texture);
        }
        picture->setColorHex(rgb);
    };
    switch (cueKind) {
        case kArrow:
            dress(arrowTexture(), arrowColor);
            if (pulseEnabled) cuePulse(picture, pulseTime);
            cueSetAlpha(picture, arrowAlpha);
            break;
        case 1: slideDirections = {{-1.0f, 0.0f}}; break;
        case 2: slideDirections = {{1.0f, 0.0f}}; break;
        case 3: slideDirections = {{0.0f, 1.0f}}; break;
        case 4: slideDirections = {{0.0f, -1.0f}}; break;
        case 5: slideDirections = {{0.0f, 1.0f}, {1.0f, 0.0f}}; break;
        case 6: slideDirections = {{1.0f, 0.0f}, {-1.0f, 0.0f}}; break;
        case kGlow: {
            dress(glowTexture(), glowColor);
            picture->setRotationZ(0.0f);
            auto* turn = AnimationTemplated<FloatRotationTransform>::allocate();
            turn->setAnimationTarget(picture);
            turn->setValueAddress(&picture->rotationZ);
            turn->setContinuous(kGlowTurnPerThirtieth);
            globalAnimator().addAnimation(turn, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
            cueSetAlpha(picture, glowAlpha);
            break;
        }
        default: break;
    }
    if (!slideDirections.empty()) dress(pointerTexture(), pointerColor);
    picture->setPivotAlign(6, 6, -1);
    if (pulseEnabled) cuePulse(caption, kLabelPulseTime);
    if (!slideDirections.empty()) {
        cueSetAlpha(caption, 0.0f);
        cueSetAlpha(picture, 0.0f);
        slide();
    }
    cues()[cueId].push_back(this);
}

void GameTutorialCue::unregister() {
    Registry& registry = cues();
    auto it = registry.find(cueId);
    if (it == registry.end()) return;
    std::vector<GameTutorialCue*>& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty()) registry.erase(it);
}

// --- Cue operations ----------------------------------------------------------------------------------------

void GameTutorialCue::onReady() {
    ready = true;
    if (dismissPending) {
        dismissPending = false;
        dismiss();
    }
}

void GameTutorialCue::listenForClick(EventDispatcher* dispatcher, bool dismissesAll) {
    stopListening();
    clickDismissesAll = dismissesAll;
    if (dispatcher) {
        clickSource_.reset(dispatcher);
    } else {
        auto* cover = new Button();
        cover->setName(kTempButtonName);
        cover->setChildColorAlpha(Button::kBackgroundId, 0x000000, 0.0f, kBoxSide, kBoxSide);
        cover->layout();
        // Centred, so it covers the screen whatever the layer's origin.
        cover->setPivotAlign(6, 6, -1);
        KeldApplication* application = KeldApplication::current();
        auto* top = application ? dynamic_cast<DisplayObject*>(application->topLayer()) : nullptr;
        DisplayObject* host = top ? top : (parent ? parent : this);
        host->addChild(cover);
        host->setChildIndex(cover, int32_t(host->children().size()) - 1);
        clickSource_.reset(cover);
    }
    clickSource_->addEventListener(Button::CLICKED,
                                   SpecificFunctor<GameTutorialCue, Event*>(this, &GameTutorialCue::onClicked));
}

void GameTutorialCue::stopListening() {
    EventDispatcher* source = clickSource_.get();
    if (!source) return;
    if (source->getName() == kTempButtonName) source->destroy(true);
    source->removeEventListener(Button::CLICKED,
                                SpecificFunctor<GameTutorialCue, Event*>(this, &GameTutorialCue::onClicked));
    clickSource_.reset();
}

void GameTutorialCue::showDimmer(bool bringTargetToFront, float dimAlpha, int32_t rgb, float delay) {
    if (dimAlpha == -1.0f) dimAlpha = kDefaultDimAlpha;
    if (rgb == -1) rgb = 0x000000;
    if (Sprite* old = dimmer_.get()) old->destroy(true);
    dimmer_.reset();
    auto* dim = new Sprite();
    dim->setUntextured(true);
    dim->setColorHex(rgb);
    dim->setDimensions(kBoxSide, kBoxSide);
    dim->setPivotAlign(6, 6, -1);
    DisplayObject* holder = targetObject ? targetObject->parent : nullptr;
    if (holder) {
        if (bringTargetToFront) holder->setChildIndex(targetObject, int32_t(holder->children().size()) - 1);
        holder->addChildAt(dim, int32_t(holder->children().size()) - 1);
    } else if (parent) {
        parent->addChildAt(dim, parent->getChildIndex(this));
    } else {
        addChildAt(dim, 0);
    }
    dimmer_.reset(dim);
    cueSetAlpha(dim, 0.0f);
    animateAlpha(dim, kEaseRegularOut, 1, kDimmerFade, dimAlpha, delay);
}

void GameTutorialCue::setText(const std::string& text, const std::string& style) {
    TextField* caption = label_.get();
    if (!caption) return;
    caption->setStyle(style);
    caption->setText(text);
}

void GameTutorialCue::showMessage(const std::string& text, int32_t kind) {
    messageText = text;
    messageKind = kind;
    showNotification(text, kind, 99999.0f);
}

void GameTutorialCue::reshowMessage() {
    if (!messageText.empty()) showMessage(messageText, messageKind);
}

void GameTutorialCue::pauseGame() {
    if (pausesGame) return;
    pausesGame = true;
    GamePauseWindow::pauseGame();
}

void GameTutorialCue::lockInputTo(Button* button) {
    if (locksInput) return;
    lockedButton.reset(button);
    setInputLocked(true);
    if (button) button->ignoresInputLock = true;
    if (auto* source = dynamic_cast<Button*>(clickSource_.get())) source->ignoresInputLock = true;
    locksInput = true;
}

void GameTutorialCue::releaseLock() {
    // One switch for every cue: the first release frees all of them.
    setInputLocked(false);
    if (Button* button = lockedButton.get()) button->ignoresInputLock = false;
    lockedButton.reset();
    locksInput = false;
}

void GameTutorialCue::dismissAfter(float seconds) { delayCall(SpecificFunctor(this, &GameTutorialCue::dismiss), nullptr, seconds); }

void GameTutorialCue::holdFor(float seconds) {
    ready = false;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &GameTutorialCue::onReady));
    delayCall(SpecificFunctor(this, &GameTutorialCue::onReady), nullptr, seconds);
}

void GameTutorialCue::slide() {
    Sprite* picture = image_.get();
    TextField* caption = label_.get();
    if (!picture || slideDirections.empty()) return;
    if (caption) animateAlpha(caption, kEaseRegularOut, 1, fadeTime, 1.0f, 0.0f);
    animateAlpha(picture, kEaseRegularOut, 1, fadeTime, pointerAlpha, 0.0f);
    const Vector2 step = slideDirections[size_t(directionIndex) % slideDirections.size()];
    const float dx = step.x * slideDistance;
    const float dy = step.y * slideDistance;
    picture->setPosition(-dx / 2.0f, -dy / 2.0f, picture->z);
    animateProperty(picture, &picture->x, dx / 2.0f, slideTime, kEaseLinear, 0.0f, AnimatedProperty::Position);
    animateProperty(picture, &picture->y, dy / 2.0f, slideTime, kEaseLinear, 0.0f, AnimatedProperty::Position);
    if (caption) animateAlpha(caption, kEaseRegularOut, 0, fadeTime, 0.0f, slideTime - fadeTime);
    animateAlpha(picture, kEaseRegularOut, 0, fadeTime, 0.0f, slideTime - fadeTime);
    directionIndex = (directionIndex + 1) % int32_t(slideDirections.size());
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &GameTutorialCue::slide));
    delayCall(SpecificFunctor(this, &GameTutorialCue::slide), nullptr, slideTime + kSlidePause);
}

void GameTutorialCue::dismiss() {
    if (!ready) {
        dismissPending = true;
        return;
    }
    if (pausesGame) {
        GamePauseWindow::resumeGame();
        pausesGame = false;
    }
    if (locksInput) releaseLock();
    if (clickSource_) stopListening();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &GameTutorialCue::slide));
    if (!messageText.empty()) hideNotification(messageText);
    cueFadeAway(this);
    if (Sprite* dim = dimmer_.get()) {
        if (dim->parent != this) {
            cueFadeAway(dim);
            dimmer_.reset();
        }
    }
    unregister();
}

void GameTutorialCue::onClicked(Event*) {
    if (clickDismissesAll) {
        dismissCue(cueId, false, 0.0f);
    } else {
        dismiss();
    }
}

// --- Registry --------------------------------------------------------------------------------------------------

bool GameTutorialCue::dismissCue(int32_t id, bool force, float delay) {
    auto it = cues().find(id);
    if (it == cues().end() || it->second.empty()) return false;
    // Dismissal edits the list.
    const std::vector<GameTutorialCue*> list = it->second;
    for (GameTutorialCue* cue : list) {
        if (delay == 0.0f) {
            cue->dismiss();
            if (force && !cue->ready) cue->onReady();
        } else {
            delayCall(SpecificFunctor(cue, &GameTutorialCue::dismiss), nullptr, delay);
            if (force && !cue->ready) delayCall(SpecificFunctor(cue, &GameTutorialCue::onReady), nullptr, delay);
        }
    }
    applicationEvents().dispatchEvent(TUTORIAL_CUES_DISMISSED);
    return true;
}

bool GameTutorialCue::isCueActive(int32_t id) {
    auto it = cues().find(id);
    return it != cues().end() && !it->second.empty();
}

bool GameTutorialCue::suspendCues(int32_t id) {
    auto it = cues().find(id);
    if (it == cues().end() || it->second.empty()) return false;
    for (GameTutorialCue* cue : it->second) globalDelayObject().pauseDelayedCallsOf(cue);
    return true;
}

bool GameTutorialCue::resumeCues(int32_t id) {
    auto it = cues().find(id);
    if (it == cues().end() || it->second.empty()) return false;
    for (GameTutorialCue* cue : it->second) globalDelayObject().resumeDelayedCallsOf(cue);
    return true;
}

bool GameTutorialCue::dismissAllCues(bool force) {
    const Registry all = cues();
    bool any = false;
    for (const auto& [id, list] : all) {
        for (GameTutorialCue* cue : list) {
            any = true;
            cue->dismiss();
            if (force && !cue->ready) cue->onReady();
        }
    }
    if (any) applicationEvents().dispatchEvent(TUTORIAL_CUES_DISMISSED);
    return any;
}

}  // namespace keld
