// The battle HUD on a UI layer with the fake clock: what it builds (once),
// the hit points, the red flash, screen messages, the dash, the weapon
// buttons, the revive text, the targeting prompt, the chat line, the move
// stick's layout, the radar's tap and the pause window that actions 112
// and 113 open and close.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "framework/app/GameApplication.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/controls/Game3DControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/hud/Game3DWeaponButton.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "framework/profile/GamePlayer.h"
#include "framework/screens/pause/Game3DPauseWindow.h"
#include "framework/weapons/GameWeapon.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld::testing {
namespace {

constexpr int32_t kHudLocalPlayer = 3;

// The open turn's actions are readable; the local player is number 3.
class HudLockstep : public ILockstep {
public:
    std::vector<LockstepAction> queued() {
        const std::vector<LockstepAction>* turn = heldTurn(currentTurn());
        return turn ? *turn : std::vector<LockstepAction>();
    }
    std::vector<int> queuedIds() {
        std::vector<int> ids;
        for (const LockstepAction& a : queued()) ids.push_back(a.actionId);
        return ids;
    }

protected:
    bool lockstepInMatch() override { return false; }
    int lockstepLocalPlayer() override { return kHudLocalPlayer; }
};

// The chat lines handed to the lockstep's controller.
struct HudChatController : ILockstepController {
    std::vector<std::string> lines;
    void executeAction(const LockstepAction&) override {}
    void sendChatMessage(const std::string& text, bool) override { lines.push_back(text); }
};

// A match on or off; the local player is number 3.
struct HudNetwork : IGameNetwork {
    bool inMatch = false;
    bool isInMatch() override { return inMatch; }
    int localPlayerNumber() override { return kHudLocalPlayer; }
};

// Properties the battle leaves on the application dispatcher.
const char* const kHudProperties[] = {"characterId", "characterHP", "characterMaxHP", "characterHpChanged",
                                      "paused",      "moved",       "moveFinger",     "moveX",
                                      "moveY"};

class Game3DControlsTest : public UiTest {
protected:
    KeldApplication* makeApplication() override { return new test::HeadlessGameApplication(); }

    void SetUp() override {
        UiTest::SetUp();
        for (const char* name : kHudProperties) applicationEvents().removeProperty(name);
        network = new HudNetwork();
        IGameNetwork::setInstance(network);
        setLockstep(&turns);
        turns.resetLockstep();
        turns.setLockstepApplication(&chat);
        setTopLayerInterface(&notifications);
        hud = new Game3DControls();
        layer = hud;
        application->set2DLayer(hud);
        deleteDeferredObjects();
        fighter = std::make_unique<Game3DModel>();
        fighter->unitNumber = 105;
    }

    void TearDown() override {
        setTopLayerInterface(nullptr);
        turns.setLockstepApplication(nullptr);
        setLockstep(nullptr);
        UiTest::TearDown();
        fighter.reset();
        IGameNetwork::resetInstance();
        Profile::setSingleton(nullptr);
        for (const char* name : kHudProperties) applicationEvents().removeProperty(name);
        GamePauseWindow::pauseCount = 0;
        GamePauseWindow::instance = nullptr;
        globalAnimator().endAll(true);
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
    }

