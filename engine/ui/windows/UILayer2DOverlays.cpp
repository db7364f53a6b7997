// The UI layer's services over its window stack: alerts and prompts with
// reuse of closed alerts, the layer messages with their de-duplication and
// throttle, fades, full-screen flashes and the item viewer's frame.
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/PinchGesture.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

namespace {

constexpr float kUiOverlayConfirmWidth = 250.0f;
constexpr float kUiOverlayConfirmHeight = 150.0f;
constexpr int32_t kUiOverlayAlertColour = 0x333333;
constexpr float kUiOverlayMessagePadding = 10.0f;
constexpr float kUiOverlayMessageHeight = 30.0f;
constexpr float kUiOverlayMessageAlpha = 0.8f;
constexpr float kUiOverlayRefreshFade = 0.1f;
// A negative fade-out time means this.
constexpr float kUiOverlayFadeOutTime = 0.6f;
constexpr float kUiOverlayFlashMargin = 1000.0f;
constexpr float kUiOverlayPinchFactor = 0.00006f;
// The longest throttle interval kept, in seconds (about 31 years).
constexpr double kUiOverlayLongestInterval = 1.0e9;

bool uiOverlaySuspended() {
    const KeldApplication* application = KeldApplication::current();
    return application && application->isSuspended();
}

// A layer message (a label box) whose text child shows exactly `text`.
LabelBox* uiOverlayMessageShowing(DisplayObject* child, std::string_view text) {
    if (!child || child->getClassName() != "LabelBox") return nullptr;
    auto* box = static_cast<LabelBox*>(child);
    const auto* field = dynamic_cast<const TextField*>(box->getChildById(UILayer2D::kMessageTextId));
    return field && field->getSourceText() == text ? box : nullptr;
}

Vector2 uiOverlayScreenSize(const UILayer2D& layer) {
    const IUIBounds* bounds = uiBounds();
    return bounds ? Vector2{bounds->getScreenWidth(), bounds->getScreenHeight()} : Vector2{layer.width, layer.height};
}

Fill* uiOverlayMakeFlash(const UILayer2D& layer, int32_t rgb, float alpha) {
    const Vector2 screen = uiOverlayScreenSize(layer);
    auto* fill = new Fill(rgb, screen.x + kUiOverlayFlashMargin, screen.y + kUiOverlayFlashMargin, alpha);
    fill->setPivotAlign(6, 6, -1);
    const IUIBounds* bounds = uiBounds();
    const Vector2 centre = bounds ? bounds->getScreenCenter() : Vector2{layer.width * 0.5f, layer.height * 0.5f};
    fill->setPosition(centre.x, centre.y, 0.0f);
    return fill;
}

void uiOverlaySetAlpha(DisplayObject& object, float value) {
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

// Fades to 0 and then removes and releases the object.
void uiOverlayFadeAway(DisplayObject& object, int32_t mode, float duration, float delay) {
    if (Animation* fade = animateAlpha(&object, 0, mode, duration, 0.0f, delay)) fade->setRemoveTargetWhenDone(true);
}

}  // namespace

// --- Prompts and alerts ----------------------------------------------------------------------------

void UILayer2D::setPromptLabel(const std::string& key, int32_t labelId) { promptLabels[key] = labelId; }

void UILayer2D::setPromptText(const std::string& key, const std::string& text) { promptTexts[key] = text; }

Window* UILayer2D::showAlertLabel(int32_t labelId, int32_t mode) { return showAlertText(getLabel(labelId), false, mode); }

Window* UILayer2D::showAlert(const std::string& text, int32_t mode) { return showAlertText(text, false, mode); }

Window* UILayer2D::showConfirmLabel(int32_t labelId, const GenericFunctor& onConfirmed, int32_t mode) {
    return showConfirm(getLabel(labelId), onConfirmed, mode);
}

Window* UILayer2D::showConfirm(const std::string& text, const GenericFunctor& onConfirmed, int32_t mode) {
    if (text.empty()) return nullptr;
    Window* window = showAlertText(text, true, mode);
    if (window) window->addEventListener(ConfirmWindow::CONFIRMED, onConfirmed);
    return window;
}

Window* UILayer2D::showPrompt(const std::string& key, int32_t mode) { return showPromptText(key, false, mode); }

Window* UILayer2D::showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirmed, int32_t mode) {
    Window* window = showPromptText(key, true, mode);
    if (window) window->addEventListener(ConfirmWindow::CONFIRMED, onConfirmed);
    return window;
}

