#include "game/windows/kit/SVWindow.h"

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/currency/GameCurrency.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace svwindow {

constexpr int kEaseLinear = 0;
constexpr int kEaseQuadOut = 2;
constexpr int kEaseQuintOut = 5;
constexpr float kPressScale = 1.05f;
constexpr float kMargin = -3.0f;
constexpr int32_t kOpenMode = 4;
constexpr int kPadB = 1;
constexpr int kPadPause = 10;
constexpr const char* kRayName = "ray";
constexpr const char* kCrystalEntry = "crystals";
// The cues an open game window holds back.
constexpr int32_t kHeldCues[] = {22, 11, 12};

struct Ray {
    float height, fx, fy;
};
constexpr Ray kRays[] = {{80.0f, 0.2f, 0.75f}, {70.0f, 0.35f, 0.5f}, {60.0f, 0.9f, 0.1f}};
constexpr float kRayWidth = 999999.0f;
constexpr float kRayAngle = -50.0f;

bool hasCrystal(const std::string& style) { return style.find("crystal") != std::string::npos; }

void setBox(DisplayObject& object, float w, float h) {
    object.width = w;
    object.height = h;
    object.invalidateAnimated(AnimatedProperty::Dimension);
}

// Where a transition centres the window.
Vector2 centreOf(const Window& window) {
    const SafeAreaBounds& bounds = safeAreaBounds();
    return {(bounds.getWidth() - window.width) * 0.5f + window.pivotX,
            (bounds.getHeight() - window.height) * 0.5f + window.pivotY};
}

// The finish after the animator's shortest run, once: a stale one of the
// window is dropped first.
void finishLater(Window& window, void (Window::*finish)(Event*)) {
    const SpecificFunctor<Window, Event*> call(&window, finish);
    globalDelayObject().cancelDelayedCall(call);
    delayCall(call, nullptr, Animation::kMinimumDuration);
}

}  // namespace svwindow
}  // namespace

int32_t openGameWindowCount = 0;

std::vector<SVWindow*>& openGameWindows() {
    static std::vector<SVWindow*> windows;
    return windows;
}

int32_t openWindowCount() { return Window::openWindowCount + openGameWindowCount; }

TypedReference<Window>& storeWindowInstance() {
    static TypedReference<Window> store;
    return store;
}

// --- The frame ----------------------------------------------------------------------------------

void buildWindowFrame(Window* window) {
    if (!window) return;
    const SafeAreaBounds& bounds = safeAreaBounds();
    for (const svwindow::Ray& r : svwindow::kRays) {
        const float alpha = localRandomFloat(0.25f, 0.4f);
        auto* ray = new Sprite("double_sided_underlay", 0.0f, 0.0f);
        ray->setName(svwindow::kRayName);
        ray->alpha = alpha;
        ray->invalidateAnimated(AnimatedProperty::Alpha);
        ray->setDimensions(svwindow::kRayWidth, r.height);
        ray->setPivotAlign(6, 6, -1);
        ray->setPosition(bounds.getWidth() * r.fx, bounds.getHeight() * r.fy, 0.0f);
        ray->setRotationZ(svwindow::kRayAngle);
        Sprite* back = window->backgroundSprite();
        const int32_t at = back ? window->getChildIndex(back) : -1;
        if (at >= 0) window->addChildAt(ray, at);
        else window->addChild(ray);
    }
}

void removeWindowFrame(Window* window) {
    if (!window) return;
    while (DisplayObject* ray = window->getChildByName(svwindow::kRayName)) {
        ray->setName("");
        ray->destroy(true);
    }
}

// --- Transitions ----------------------------------------------------------------------------------

