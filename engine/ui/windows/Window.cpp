// Windows: construction and destruction, the statics, open and close, show
// and hide with the global counts, the delayed open and close, and the
// queries.
#include "engine/ui/windows/Window.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/input/Mouse.h"
#include "engine/ui/UiPointerRegistration.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

int32_t Window::openWindowCount = 0;
int32_t Window::pendingOpenCount = 0;
Window::Transition Window::openTransition = &Window::defaultPopIn;
Window::Transition Window::closeTransition = &Window::defaultPopOut;
bool Window::defaultFocusEnabled = true;

namespace {

bool windowShowsPointer(const Object* object) {
    const auto* window = dynamic_cast<const Window*>(object);
    return window && window->showsPointer != 0;
}

// The pointer reads a window's own flag through the UI's registration.
void windowInstallPointerEntry() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    uiPointerRegistration().windowPointerMode = &windowShowsPointer;
    installUiPointerRegistration();
}

void windowTellPointerOpened(const Window* window) {
    if (Mouse* mouse = Mouse::current()) mouse->onWindowOpened(window);
}

void windowTellPointerClosed() {
    if (Mouse* mouse = Mouse::current()) mouse->onWindowClosed();
}

}  // namespace

std::string& Window::defaultOpenSound() {
    static auto* name = new std::string();  // never destroyed
    return *name;
}

std::string& Window::defaultCloseSound() {
    static auto* name = new std::string();  // never destroyed
    return *name;
}

// --- Life ---------------------------------------------------------------------------------------

Window::Window() {
    windowInstallPointerEntry();
    focus_ = new FocusManager();
    layout_ = new LayoutManager(std::string(), nullptr, false);
    inputLayersDisabled = 0;
    init();
    // The application's window hook does nothing in this program: not called.
}

void Window::init() {
    initComponentDefaults();
    className_ = "Window";
    filtersActions = true;
    opened = opening = pendingOpen = closing = 0;
    windowId = -1;
    updatesWhileOpen = 0;
    destroyOnClose = 0;
    centred = 1;
    resetScaleOnResize = 0;
    showsPointer = 1;
    sizeToBackground = 1;
    placeCloseButton = 1;
    broadcastEvents = 1;
    focusEnabled = defaultFocusEnabled ? 1 : 0;
    closeOnBack = 1;
    closeButtonBlocked = 0;
    marginX = marginY = 10.0f;
    titleOffsetX = titleOffsetY = 0.0f;
    transitionScale = 1.6f;
    openMode = 0;
    animatedTransitions = 1;
    centreOffsetX = centreOffsetY = 0.0f;
    layout_->setLayoutName(std::string(), this, false);

    auto* back = new Sprite();
    background.reset(back);
    addChildWithId(kBackgroundId, back);

    auto* title = new TextField(std::string(kDefaultLabelFont), 6, 8, 9);
    title->enableRichText();
    titleField.reset(title);
    addChildWithId(kTitleId, title);

    auto* button = new Button();
    button->setInputAction(kCancelAction);
    button->addEventListener(Button::CLICKED, SpecificFunctor<Window, Event*>(this, &Window::onCloseButton));
    closeButton.reset(button);
    addChildWithId(kCloseButtonId, button);

    GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED,
                                   SpecificFunctor<Window, Event*>(this, &Window::centerOnScreen));
    focus_->setOwner(this);
}

Window::~Window() {
    // A layer that is going itself drops its windows on its own.
    if (UILayer2D* owner = layer.get(); owner && !owner->isBeingDestroyed()) owner->removeWindow(this);
    if (opened) {
        opened = 0;
        --openWindowCount;
        windowTellPointerClosed();
        if (focusEnabled && focus_) focus_->deactivate();
    }
    if (pendingOpen) {
        pendingOpen = 0;
        --pendingOpenCount;
    }
    destroyAllChildren();
    GlobalEvents::removeEventListenersOf(this);
    if (focus_) {
        focus_->destroy(false);
        focus_ = nullptr;
    }
    if (layout_) {
        layout_->destroy(false);
        layout_ = nullptr;
    }
}

FocusManagerBase* Window::getFocusManager() const { return focus_; }

// --- Open and close ----------------------------------------------------------------------------------

void Window::open(bool animated, int32_t mode) {
    if (UILayer2D* owner = layer.get()) {
        owner->openWindow(this, mode, animated);
        return;
    }
    // Without a layer the window is shown at once: no mode stored, no
    // backdrop, no transition.
    show();
    DisplayObject* root = layoutRoot();
    const float end = root ? root->playTransitionsIn(0.0f) : 0.0f;
    if (end > 0.0f) delayCall(SpecificFunctor<Window, Event*>(this, &Window::finishOpen), nullptr, end);
    else finishOpen(nullptr);
}

void Window::close(bool animated) {
    if (UILayer2D* owner = layer.get()) {
        owner->closeWindow(this, animated);
        return;
    }
    hide();
    finishClose(nullptr);
    if (destroyOnClose) destroy(true);
}

void Window::finishOpen(Event* event) {
    opening = 0;
    closing = 0;
}

void Window::finishClose(Event* event) {
    opening = 0;
    closing = 0;
    // A window opened again in the meantime stays.
    if (!destroyOnClose || opened) return;
    if (UILayer2D* owner = layer.get()) owner->destroyWindow(this);
    else destroy(true);
}

void Window::finishOpenAtOnce() {
    setAlphaAtOnce(1.0f);
    finishOpen(nullptr);
}

void Window::finishCloseAtOnce() {
    setAlphaAtOnce(0.0f);
    finishClose(nullptr);
}

// --- Show and hide -------------------------------------------------------------------------------------

