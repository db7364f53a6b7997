// Tutorial cues on a UI layer (also the top layer) with the fake clock:
// placement beside a target, the kinds' motions, the slide cycle, the
// dimmer, clicks, the message, the pause and the input lock, dismissal and
// the registry by cue id.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/InputLock.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using Lines = std::vector<std::string>;

// Notes the notifications the cues show and hide.
class NotificationRecorder : public ITopLayer {
public:
    Object* showAlert(const std::string&, int) override { return nullptr; }
    Object* showAlertLabel(int, int) override { return nullptr; }
    Object* showConfirm(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    Object* showPrompt(const std::string&, int) override { return nullptr; }
    Object* showConfirmPrompt(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    void setConfirmMessage(const std::string&, const std::string&) override {}
    Object* showMessage(const std::string& text, int kind, float seconds) override {
        lines.push_back("show " + text + " " + std::to_string(kind) + " " + std::to_string(int(seconds)));
        return nullptr;
    }
    bool hideMessage(const std::string& text) override {
        lines.push_back("hide " + text);
        return true;
    }
    void hideMessages(float) override {}
    bool closeWindowNamed(const std::string&) override { return false; }
    void closeAllWindows() override {}
    bool isUiBusy() const override { return false; }
    Lines lines;
};

// Notes its dismissals in a shared journal.
struct JournalCue : GameTutorialCue {
    JournalCue(Lines* journal, int32_t id, int32_t kind) : GameTutorialCue(id, kind, 0.0f, 0.0f), journal(journal) {}
    void dismiss() override {
        journal->push_back(std::to_string(cueId));
        GameTutorialCue::dismiss();
    }
    Lines* journal;
};

class CueTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* ui = new UILayer2D();
        layer = ui;
        application->set2DLayer(ui);
        top = new UILayer2D();
        application->setTopLayer(top);
        deleteDeferredObjects();
        setTopLayerInterface(&notes);
        addTexture("cue_arrow.png", 16, 16);
        savedArrow = GameTutorialCue::arrowTexture();
        savedPointer = GameTutorialCue::pointerTexture();
        GameTutorialCue::arrowTexture() = "cue_arrow.png";
        events.listen(applicationEvents(), "app");
    }
    void TearDown() override {
        setTopLayerInterface(nullptr);
        UiTest::TearDown();
        EXPECT_TRUE(GameTutorialCue::cues().empty()) << "a cue outlived its test";
        GameTutorialCue::cues().clear();
        GameTutorialCue::arrowTexture() = savedArrow;
        GameTutorialCue::pointerTexture() = savedPointer;
        setInputLocked(false);
        GamePauseWindow::pauseCount = 0;
        GameBehaviorRegistry::resumeAll();
        applicationEvents().removeProperty(GamePauseWindow::kPausedProperty);
        globalAnimator().endAll(true);
    }

    // A cue at a point on the layer.
    GameTutorialCue* cueAt(int32_t id, int32_t kind, float x = 200.0f, float y = 150.0f) {
        return add<GameTutorialCue>(layer, id, kind, x, y);
    }
    // A 40 x 20 target at (100, 50) on the layer.
    Sprite* target() {
        auto* t = addToLayer<Sprite>();
        t->setDimensions(40.0f, 20.0f);
        t->setPosition(100.0f, 50.0f, 0.0f);
        return t;
    }
    size_t dismissedEvents() const { return events.count(GameTutorialCue::TUTORIAL_CUES_DISMISSED); }

    UILayer2D* top = nullptr;
    NotificationRecorder notes;
    EventLog events;
    std::string savedArrow, savedPointer;
};

