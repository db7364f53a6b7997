// The top layer: life, the frame's answers (the blocking window, the
// messages), the helpers' interface, the update (ping readout, orientation),
// the rotate prompt, the busy indicator, the pointer marker and text input.
#include "engine/ui/windows/TopLayer.h"

#include <cstdio>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/NetworkStatus.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/UiPointerRegistration.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

constexpr int32_t kTopLayerPingSize = 4;
constexpr int32_t kTopLayerPingAnchor = 6;
constexpr float kTopLayerPingOffset = 5.0f;
constexpr float kTopLayerPingAlpha = 0.6f;
constexpr int32_t kTopLayerPingGood = 0x66FF66;
constexpr int32_t kTopLayerPingFair = 0xFFFF66;
constexpr int32_t kTopLayerPingPoor = 0xFF6666;
constexpr float kTopLayerDefaultMessageFade = 0.25f;
constexpr float kTopLayerMarkerSize = 5.0f;
constexpr float kTopLayerBusyBob = 0.3f;
constexpr float kTopLayerBusyPeriod = 0.6f;
constexpr int kTopLayerEaseInOut = 3;

// Registrations shared by every live top layer: the focus cursor's step is
// registered once however many exist.
int gTopLayerLiveCount = 0;

TopLayer* topLayerOfApplication() {
    KeldApplication* application = KeldApplication::current();
    LayerSlot* slot = application ? application->topLayer() : nullptr;
    return slot ? dynamic_cast<TopLayer*>(slot) : nullptr;
}

bool topLayerHasCursorSprite() {
    TopLayer* top = topLayerOfApplication();
    return top && top->getPointerMarker();
}

void topLayerSetCursorSpriteVisible(bool visible) {
    TopLayer* top = topLayerOfApplication();
    if (DisplayObject* marker = top ? top->getPointerMarker() : nullptr) marker->setVisible(visible ? 1 : 0);
}

void topLayerSetCursorSpriteAlpha(float alpha) {
    TopLayer* top = topLayerOfApplication();
    DisplayObject* marker = top ? top->getPointerMarker() : nullptr;
    if (!marker) return;
    globalAnimator().stopPropertyAnimationsOf(marker, &marker->alpha, true);
    marker->alpha = alpha;
    marker->invalidateAnimated(AnimatedProperty::Alpha);
}

void topLayerInstallPointerEntries() {
    PointerUiRegistration& registration = uiPointerRegistration();
    if (registration.hasCursorSprite == &topLayerHasCursorSprite) return;
    registration.hasCursorSprite = &topLayerHasCursorSprite;
    registration.setCursorSpriteVisible = &topLayerSetCursorSpriteVisible;
    registration.setCursorSpriteAlpha = &topLayerSetCursorSpriteAlpha;
    installUiPointerRegistration();
}

void topLayerSetAlpha(DisplayObject& object, float alpha) {
    if (object.alpha == alpha) return;
    object.alpha = alpha;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

// --- The helpers' interface ------------------------------------------------------------------------

// Kept apart from the layer: the helpers' closeAllWindows closes the 2D
// layer's windows too, the layer's own only its own.
class TopLayer::HelperInterface final : public ITopLayer {
public:
    explicit HelperInterface(TopLayer& layer) : layer_(layer) {}

    Object* showAlert(const std::string& text, int mode) override { return layer_.showAlert(text, mode); }
    Object* showAlertLabel(int labelId, int mode) override { return layer_.showAlertLabel(labelId, mode); }
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        return layer_.showConfirm(text, onConfirm, mode);
    }
    Object* showPrompt(const std::string& key, int mode) override { return layer_.showPrompt(key, mode); }
    Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int mode) override {
        return layer_.showConfirmPrompt(key, onConfirm, mode);
    }
    void setConfirmMessage(const std::string& key, const std::string& text) override { layer_.setPromptText(key, text); }
    Object* showMessage(const std::string& text, int kind, float seconds) override {
        return layer_.showLayerMessage(text, kind, seconds);
    }
    bool hideMessage(const std::string& text) override { return layer_.hideLayerMessage(text); }
    void hideMessages(float seconds) override { layer_.hideMessages(seconds); }
    bool closeWindowNamed(const std::string& name) override {
        Window* window = layer_.getWindowByName(name);
        if (!window) return false;
        window->close(true);
        return true;
    }
    void closeAllWindows() override {
        KeldApplication* application = KeldApplication::current();
        LayerSlot* slot = application ? application->sceneLayer2D() : nullptr;
        if (auto* scene = slot ? dynamic_cast<UILayer2D*>(slot) : nullptr) scene->closeAllWindows();
        layer_.closeAllWindows();
    }
    bool isUiBusy() const override {
        const KeldApplication* application = KeldApplication::current();
        return application && application->isUiBusy();
    }
    Object* windowNamed(const std::string& name) override { return layer_.getWindowByName(name); }
    void muteWindowSounds() override { layer_.muteWindowSounds(); }
    void unmuteWindowSounds() override { layer_.unmuteWindowSounds(); }