    // Built as the application frame builds it.
    void build() {
        hud->onSceneSet();
        frames().step();
    }
    // The world's announcement of its character.
    void announce(Game3DModel* model) {
        applicationEvents().addIntProperty("characterId", model ? model->getId() : -1, true);
    }
    GameWeapon* giveWeapon(int32_t typeId, int32_t kind, int32_t level) {
        auto* w = new GameWeapon();
        w->typeId = typeId;
        w->useKind = kind;
        w->level = level;
        fighter->addWeapon(w, false);
        return w;
    }
    template <class T>
    int countChildren() const {
        int n = 0;
        for (int32_t i = 0; i < hud->getNumChildren(); ++i) {
            const auto* child = dynamic_cast<T*>(hud->getChildAt(i));
            n += child && !child->isReleased() ? 1 : 0;
        }
        return n;
    }
    int countNamed(const std::string& name) const {
        int n = 0;
        for (int32_t i = 0; i < hud->getNumChildren(); ++i) n += hud->getChildAt(i)->getName() == name ? 1 : 0;
        return n;
    }
    std::vector<Fill*> redFlashes() const {
        std::vector<Fill*> fills;
        for (int32_t i = 0; i < hud->getNumChildren(); ++i) {
            auto* fill = dynamic_cast<Fill*>(hud->getChildAt(i));
            if (fill && !fill->isReleased() && fill->getColor() == 0xFF0000) fills.push_back(fill);
        }
        return fills;
    }
    // The corner of a component's box, less its pivot.
    static Vector2 corner(const DisplayObject& d) { return {d.x - d.pivotX, d.y - d.pivotY}; }
    static GameWeaponButton* selected() {
        return dynamic_cast<GameWeaponButton*>(GameWeaponButton::getGroup().getSelectedToggle());
    }
    static ButtonEvent click(InputEvent& record, float x, float y, int device) {
        record = makeTap(x, y, 1, 0, device);
        ButtonEvent e(Button::CLICKED);
        e.x = x;
        e.y = y;
        e.inputEvent = &record;
        return e;
    }

    HudLockstep turns;
    HudChatController chat;
    HudNetwork* network = nullptr;
    test::RecordingTopLayer notifications;
    Game3DControls* hud = nullptr;
    std::unique_ptr<Game3DModel> fighter;
};

// --- Building ----------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, BuildsEachPartOnceInItsCorner) {
    struct Case {
        const char* name;
        bool radar;
    };
    for (const Case c : {Case{"radar", true}, Case{"pause button", false}}) {
        SCOPED_TRACE(c.name);
        auto* controls = make<Game3DControls>();
        EXPECT_EQ(controls->getClassName(), "Game3DControls");
        controls->showRadar = c.radar;
        controls->onSceneSet();
        controls->buildHud();
        int radars = 0, pauseButtons = 0, sticks = 0;
        for (int32_t i = 0; i < controls->getNumChildren(); ++i) {
            DisplayObject* child = controls->getChildAt(i);
            radars += dynamic_cast<Game3DRadar*>(child) ? 1 : 0;
            pauseButtons += child->getName() == "pauseButton" ? 1 : 0;
            sticks += dynamic_cast<GameMoveStick*>(child) ? 1 : 0;
        }
        EXPECT_EQ(radars, c.radar ? 1 : 0);
        EXPECT_EQ(pauseButtons, c.radar ? 0 : 1);
        EXPECT_EQ(sticks, 1);
        EXPECT_EQ(controls->getWindows().size(), 1u);
        ASSERT_TRUE(controls->pauseWindow);
        EXPECT_EQ(controls->getWindows().front().get(), controls->pauseWindow.get());

        // Top left, `margin` from both edges.
        Button* cornerButton = c.radar ? static_cast<Button*>(controls->radar.get()) : controls->pauseButton.get();
        ASSERT_NE(cornerButton, nullptr);
        EXPECT_TRUE(cornerButton->passDrag);
        EXPECT_TRUE(cornerButton->passRelease);
        EXPECT_FLOAT_EQ(corner(*cornerButton).x, 10.0f);
        EXPECT_FLOAT_EQ(corner(*cornerButton).y + cornerButton->height, 320.0f - 10.0f);

        GameMoveStick* stick = controls->moveStick.get();
        ASSERT_NE(stick, nullptr);
        EXPECT_TRUE(stick->passRelease);
        EXPECT_TRUE(stick->passTap);
        EXPECT_TRUE(stick->ignoreKnobSize);

        TextField* reviving = controls->revivingText.get();
        ASSERT_NE(reviving, nullptr);
        EXPECT_EQ(reviving->getText(), "REVIVING");
        EXPECT_FLOAT_EQ(reviving->alpha, 0.0f);
        EXPECT_FALSE(reviving->isInputEnabled());
        EXPECT_FLOAT_EQ(reviving->width, 480.0f);
        EXPECT_EQ(reviving->getColor(), 0x00AA00);
        // Optional parts stay off.
        EXPECT_FALSE(controls->hpBar);
        EXPECT_FALSE(controls->hpText);
        EXPECT_FALSE(controls->dashButton);
        EXPECT_FALSE(controls->lowHpOverlay);

        controls->hideAllComponents();
        ASSERT_GE(controls->layoutManager->entries().size(), 3u);
        for (const auto& [name, entry] : controls->layoutManager->entries()) {
            if (entry->component.get()) EXPECT_FLOAT_EQ(entry->component->alpha, 0.0f) << name;
        }
        controls->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(Game3DControlsTest, ANewHudKeepsTheCharacterTheWorldAnnouncedAndTheRadarFollowsIt) {
    announce(fighter.get());
    auto* controls = make<Game3DControls>();
    EXPECT_EQ(applicationEvents().getIntProperty("characterId"), fighter->getId());
    controls->onSceneSet();
    ASSERT_TRUE(controls->radar);
    EXPECT_EQ(controls->radar->getCharacter(), fighter.get());

    auto other = std::make_unique<Game3DModel>();
    announce(other.get());
    EXPECT_EQ(controls->character.get(), other.get());
    EXPECT_EQ(controls->radar->getCharacter(), other.get());
    controls->destroy();
    deleteDeferredObjects();
}

// --- Hit points ------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, HitPointsShowOnTheBarTheTextAndTheLowHealthOverlay) {
    addTexture("lowhp.png", 8, 8);
    hud->lowHpOverlayTexture = "lowhp.png";
    hud->showHpBar = true;
    hud->showHpText = true;
    build();
    Sprite* overlay = hud->lowHpOverlay.get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(hud->getChildIndex(overlay), 0);
    EXPECT_EQ(overlay->getColor(), 0xFF0000);
    EXPECT_FLOAT_EQ(overlay->alpha, 0.0f);
    ProgressBar* bar = hud->hpBar.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->width, 0.4f * 480.0f);
    EXPECT_FLOAT_EQ(bar->height, 20.0f);
    // Bottom centre, `margin` up; the text 5 above that.
    EXPECT_FLOAT_EQ(corner(*bar).y, 10.0f);
    EXPECT_FLOAT_EQ(corner(*bar).x, (480.0f - bar->width) * 0.5f);
    ASSERT_TRUE(hud->hpText);
    EXPECT_FLOAT_EQ(corner(*hud->hpText.get()).y, 15.0f);

