// The UI layer: life, the view mapping, the topmost objects, the window
// stack with its backdrop, back requests, and the hooks the button and the
// pointer read the layers through.
#include "engine/ui/windows/UILayer2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/UiPointerRegistration.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

constexpr float kUiLayerScreenMargin = 1000.0f;
constexpr float kUiLayerScreenAlpha = 0.5f;
constexpr float kUiLayerScreenFade = 0.2f;
// Modes 4 and 5 keep the backdrop all but clear; it still takes every touch.
constexpr float kUiLayerClearScreenAlpha = 0.001f;
constexpr float kUiLayerMessageMargin = 2.0f;
constexpr float kUiLayerMessageSpacing = 10.0f;
// Message column: placed by kind 1 against the layer.
constexpr int32_t kUiLayerMessageAnchor = 1;

bool uiLayerModal(int32_t mode) { return mode >= 1 && mode <= 5; }

UILayer2D* uiLayerOf(LayerSlot* slot) { return slot ? dynamic_cast<UILayer2D*>(slot) : nullptr; }

// The 2D scene layer's window screen, else the top layer's.
bool uiLayerWindowScreenQuery() {
    KeldApplication* application = KeldApplication::current();
    if (!application) return false;
    if (UILayer2D* layer = uiLayerOf(application->sceneLayer2D()); layer && layer->isWindowScreenEnabled()) return true;
    UILayer2D* top = uiLayerOf(application->topLayer());
    return top && top->isWindowScreenEnabled();
}

bool uiLayerTopmostPointerMode() {
    const Window* window = topmostApplicationWindow();
    return window && window->showsPointer != 0;
}

void uiLayerInstallHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Button::setWindowScreenQuery(&uiLayerWindowScreenQuery);
    uiPointerRegistration().topmostWindowPointerMode = &uiLayerTopmostPointerMode;
    installUiPointerRegistration();
}

// Fades the backdrop towards `target` over 0.2 s unless it is there or on
// its way there already: every child added re-places the backdrop, and a
// fade restarted each time would never end.
void uiLayerFadeScreen(Button& screen, float target) {
    if (Animation* running = globalAnimator().findAnimation(&screen, &screen.alpha)) {
        if (running->endValue() == target) return;
    } else if (screen.alpha == target) {
        return;
    }
    animateAlpha(&screen, 0, 0, kUiLayerScreenFade, target, 0.0f);
}

}  // namespace

Window* topmostApplicationWindow() {
    KeldApplication* application = KeldApplication::current();
    if (!application) return nullptr;
    if (UILayer2D* top = uiLayerOf(application->topLayer())) {
        if (Window* window = top->getTopWindow()) return window;
    }
    UILayer2D* layer = uiLayerOf(application->sceneLayer2D());
    return layer ? layer->getTopWindow() : nullptr;
}

// --- Life ------------------------------------------------------------------------------------------

UILayer2D::UILayer2D() {
    className_ = "UILayer2D";
    uiLayerInstallHooks();
    layoutManager = new LayoutManager(std::string(), this, false);

    auto* screen = new Button();
    screen->setName(kWindowScreenName);
    // The backdrop shows no hand and is no button a window's opening lets go of.
    screen->showHandCursor = false;
    screen->releaseOnWindowShown = false;
    windowScreen = screen;
    sizeWindowScreen();
    screen->alpha = 0.0f;
    screen->invalidateAnimated(AnimatedProperty::Alpha);
    screen->disableAndCancel();
    screen->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
    addChild(screen);

    auto* messages = new Layout(0, kUiLayerMessageMargin, kUiLayerMessageSpacing);
    messages->alignment = Layout::kAlignCentre;
    layerMessages = messages;
    addChild(messages);
    layoutManager->addComponent(messages, kLayerMessagesName, kUiLayerMessageAnchor, true, 0.0f, 0.0f, 0.0f);
    addTopmostObject(messages);
    raiseTopmostObjects();

    GlobalEvents::addEventListener(GlobalEvents::BACK_REQUESTED,
                                   SpecificFunctor<UILayer2D, Event*>(this, &UILayer2D::onBackRequest));
}

