#pragma once
// The world map pane on screen: a UILayer2D at the stage size holding the
// map over a small fixture campaign (the castle and outpost 6002 held, 3
// crystals waiting at 6002, outpost 6003 the enemy's, 6004 held and under
// attack with 2 days left). The scene answers the map's request for the
// battle state by logging it. Its lines:
//   "panes: marker 6003 at X Y" (stage units, y down from the top),
//   "panes: banners btn,crystal,..." when the notice column changes,
//   "panes: credit N crystals", "panes: selected land ID NAME",
//   "panes: travel level L land ID state S accepted".
//   skarnveld --scene pane-map --size 1280x720 --frames 60 --screenshot map.png

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Reference.h"
#include "framework/app/ScenePassJoin.h"

namespace keld {
class IGameState;
class MapLandData;
class UIMapSelect;
class UILayer2D;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kPaneMapSceneName = "pane-map";
inline constexpr const char* kPaneMapTravelSceneName = "pane-map-travel";

class PaneMapScene : public KeldApplication {
public:
    PaneMapScene();
    ~PaneMapScene() override;

    void update() override;
    // The battle state is what Travel asks for: logged and taken, the map
    // staying as the zoom-out leaves it.
    bool setState(int state) override;

    UIMapSelect* pane() const { return pane_.get(); }

private:
    struct Campaign;
    void logChanges();

    std::unique_ptr<Campaign> campaign_;
    IGameState* stateBefore_ = nullptr;
    TypedReference<UILayer2D> ui_;
    TypedReference<UIMapSelect> pane_;
    ScenePassJoin passJoin_;
    int32_t loggedSelection_ = -1;
    std::string loggedBanners_;
    bool markerLogged_ = false;
    int32_t frames_ = 0;
    bool travelLogged_ = false;
};

KeldApplication* newPaneMapSceneApplication();
// Both scenes ("pane-map-travel" is the same scene; its script goes on to
// Travel) as launch scenes; idempotent. The program's own source, so it
// registers them before main.
void registerPaneMapScenes();

}  // namespace keld::app