// Placement at two screens: stage units do not change with the screen.
class CuePlacementTest : public CueTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    CuePlacementTest() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(CuePlacementTest, TheCueStandsBesideItsTargetByTheAnchors) {
    struct Case {
        int h, v;
        float x, y;
    };
    const Case cases[] = {{3, 6, 148.0f, 60.0f}, {2, 0, 92.0f, 78.0f}, {6, 1, 120.0f, 42.0f}, {9, 9, 100.0f, 50.0f}};
    Sprite* t = target();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.v));
        auto* cue = add<GameTutorialCue>(layer, 1, 0, t, c.h, c.v, false, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(cue->x, c.x);
        EXPECT_FLOAT_EQ(cue->y, c.y);
        EXPECT_EQ(cue->targetObject, t);
        EXPECT_EQ(cue->image()->getTextureName(), "cue_arrow.png");
        cue->destroy();
    }
    auto* shifted = add<GameTutorialCue>(layer, 1, 0, t, 3, 6, false, 5.0f, -4.0f);
    EXPECT_FLOAT_EQ(shifted->x, 153.0f);
    EXPECT_FLOAT_EQ(shifted->y, 56.0f);
    shifted->destroy();
}

INSTANTIATE_TEST_SUITE_P(Screens, CuePlacementTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(1280, 720)));

