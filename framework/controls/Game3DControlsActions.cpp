// The battle HUD's requests: pause, dash, the chat line and the prompt of
// ability location targeting.
#include <cmath>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/controls/Game3DControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameWeaponButton.h"
#include "framework/screens/pause/Game3DPauseWindow.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

using HudActionsSelf = Game3DControls;

constexpr int32_t kActionsAnchorCentre = 4;
constexpr float kActionsChatWidthShare = 0.6f;
constexpr float kActionsChatHeight = 60.0f;
constexpr int32_t kActionsChatFontIndex = 1;
constexpr int32_t kActionsChatFontSize = 20;
// Key codes whose chat opening is remembered once a line was sent.
constexpr int32_t kActionsChatKeyA = 73;
constexpr int32_t kActionsChatKeyB = 62;
constexpr int32_t kActionsPromptSize = 8;
constexpr float kActionsPromptSeconds = 0.5f;
constexpr float kActionsPromptShown = 0.75f;
constexpr float kActionsPromptLow = 0.5f;
constexpr float kActionsRefusedSeconds = 2.0f;
constexpr int kActionsRefusedKind = -1;
constexpr float kActionsPauseButtonDimmed = 0.5f;

// The key code of the button's first input action, or -1.
int32_t chatActionKey(const Button* button) {
    if (!button) return -1;
    const std::string name = button->getInputAction();
    const InputAction* action = name.empty() ? nullptr : findInputAction(name);
    return action ? action->key : -1;
}

}  // namespace

// --- Pause ---------------------------------------------------------------------------------------------

void Game3DControls::requestPause(Event*) {
    // Forced like the close: a tap must never be lost to the lead limit.
    lockstep().queueAction(kPauseAction, ILockstep::QUEUE_FORCE);
}

void Game3DControls::onRadarOrPauseClicked(Event* event) { requestPause(event); }

void Game3DControls::openPauseWindow(int32_t) {
    if (Game3DPauseWindow* window = pauseWindow.get()) openWindow(window, -1, true);
}

void Game3DControls::closePauseWindow(int32_t) {
    // The layer's close: the window's own would only queue the resume again.
    if (Game3DPauseWindow* window = pauseWindow.get()) closeWindow(window, true);
}

// --- Dash ------------------------------------------------------------------------------------------------

void Game3DControls::onDashButton(Event* event) {
    const Game3DModel* c = character.get();
    if (!c) return;
    const auto* click = dynamic_cast<const ButtonEvent*>(event);
    float dx = 0.0f, dy = 0.0f;
    if (click && click->inputEvent && click->inputEvent->device == kInputDevicePointer) {
        dx = click->x - screenWidth() * 0.5f;
        dy = click->y - screenHeight() * 0.5f;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0.0f)) return;
        dx /= length;
        dy /= length;
    } else {
        dx = c->lastMoveInput[0];
        dy = c->lastMoveInput[1];
    }
    lockstep().queueActionWithTarget(kDashAction, 0, c->unitNumber, dx, dy);
}

// --- Chat -------------------------------------------------------------------------------------------------

void Game3DControls::openChatInput(Event*) {
    if (Button* button = chatButton.get()) {
        const int32_t key = chatActionKey(button);
        if (lastChatKey != -1 && lastChatKey == key) {
            lastChatKey = -1;
            return;
        }
    }
    IGameNetwork* network = IGameNetwork::instance();
    if (!network || !network->isInMatch()) return;
    if (!chatWindow) {
        const float w = screenWidth(), h = screenHeight();
        auto* field = new InputTextField(1, w * 0.5f, h * 0.5f, kActionsChatWidthShare * w, kActionsChatHeight);
        field->setText("");
        field->setFont(kActionsChatFontIndex, kActionsChatFontSize);
        field->setAppearance(2, 0, 0);
        field->setMaxLength(kChatLimit);
        auto* window = new InputTextFieldWindow(field);
        window->setTitle("Send a message:", "inputHeader");
        window->maxLength = kChatLimit;
        window->addEventListener(InputTextFieldWindow::TEXT_ACCEPTED,
                                 SpecificFunctor<HudActionsSelf, Event*>(this, &HudActionsSelf::onChatWindowAccepted));
        addWindow(window);
        chatWindow = window;
    }
    openWindow(chatWindow.get(), -1, true);
}

void Game3DControls::onChatWindowAccepted(Event* event) { onChatSubmitted(event); }

void Game3DControls::onChatSubmitted(Event* event) {
    const auto* values = dynamic_cast<const DataEvent*>(event);
    const std::string text = values ? values->getString("text") : std::string();
    if (!text.empty()) {
        if (ILockstepController* controller = lockstep().lockstepApplication()) controller->sendChatMessage(text, true);
    }
    const int32_t key = chatActionKey(chatButton.get());
    if (key == kActionsChatKeyA || key == kActionsChatKeyB) lastChatKey = key;
}

// --- Ability targeting ----------------------------------------------------------------------------------

void Game3DControls::onTargetingEvent(Event* event) {
    if (!event) return;
    bool prompt = false;
    switch (event->type) {
        case Game3DEnvironment::kTargetingStarted:
            prompt = true;
            break;
        case Game3DEnvironment::kAbilityUseQueued:
            GameWeaponButton::disableAll();
            targeting = true;
            break;
        case Game3DEnvironment::kTargetingCancelled: {
            GameWeaponButton::enableAll();
            const Game3DModel* c = character.get();
            const GameWeapon* current = c ? c->currentWeapon : nullptr;
            if (restoreWeaponAfterTargeting && current && !current->keepsSelection()) {
                GameWeaponButton::restoreSelection();
            }
            break;
        }
        case Game3DEnvironment::kTargetRefused:
            showNotification("Can't use there!", kActionsRefusedKind, kActionsRefusedSeconds);
            prompt = true;
            break;
        case Game3DEnvironment::kAbilityAttackEnded:
        case Game3DEnvironment::kAbilityEffect:
            if (targeting) {
                GameWeaponButton::enableAll();
                if (restoreWeaponAfterTargeting) GameWeaponButton::restoreSelection();
                targeting = false;
            }
            break;
        default:
            return;
    }

    if (!selectLocationText) {
        auto* text = new TextField(getDefaultFont(1), kActionsPromptSize);
        text->setAlign(6, -1);
        text->setColorHex(0xFFFFFF);
        text->setText("Tap a location to use");
        text->alpha = 0.0f;
        text->invalidateAnimated(AnimatedProperty::Alpha);
        addChild(text);
        selectLocationText = text;
        if (layoutManager) {
            layoutManager->addComponent(text, "selectLocationText", kActionsAnchorCentre, false, 0, 0, 0);
        }
    }
    // While the prompt shows, a tap on the attack stick reaches the world.
    if (GameAttackStick* stick = attackStick.get()) stick->passTap = prompt;
    TextField* text = selectLocationText.get();
    if (prompt) {
        if (Animation* pulse = animateAlpha(text, 0, 1, kActionsPromptSeconds, kActionsPromptShown, 0.0f)) {
            pulse->setOneWay(true);
            pulse->setRepeatFrom(0, -1, kActionsPromptSeconds, kActionsPromptLow, 0.0f);
        }
    } else {
        animateAlpha(text, 0, 1, kActionsPromptSeconds, 0.0f, 0.0f);
    }
    if (Button* button = pauseButton.get()) {
        animateAlpha(button, 2, 1, kActionsPromptSeconds, prompt ? kActionsPauseButtonDimmed : 1.0f, 0.0f);
        button->setEnabled(!prompt);
    }
}

}  // namespace keld
