#pragma once
// The skirmish on screen: game/spawning's castle battle of heroes, units and
// buildings (the battle the game's tests run headless) drawn with the
// stand-in models under the third-person battle HUD, the far follow
// camera behind player 1's hero. Player 1's part of the players' script is queued as its
// turns come; the waves come every few seconds. Once one base heart has
// died the waves and the script stop and the winner is logged; the world
// runs on. What happens is logged as lines beginning "skirmish: ".

#include <cstdint>
#include <map>
#include <memory>

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/Reference.h"
#include "framework/app/GameApplication.h"

namespace keld {
class Game3DActionController;
class IGameState;
class NavMesh;
class SkirmishBattle;
class TPSEnvironment;
class UILayer2D;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kSkirmishSceneName = "skirmish";
// Units per side at the start (the heroes and buildings besides).
inline constexpr int kSkirmishUnitsPerTeam = 10;
// The players' script reaches this far.
inline constexpr int kSkirmishScriptTurns = 20000;

class SkirmishScene : public GameApplication {
public:
    SkirmishScene();
    ~SkirmishScene() override;

    // The frame; after it the turn's waves and script, and the end.
    void update() override;

    SkirmishBattle& battle() { return *battle_; }
    TPSEnvironment* world() const;
    int turn() const { return turn_; }

    struct Seams;

private:
    void addWorld();
    void onTurn();

    std::unique_ptr<Seams> seams_;
    // The game state the scene replaces while it runs, given back at its end.
    IGameState* stateBefore_ = nullptr;
    std::unique_ptr<SkirmishBattle> battle_;
    std::unique_ptr<Game3DActionController> controller_;
    std::unique_ptr<NavMesh> navMesh_;
    TypedReference<TPSEnvironment> world_;
    TypedReference<UILayer2D> hud_;
    std::multimap<int, LockstepAction> script_;
    int turn_ = 0;
    bool ended_ = false;
};

KeldApplication* newSkirmishSceneApplication();

}  // namespace keld::app
