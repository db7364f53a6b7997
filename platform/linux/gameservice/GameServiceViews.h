#pragma once
// The game service's views as windows of ours: one at a time, a message
// window on the application's top layer with the view's text. The player
// closing it reports the view finished; a dismiss closes it quietly.

#include <functional>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/network/IGameService.h"

namespace keld {
class AlertWindow;
class Event;
}  // namespace keld

namespace keld::linux_platform {

class GameServiceViews : public ReferenceObject {
public:
    static constexpr const char* kWindowName = "GameServiceView";

    explicit GameServiceViews(std::function<void(GameServiceView)> finished);
    ~GameServiceViews() override;

    // Opens the view's window with the text (replacing one open); false when
    // it could not be made.
    bool present(GameServiceView view, const std::string& title, const std::string& text);
    bool isPresenting() const;
    void dismiss();
    AlertWindow* window() const;

private:
    void onClosed(Event* event);

    std::function<void(GameServiceView)> finished_;
    GameServiceView view_ = GameServiceView::Dashboard;
    TypedReference<AlertWindow> window_;
    bool dismissing_ = false;
};

}  // namespace keld::linux_platform
