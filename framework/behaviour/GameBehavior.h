#pragma once
// The innermost mix-in of every game object: a behaviour that the registry
// updates by group, that pauses and resumes, and whose delayed calls and
// animations run at its own time scale. Its data is the virtual IGameBehavior
// record. A new behaviour is in no group: it is first updated after
// setUpdateGroup and the next application of the queued moves.
//
// Rows: GameBehavior<EventDispatcher>, GameBehavior<Model>,
// GameBehavior<DisplayObject>; on the last two pause and resume also stop and
// restart frame playback.

#include <utility>

#include "engine/core/object/EventDispatcher.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"
#include "framework/behaviour/IGameBehavior.h"

namespace keld {

template <class Base>
class GameBehavior : public Base, public virtual IGameBehavior {
public:
    template <class... A>
    explicit GameBehavior(A&&... a) : Base(std::forward<A>(a)...) {
        constructGameBehavior();
    }
    ~GameBehavior() override;

    void removeFromUpdateList() override;
    void followGlobalTimeScale() override;
    void ignoreGlobalTimeScale() override;
    void setTimeScale(float scale) override;
    void enableGlobalPause() override;
    void disableGlobalPause() override;
    void pause() override;
    void resume() override;
    void stopUpdating() override;
    void setUpdateGroup(int32_t group) override;
    void applyUpdateGroup() override;
    void update() override;

private:
    void constructGameBehavior();
};

extern template class GameBehavior<EventDispatcher>;
extern template class GameBehavior<Model>;
extern template class GameBehavior<DisplayObject>;

}  // namespace keld