TEST_F(CueTest, AGlobalPlacementLeavesOutTheSafeAreaCorner) {
    Sprite* t = target();
    safeAreaBounds().setInsets(10.0f / float(screenWidth), 0.0f, 0.0f, 0.0f);
    safeAreaBounds().applySafeArea();
    ASSERT_FLOAT_EQ(safeAreaBounds().getX(), 10.0f);
    auto* cue = add<GameTutorialCue>(layer, 1, 0, t, 3, 6, true, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(cue->x, 138.0f);
    EXPECT_FLOAT_EQ(cue->y, 60.0f);
    cue->destroy();
}

TEST_F(CueTest, APointerSlidesThroughItsDirectionsOneEveryTwoSeconds) {
    GameTutorialCue* cue = cueAt(1, 5);
    Sprite* image = cue->image();
    TextField* label = cue->label();
    // (frames, image x, image y, image alpha); a slide starts a frame either
    // side of its mark, as the delayed call's countdown sums floats.
    struct Mark {
        int frame;
        float x, y, alpha;
    };
    const Mark marks[] = {
        {0, 0.0f, -20.0f, 0.0f},  {18, 0.0f, -4.0f, 0.75f}, {57, 0.0f, 20.0f, 0.0f},
        {78, -4.0f, 0.0f, 0.75f}, {117, 20.0f, 0.0f, 0.0f}, {138, 0.0f, -4.0f, 0.75f},
    };
    int now = 0;
    for (const Mark& m : marks) {
        frames().step(m.frame - now);
        now = m.frame;
        SCOPED_TRACE(m.frame);
        EXPECT_NEAR(image->x, m.x, 1.0f);
        EXPECT_NEAR(image->y, m.y, 1.0f);
        EXPECT_NEAR(image->alpha, m.alpha, 0.01f);
        EXPECT_NEAR(label->alpha, m.alpha == 0.0f ? 0.0f : 1.0f, 0.01f);
        EXPECT_FLOAT_EQ(cue->x, 200.0f);
    }
    // The fade-out runs over the last quarter second of a slide.
    frames().step(161 - now);
    EXPECT_GT(image->alpha, 0.1f);
    EXPECT_LT(image->alpha, 0.65f);
    cue->dismiss();
    frames().run(0.5);
}

TEST_F(CueTest, AGlowTurnsAndAnArrowPulses) {
    addTexture("cue_glow.png", 8, 8);
    GameTutorialCue::glowTexture() = "cue_glow.png";
    GameTutorialCue* glow = cueAt(1, 7);
    GameTutorialCue::glowTexture().clear();
    EXPECT_EQ(glow->image()->getTextureName(), "cue_glow.png");
    EXPECT_FLOAT_EQ(glow->image()->width, 8.0f);
    EXPECT_FALSE(glow->image()->isUntextured());
    GameTutorialCue* arrow = cueAt(2, 0);
    EXPECT_FLOAT_EQ(glow->image()->alpha, 0.75f);
    EXPECT_FLOAT_EQ(arrow->image()->alpha, 0.75f);
    // (frames, arrow scale, glow angle)
    const std::tuple<int, float, float> marks[] = {{6, 0.94f, 12.0f}, {15, 0.85f, 30.0f}, {30, 1.0f, 60.0f},
                                                   {45, 0.85f, 90.0f}, {51, 0.91f, 102.0f}};
    int now = 0;
    for (const auto& [frame, scale, angle] : marks) {
        frames().step(frame - now);
        now = frame;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(arrow->image()->scaleX, scale, 0.005f);
        EXPECT_NEAR(arrow->image()->scaleY, scale, 0.005f);
        EXPECT_NEAR(glow->image()->rotationZ, angle, 0.01f);
    }
    GameTutorialCue::dismissAllCues(false);
    frames().run(0.5);
}

TEST_F(CueTest, AKindOutsideTheTableBringsNothingOfItsOwn) {
    GameTutorialCue* cue = cueAt(1, 9);
    frames().run(1.0);
    Sprite* image = cue->image();
    EXPECT_TRUE(image->getTextureName().empty());
    EXPECT_EQ(image->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(image->alpha, 1.0f);
    EXPECT_FLOAT_EQ(image->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(image->rotationZ, 0.0f);
    EXPECT_FLOAT_EQ(image->x, 0.0f);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(image));
    EXPECT_TRUE(cue->slideDirections.empty());
    cue->dismiss();
    frames().run(0.5);
}

TEST_F(CueTest, ADismissedCueLeavesTheRegistryAtOnceAndFadesOut) {
    GameTutorialCue* cue = cueAt(4, 0);
    TypedReference<GameTutorialCue> alive(cue);
    EXPECT_TRUE(GameTutorialCue::isCueActive(4));
    cue->dismiss();
    EXPECT_FALSE(GameTutorialCue::isCueActive(4));
    EXPECT_TRUE(GameTutorialCue::cues().empty());
    frames().run(0.1);
    ASSERT_TRUE(alive);
    EXPECT_GT(cue->alpha, 0.0f);
    EXPECT_LT(cue->alpha, 1.0f);
    frames().run(0.2);
    EXPECT_FALSE(alive);
}

TEST_F(CueTest, AHeldCueWaitsForItsTimeUnlessForced) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        GameTutorialCue* cue = cueAt(3, 0);
        TypedReference<GameTutorialCue> alive(cue);
        cue->holdFor(2.0f);
        frames().run(0.5);
        EXPECT_TRUE(GameTutorialCue::dismissCue(3, force, 0.0f));
        EXPECT_EQ(GameTutorialCue::isCueActive(3), !force);
        frames().run(1.4);
        EXPECT_EQ(GameTutorialCue::isCueActive(3), !force);
        EXPECT_EQ(bool(alive), !force);
        frames().run(0.2);
        EXPECT_FALSE(GameTutorialCue::isCueActive(3));
        frames().run(0.3);
        EXPECT_FALSE(alive);
    }
}

TEST_F(CueTest, ADelayedDismissalAnnouncesAtOnceAndEndsTheCuesLater) {
    cueAt(6, 0);
    cueAt(6, 3);
    EXPECT_TRUE(GameTutorialCue::dismissCue(6, false, 1.0f));
    EXPECT_EQ(dismissedEvents(), 1u);
    frames().run(0.9);
    EXPECT_TRUE(GameTutorialCue::isCueActive(6));
    EXPECT_EQ(GameTutorialCue::cues().at(6).size(), 2u);
    frames().run(0.2);
    EXPECT_FALSE(GameTutorialCue::isCueActive(6));
    EXPECT_EQ(dismissedEvents(), 1u);
    frames().run(0.5);

    // Forced, a held cue goes at the delay and not at the end of its hold.
    cueAt(6, 0)->holdFor(5.0f);
    EXPECT_TRUE(GameTutorialCue::dismissCue(6, true, 1.0f));
    frames().run(0.9);
    EXPECT_TRUE(GameTutorialCue::isCueActive(6));
    frames().run(0.2);
    EXPECT_FALSE(GameTutorialCue::isCueActive(6));
    frames().run(0.5);
}

