#pragma once
// The battle HUD over the 3D world: the move stick, a radar or a pause
// button, the pause window, the controlled character's hit points (bar,
// text and a red low-health overlay), its weapon buttons, an optional dash
// button, the revive countdown, the chat line of online matches, screen
// messages and the prompt of ability location targeting.
//
// Like the world it knows the battle only through the application
// dispatcher's properties and events and through lockstep actions: it reads
// "characterId", "characterHP", "characterMaxHP", "characterHpChanged" and
// "paused", hears the revive (928, 929), battle-end (930, 931), options
// (95823) and targeting (12902-12907) events, and queues the pause (112) and
// dash (111) actions. Every component it places is registered by name in the
// layer's layout manager, in stage units, so layout documents can move them
// and the corners hold at any window size.
//
// The sources: Game3DControls.cpp (construction, building the HUD, the
// sticks' layout), Game3DControlsStatus.cpp (hit points, messages, revive
// text, weapon buttons, the character), Game3DControlsActions.cpp (pause,
// dash, chat, targeting). Game thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/battle/PauseWindowHost.h"

namespace keld {

class Button;
class Event;
class Game3DModel;
class Game3DPauseWindow;
class Game3DRadar;
class Game3DWeaponButton;
class GameAttackStick;
class GameMoveStick;
class InputTextFieldWindow;
class ProgressBar;
class Sprite;
class TextField;

class Game3DControls : public UILayer2D, public PauseWindowHost {
public:
    // Application events heard.
    static constexpr int32_t kReviveCountdown = 928;
    static constexpr int32_t kReviveEnded = 929;
    // Lockstep actions queued.
    static constexpr int32_t kDashAction = 111;
    static constexpr int32_t kPauseAction = 112;
    // Child id of the boxes the HUD gives its buttons and stick bases.
    static constexpr int32_t kBoxId = 1000;
    // The chat line's length, in characters.
    static constexpr int32_t kChatLimit = 64;
    static constexpr float kRadarRange = 400.0f;
    // The low-health overlay shows below this share of the maximum.
    static constexpr float kLowHpShare = 0.4f;

    // Creates "characterId" (-1) on the application dispatcher and listens to
    // "paused", "characterId", the revive and the targeting events.
    Game3DControls();
    // Every listener on the application dispatcher goes.
    ~Game3DControls() override;

    // The HUD of the application's 2D scene layer; null when that is none.
    static Game3DControls* current();

    // The layer's set-up: the base's, then buildHud.
    void onSceneSet() override;

    // --- Virtual operations, in slot order ---------------------------------------------------
    // Builds what is still missing (a second call adds only what is new),
    // then the layout of the sticks and the listeners of the battle.
    virtual void buildHud();
    // Alpha 0 for every component registered in the layout manager.
    virtual void hideAllComponents();
    // Holds (non-zero) or resumes the layer's delayed calls.
    virtual void onPausedChanged(int32_t paused);
    // Opens the chat line in an online match (the event may be null).
    virtual void openChatInput(Event* event);
    // Sends the accepted line through the lockstep action controller.
    virtual void onChatSubmitted(Event* event);
    // The controlled character by id (weak); its weapon buttons rebuilt.
    virtual void onCharacterIdChanged(int32_t id);
    virtual void onBattleLost(Event* event) {}
    virtual void onBattleWon(Event* event) {}
    // "HP: ceil(hp) / maxHp", the bar, and the overlay towards alpha 1 as hp
    // falls below kLowHpShare of maxHp.
    virtual void showHp(float hp, float maxHp);
    // A loss flashes the screen red.
    virtual void onCharacterHpChanged(float delta);
    // A message that grows in the upper middle and fades away.
    virtual void showMessage(const std::string& text);
    // One button per weapon of the character, a column up from the bottom
    // right ("weaponButton0" ...).
    virtual void buildWeaponButtons();
    // Queues the dash: towards the touch from the screen centre, else along
    // the character's last move input.
    virtual void onDashButton(Event* event);
    // "Reviving in %.1f" with the event's "timeRemaining".
    virtual void onReviveCountdown(Event* event);
    // Pulses the revive text in (once).
    virtual void showRevivingText();
    virtual void onReviveEnded(Event* event);
    // Queues the pause action for the local player (the event may be null).
    virtual void requestPause(Event* event);
    // The pause window through the layer's window stack, animated; the
    // action controller calls these when actions 112 and 113 execute.
    void openPauseWindow(int32_t playerNumber) override;
    void closePauseWindow(int32_t playerNumber) override;
    virtual bool isTargeting() const { return targeting; }
    // The move stick's look and place (dynamic or fixed, by the profile's
    // "dynamicSticks"); the reason is unused here.
    virtual void layoutSticks(int32_t reason);
    virtual void onTargetingEvent(Event* event);

    // --- Fields, in declaration order ------------------------------------------------------------
    bool targeting = false;
    bool revivingShown = false;
    float characterHp = 1.0f;
    float characterMaxHp = 1.0f;
    int32_t lastChatKey = -1;
    // A radar in the bottom-left corner; off: a pause button there.
    bool showRadar = true;
    bool showWeaponButtons = true;
    bool showMoveStick = true;
    bool showDashButton = false;
    bool restoreWeaponAfterTargeting = true;
    bool showHpBar = false;
    bool showHpText = false;
    // Stage units between corner components and the screen edge.
    float margin = 10.0f;
    float fixedStickScale = 1.0f;
    float dynamicStickScale = 0.75f;
    float attackStickScale = 1.0f;
    std::string lowHpOverlayTexture;
    // 0: the texture's own size.
    float lowHpOverlayWidth = 0.0f;
    float lowHpOverlayHeight = 0.0f;

    // Components: null until built (and again once they died).
    TypedReference<TextField> hpText;
    TypedReference<ProgressBar> hpBar;
    TypedReference<Sprite> lowHpOverlay;
    // Weak: a deleted character shows nothing.
    TypedReference<Game3DModel> character;
    TypedReference<Game3DRadar> radar;
    TypedReference<GameMoveStick> moveStick;
    // Set by subclasses that place one.
    TypedReference<GameAttackStick> attackStick;
    TypedReference<Game3DPauseWindow> pauseWindow;
    TypedReference<InputTextFieldWindow> chatWindow;
    TypedReference<TextField> revivingText;
    TypedReference<TextField> selectLocationText;
    TypedReference<Button> dashButton;
    TypedReference<Button> pauseButton;
    // Set by subclasses: the button that opens the chat.
    TypedReference<Button> chatButton;
    std::vector<TypedReference<Game3DWeaponButton>> weaponButtons;

protected:
    // The fighter of that id (the fighters' collection, else the global
    // one); null when none.
    static Game3DModel* findCharacter(int32_t id);
    // The layer's size in stage units.
    float screenWidth() const;
    float screenHeight() const;

private:
    void listenToBattle();
    void onLayoutSticksEvent(Event* event);
    void onCharacterHpProperty(float hp);
    void onCharacterMaxHpProperty(float maxHp);
    void onCharacterHpChangedProperty(float delta);
    void onRadarOrPauseClicked(Event* event);
    void onChatWindowAccepted(Event* event);
    // The names the weapon buttons are registered under.
    std::vector<std::string> weaponButtonNames_;
    bool battleListened_ = false;
};

}  // namespace keld