    struct Case {
        float hp, maxHp;
        float overlayAlpha;
        const char* text;
    };
    const Case cases[] = {
        {50.0f, 100.0f, 0.0f, "HP: 50 / 100"},  {40.0f, 100.0f, 0.0f, "HP: 40 / 100"},
        {20.0f, 100.0f, 0.5f, "HP: 20 / 100"},  {0.0f, 100.0f, 1.0f, "HP: 0 / 100"},
        {0.2f, 100.0f, 0.995f, "HP: 1 / 100"},  {150.0f, 300.0f, 0.0f, "HP: 150 / 300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float before = overlay->alpha;
        hud->showHp(c.hp, c.maxHp);
        EXPECT_EQ(hud->hpText->getText(), c.text);
        EXPECT_DOUBLE_EQ(bar->getMaximum(), double(c.maxHp));
        EXPECT_NEAR(bar->getValue(), double(c.hp), 1e-6);
        // A quarter of a second to get there.
        frames().run(0.1);
        if (std::fabs(c.overlayAlpha - before) > 0.1f) EXPECT_GT(std::fabs(overlay->alpha - c.overlayAlpha), 0.01f);
        frames().run(0.2);
        EXPECT_NEAR(overlay->alpha, c.overlayAlpha, 1e-3);
    }

    // The world's properties reach it.
    applicationEvents().addFloatProperty("characterMaxHP", 200.0f, true);
    applicationEvents().addFloatProperty("characterHP", 30.5f, true);
    EXPECT_EQ(hud->hpText->getText(), "HP: 31 / 200");
    EXPECT_FLOAT_EQ(hud->characterHp, 30.5f);
    EXPECT_FLOAT_EQ(hud->characterMaxHp, 200.0f);
}

TEST_F(Game3DControlsTest, ALossFlashesTheScreenRedAndAGainDoesNot) {
    build();
    // Built again: still one listener.
    hud->buildHud();
    applicationEvents().addFloatProperty("characterHpChanged", 5.0f, true);
    EXPECT_TRUE(redFlashes().empty());
    applicationEvents().addFloatProperty("characterHpChanged", -5.0f, true);
    ASSERT_EQ(redFlashes().size(), 1u);
    Fill* flash = redFlashes().front();
    EXPECT_NEAR(flash->alpha, 0.25f, 1e-6);
    frames().run(0.2);
    EXPECT_GT(flash->alpha, 0.0f);
    EXPECT_LT(flash->alpha, 0.25f);
    frames().run(0.4);
    deleteDeferredObjects();
    EXPECT_TRUE(redFlashes().empty());
}

TEST_F(Game3DControlsTest, AScreenMessageGrowsThenFadesAndGoes) {
    build();
    // Looks only: the battle's synchronised stream is left alone.
    const int32_t draws = syncRandomDrawCount();
    hud->showMessage("Wave 2");
    EXPECT_EQ(syncRandomDrawCount(), draws);
    TextField* message = nullptr;
    std::string name;
    for (const auto& [entryName, entry] : hud->layoutManager->entries()) {
        if (entryName.rfind("msg", 0) == 0) {
            name = entryName;
            message = dynamic_cast<TextField*>(entry->component.get());
        }
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getText(), "Wave 2");
    EXPECT_EQ(message->getColor(), 0xFFFFFF);
    EXPECT_EQ(hud->layoutManager->getEntry(name)->anchorKind, 4);
    EXPECT_FLOAT_EQ(hud->layoutManager->getEntry(name)->offsetY, 32.0f);
    TypedReference<TextField> alive(message);
    frames().run(0.5);
    EXPECT_GT(message->scaleX, 0.0f);
    EXPECT_LT(message->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(message->alpha, 1.0f);
    frames().run(0.6);
    EXPECT_NEAR(message->scaleX, 1.5f, 1e-4);
    EXPECT_LT(message->alpha, 1.0f);
    frames().run(0.5);
    deleteDeferredObjects();
    EXPECT_FALSE(alive);
}

// --- Dash ---------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheDashGoesFromTheScreenCentreToTheTouchOrAlongTheLastMove) {
    hud->showDashButton = true;
    build();
    announce(fighter.get());
    ASSERT_TRUE(hud->dashButton);
    fighter->lastMoveInput[0] = 0.0f;
    fighter->lastMoveInput[1] = -1.0f;

    struct Case {
        const char* name;
        float x, y;
        int device;
        bool queued;
        float p0, p1;
    };
    const Case cases[] = {
        {"exactly at the centre", 240.0f, 160.0f, kInputDevicePointer, false, 0.0f, 0.0f},
        {"30 right and 40 up", 270.0f, 200.0f, kInputDevicePointer, true, 0.6f, 0.8f},
        {"40 left", 200.0f, 160.0f, kInputDevicePointer, true, -1.0f, 0.0f},
        {"not the pointer: the last move", 270.0f, 200.0f, kInputDeviceTouch, true, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turns.resetLockstep();
        InputEvent record;
        ButtonEvent e = click(record, c.x, c.y, c.device);
        hud->onDashButton(&e);
        const std::vector<LockstepAction> queued = turns.queued();
        ASSERT_EQ(queued.size(), c.queued ? 1u : 0u);
        if (!c.queued) continue;
        EXPECT_EQ(queued[0].actionId, 111);
        EXPECT_EQ(queued[0].intParam, 105);
        EXPECT_NEAR(queued[0].params[0], c.p0, 1e-6);
        EXPECT_NEAR(queued[0].params[1], c.p1, 1e-6);
    }

    // The button itself: green, 40 x 40, 100 up on the right; a tap dashes.
    Button* dash = hud->dashButton.get();
    EXPECT_TRUE(dash->passDrag);
    EXPECT_TRUE(dash->passRelease);
    EXPECT_FLOAT_EQ(corner(*dash).x + dash->width, 480.0f - 10.0f);
    EXPECT_FLOAT_EQ(corner(*dash).y, 100.0f);
    EXPECT_EQ(dash->background()->getColor(), 0x00AA00);
    turns.resetLockstep();
    const float cx = corner(*dash).x + 20.0f, cy = corner(*dash).y + 20.0f;
    route(makePress(cx, cy));
    route(makeTap(cx, cy));
    EXPECT_EQ(turns.queuedIds(), std::vector<int>{111});
}

// --- Weapon buttons ------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, WeaponButtonsStackFromTheTopRightAndKeepTheUpgradedSelection) {
    build();
    giveWeapon(801, GameWeapon::kPlainWeapon, 0);
    GameWeapon* kept = giveWeapon(802, GameWeapon::kPlainWeapon, 1);
    giveWeapon(130, GameWeapon::kInstantAbility, 2);
    announce(fighter.get());
    ASSERT_EQ(hud->weaponButtons.size(), 3u);
    float previousY = 1e9f;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "weaponButton" + std::to_string(i);
        LayoutEntry* entry = hud->layoutManager->getEntry(name);
        ASSERT_NE(entry, nullptr);
        Game3DWeaponButton* button = hud->weaponButtons[size_t(i)].get();
        EXPECT_EQ(entry->component.get(), button);
        EXPECT_EQ(entry->anchorKind, 2);
        EXPECT_FLOAT_EQ(entry->offsetX, -5.0f);
        EXPECT_FLOAT_EQ(entry->offsetY, -5.0f - float(i) * (button->height + 10.0f));
        EXPECT_FLOAT_EQ(corner(*button).x + button->width, 480.0f - 5.0f);
        EXPECT_LT(corner(*button).y, previousY);
        previousY = corner(*button).y;
        EXPECT_EQ(button->userObject(), fighter.get());
    }
    EXPECT_FLOAT_EQ(corner(*hud->weaponButtons[0].get()).y + hud->weaponButtons[0]->height, 320.0f - 5.0f);
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->getWeapon(), kept);
    EXPECT_EQ(GameWeaponButton::rememberedToggle(), hud->weaponButtons[1].get());

    // A new announcement rebuilds them: three buttons, not six.
    announce(fighter.get());
    deleteDeferredObjects();
    EXPECT_EQ(countChildren<Game3DWeaponButton>(), 3);
    EXPECT_EQ(hud->weaponButtons.size(), 3u);
}

