// The battle HUD: construction, building the HUD, the sticks' layout.
#include "framework/controls/Game3DControls.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"

namespace keld {

Game3DControls::Game3DControls() { className_ = "Game3DControls"; }

Game3DControls::~Game3DControls() = default;

Game3DControls* Game3DControls::current() {
    KeldApplication* app = KeldApplication::current();
    return app ? dynamic_cast<Game3DControls*>(app->sceneLayer2D()) : nullptr;
}

void Game3DControls::onSceneSet() {
    UILayer2D::onSceneSet();
    buildHud();
}

void Game3DControls::buildHud() {}
void Game3DControls::hideAllComponents() {}
void Game3DControls::onPausedChanged(int32_t) {}
void Game3DControls::openChatInput(Event*) {}
void Game3DControls::onChatSubmitted(Event*) {}
void Game3DControls::onCharacterIdChanged(int32_t) {}
void Game3DControls::showHp(float, float) {}
void Game3DControls::onCharacterHpChanged(float) {}
void Game3DControls::showMessage(const std::string&) {}
void Game3DControls::buildWeaponButtons() {}
void Game3DControls::onDashButton(Event*) {}
void Game3DControls::onReviveCountdown(Event*) {}
void Game3DControls::showRevivingText() {}
void Game3DControls::onReviveEnded(Event*) {}
void Game3DControls::requestPause(Event*) {}
void Game3DControls::openPauseWindow(int32_t) {}
void Game3DControls::closePauseWindow(int32_t) {}
void Game3DControls::layoutSticks(int32_t) {}
void Game3DControls::onTargetingEvent(Event*) {}
float Game3DControls::screenWidth() const { return width; }
float Game3DControls::screenHeight() const { return height; }
void Game3DControls::listenToBattle() {}
void Game3DControls::onLayoutSticksEvent(Event*) {}
void Game3DControls::onCharacterHpProperty(float) {}
void Game3DControls::onCharacterMaxHpProperty(float) {}
void Game3DControls::onCharacterHpChangedProperty(float) {}
void Game3DControls::onRadarOrPauseClicked(Event*) {}
void Game3DControls::onChatWindowAccepted(Event*) {}

}  // namespace keld