void UILayer2D::removeAlertByName(const std::string& name) {
    Window* found = getAlertByName(name);
    std::erase_if(alerts, [&name](const TypedReference<Window>& e) { return !e.get() || e.get()->getName() == name; });
    if (found) removeWindow(found);
}

void UILayer2D::removeAlert(Window* window) {
    if (window) removeAlertByName(window->getName());
}

Window* UILayer2D::getAlertByName(std::string_view name) const {
    for (const TypedReference<Window>& entry : alerts) {
        Window* window = entry.get();
        if (window && window->getName() == name) return window;
    }
    return nullptr;
}

void UILayer2D::closeAlertNamed(const std::string& name) {
    if (Window* window = getAlertByName(name)) closeWindow(window, true);
    dispatchEvent(ALERT_CLOSED);
}

bool UILayer2D::isAlertOpen(std::string_view name) const {
    const Window* window = getAlertByName(name);
    return window && window->isOpen();
}

void UILayer2D::releaseAllAlerts() {
    const std::vector<TypedReference<Window>> listed = std::move(alerts);
    alerts.clear();
    for (const TypedReference<Window>& entry : listed) {
        if (Window* window = entry.get()) window->destroy(true);
    }
}

void UILayer2D::closeAllAlerts() {
    std::vector<std::string> names;
    names.reserve(alerts.size());
    for (const TypedReference<Window>& entry : alerts) {
        if (const Window* window = entry.get()) names.push_back(window->getName());
    }
    for (const std::string& name : names) closeAlertNamed(name);
}

Window* UILayer2D::createAlert(const std::string& name, const std::string& message, bool confirm) {
    if (!name.empty() && getAlertByName(name)) return nullptr;
    AlertWindow* alert = nullptr;
    if (confirm) {
        auto* window = new ConfirmWindow();
        window->setChildColor(UIComponent::kBackgroundId, kUiOverlayAlertColour, kUiOverlayConfirmWidth, kUiOverlayConfirmHeight);
        alert = window;
    } else {
        alert = new AlertWindow();
    }
    alert->setName(name);
    alert->setMessage(message);
    addWindow(alert);
    alerts.emplace_back(alert);
    return alert;
}

Window* UILayer2D::findReusableAlert(bool confirm) const {
    for (const TypedReference<Window>& entry : alerts) {
        auto* alert = dynamic_cast<AlertWindow*>(entry.get());
        if (!alert || (alert->confirmWindow != 0) != confirm || alert->isOpen() || alert->isClosing() ||
            alert->destroyOnClose)
            continue;
        for (const TypedReference<Window>& listed : windows) {
            if (listed.get() == alert) return alert;
        }
    }
    return nullptr;
}

namespace {

Window* uiOverlayOpenAlert(UILayer2D& layer, AlertWindow* alert, bool confirm, int32_t mode) {
    if (!alert) return nullptr;
    if (mode < 0) mode = layer.defaultWindowMode;
    layer.onAlertShown(alert, confirm);
    layer.openWindow(alert, mode, true);
    layer.dispatchEvent(UILayer2D::ALERT_SHOWN);
    return alert;
}

}  // namespace

Window* UILayer2D::showAlertText(const std::string& text, bool confirm, int32_t mode) {
    if (text.empty()) return nullptr;
    auto* alert = dynamic_cast<AlertWindow*>(findReusableAlert(confirm));
    if (alert) {
        alert->setName(std::string());
        alert->setMessage(text);
    } else {
        alert = dynamic_cast<AlertWindow*>(createAlert(std::string(), text, confirm));
    }
    return uiOverlayOpenAlert(*this, alert, confirm, mode);
}

Window* UILayer2D::showPromptText(const std::string& key, bool confirm, int32_t mode) {
    const auto label = promptLabels.find(key);
    const auto given = promptTexts.find(key);
    if (label == promptLabels.end() && given == promptTexts.end()) return nullptr;
    const std::string text = label != promptLabels.end() ? getLabel(label->second) : given->second;
    auto* alert = dynamic_cast<AlertWindow*>(getAlertByName(key));
    if (alert) {
        alert->setMessage(text);
    } else if ((alert = dynamic_cast<AlertWindow*>(findReusableAlert(confirm)))) {
        alert->setName(key);
        alert->setMessage(text);
    } else {
        alert = dynamic_cast<AlertWindow*>(createAlert(key, text, confirm));
    }
    return uiOverlayOpenAlert(*this, alert, confirm, mode);
}

// --- Layer messages ----------------------------------------------------------------------------------