TEST_F(Game3DControlsTest, WithoutAnUpgradedKeeperTheDeselectionGoesThroughTheLockstep) {
    build();
    GameWeapon* blade = giveWeapon(801, GameWeapon::kPlainWeapon, 0);
    giveWeapon(130, GameWeapon::kInstantAbility, 3);
    fighter->selectWeapon(blade, false);
    turns.resetLockstep();
    announce(fighter.get());
    EXPECT_EQ(selected(), nullptr);
    const std::vector<LockstepAction> queued = turns.queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back().actionId, 109);
    EXPECT_EQ(queued.back().intParam, 105);
    // Nothing changed on this device alone: the turn does it everywhere.
    EXPECT_EQ(fighter->currentWeapon, blade);
}

TEST_F(Game3DControlsTest, ADeletedCharacterShowsNothingAndAsksNothing) {
    hud->showDashButton = true;
    build();
    giveWeapon(801, GameWeapon::kPlainWeapon, 1);
    announce(fighter.get());
    ASSERT_EQ(hud->character.get(), fighter.get());
    fighter.reset();
    EXPECT_EQ(hud->character.get(), nullptr);
    EXPECT_EQ(hud->radar->getCharacter(), nullptr);
    turns.resetLockstep();
    InputEvent record;
    ButtonEvent e = click(record, 300.0f, 160.0f, kInputDevicePointer);
    hud->onDashButton(&e);
    network->inMatch = true;
    hud->onReviveEnded(nullptr);
    applicationEvents().dispatchEvent(Game3DEnvironment::kTargetingCancelled);
    EXPECT_TRUE(turns.queued().empty());
    frames().step();
}