UILayer2D::~UILayer2D() {
    beingDestroyed_ = true;
    GlobalEvents::removeEventListenersOf(this);
    globalDelayObject().cancelDelayedCallsOf(this);
    const SpecificFunctor<UILayer2D, Event*> deleted(this, &UILayer2D::onTopmostObjectDeleted);
    for (TopmostEntry& entry : topmostObjects) {
        if (DisplayObject* object = entry.object.get()) object->removeEventListener(Event::DELETED, deleted);
    }
    if (Layout* messages = layerMessages.get()) destroyChild(messages);
    if (Button* screen = windowScreen.get()) destroyChild(screen);
    destroyAllWindows();
    windowScreen.reset();
    topmostObjects.clear();
    if (layoutManager) {
        layoutManager->destroy(false);
        layoutManager = nullptr;
    }
}

void UILayer2D::sizeWindowScreen() {
    Button* screen = windowScreen.get();
    if (!screen) return;
    const IUIBounds* bounds = uiBounds();
    const float screenW = bounds ? bounds->getScreenWidth() : width;
    const float screenH = bounds ? bounds->getScreenHeight() : height;
    screen->setChildColorAlpha(UIComponent::kBackgroundId, 0x000000, kUiLayerScreenAlpha,
                               screenW + kUiLayerScreenMargin, screenH + kUiLayerScreenMargin);
    screen->setPosition((width - screen->width) * 0.5f, (height - screen->height) * 0.5f, 0.0f);
}

void UILayer2D::setSize(float newWidth, float newHeight) {
    Layer2D::setSize(newWidth, newHeight);
    sizeWindowScreen();
}

DisplayObject* UILayer2D::addChild(DisplayObject* child) {
    // Settled, the raise after an append would only carry the new child
    // below the top block: it goes there at once, and nothing else moves.
    if (child && child != this && child->parent != this && !child->isReleased()) {
        bool kept = false;
        for (const TopmostEntry& entry : topmostObjects) kept = kept || entry.object.get() == child;
        for (const TypedReference<Window>& entry : windows) kept = kept || entry.get() == child;
        Window* top = getTopWindow();
        Window* modal = findModalWindow(top);
        if (!kept && isSettled(top, modal) && !tail_.empty()) {
            Layer2D::addChildAt(child, getNumChildren() - int32_t(tail_.size()));
            applyWindowScreenState(modal);
            return child;
        }
    }
    DisplayObject* added = Layer2D::addChild(child);
    raiseTopmostObjects();
    return added;
}

void UILayer2D::loadLayout(const std::string& name, const std::string& argument) {
    if (name.empty() || !layoutManager) return;
    layoutManager->setLayoutName(layoutManager->layoutName(), this, false);
    layoutManager->loadLayout(name, argument);
    const SpecificFunctor<UILayer2D, Event*> listener(this, &UILayer2D::onLayoutEvent);
    // Loaded again: still one listener.
    layoutManager->removeEventListener(Event::ANY_TYPE, listener);
    layoutManager->addEventListenerForAll(listener);
    DisplayObject* root = layoutManager->container();
    (root ? root : this)->playTransitionsIn(0.0f);
}

Vector3 UILayer2D::viewToLayer(float px, float py, float pz) const {
    const bool screen = followsScreenSize();
    // The camera shows the stage (Layer2D::aimCamera).
    const float w = screen ? stageWidth() : width;
    const float h = screen ? stageHeight() : height;
    const float distance = (h * 0.5f) / std::tan(22.5f * float(M_PI) / 180.0f);
    return {((px + w * 0.5f) - x) / scaleX, ((py + h * 0.5f) - y) / scaleY, pz + distance};
}

// --- Topmost objects -------------------------------------------------------------------------------

void UILayer2D::addTopmostObject(DisplayObject* object) {
    if (!object) return;
    topmostObjects.push_back({TypedReference<DisplayObject>(object), true});
    object->addEventListener(Event::DELETED, SpecificFunctor<UILayer2D, Event*>(this, &UILayer2D::onTopmostObjectDeleted));
}