TEST_F(CueTest, ATapAnywhereEndsACueThatListensWithoutADispatcher) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        GameTutorialCue* first = cueAt(8, 0);
        cueAt(8, 7);
        cueAt(9, 0);
        first->listenForClick(nullptr, all);
        auto* cover = dynamic_cast<Button*>(first->clickSource());
        ASSERT_NE(cover, nullptr);
        TypedReference<Button> coverAlive(cover);
        EXPECT_EQ(cover->getName(), "temp");
        EXPECT_EQ(cover->parent, top);
        route(makePress(470.0f, 10.0f));
        route(makeTap(470.0f, 10.0f));
        EXPECT_FALSE(first->clickSource());
        EXPECT_EQ(GameTutorialCue::isCueActive(8), !all);
        EXPECT_TRUE(GameTutorialCue::isCueActive(9));
        EXPECT_EQ(dismissedEvents(), all ? 1u : 0u);
        frames().run(0.5);
        EXPECT_FALSE(coverAlive);
        GameTutorialCue::dismissAllCues(false);
        frames().run(0.5);
        events.clear();
    }
}

TEST_F(CueTest, TheDimmerGoesJustBelowTheTargetBroughtToTheFront) {
    Sprite* t = target();
    auto* other = addToLayer<Sprite>();
    auto* cue = add<GameTutorialCue>(layer, 2, 0, t, 3, 6, false, 0.0f, 0.0f);
    cue->showDimmer(true, -1.0f, -1, 0.0f);
    Sprite* dim = cue->dimmer();
    ASSERT_NE(dim, nullptr);
    const int32_t last = int32_t(layer->children().size()) - 1;
    EXPECT_EQ(layer->getChildIndex(t), last);
    EXPECT_EQ(layer->getChildIndex(dim), last - 1);
    EXPECT_LT(layer->getChildIndex(other), last - 1);
    EXPECT_EQ(dim->getColor(), 0x000000);
    EXPECT_FLOAT_EQ(dim->alpha, 0.0f);
    frames().run(0.1);
    EXPECT_GT(dim->alpha, 0.0f);
    EXPECT_LT(dim->alpha, 0.6f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(dim->alpha, 0.6f);
    TypedReference<Sprite> dimAlive(dim);
    cue->dismiss();
    EXPECT_EQ(cue->dimmer(), nullptr);
    frames().run(0.5);
    EXPECT_FALSE(dimAlive);
}

TEST_F(CueTest, TheMessageStaysUpUntilTheDismissal) {
    GameTutorialCue* cue = cueAt(1, 0);
    cue->showMessage("x", 3);
    cue->reshowMessage();
    EXPECT_EQ(notes.lines, (Lines{"show x 3 99999", "show x 3 99999"}));
    cue->dismiss();
    EXPECT_EQ(notes.lines.back(), "hide x");
    frames().run(0.5);
}

TEST_F(CueTest, OneCueHoldsOnePauseLevel) {
    GameTutorialCue* cue = cueAt(1, 0);
    cue->pauseGame();
    cue->pauseGame();
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    cue->dismiss();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    cue->dismiss();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    frames().run(0.5);
}

TEST_F(CueTest, SuspendedCuesHoldTheirTimersWhileAnimationsRun) {
    GameTutorialCue* cue = cueAt(5, 3);
    cue->dismissAfter(1.0f);
    frames().run(0.5);
    EXPECT_TRUE(GameTutorialCue::suspendCues(5));
    frames().run(2.9);
    // The slide ran to its end; the next one and the dismissal wait.
    EXPECT_TRUE(GameTutorialCue::isCueActive(5));
    EXPECT_NEAR(cue->image()->y, 20.0f, 0.05f);
    EXPECT_FLOAT_EQ(cue->image()->alpha, 0.0f);
    frames().run(0.1);
    EXPECT_TRUE(GameTutorialCue::resumeCues(5));
    frames().run(0.4);
    EXPECT_TRUE(GameTutorialCue::isCueActive(5));
    frames().run(0.2);
    EXPECT_FALSE(GameTutorialCue::isCueActive(5));
    frames().run(0.5);
}

TEST_F(CueTest, ACueTornDownUndismissedGivesBackItsPauseAndLock) {
    GameTutorialCue* cue = cueAt(11, 0);
    auto* dim = (cue->showDimmer(false, 0.5f, 0x102030, 0.0f), cue->dimmer());
    TypedReference<Sprite> dimAlive(dim);
    cue->pauseGame();
    cue->lockInputTo(nullptr);
    ASSERT_EQ(GamePauseWindow::pauseCount, 1);
    ASSERT_TRUE(inputLocked());
    cue->destroy();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_FALSE(inputLocked());
    EXPECT_FALSE(GameTutorialCue::isCueActive(11));
    frames().step();
    EXPECT_FALSE(dimAlive);
}

TEST_F(CueTest, TheInputLockSparesTheChosenButtonAndTheClickSource) {
    auto* chosen = addToLayer<Button>();
    auto* other = addToLayer<Button>();
    GameTutorialCue* first = cueAt(1, 0);
    GameTutorialCue* second = cueAt(2, 0);
    first->listenForClick(nullptr, false);
    first->lockInputTo(chosen);
    second->lockInputTo(other);
    auto* cover = dynamic_cast<Button*>(first->clickSource());
    EXPECT_TRUE(inputLocked());
    EXPECT_TRUE(chosen->ignoresInputLock);
    EXPECT_TRUE(cover->ignoresInputLock);
    first->dismiss();
    // One switch for all cues: the second cue's lock is gone too.
    EXPECT_FALSE(inputLocked());
    EXPECT_FALSE(chosen->ignoresInputLock);
    EXPECT_TRUE(other->ignoresInputLock);
    second->dismiss();
    EXPECT_FALSE(other->ignoresInputLock);
    frames().run(0.5);
}

TEST_F(CueTest, RegistryCallsOnAnUnknownIdDoNothing) {
    cueAt(1, 0);
    EXPECT_FALSE(GameTutorialCue::dismissCue(2, true, 0.0f));
    EXPECT_FALSE(GameTutorialCue::suspendCues(2));
    EXPECT_FALSE(GameTutorialCue::resumeCues(2));
    EXPECT_FALSE(GameTutorialCue::isCueActive(2));
    EXPECT_EQ(dismissedEvents(), 0u);
    EXPECT_TRUE(GameTutorialCue::isCueActive(1));
    GameTutorialCue::dismissCue(1, false, 0.0f);
    frames().run(0.5);
    EXPECT_FALSE(GameTutorialCue::dismissAllCues(true));
    EXPECT_EQ(dismissedEvents(), 1u);
}

TEST_F(CueTest, DismissingAllGoesByIdThenByCreation) {
    Lines journal;
    add<JournalCue>(layer, &journal, 7, 0);
    add<JournalCue>(layer, &journal, 3, 0);
    add<JournalCue>(layer, &journal, 7, 9);
    add<JournalCue>(layer, &journal, 3, 7);
    EXPECT_TRUE(GameTutorialCue::dismissAllCues(false));
    EXPECT_EQ(journal, (Lines{"3", "3", "7", "7"}));
    EXPECT_EQ(dismissedEvents(), 1u);
    EXPECT_TRUE(GameTutorialCue::cues().empty());
    frames().run(0.5);
}

}  // namespace
}  // namespace keld::testing