// --- Revive text ------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheReviveTextCountsDownPulsesWaitsAndFades) {
    build();
    announce(fighter.get());
    TextField* text = hud->revivingText.get();
    ASSERT_NE(text, nullptr);

    DataEvent countdown(Game3DControls::kReviveCountdown);
    countdown.setFloat("timeRemaining", 3.5f);
    applicationEvents().dispatch(countdown);
    EXPECT_EQ(text->getText(), "Reviving in 3.5");
    EXPECT_TRUE(hud->revivingShown);
    frames().run(1.0);
    EXPECT_NEAR(text->alpha, 0.9f, 0.02f);
    // The pulse runs from 0.75 up to 0.9, again and again.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frames().step();
        lowest = std::min(lowest, text->alpha);
        highest = std::max(highest, text->alpha);
    }
    EXPECT_NEAR(lowest, 0.75f, 0.02f);
    EXPECT_NEAR(highest, 0.9f, 0.02f);

    // In a match, dead: waiting for the others.
    network->inMatch = true;
    fighter->dead = 1;
    applicationEvents().dispatchEvent(Game3DControls::kReviveEnded);
    EXPECT_EQ(text->getText(), "Waiting to be revived...");
    EXPECT_TRUE(hud->revivingShown);
    frames().run(0.5);
    EXPECT_GE(text->alpha, 0.7f);

    // Revived: the text fades out over 0.3 s.
    fighter->dead = 0;
    applicationEvents().dispatchEvent(Game3DControls::kReviveEnded);
    EXPECT_FALSE(hud->revivingShown);
    frames().run(0.15);
    EXPECT_GT(text->alpha, 0.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(text->alpha, 0.0f);
}