void gameWindowOpenTransition(Window& window) {
    const Vector2 target = svwindow::centreOf(window);
    window.alpha = 0.0f;
    window.invalidateAnimated(AnimatedProperty::Alpha);
    Animation* fade = animateAlpha(&window, svwindow::kEaseQuadOut, 0, 0.0f, 1.0f, 0.0f);
    animateProperty(&window, window.animatedScale(0), 1.0f, 0.0f, svwindow::kEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, window.animatedScale(1), 1.0f, 0.0f, svwindow::kEaseQuintOut, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(&window, &window.x, target.x, 0.0f, svwindow::kEaseQuintOut, 0.0f, AnimatedProperty::Position);
    animateProperty(&window, &window.y, target.y, 0.0f, svwindow::kEaseQuintOut, 0.0f, AnimatedProperty::Position);
    // The end values stand from this frame on; the tweens only finish them.
    window.alpha = 1.0f;
    window.invalidateAnimated(AnimatedProperty::Alpha);
    window.setScale(1.0f, 1.0f, window.scaleZ);
    window.setPosition(target.x, target.y, window.z);
    if (fade) svwindow::finishLater(window, &Window::finishOpen);
    else window.finishOpen(nullptr);
    window.centred = 1;
}

void gameWindowCloseTransition(Window& window) {
    const Vector2 target = svwindow::centreOf(window);
    Animation* fade = animateAlpha(&window, svwindow::kEaseQuadOut, 0, 0.0f, 0.0f, 0.0f);
    animateProperty(&window, &window.x, target.x, 0.0f, svwindow::kEaseQuintOut, 0.0f, AnimatedProperty::Position);
    animateProperty(&window, &window.y, target.y, 0.0f, svwindow::kEaseQuintOut, 0.0f, AnimatedProperty::Position);
    if (!fade) {
        window.finishCloseAtOnce();
        return;
    }
    window.alpha = 0.0f;
    window.invalidateAnimated(AnimatedProperty::Alpha);
    window.setPosition(target.x, target.y, window.z);
    svwindow::finishLater(window, &Window::finishClose);
}

void installGameWindowTransitions() {
    Window::openTransition = &gameWindowOpenTransition;
    Window::closeTransition = &gameWindowCloseTransition;
}

// --- SVWindow --------------------------------------------------------------------------------------

SVWindow::SVWindow() {
    className_ = "SVWindow";
    openMode = svwindow::kOpenMode;
    marginX = marginY = svwindow::kMargin;
    openSound = kOpenSound;
    closeSound = kOpenSound;

    buildWindowFrame(this);
    const SafeAreaBounds& bounds = safeAreaBounds();
    setChildColorAlpha(kBackgroundId, kBackdropColor, kBackdropAlpha, bounds.getWidth(), bounds.getHeight());

    Button* close = getCloseButton();
    if (close) {
        close->setChildImage(kBackgroundId, "back", 0.0f, 0.0f);
        close->setPivotAlign(6, 6, -1);
        close->setPressedScale(svwindow::kPressScale, -1.0f);
    }
    UIComponent::layout();
    layout();

    auto* strip = new Sprite("underlay", 0.0f, 0.0f);
    strip->setScale(-1.0f, 1.0f, 1.0f);
    strip->setDimensions(width + bounds.getRightInset(), strip->height);
    const int32_t closeAt = close ? getChildIndex(close) : -1;
    if (closeAt >= 0) addChildAt(strip, closeAt);
    else addChild(strip);
    underlay.reset(strip);

    auto* header = new Layout(1, 0.0f, 5.0f);
    header->childScale = 0;
    addChild(header);
    currencyHeader.reset(header);

    auto* store = new Button();
    store->setChildImage(kBackgroundId, "IAP_button", 0.0f, 0.0f);
    store->setPivotAlign(6, 6, -1);
    store->setPressedScale(svwindow::kPressScale, -1.0f);
    store->alpha = 0.0f;
    store->invalidateAnimated(AnimatedProperty::Alpha);
    store->addEventListener(Button::CLICKED, SpecificFunctor<SVWindow, Event*>(this, &SVWindow::onStoreButton));
    addChild(store);
    storeButton.reset(store);

    layoutFrame();
    if (close) {
        close->setInputAction(legacyInputName(svwindow::kPadB));
        close->addInputAction(legacyInputName(svwindow::kPadPause));
    }
}

SVWindow::~SVWindow() {
    gameState().reclaimMenuEffect(this);
    // An open window going away gives back what its open took, as a close
    // would: else the pause, the hidden HUD and the held cues stay for good.
    releaseOpenState();
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, frameListener());
}

void SVWindow::onOpened() {
    // Shown again while open: it is counted and holds the game already.
    if (listed_) return;
    const SafeAreaBounds& bounds = safeAreaBounds();
    if (firstOpen) {
        sizeToBackground = 0;
        if (Sprite* back = backgroundSprite()) {
            svwindow::setBox(*back, back->width + bounds.getX() + bounds.getRightInset(),
                   back->height + bounds.getY() + bounds.getTopInset());
            back->setPosition(back->x - bounds.getX(), back->y - bounds.getY(), back->z);
        }
        firstOpen = false;
    }
    ++openGameWindowCount;
    openGameWindows().push_back(this);
    listed_ = true;

    savedVisibility = visibilityCounter;
    setVisible(1);
    gameState().hideControlsForWindow(this);

    const SpecificFunctor<SVWindow, Event*> close(this, &SVWindow::closeForEvent);
    applicationEvents().addEventListener(ApplicationEventIds::START_BATTLE, close);
    applicationEvents().addEventListener(ApplicationEventIds::LEVEL_CHOSEN, close);

    onFrame(nullptr);
    layoutFrame();
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, frameListener());

    if (pausesGame) {
        GamePauseWindow::pauseGame();
        pauseHeld_ = true;
    }
    tutorialCueIds.assign(std::begin(svwindow::kHeldCues), std::end(svwindow::kHeldCues));
    for (int32_t id : tutorialCueIds) GameTutorialCue::suspendCues(id);
}

void SVWindow::onClosed() {
    if (!listed_) return;
    releaseOpenState();
    setVisible(savedVisibility);
}