private:
    TopLayer& layer_;
};

// --- Life ------------------------------------------------------------------------------------------

TopLayer::TopLayer() : helpers_(std::make_unique<HelperInterface>(*this)) {
    className_ = "TopLayer";
    topLayerInstallPointerEntries();

    auto* ping = new TextField(std::string(UIComponent::kDefaultLabelFont), kTopLayerPingSize);
    ping->setName(kPingTextName);
    ping->alpha = 0.0f;
    ping->invalidateAnimated(AnimatedProperty::Alpha);
    pingText = ping;
    addChild(ping);
    layoutManager->addComponent(ping, kPingTextName, kTopLayerPingAnchor, true, kTopLayerPingOffset,
                                kTopLayerPingOffset, 0.0f);

    // The whole screen, the area outside the safe area included.
    auto* container = new DisplayObject();
    const IUIBounds* bounds = uiBounds();
    container->width = bounds ? bounds->getScreenWidth() : width;
    container->height = bounds ? bounds->getScreenHeight() : height;
    container->setPosition(bounds ? -bounds->getX() : 0.0f, bounds ? -bounds->getY() : 0.0f, 0.0f);
    transitionContainer = container;
    addChild(container);

    setPromptLabel("loading", 1109);
    setPromptLabel("GameCenter.notAvailable", 1441);
    setPromptText("GameCenter.notLoggedIn", getLabel(1447, networkStatus().getServiceName().c_str()));
    setPromptLabel("IAP.connectionError", 1442);
    setPromptLabel("IAP.invalidProductError", 1441);
    setPromptLabel("IAP.permissionsError", 1446);
    setPromptLabel("IAP.purchaseError", 1441);
    setPromptLabel("IAP.purchaseComplete", 1107);

    if (gTopLayerLiveCount++ == 0)
        GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor(&FocusCursor::onPostUpdate));

    addTopmostObject(ping);
    addTopmostObject(container);
    raiseTopmostObjects();

    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<TopLayer, Event*>(this, &TopLayer::updatePointerMarker));
}

TopLayer::~TopLayer() {
    if (DisplayObject* indicator = busyIndicator.get()) {
        if (indicator->parent) indicator->parent->removeChild(indicator);
        indicator->destroy(true);
    }
    GlobalEvents::removeEventListenersOf(this);
    if (--gTopLayerLiveCount == 0)
        GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor(&FocusCursor::onPostUpdate));
    if (DisplayObject* marker = pointerMarker.get(); marker && FocusCursor::cursorObject() == marker)
        FocusCursor::setCursorObject(nullptr);
    if (topLayerInterface() == helpers_.get()) setTopLayerInterface(nullptr);
    busyIndicator.reset();
    pointerMarker.reset();
    blockingWindow.reset();
}

void TopLayer::onActivated() {
    UILayer2D::onActivated();
    setTopLayerInterface(helpers_.get());
}

// --- The frame's answers -----------------------------------------------------------------------------

bool TopLayer::hasOpenBlockingWindow() const {
    const Window* window = blockingWindow.get();
    return window && window->isOpen();
}

void TopLayer::setBlockingWindow(void* handle) {
    auto* window = static_cast<Window*>(handle);
    // Replacing the window by itself would release the window it keeps.
    if (window && window == blockingWindow.get()) return;
    if (Window* held = blockingWindow.get()) {
        removeWindow(held);
        held->destroy(true);
    }
    blockingWindow = window;
    if (!window) return;
    addWindow(window);
    window->open(true, -1);
}

void TopLayer::hideMessages(float seconds) { hideAllLayerMessages(seconds < 0.0f ? kTopLayerDefaultMessageFade : seconds); }

// --- Update ----------------------------------------------------------------------------------------

void TopLayer::update() {
    UILayer2D::update();
    updatePingText();
    updateOrientation();
    followCircle();
}

void TopLayer::updatePingText() {
    TextField* ping = pingText.get();
    if (!ping) return;
    const INetworkStatus& status = networkStatus();
    const int roundTrip = showPing ? status.getRoundTripTime() : 0;
    if (roundTrip <= 0 || !status.isInRoom()) {
        topLayerSetAlpha(*ping, 0.0f);
        return;
    }
    topLayerSetAlpha(*ping, kTopLayerPingAlpha);
    if (roundTrip == shownRoundTrip_) return;
    shownRoundTrip_ = roundTrip;
    getLabelInto(pingLabel_, 215);
    getLabelInto(pingSeparator_, 117);
    char text[256];
    std::snprintf(text, sizeof text, "%s%s %d", pingLabel_.c_str(), pingSeparator_.c_str(), roundTrip);
    ping->setText(text);
    const int32_t colour = roundTrip < 101 ? kTopLayerPingGood : roundTrip <= 250 ? kTopLayerPingFair : kTopLayerPingPoor;
    ping->setColorHex(colour);
}

void TopLayer::updateOrientation() {
    if (!isWrongOrientation()) hideRotatePrompt();
    else if (rotatePromptEnabled) showRotatePrompt();
}