// --- Targeting --------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheTargetingPromptThePauseButtonAndTheWeaponButtonsFollowTheEvents) {
    hud->showRadar = false;
    build();
    auto* stick = addToLayer<GameAttackStick>();
    hud->attackStick = stick;
    giveWeapon(801, GameWeapon::kPlainWeapon, 1);
    GameWeapon* ground = giveWeapon(129, GameWeapon::kGroundPointAbility, 1);
    announce(fighter.get());
    Button* pause = hud->pauseButton.get();
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(hud->weaponButtons.size(), 2u);
    GameWeaponButton* keeper = hud->weaponButtons[0].get();
    ASSERT_EQ(selected(), keeper);
    EventDispatcher& app = applicationEvents();

    // Started: the prompt pulses, the pause button dims, taps on the stick pass.
    app.dispatchEvent(Game3DEnvironment::kTargetingStarted);
    TextField* prompt = hud->selectLocationText.get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getText(), "Tap a location to use");
    EXPECT_EQ(hud->layoutManager->getEntry("selectLocationText")->anchorKind, 4);
    EXPECT_TRUE(stick->passTap);
    EXPECT_FALSE(pause->isEnabled());
    frames().run(0.5);
    EXPECT_NEAR(prompt->alpha, 0.75f, 0.02f);
    EXPECT_NEAR(pause->alpha, 0.5f, 0.02f);
    float lowest = 1.0f;
    for (int i = 0; i < 30; ++i) {
        frames().step();
        lowest = std::min(lowest, prompt->alpha);
        EXPECT_LE(prompt->alpha, 0.75f + 1e-3f);
    }
    EXPECT_NEAR(lowest, 0.5f, 0.03f);

    // Refused: the refusal for 2 s, the prompt stays.
    app.dispatchEvent(Game3DEnvironment::kTargetRefused);
    std::vector<std::string> messages;
    for (const std::string& call : notifications.calls) {
        if (call.rfind("message ", 0) == 0) messages.push_back(call);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"message Can't use there! -1 2.0"});
    frames().run(0.5);
    EXPECT_GE(prompt->alpha, 0.5f - 1e-3f);
    EXPECT_TRUE(stick->passTap);

    // Queued: buttons off while the ability runs; the prompt goes.
    app.dispatchEvent(Game3DEnvironment::kAbilityUseQueued);
    EXPECT_TRUE(hud->isTargeting());
    for (const auto& b : hud->weaponButtons) EXPECT_FALSE(b->isInputEnabled());
    EXPECT_FALSE(stick->passTap);
    EXPECT_TRUE(pause->isEnabled());
    frames().run(0.5);
    EXPECT_FLOAT_EQ(prompt->alpha, 0.0f);
    EXPECT_NEAR(pause->alpha, 1.0f, 1e-3f);

    // Its attack ended: buttons back, the selection back on the keeper.
    GameWeaponButton::getGroup().toggle(hud->weaponButtons[1].get(), false);
    ASSERT_EQ(selected()->getWeapon(), ground);
    app.dispatchEvent(Game3DEnvironment::kAbilityAttackEnded);
    EXPECT_FALSE(hud->isTargeting());
    for (const auto& b : hud->weaponButtons) EXPECT_TRUE(b->isInputEnabled());
    EXPECT_EQ(selected(), keeper);

    // Ended again without a use under way: nothing to restore.
    GameWeaponButton::getGroup().toggle(hud->weaponButtons[1].get(), false);
    app.dispatchEvent(Game3DEnvironment::kAbilityEffect);
    EXPECT_EQ(selected()->getWeapon(), ground);

    // Cancelled while a weapon that does not keep the selection is current.
    fighter->selectWeapon(ground, false);
    GameWeaponButton::disableAll();
    app.dispatchEvent(Game3DEnvironment::kTargetingCancelled);
    for (const auto& b : hud->weaponButtons) EXPECT_TRUE(b->isInputEnabled());
    EXPECT_EQ(selected(), keeper);
}