void SVWindow::releaseOpenState() {
    if (!listed_) return;
    listed_ = false;
    --openGameWindowCount;
    std::vector<SVWindow*>& open = openGameWindows();
    for (auto it = open.begin(); it != open.end(); ++it) {
        if (*it == this) {
            open.erase(it);
            break;
        }
    }
    gameState().showControlsAfterWindow(this);

    const SpecificFunctor<SVWindow, Event*> close(this, &SVWindow::closeForEvent);
    applicationEvents().removeEventListener(ApplicationEventIds::START_BATTLE, close);
    applicationEvents().removeEventListener(ApplicationEventIds::LEVEL_CHOSEN, close);
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, frameListener());

    // The pause taken at open is given back even when pausesGame changed since.
    if (pauseHeld_) {
        pauseHeld_ = false;
        GamePauseWindow::resumeGame();
    }
    for (int32_t id : tutorialCueIds) GameTutorialCue::resumeCues(id);
    tutorialCueIds.clear();
}

bool SVWindow::headerStale() {
    bool stale = !headerWritten_ || shownStyle_ != currencyStyle;
    const GameCurrencyAmount* wallet = GameCurrency::currentWallet();
    if (wallet != shownWallet_) stale = true;
    const std::vector<std::string>& names = GameCurrency::registrationOrder();
    if (shownAmounts_.size() != names.size()) {
        stale = true;
        shownAmounts_.resize(names.size());
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const int64_t amount = GameCurrency::getAmount(names[i], GameCurrency::CURRENT_WALLET);
        if (shownAmounts_[i] != amount) {
            shownAmounts_[i] = amount;
            stale = true;
        }
    }
    if (!stale) return false;
    headerWritten_ = true;
    shownStyle_ = currencyStyle;
    shownWallet_ = wallet;
    return true;
}

void SVWindow::onFrame(Event* event) {
    if (pulseCooldown > 0.0f && !currencyPulsePending) {
        pulseCooldown -= frameStep();
        return;
    }
    Layout* header = currencyHeader.get();
    if (!header) return;
    // Rewritten only when what it shows changed: an unchanged wallet costs a
    // comparison a frame, not a rebuilt row.
    if (headerStale()) {
        const float before = header->width;
        gameState().showCurrencyAmount(header, currencyStyle, nullptr);
        if (header->width != before) layoutFrame();
    }
    if (!currencyPulsePending || !svwindow::hasCrystal(currencyStyle)) return;
    if (DisplayObject* crystals = header->getChildByName(svwindow::kCrystalEntry)) {
        crystals->setPivotAlign(6, 6, -1);
        header->arrange();
        for (int axis = 0; axis < 2; ++axis) {
            Animation* grow =
                animateProperty(crystals, crystals->animatedScale(axis), 1.2f, 0.15f, svwindow::kEaseLinear, 0.0f,
                                AnimatedProperty::Scale);
            if (grow) grow->setRepeatFrom(1, -1, 0.15f, 1.2f, 0.0f);
        }
    }
    currencyPulsePending = false;
    pulseCooldown = kPulseCooldown;
    uiSounds().play(kCrystalSound);
}

void SVWindow::centerOnScreen(Event* event) {
    const SafeAreaBounds& bounds = safeAreaBounds();
    if (Sprite* back = backgroundSprite()) svwindow::setBox(*back, bounds.getWidth(), bounds.getHeight());
    svwindow::setBox(*this, bounds.getWidth(), bounds.getHeight());
    layoutFrame();
    Window::centerOnScreen(event);
}

void SVWindow::layoutFrame() {
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float w = width, h = height;
    if (Sprite* strip = underlay.get()) strip->setPosition(w + bounds.getRightInset(), h - strip->height - 2.0f, 0.0f);
    if (content) {
        content->setPosition((w - content->width) * 0.5f + content->pivotX,
                             (h - content->height) * 0.5f + content->pivotY, content->z);
    }
    Layout* header = currencyHeader.get();
    Button* close = getCloseButton();
    if (header && close) {
        header->setPosition(close->x - close->width * 0.5f - header->width - 3.5f,
                            close->y - header->height * 0.5f + 2.0f, header->z);
    }
    Button* store = storeButton.get();
    if (!store) return;
    if (header && header->alpha > 0.0f && svwindow::hasCrystal(currencyStyle)) {
        const DisplayObject* image = store->background();
        const float imageWidth = image ? image->width : 0.0f;
        store->alpha = 1.0f;
        store->setPosition(header->x - imageWidth * 0.5f, header->y + header->height * 0.5f - 1.0f, store->z);
        svwindow::setBox(*store, imageWidth + header->width, store->height);
    } else {
        store->alpha = 0.0f;
    }
    store->invalidateAnimated(AnimatedProperty::Alpha);
}

void SVWindow::closeForEvent(Event* event) {
    if (!isOpen()) return;
    closeEvent = event ? event->type : -1;
    close(true);
    closeEvent = -1;
}

void SVWindow::onStoreButton(Event* event) {
    if (Window* store = storeWindowInstance().get()) store->open(true, -1);
}

}  // namespace keld
