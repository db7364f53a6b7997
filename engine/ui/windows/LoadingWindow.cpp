#include "engine/ui/windows/LoadingWindow.h"

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Mutex.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld {

namespace {

constexpr int32_t kLoadingWhite = 0xFFFFFF;
constexpr int kLoadingEaseOut = 2;
constexpr int kLoadingReplace = 1;
constexpr int kLoadingKeep = 0;
constexpr int32_t kLoadingTapType = 1;
constexpr int32_t kLoadingActionPressType = 9;
constexpr int32_t kLoadingAlignRight = 3;
constexpr float kLoadingTipFadeOut = 0.5f;

TextField* loadingMakeText(float width) {
    auto* field = new TextField(std::string(UIComponent::kDefaultLabelFont), LoadingWindow::kTextSize);
    field->width = width;
    field->setWordWrap(true);
    field->setColorHex(kLoadingWhite);
    return field;
}

}  // namespace

// What the window and its queued calls share. `window` is cleared by the
// destructor under the lock, which the loading call holds while it runs.
struct LoadingWindow::LoadingTicket {
    Mutex lock;
    LoadingWindow* window = nullptr;
};

std::vector<std::string>& LoadingWindow::tips() {
    static auto* list = new std::vector<std::string>();  // never destroyed
    return *list;
}

int32_t& LoadingWindow::lastTipIndex() {
    static int32_t index = -1;
    return index;
}

LoadingWindow::LoadingWindow() : ticket_(std::make_shared<LoadingTicket>()) {
    className_ = "LoadingWindow";
    ticket_->window = this;

    TextField* tip = loadingMakeText(0.0f);
    tip->setText(" ");
    tipText = tip;
    addChild(tip);

    TextField* status = loadingMakeText(0.0f);
    status->setAlign(kLoadingAlignRight, -1);
    status->setText(getLabel(1109));
    statusText = status;
    addChild(status);

    auto* bar = new ProgressBar(kLoadingWhite, 0.0f, kBarHeight, 0.0, 100.0, 0.0);
    progressBar = bar;
    addChild(bar);
    placePieces();
}

void LoadingWindow::placePieces() {
    const IUIBounds* bounds = uiBounds();
    const float w = bounds ? bounds->getScreenWidth() : 0.0f;
    const float h = bounds ? bounds->getScreenHeight() : 0.0f;
    if (w == width && h == height && placed_) return;
    placed_ = true;
    setSize(w, h);
    const float inner = w - 2.0f * kMargin;
    if (TextField* tip = tipText.get()) {
        tip->width = inner;
        tip->textChanged();
        tip->setPosition(kMargin, h - kMargin - tip->getTextHeight(false), 0.0f);
    }
    if (TextField* status = statusText.get()) {
        status->width = inner;
        status->textChanged();
        status->setPosition(kMargin, kStatusY, 0.0f);
    }
    if (ProgressBar* bar = progressBar.get()) {
        bar->setBarSize(inner, kBarHeight);
        bar->setPosition(kMargin, kBarY, 0.0f);
    }
}

LoadingWindow::~LoadingWindow() {
    leaveTicket();
    globalDelayObject().cancelDelayedCallsOf(this);
}

void LoadingWindow::leaveTicket() {
    // Waits for a loading call running on the main thread.
    ScopedLock guard(ticket_->lock);
    ticket_->window = nullptr;
}

void LoadingWindow::destroy(bool deferred) {
    leaveTicket();
    Window::destroy(deferred);
}

// --- Transitions ----------------------------------------------------------------------------------

void LoadingWindow::animateIn() {
    // The screen may have got its size since the window was made.
    placePieces();
    alpha = 0.0f;
    invalidateAnimated(AnimatedProperty::Alpha);
    setScale(1.0f, 1.0f, scaleZ);
    setPosition(0.0f, 0.0f, z);
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishOpen);
    globalDelayObject().cancelDelayedCall(finish);
    if (!animateAlpha(this, kLoadingEaseOut, kLoadingReplace, kFadeTime, 1.0f, 0.0f)) {
        finishOpen(nullptr);
        return;
    }
    delayCall(finish, nullptr, kFadeTime);
}