TEST_F(Game3DControlsTest, DelayedCallsOfTheHudWaitWhileTheGameIsPaused) {
    build();
    globalDelayObject().delayCall(SpecificFunctor<Game3DControls, Event*>(hud, &Game3DControls::onTargetingEvent),
                                  new Event(Game3DEnvironment::kTargetingStarted), 0.2f);
    applicationEvents().addIntProperty("paused", 1, true);
    frames().run(1.0);
    EXPECT_FALSE(hud->selectLocationText);
    applicationEvents().addIntProperty("paused", 0, true);
    frames().run(0.3);
    EXPECT_TRUE(hud->selectLocationText);
}

// --- Chat -------------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheChatLineOpensOnlyInAMatchAndSendsWhatWasTyped) {
    build();
    hud->openChatInput(nullptr);
    EXPECT_FALSE(hud->chatWindow);

    network->inMatch = true;
    hud->openChatInput(nullptr);
    InputTextFieldWindow* window = hud->chatWindow.get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpen() || window->isPending());
    EXPECT_EQ(window->maxLength, 64);
    ASSERT_NE(window->getTitleField(), nullptr);
    EXPECT_EQ(window->getTitleField()->getText(), "Send a message:");
    EXPECT_EQ(window->layer.get(), hud);
    ASSERT_NE(window->getInputField(), nullptr);
    EXPECT_EQ(window->getInputField()->getMaxLength(), 64);
    EXPECT_FLOAT_EQ(window->getInputField()->width, 0.6f * 480.0f);

    for (const char* typed : {"", "hi"}) {
        DataEvent accepted(InputTextFieldWindow::TEXT_ACCEPTED);
        accepted.setString("text", typed);
        window->dispatch(accepted);
    }
    EXPECT_EQ(chat.lines, std::vector<std::string>{"hi"});

    // Opened again: the same window.
    hud->closeWindow(window, false);
    hud->openChatInput(nullptr);
    EXPECT_EQ(hud->chatWindow.get(), window);
    EXPECT_EQ(hud->getWindows().size(), 2u);
}