bool UILayer2D::hideLayerMessage(std::string_view text) {
    Layout* messages = layerMessages.get();
    if (!messages) return false;
    bool any = false;
    for (DisplayObject* child : std::vector<DisplayObject*>(messages->children())) {
        if (LabelBox* box = uiOverlayMessageShowing(child, text)) {
            fadeOut(box, 1, -1.0f, 0.0f);
            any = true;
        }
    }
    return any;
}

void UILayer2D::hideAllLayerMessages(float seconds) {
    Layout* messages = layerMessages.get();
    if (!messages) return;
    for (DisplayObject* child : std::vector<DisplayObject*>(messages->children())) fadeOut(child, 1, seconds, 0.0f);
}

LabelBox* UILayer2D::createLayerMessage(const std::string& text, int32_t kind) {
    (void)kind;
    auto* box = new LabelBox();
    box->autoSize = false;
    box->setPadding(kUiOverlayMessagePadding, -1.0f, -1.0f, -1.0f);
    TextField* field = box->label();
    if (field) field->enableRichText();
    const Layout* messages = layerMessages.get();
    const float boxWidth = width - 2.0f * (messages ? messages->margin : 0.0f);
    box->setChildColorAlpha(UIComponent::kBackgroundId, 0x000000, kUiOverlayMessageAlpha, boxWidth, kUiOverlayMessageHeight);
    if (field) {
        field->width = boxWidth;
        field->invalidateAnimated(AnimatedProperty::Dimension);
    }
    box->setChildText(kMessageTextId, text, std::string(), 0, -1);
    return box;
}

LabelBox* UILayer2D::showLayerMessage(const std::string& text, int32_t kind, float duration) {
    if (uiOverlaySuspended()) return nullptr;
    return showLayerMessageWithMode(text, kind, -1, duration);
}

LabelBox* UILayer2D::showLayerMessageDelayed(const std::string& text, int32_t kind, int32_t mode, float delay,
                                             float duration) {
    if (delay <= 0.0f) return showLayerMessageWithMode(text, kind, mode, duration);
    return showLayerMessageAt(text, kind, mode, delay, duration);
}

LabelBox* UILayer2D::showLayerMessageWithMode(const std::string& text, int32_t kind, int32_t mode, float duration) {
    return showLayerMessageAt(text, kind, mode, 0.0f, duration);
}

LabelBox* UILayer2D::showLayerMessageAt(const std::string& text, int32_t kind, int32_t mode, float delay,
                                        float duration) {
    if (uiOverlaySuspended()) return nullptr;
    Layout* messages = layerMessages.get();
    if (!messages) return nullptr;
    if (mode == -1) mode = defaultMessageMode;
    LabelBox* same = nullptr;
    if (mode == kMessageRefreshNewest && messages->hasChildren()) {
        same = uiOverlayMessageShowing(messages->children().back(), text);
    } else if (mode == kMessageRefreshAny) {
        for (DisplayObject* child : messages->children()) {
            if ((same = uiOverlayMessageShowing(child, text))) break;
        }
    }
    if (same) {
        fadeIn(same, kUiOverlayRefreshFade, delay);
        fadeOut(same, 0, -1.0f, duration + delay + kUiOverlayRefreshFade);
        return nullptr;
    }
    LabelBox* box = createLayerMessage(text, kind);
    messages->addChild(box);
    fadeIn(box, -1.0f, delay);
    if (duration >= 0.0f) fadeOut(box, 0, -1.0f, duration + delay);
    if (layoutManager) layoutManager->relayoutComponent(kLayerMessagesName);
    return box;
}

LabelBox* UILayer2D::showLayerMessageThrottled(const std::string& text, const std::string& key, int32_t kind,
                                               float interval, float duration) {
    const double nowSeconds = processClock().steadySeconds();
    const auto now = int64_t(std::floor(nowSeconds * 1000.0));
    const auto stored = messageThrottle.find(key);
    if (stored != messageThrottle.end() && stored->second > now) return nullptr;
    // A NaN or negative interval suppresses nothing; a huge one is held finite.
    double seconds = double(interval);
    if (!(seconds > 0.0)) seconds = 0.0;
    if (seconds > kUiOverlayLongestInterval) seconds = kUiOverlayLongestInterval;
    messageThrottle[key] = int64_t(std::floor(nowSeconds * 1000.0 + seconds * 1000.0));
    return showLayerMessage(text, kind, duration);
}

LabelBox* UILayer2D::showLayerMessageNow(const std::string& text, const std::string& key, int32_t kind, float interval,
                                         float duration) {
    messageThrottle.erase(key);
    return showLayerMessageThrottled(text, key, kind, interval, duration);
}

// --- Fades ---------------------------------------------------------------------------------------------