void Window::show() {
    enable(0.0f);
    // A close transition's finish still to come is stale now.
    globalDelayObject().cancelDelayedCall(SpecificFunctor<Window, Event*>(this, &Window::finishClose));
    const bool wasOpen = opened != 0;
    if (!wasOpen) {
        if (closing) finishClose(nullptr);
        ++openWindowCount;
    }
    opened = 1;
    opening = 1;
    centred = 0;
    onOpened();
    if (isOpen()) {
        if (FocusManager::globalNavigation() && focusEnabled) focus_->registerGlobal();
        if (!wasOpen) {
            if (focusEnabled && !focus_->isActive() && focus_->itemCount() >= 1) focus_->activate(true, false);
            if (filtersActions) FocusManager::cancelAllRepeats();
        }
        windowTellPointerOpened(this);
        // A layer may mute its windows' open sounds; the close sound is never muted.
        const UILayer2D* owner = layer.get();
        if (!owner || owner->windowSoundsEnabled()) playSound(openSound, defaultOpenSound());
        acquireInputLayers();
    }
    dispatchEvent(OPENED);
    if (broadcastEvents) applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_OPENED, this);
}

void Window::hide() {
    disable(0.0f);
    // An open transition's finish still to come is stale now.
    globalDelayObject().cancelDelayedCall(SpecificFunctor<Window, Event*>(this, &Window::finishOpen));
    if (pendingOpen) {
        pendingOpen = 0;
        --pendingOpenCount;
        globalDelayObject().cancelDelayedCall(SpecificFunctor<Window>(this, &Window::openPending));
    }
    if (opened) {
        if (opening) finishOpen(nullptr);
        --openWindowCount;
        if (focusEnabled) {
            focus_->deactivate();
            focus_->unregisterGlobal();
        }
    }
    opened = 0;
    closing = 1;
    onClosed();
    windowTellPointerClosed();
    dispatchEvent(CLOSED);
    playSound(closeSound, defaultCloseSound());
    if (broadcastEvents) applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_CLOSED, this);
    // One by one from the newest: the list keeps its room for the next show.
    for (int32_t left = inputLayers.count(); left > 0 && inputLayers.count() > 0; --left)
        releaseInputActionLayer(inputLayers.layers().back());
}

void Window::onOpened() {
    if (!updatesWhileOpen) return;
    const SpecificFunctor<Window, Event*> listener(this, &Window::update);
    // Opened again while open: still one update a frame.
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, listener);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, listener);
}

void Window::onClosed() {
    if (!updatesWhileOpen) return;
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<Window, Event*>(this, &Window::update));
}

void Window::playSound(const std::string& own, const std::string& fallback) {
    const std::string& name = own.empty() ? fallback : own;
    if (!name.empty()) uiSounds().play(name);
}

// --- Delayed open and close ------------------------------------------------------------------------------

void Window::openAfterDelay(float seconds) {
    if (!pendingOpen) {
        pendingOpen = 1;
        ++pendingOpenCount;
    }
    const SpecificFunctor<Window> call(this, &Window::openPending);
    globalDelayObject().cancelDelayedCall(call);
    delayCall(call, nullptr, seconds);
}

void Window::openPending() {
    if (pendingOpen) {
        pendingOpen = 0;
        --pendingOpenCount;
    }
    open(true, -1);
}

void Window::closeAfterDelay(float seconds) {
    delayCall(SpecificFunctor<Window>(this, &Window::closeAnimated), nullptr, seconds);
}

// --- Queries and the close button ---------------------------------------------------------------------------

bool Window::isTopWindow() const {
    const UILayer2D* owner = layer.get();
    return isOpen() && owner && owner->getTopWindow() == this;
}

void Window::onCloseButton(Event* event) {
    if (closeButtonBlocked) {
        // A released "GenericCancel" the blocked button took still closes
        // in modes 3 and 5, as it would had no child taken it.
        const auto* click = dynamic_cast<const ButtonEvent*>(event);
        if (click && click->inputEvent && isCancelRelease(*click->inputEvent)) close(true);
        return;
    }
    dispatchEvent(CLOSE_BUTTON_USED);
    close(true);
}

void Window::disableFocusAndInputLayers() {
    filtersActions = false;
    focusEnabled = 0;
    inputLayersDisabled = 1;
    focus_->clearLayers();
}

// --- Layout documents ---------------------------------------------------------------------------------------

void Window::loadLayout(const std::string& name, const std::string& dataFileName) {
    layoutName = name;
    // The background first: a sized one would give the window its size back.
    if (Sprite* back = background.get()) back->setDimensions(0.0f, 0.0f);
    const SafeAreaBounds& bounds = safeAreaBounds();
    setSize(bounds.getWidth(), bounds.getHeight());
    layout_->setLayoutName(std::string(), this, false);
    layout_->loadLayout(name, dataFileName);
    const SpecificFunctor<Window, Event*> listener(this, &Window::onLayoutEvent);
    // Loaded again: still one listener.
    layout_->removeEventListener(Event::ANY_TYPE, listener);
    layout_->addEventListenerForAll(listener);
    // Played back now, so that animateIn plays them forward from their start.
    if (DisplayObject* root = layoutRoot()) root->playTransitionsOut(0.0f);
    DisplayObject* closer = layout_->getComponent("closeBtn");
    if (closer && closer->isButton()) {
        auto* button = static_cast<Button*>(closer);
        button->setActionsAndPromptEnabled(true, false);
        button->setInputAction(kCancelAction);
    }
}

DisplayObject* Window::layoutRoot() const { return layout_ ? layout_->container() : nullptr; }

}  // namespace keld