// --- The rotate prompt ---------------------------------------------------------------------------------

bool TopLayer::isWrongOrientation() const {
    if (Device::deviceClass() == 2) return false;
    const IUIBounds* bounds = uiBounds();
    const float w = bounds ? bounds->getScreenWidth() : width;
    const float h = bounds ? bounds->getScreenHeight() : height;
    if (h <= w) return !KeldApplication::supportsLandscape();
    return !KeldApplication::supportsPortrait();
}

Window* TopLayer::showRotatePrompt() {
    if (rotatePromptShown) return nullptr;
    rotatePromptShown = true;
    const char* icon = KeldApplication::supportsPortrait() ? "icon_rotate_device_to_portrait"
                                                          : "icon_rotate_device_to_landscape";
    const std::string text = std::string(" [{") + icon + ":scale:0.6}] ";
    Window* window = showConfirm(text, SpecificFunctor<TopLayer, Event*>(this, &TopLayer::onRotatePromptConfirmed), 1);
    if (!window) return nullptr;
    window->setName(kRotatePromptName);
    // Its buttons are changed: no later alert may reuse it.
    window->destroyOnClose = 1;
    if (auto* confirm = dynamic_cast<ConfirmWindow*>(window)) {
        if (Button* yes = confirm->getConfirmButton()) topLayerSetAlpha(*yes, 0.0f);
        if (Button* cancel = confirm->getCancelButton())
            cancel->setPosition((window->width - cancel->getScaledWidth()) * 0.5f, cancel->y, cancel->z);
    }
    window->addEventListener(ConfirmWindow::CANCELLED,
                             SpecificFunctor<TopLayer, Event*>(this, &TopLayer::onRotatePromptCancelled));
    return window;
}

void TopLayer::onRotatePromptCancelled(Event* event) { KeldApplication::requestSupportedOrientation(); }

void TopLayer::hideRotatePrompt() {
    if (!rotatePromptShown) return;
    rotatePromptShown = false;
    if (Window* window = getWindowByName(kRotatePromptName)) window->close(true);
}

// --- Busy indicator and pointer marker ---------------------------------------------------------------

DisplayObject* TopLayer::getBusyIndicator(bool create) {
    if (DisplayObject* indicator = busyIndicator.get(); indicator || !create) return indicator;
    DisplayObject* indicator = createBusyIndicator();
    if (!indicator) return nullptr;
    busyIndicator = indicator;
    addChild(indicator);
    return indicator;
}

DisplayObject* TopLayer::createBusyIndicator() {
    auto* fill = new Fill(0x00FF00, kTopLayerMarkerSize, kTopLayerMarkerSize, 1.0f);
    fill->setPivotAlign(6, 1);
    if (Animation* bob = animateProperty(fill, &fill->pivotY, kTopLayerBusyBob * fill->height, kTopLayerBusyPeriod,
                                         kTopLayerEaseInOut, 0.0f, AnimatedProperty::Registration))
        bob->setRepeat(0, -1, kTopLayerBusyPeriod, 0.0f);
    return fill;
}

DisplayObject* TopLayer::createPointerMarker() {
    auto* fill = new Fill(0xFF0000, kTopLayerMarkerSize, kTopLayerMarkerSize, 1.0f);
    fill->setPivotAlign(2, 0);
    return fill;
}

void TopLayer::updatePointerMarker(Event* event) {
    DisplayObject* marker = pointerMarker.get();
    if (!marker) {
        marker = createPointerMarker();
        if (!marker) return;
        pointerMarker = marker;
        addChild(marker);
        FocusCursor::setCursorObject(marker);
        onPointerMarkerCreated(marker);
    }
    const Mouse* mouse = Mouse::current();
    const int mode = Device::inputMode();
    const bool shown = mouse && mouse->isMouseAvailable() && pointerInputMode() != 0 &&
                       (mode == 0 || (mode == 2 && !mouse->hiddenForNavigation));
    if (!shown) {
        marker->setVisible(0);
        return;
    }
    marker->setVisible(1);
    const IUIBounds* bounds = uiBounds();
    const float sx = scaleX != 0.0f ? scaleX : 1.0f;
    const float sy = scaleY != 0.0f ? scaleY : 1.0f;
    marker->setPosition(mouse->pointerX / sx - (bounds ? bounds->getX() : 0.0f),
                        mouse->pointerY / sy - (bounds ? bounds->getY() : 0.0f), marker->z);
    if (getChildIndex(marker) != getNumChildren() - 1) setChildIndex(marker, getNumChildren() - 1);
}

// --- Text input ----------------------------------------------------------------------------------------

Window* TopLayer::showTextInput(const std::string& prompt, const GenericFunctor& onTextEntered,
                                const std::string& textStyle, int32_t maxLength) {
    return openTextInputWindowOn(this, prompt, onTextEntered, textStyle,
                                 maxLength < 1 ? kDefaultTextInputLength : maxLength);
}

}  // namespace keld