void LoadingWindow::animateOut() {
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishClose);
    globalDelayObject().cancelDelayedCall(finish);
    if (!animateAlpha(this, kLoadingEaseOut, kLoadingReplace, kFadeTime, 0.0f, 0.0f)) {
        finishCloseAtOnce();
        return;
    }
    delayCall(finish, nullptr, kFadeTime);
}

void LoadingWindow::finishOpen(Event* event) {
    Window::finishOpen(event);
    if (showTips && !tips().empty()) showNextTip();
    onLoadingShown();
    std::shared_ptr<LoadingTicket> ticket = ticket_;
    runOnThread(0, [ticket] {
        ScopedLock guard(ticket->lock);
        if (LoadingWindow* window = ticket->window) window->finishLoading();
    });
}

void LoadingWindow::finishClose(Event* event) {
    // Before the window's own step, which may release the window.
    if (TextField* tip = tipText.get()) stopAnimationsOf(tip);
    Window::finishClose(event);
}

void LoadingWindow::handBack(std::function<void()> work) {
    std::shared_ptr<LoadingTicket> ticket = ticket_;
    runOnThread(kWorkGameThread, [ticket, work = std::move(work)] {
        LoadingWindow* window = nullptr;
        {
            ScopedLock guard(ticket->lock);
            window = ticket->window;
        }
        // Destroyed only on this thread: alive until the work returns.
        if (window && window->isOpen()) work();
    });
}

// --- Loading done ------------------------------------------------------------------------------------

void LoadingWindow::onLoadingDone() {
    loadingDone = true;
    if (!waitForTap) {
        close(true);
        return;
    }
    if (TextField* status = statusText.get()) {
        if (Device::inputMode() == 2) status->setText(getLabel(1121, "A"));
        else if (Device::deviceClass() != 2) status->setText(getLabel(1119));
        else status->setText("Click to continue...");
    }
    if (ProgressBar* bar = progressBar.get()) animateAlpha(bar, 0, kLoadingReplace, kFadeTime, 0.0f, 0.0f);
}

void LoadingWindow::setProgress(float value) {
    if (ProgressBar* bar = progressBar.get()) bar->setValue(false, double(value));
}

bool LoadingWindow::dispatchInput(InputEvent& event) {
    if (loadingDone && isOpen() && (event.type == kLoadingTapType || event.type == kLoadingActionPressType)) {
        close(true);
        return false;
    }
    return Window::dispatchInput(event);
}

// --- Tips ------------------------------------------------------------------------------------------

void LoadingWindow::showNextTip() {
    TextField* tip = tipText.get();
    const std::vector<std::string>& list = tips();
    // An emptied list ends the rotation and leaves the text as it is.
    if (!tip || list.empty()) return;
    const int32_t count = int32_t(list.size());
    int32_t& last = lastTipIndex();
    int32_t next = last < 0 ? localRandomInt(0, count - 1) : last + 1;
    if (next >= count || next < 0) next = 0;
    last = next;
    tip->setText(list[size_t(next)]);
    tip->alpha = 0.0f;
    tip->invalidateAnimated(AnimatedProperty::Alpha);
    animateAlpha(tip, 0, kLoadingReplace, tipFadeTime, 1.0f, 0.0f);
    if (tipShowTime <= 0.0f) return;
    if (Animation* fade = animateAlpha(tip, 0, kLoadingKeep, kLoadingTipFadeOut, 0.0f, tipShowTime + tipFadeTime))
        fade->addEventListener(Animation::EVENT_FINISHED,
                               SpecificFunctor<LoadingWindow, Event*>(this, &LoadingWindow::onTipShown));
}

void LoadingWindow::onTipShown(Event* event) { showNextTip(); }

}  // namespace keld