void UILayer2D::fadeIn(DisplayObject* object, float duration, float delay) {
    if (!object) return;
    if (duration < 0.0f) duration = 0.0f;
    if (delay > 0.0f && duration == 0.0f) duration = frameStep();
    uiOverlaySetAlpha(*object, 0.0f);
    if (duration == 0.0f && delay <= 0.0f) {
        globalAnimator().stopPropertyAnimationsOf(object, &object->alpha, true);
        uiOverlaySetAlpha(*object, 1.0f);
        return;
    }
    animateAlpha(object, 0, 1, duration, 1.0f, delay);
}

void UILayer2D::fadeOut(DisplayObject* object, int32_t replace, float duration, float delay) {
    if (!object) return;
    if (duration < 0.0f) duration = kUiOverlayFadeOutTime;
    uiOverlayFadeAway(*object, replace & 1, duration, delay);
}

// --- Flashes -------------------------------------------------------------------------------------------

Fill* UILayer2D::flash(int32_t rgb, float alpha, float fadeOutTime, float hold, float delay) {
    Fill* fill = uiOverlayMakeFlash(*this, rgb, alpha);
    // No mask clips it.
    fill->setOnTop(true);
    fill->lockMaskRecursive(true);
    addChild(fill);
    setChildIndex(fill, getNumChildren() - 1);
    raiseTopmostObjects();
    if (delay > 0.0f) {
        uiOverlaySetAlpha(*fill, 0.0f);
        animateAlpha(fill, 0, 1, frameStep(), alpha, delay);
    }
    uiOverlayFadeAway(*fill, 0, fadeOutTime, hold + delay);
    if (!areFlashesVisible()) fill->setVisible(0);
    return fill;
}

Fill* UILayer2D::flashPulse(int32_t rgb, float alpha, float duration, float hold, float delay) {
    Fill* fill = uiOverlayMakeFlash(*this, rgb, alpha);
    // The plain add: a pulse is not raised beneath the topmost objects.
    Layer2D::addChild(fill);
    setChildIndex(fill, getNumChildren() - 1);
    uiOverlaySetAlpha(*fill, 0.0f);
    const float half = duration * 0.5f;
    animateAlpha(fill, 0, 1, half, alpha, delay);
    uiOverlayFadeAway(*fill, 0, half, half + hold + delay);
    if (!areFlashesVisible()) fill->setVisible(0);
    return fill;
}

// --- The item viewer -----------------------------------------------------------------------------------

void UILayer2D::showNextViewerItem() {
    if (viewerItems.empty()) return;
    int32_t index = viewerIndex < 0 ? 0 : viewerIndex + 1;
    if (index >= int32_t(viewerItems.size())) index = 0;
    viewerIndex = index;
    showViewerItem(index);
}

void UILayer2D::showPreviousViewerItem() {
    if (viewerItems.empty()) return;
    int32_t index = (viewerIndex >= 0 ? viewerIndex : int32_t(viewerItems.size())) - 1;
    if (index < 0) index = int32_t(viewerItems.size()) - 1;
    viewerIndex = index;
    showViewerItem(index);
}

void UILayer2D::closeViewerItem() {
    if (DisplayObject* target = zoomTarget.get()) {
        viewerIndex = -1;
        target->destroy(true);
    } else if (!zoomControls.get() && viewerIndex < 0) {
        return;
    } else {
        viewerIndex = -1;
    }
    if (DisplayObject* controls = zoomControls.get()) controls->destroy(true);
    zoomTarget.reset();
    zoomControls.reset();
    viewerObject.reset();
    viewerValue1 = viewerValue2 = 0.0f;
    onViewerItemClosed();
}

bool UILayer2D::dispatchInput(InputEvent& event) {
    const bool open = isViewerOpen();
    if (!open) return Layer2D::dispatchInput(event);
    DisplayObject* target = zoomTarget.get();
    if (event.type >= kInputPress && event.type <= kInputRelease) {
        DisplayObject* controls = zoomControls.get();
        const bool goesOn = controls ? controls->dispatchInput(event) : true;
        if (goesOn && target) target->dispatchInput(event);
    } else if ((event.type == kInputPinchIn || event.type == kInputPinchOut) && target) {
        const float step = pinchValues().pinchDistance * kUiOverlayPinchFactor;
        const float scale = event.type == kInputPinchIn ? target->scaleX - step : target->scaleX + step;
        target->setScale(scale, scale, scale);
        if (auto* sprite = dynamic_cast<Sprite*>(target)) sprite->cancelDrag();
    }
    // Everything is the viewer's while it is open.
    return false;
}

}  // namespace keld
