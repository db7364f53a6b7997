#include "platform/linux/gameservice/GameServiceViews.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld::linux_platform {

GameServiceViews::GameServiceViews(std::function<void(GameServiceView)> finished) : finished_(std::move(finished)) {}

GameServiceViews::~GameServiceViews() { dismiss(); }

AlertWindow* GameServiceViews::window() const { return window_.get(); }

bool GameServiceViews::isPresenting() const {
    const AlertWindow* window = window_.get();
    return window && window->isOpen();
}

bool GameServiceViews::present(GameServiceView view, const std::string& title, const std::string& text) {
    dismiss();
    KeldApplication* application = KeldApplication::current();
    auto* layer = application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
    if (!layer) return false;
    auto* window = new AlertWindow();
    window->setName(kWindowName);
    window->destroyOnClose = 1;
    window->setMessage(title + "\n\n" + text);
    window->addEventListener(Window::CLOSED, SpecificFunctor(this, &GameServiceViews::onClosed));
    view_ = view;
    window_ = window;
    layer->addWindow(window);
    layer->openWindow(window, -1, true);
    return true;
}

void GameServiceViews::dismiss() {
    AlertWindow* window = window_.get();
    if (!window) return;
    dismissing_ = true;
    window->removeEventListener(Window::CLOSED, SpecificFunctor(this, &GameServiceViews::onClosed));
    if (window->isOpen()) window->close(false);
    window_ = nullptr;
    dismissing_ = false;
}

void GameServiceViews::onClosed(Event*) {
    if (dismissing_) return;
    window_ = nullptr;
    if (finished_) finished_(view_);
}

}  // namespace keld::linux_platform