void UILayer2D::removeTopmostObject(DisplayObject* object) {
    if (!object) return;
    std::erase_if(topmostObjects, [object](const TopmostEntry& e) { return e.object.get() == object; });
    object->removeEventListener(Event::DELETED, SpecificFunctor<UILayer2D, Event*>(this, &UILayer2D::onTopmostObjectDeleted));
}

namespace {

// Sets every entry of the object to `on`; true when any changed.
bool uiLayerSetTopmostEnabled(std::vector<UILayer2D::TopmostEntry>& list, const DisplayObject* object, bool on) {
    bool changed = false;
    for (UILayer2D::TopmostEntry& entry : list) {
        if (entry.object.get() == object && entry.enabled != on) {
            entry.enabled = on;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

void UILayer2D::enableTopmostObject(DisplayObject* object) {
    if (uiLayerSetTopmostEnabled(topmostObjects, object, true)) raiseTopmostObjects();
}

void UILayer2D::disableTopmostObject(DisplayObject* object) {
    if (uiLayerSetTopmostEnabled(topmostObjects, object, false)) raiseTopmostObjects();
}

void UILayer2D::onTopmostObjectDeleted(Event* event) {
    if (!event) return;
    // A dying object's references may already read null: those go too.
    std::erase_if(topmostObjects, [event](const TopmostEntry& e) {
        DisplayObject* object = e.object.get();
        return !object || static_cast<EventDispatcher*>(object) == event->target;
    });
}

Window* UILayer2D::findModalWindow(Window* top) const {
    Window* window = top;
    while (window && !uiLayerModal(window->openMode)) window = getWindowBelow(window);
    return window;
}

bool UILayer2D::isSettled(Window* top, Window* modal) {
    tail_.clear();
    // Each move to the top takes the object out of where it was.
    const auto toTop = [this](DisplayObject* object) {
        std::erase(tail_, object);
        tail_.push_back(object);
    };
    Button* screen = windowScreen.get();
    if (top && top->parent == this) {
        toTop(top);
        if (modal == top && screen && screen->parent == this && top != static_cast<DisplayObject*>(screen)) {
            std::erase(tail_, static_cast<DisplayObject*>(screen));
            tail_.insert(tail_.end() - 1, screen);
        }
    }
    for (size_t i = 0; i < topmostObjects.size(); ++i) {
        const TopmostEntry& entry = topmostObjects[i];
        DisplayObject* object = entry.object.get();
        if (!entry.enabled || !object || !object->parent) continue;
        if (object->parent == this) {
            toTop(object);
            continue;
        }
        // Kept on top of another parent: settled when it is its parent's
        // last child and no later entry shares that parent.
        if (object->parent->children().back() != object) return false;
        for (size_t j = i + 1; j < topmostObjects.size(); ++j) {
            const DisplayObject* other = topmostObjects[j].object.get();
            if (topmostObjects[j].enabled && other && other != object && other->parent == object->parent) return false;
        }
    }
    const std::vector<DisplayObject*>& list = children();
    if (tail_.size() > list.size() || !std::equal(tail_.begin(), tail_.end(), list.end() - std::ptrdiff_t(tail_.size())))
        return false;
    // The backdrop below a modal window further down.
    if (modal && modal != top && screen) {
        const int32_t modalIndex = childIndexFromTop(modal);
        if (modalIndex >= 0 && childIndexFromTop(screen) != modalIndex - 1) return false;
    }
    return true;
}

void UILayer2D::raiseTopmostObjects() {
    Window* top = getTopWindow();
    Window* modal = findModalWindow(top);
    if (isSettled(top, modal)) {
        applyWindowScreenState(modal);
        return;
    }
    const int32_t n = getNumChildren();
    if (top && top->parent == this) setChildIndex(top, n - 1);
    updateWindowScreen();
    for (const TopmostEntry& entry : topmostObjects) {
        DisplayObject* object = entry.object.get();
        if (!entry.enabled || !object || !object->parent) continue;
        DisplayObject* parentObject = object->parent;
        // Already the top child: nothing moves.
        if (parentObject->children().back() == object) continue;
        parentObject->setChildIndex(object, parentObject == this ? n : parentObject->getNumChildren());
    }
}

// --- Adding and removing windows -----------------------------------------------------------------------

Window* UILayer2D::addWindow(Window* window) {
    if (!window || window->layer.get()) return window;
    window->layer = this;
    window->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
    window->alpha = 0.0f;
    window->invalidateAnimated(AnimatedProperty::Alpha);
    addChild(window);
    windows.emplace_back(window);
    return window;
}

namespace {

// Drops the entries of dead windows met before the window's entry, then
// that entry; false when the window is not in the list.
bool uiLayerTakeOut(std::vector<TypedReference<Window>>& list, const Window* window) {
    for (size_t i = 0; i < list.size();) {
        Window* entry = list[i].get();
        if (!entry) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (entry == window) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            return true;
        }
        ++i;
    }
    return false;
}

}  // namespace

void UILayer2D::removeWindow(Window* window) {
    if (!window) return;
    std::erase_if(alerts, [window](const TypedReference<Window>& e) { return !e.get() || e.get() == window; });
    const bool wasOpen = window->isOpen();
    if (!uiLayerTakeOut(windows, window)) return;
    window->removeEventListenersOf(this);
    removeChild(window);
    window->layer.reset();
    if (wasOpen) updateWindowScreen();
}

void UILayer2D::destroyWindow(Window* window) {
    if (!window) return;
    const bool wasOpen = window->isOpen();
    uiLayerTakeOut(windows, window);
    if (window->parent == this) destroyChild(window);
    else window->destroy(true);
    if (wasOpen) updateWindowScreen();
}

void UILayer2D::removeAllWindows() {
    for (const TypedReference<Window>& entry : std::vector<TypedReference<Window>>(windows)) {
        Window* window = entry.get();
        if (!window) continue;
        window->removeEventListenersOf(this);
        window->layer.reset();
        removeChild(window);
    }
    windows.clear();
    alerts.clear();
    updateWindowScreen();
}

void UILayer2D::destroyAllWindows() {
    for (const TypedReference<Window>& entry : std::vector<TypedReference<Window>>(windows)) {
        Window* window = entry.get();
        if (!window) continue;
        window->removeEventListenersOf(this);
        window->layer.reset();
        if (window->parent == this) destroyChild(window);
        else window->destroy(true);
    }
    windows.clear();
    alerts.clear();
    updateWindowScreen();
}

// --- Queries -------------------------------------------------------------------------------------------

int32_t UILayer2D::childIndexFromTop(const DisplayObject* child) const {
    const std::vector<DisplayObject*>& list = children();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == child) return int32_t(i);
    }
    return -1;
}

Window* UILayer2D::getTopWindow() const {
    Window* best = nullptr;
    int32_t bestIndex = INT32_MIN;
    for (const TypedReference<Window>& entry : windows) {
        Window* window = entry.get();
        if (!window || !window->isOpen()) continue;
        const int32_t index = childIndexFromTop(window);
        if (!best || index > bestIndex) {
            best = window;
            bestIndex = index;
        }
    }
    return best;
}

Window* UILayer2D::getWindowBelow(const Window* window) const {
    if (!window || !window->isOpen()) return nullptr;
    const int32_t limit = childIndexFromTop(window);
    Window* best = nullptr;
    int32_t bestIndex = INT32_MIN;
    for (const TypedReference<Window>& entry : windows) {
        Window* other = entry.get();
        if (!other || other == window || !other->isOpen()) continue;
        const int32_t index = childIndexFromTop(other);
        if (index < limit && (!best || index > bestIndex)) {
            best = other;
            bestIndex = index;
        }
    }
    return best;
}

bool UILayer2D::hasOpenWindow(bool includePending) const {
    for (const TypedReference<Window>& entry : windows) {
        const Window* window = entry.get();
        if (window && (window->isOpen() || (includePending && window->isPending()))) return true;
    }
    return false;
}

bool UILayer2D::hasOpenMarkedWindow(bool includeOpening) const {
    for (const TypedReference<Window>& entry : windows) {
        const Window* window = entry.get();
        if (!window || !window->isOpen() || !window->isMarked()) continue;
        if (includeOpening || !window->isOpening()) return true;
    }
    return false;
}

bool UILayer2D::hasLargeOpenWindow(bool any, float minWidth, float minHeight) const {
    const IUIBounds* bounds = uiBounds();
    if (minWidth <= 0.0f) minWidth = 0.75f * (bounds ? bounds->width() : width);
    if (minHeight <= 0.0f) minHeight = 0.75f * (bounds ? bounds->height() : height);
    for (const TypedReference<Window>& entry : windows) {
        const Window* window = entry.get();
        if (!window || !window->isOpen()) continue;
        if (!any && (window->isOpening() || window->isClosing())) continue;
        if (window->getScaledWidth() >= minWidth && window->getScaledHeight() >= minHeight) return true;
    }
    return false;
}

bool UILayer2D::isWindowScreenEnabled() const {
    const Button* screen = windowScreen.get();
    return screen && screen->isEnabled();
}

Button* UILayer2D::getWindowScreen() const { return windowScreen.get(); }

Window* UILayer2D::getWindowById(int32_t id) const {
    for (const TypedReference<Window>& entry : windows) {
        Window* window = entry.get();
        if (window && window->windowId == id) return window;
    }
    return nullptr;
}

Window* UILayer2D::getWindowByName(std::string_view name) const {
    for (const TypedReference<Window>& entry : windows) {
        Window* window = entry.get();
        if (window && window->getName() == name) return window;
    }
    return nullptr;
}

void UILayer2D::bringWindowToFront(Window* window) {
    if (!window || !window->isOpen() || window->parent != this) return;
    bool listed = false;
    for (const TypedReference<Window>& entry : windows) listed = listed || entry.get() == window;
    if (!listed) return;
    setChildIndex(window, getNumChildren() - 1);
    updateWindowScreen();
}

void UILayer2D::sendWindowToBack(Window* window) {
    if (!window || !window->isOpen() || window->parent != this) return;
    Window* lowest = nullptr;
    for (Window* below = getWindowBelow(window); below; below = getWindowBelow(below)) lowest = below;
    if (!lowest) return;
    setChildIndex(window, childIndexFromTop(lowest));
    updateWindowScreen();
}

// --- Opening and closing -------------------------------------------------------------------------------

void UILayer2D::openWindow(Window* window, int32_t mode, bool animated) {
    if (!window || window->isOpen()) return;
    const std::vector<TypedReference<Window>> listed = windows;
    for (const TypedReference<Window>& entry : listed) {
        if (entry.get() != window) continue;
        if (mode >= 0) window->openMode = mode;
        Button* screen = windowScreen.get();
        if (uiLayerModal(window->openMode) && screen) {
            setChildIndex(screen, getNumChildren() - 1);
            screen->cancelPress();
            screen->enable();
            fadeInWindowScreen(window);
        }
        window->show();
        if (window->isOpen()) {
            window->setIndexFromTop(0);
            // Unanimated it is there at once: no window left transparent and opening.
            if (animated) window->animateIn();
            else window->finishOpenAtOnce();
            dispatchEvent(WINDOW_OPENED);
        }
        updateWindowScreen();
    }
    raiseTopmostObjects();
}

void UILayer2D::closeWindow(Window* window, bool animated) {
    if (!window || (!window->isOpen() && !window->isPending()) || !windowClosingAllowed) return;
    const std::vector<TypedReference<Window>> listed = windows;
    for (const TypedReference<Window>& entry : listed) {
        if (entry.get() != window) continue;
        window->hide();
        if (window->isOpen()) continue;
        if (animated) window->animateOut();
        else window->finishCloseAtOnce();
        updateWindowScreen();
        dispatchEvent(WINDOW_CLOSED);
    }
}

void UILayer2D::closeAllWindows() {
    for (const TypedReference<Window>& entry : std::vector<TypedReference<Window>>(windows)) {
        Window* window = entry.get();
        if (!window || (!window->isOpen() && !window->isPending())) continue;
        window->hide();
        window->animateOut();
        dispatchEvent(WINDOW_CLOSED);
    }
    if (Button* screen = windowScreen.get()) {
        screen->cancelPress();
        screen->disableAndCancel();
        fadeOutWindowScreen();
    }
}

void UILayer2D::closeAllWindowsExcept(Window* kept) {
    for (const TypedReference<Window>& entry : std::vector<TypedReference<Window>>(windows)) {
        Window* window = entry.get();
        if (!window || window == kept || (!window->isOpen() && !window->isPending())) continue;
        window->hide();
        window->animateOut();
        dispatchEvent(WINDOW_CLOSED);
    }
    updateWindowScreen();
}

void UILayer2D::suspendWindowClosing(float seconds) {
    windowClosingAllowed = false;
    const SpecificFunctor<UILayer2D> resume(this, &UILayer2D::resumeWindowClosing);
    globalDelayObject().cancelDelayedCall(resume);
    delayCall(resume, nullptr, seconds);
}

void UILayer2D::resumeWindowClosing() {
    windowClosingAllowed = true;
    globalDelayObject().cancelDelayedCall(SpecificFunctor<UILayer2D>(this, &UILayer2D::resumeWindowClosing));
}

// --- The backdrop --------------------------------------------------------------------------------------

void UILayer2D::updateWindowScreen() {
    if (beingDestroyed_) return;
    Window* window = findModalWindow(getTopWindow());
    Button* screen = windowScreen.get();
    if (!screen) return;
    if (window) {
        const int32_t windowIndex = childIndexFromTop(window);
        const int32_t screenIndex = childIndexFromTop(screen);
        if (windowIndex >= 0 && screenIndex != windowIndex - 1) {
            setChildIndex(screen, screenIndex >= 0 && screenIndex < windowIndex ? windowIndex - 1 : windowIndex);
        }
    }
    applyWindowScreenState(window);
}

void UILayer2D::applyWindowScreenState(Window* modal) {
    Button* screen = windowScreen.get();
    if (beingDestroyed_ || !screen) return;
    screen->cancelPress();
    if (modal) {
        screen->enable();
        fadeInWindowScreen(modal);
        modal->acquireInputLayers();
    } else {
        screen->disableAndCancel();
        fadeOutWindowScreen();
        screen->releaseAllInputActionLayers();
    }
}

void UILayer2D::fadeInWindowScreen(Window* window) {
    Button* screen = windowScreen.get();
    if (!screen || !window) return;
    const float target = window->openMode >= 1 && window->openMode <= 3 ? 1.0f : kUiLayerClearScreenAlpha;
    if (screen->alpha < kUiLayerClearScreenAlpha) {
        screen->alpha = kUiLayerClearScreenAlpha;
        screen->invalidateAnimated(AnimatedProperty::Alpha);
    }
    uiLayerFadeScreen(*screen, target);
}

void UILayer2D::fadeOutWindowScreen() {
    if (Button* screen = windowScreen.get()) uiLayerFadeScreen(*screen, 0.0f);
}

void UILayer2D::onEvent(Event* event) {
    Button* screen = windowScreen.get();
    if (!event || !screen || event->type != Button::CLICKED || event->target != static_cast<EventDispatcher*>(screen))
        return;
    Window* top = getTopWindow();
    if (top && (top->openMode == 3 || top->openMode == 5)) top->close(true);
}

void UILayer2D::onBackRequest(Event* event) {
    Window* top = getTopWindow();
    if (!top || !top->isBackClosable()) return;
    top->onCloseButton(nullptr);
    if (event) event->propagate = false;
}

}  // namespace keld