// --- Sticks -----------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheMoveStickFloatsOrSitsInItsCornerByTheProfileSetting) {
    auto* player = new GamePlayer();
    Profile::setSingleton(player);
    build();
    GameMoveStick* stick = hud->moveStick.get();
    ASSERT_NE(stick, nullptr);
    const DisplayObject* base = stick->getChildById(UIComponent::kBackgroundId);
    const DisplayObject* knob = stick->getChildById(AnalogStick::KNOB_ID);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(base->getColor(), 0x444444);
    EXPECT_FLOAT_EQ(base->alpha, 0.6f);
    EXPECT_FLOAT_EQ(base->width, 80.0f);
    EXPECT_EQ(knob->getColor(), 0x888888);
    EXPECT_FLOAT_EQ(knob->width, 25.0f);

    struct Case {
        const char* name;
        int dynamic;
        float scale;
        bool floating;
        float offset;
    };
    const Case cases[] = {
        {"dynamic", 1, 0.75f, true, 0.0f},
        {"fixed", 0, 1.0f, false, 10.0f},
        {"dynamic again", 1, 0.75f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->addIntProperty("dynamicSticks", c.dynamic, true);
        // The options screen's change is heard.
        applicationEvents().dispatchEvent(Game3DEnvironment::kOptionsChanged);
        EXPECT_FLOAT_EQ(stick->scaleX, c.scale);
        EXPECT_EQ(stick->isFloating(), c.floating);
        LayoutEntry* entry = hud->layoutManager->getEntry("moveStick");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->anchorKind, 6);
        EXPECT_FLOAT_EQ(entry->offsetX, c.offset);
        EXPECT_FLOAT_EQ(entry->offsetY, c.offset);
        EXPECT_FLOAT_EQ(corner(*stick).x, c.offset);
        EXPECT_FLOAT_EQ(corner(*stick).y, c.offset);
        if (c.floating) {
            EXPECT_NEAR(stick->width * stick->scaleX, 0.3f * 480.0f, 1e-3f);
            EXPECT_NEAR(stick->height * stick->scaleY, 0.6f * 320.0f, 1e-3f);
        }
    }
}

// --- Pause ------------------------------------------------------------------------------------------------------

TEST_F(Game3DControlsTest, TheRadarsTapAsksForThePauseOfTheLocalPlayer) {
    build();
    Game3DRadar* radar = hud->radar.get();
    ASSERT_NE(radar, nullptr);
    EventLog log;
    log.listen(applicationEvents(), "app");
    const float cx = corner(*radar).x + radar->width * 0.5f, cy = corner(*radar).y + radar->height * 0.5f;
    route(makePress(cx, cy));
    route(makeTap(cx, cy));
    EXPECT_EQ(log.count(Game3DRadar::RADAR_TAPPED), 1u);
    const std::vector<LockstepAction> queued = turns.queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].actionId, 112);
    EXPECT_EQ(queued[0].intParam, kHudLocalPlayer);
    EXPECT_EQ(queued[0].playerNumber, kHudLocalPlayer);

    // Far ahead of the executed turns a tap still counts.
    turns.resetLockstep();
    for (int i = 0; i < 20; ++i) turns.advanceTurn();
    ASSERT_EQ(turns.queueAction(100, 0), nullptr);
    hud->requestPause(nullptr);
    EXPECT_EQ(turns.queuedIds(), std::vector<int>{112});
}

TEST_F(Game3DControlsTest, Actions112And113OpenAndCloseThePauseWindowOnThisDevice) {
    build();
    Game3DActionController controller;
    turns.setLockstepApplication(&controller);
    Game3DPauseWindow* window = hud->pauseWindow.get();
    ASSERT_NE(window, nullptr);

    // Outside the battle the controls take no part.
    LockstepAction pause;
    pause.actionId = 112;
    pause.playerNumber = kHudLocalPlayer;
    pause.intParam = kHudLocalPlayer;
    EXPECT_FALSE(controller.doAction(pause));
    EXPECT_FALSE(window->isOpen());

    application->setState(GameApplication::BATTLE_STATE);
    ASSERT_EQ(application->getState(), GameApplication::BATTLE_STATE);
    EXPECT_EQ(Game3DControls::current(), hud);

    // The request runs as a turn, as on every device.
    hud->requestPause(nullptr);
    EXPECT_FALSE(window->isOpen());
    frames().run(0.5);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);

    // The window's own close only asks; the turn closes it.
    window->close(true);
    EXPECT_TRUE(window->isOpen());
    frames().run(1.0);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);

    // Two players pause: the window stays until both resumed.
    LockstepAction other = pause;
    other.playerNumber = 4;
    other.intParam = 4;
    LockstepAction resume = pause, otherResume = other;
    resume.actionId = otherResume.actionId = 113;
    EXPECT_TRUE(controller.doAction(pause));
    EXPECT_TRUE(controller.doAction(other));
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(controller.doAction(resume));
    EXPECT_TRUE(controller.doAction(resume));
    frames().run(0.5);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(controller.doAction(otherResume));
    frames().run(0.5);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    turns.setLockstepApplication(&chat);
}

}  // namespace
}  // namespace keld::testing
