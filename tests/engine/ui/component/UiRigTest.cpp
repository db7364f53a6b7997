// The UI test rig itself: frames run their phases in order on the fake
// clock, the event log keeps the order across dispatchers, the records
// carry what the platform layer writes, hit tests go through the layer's
// camera, and the sound recorder and pad double stand in while they live.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/os/Clock.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using Journal = std::vector<std::string>;

struct PhaseTap : ReferenceObject {
    PhaseTap(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
    void hear() { journal->push_back(name); }
    Journal* journal;
    std::string name;
};

// Writes into the journal when the deferred-delete pass deletes it.
struct Doomed : Object {
    explicit Doomed(Journal* journal) : journal(journal) {}
    ~Doomed() override { journal->push_back("deleted"); }
    Journal* journal;
};

class UiRigTest : public UiTest {};

TEST_F(UiRigTest, AFrameRunsItsPhasesInOrderOnTheFakeClock) {
    Journal journal;
    std::vector<std::unique_ptr<PhaseTap>> taps;
    const std::pair<int, const char*> phases[] = {
        {GlobalEvents::UPDATE, "19"},      {GlobalEvents::UPDATE_ANIMATIONS, "20"}, {GlobalEvents::UPDATE_LATE, "21"},
        {GlobalEvents::UPDATE_SCENE, "22"}, {GlobalEvents::POST_UPDATE, "24"},
    };
    for (const auto& [id, name] : phases) {
        taps.push_back(std::make_unique<PhaseTap>(&journal, name));
        GlobalEvents::addEventListener(id, SpecificFunctor<PhaseTap>(taps.back().get(), &PhaseTap::hear));
    }
    (new Doomed(&journal))->destroy(true);
    const double wallBefore = processClock().steadySeconds();

    frames().step();
    EXPECT_EQ(journal, (Journal{"19", "20", "21", "22", "deleted", "24"}));
    EXPECT_NEAR(processClock().steadySeconds() - wallBefore, 1.0 / 30.0, 1e-8);
    EXPECT_FLOAT_EQ(frameStep(), 1.0f / 30.0f);

    journal.clear();
    EXPECT_EQ(frames().run(2.0), 60);
    EXPECT_EQ(journal.size(), 60u * 5u);
    EXPECT_EQ(frames().framesRun(), 61);
    EXPECT_NEAR(frames().now(), 61.0 / 30.0, 1e-4);

    // Another rate on request.
    frames().setRate(60.0f);
    EXPECT_EQ(frames().run(0.5), 30);
    EXPECT_FLOAT_EQ(frameStep(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(frameFactor(), 0.5f);
}

TEST_F(UiRigTest, TheEventLogKeepsOneOrderAcrossDispatchers) {
    auto* a = make<EventDispatcher>();
    auto* b = make<EventDispatcher>();
    EventLog log;
    log.listen(*a, "a");
    log.listen(*b, "b");
    a->dispatchEvent(5);
    b->dispatchEvent(7);
    ButtonEvent click(1939);
    click.tapCount = 2;
    click.x = 3.0f;
    a->dispatch(click);
    DataEvent change(0);
    change.setInt("index", 4);
    b->dispatch(change);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"a 5", "b 7", "a 1939", "b 0"}));
    EXPECT_EQ(log.ids("a"), (std::vector<int>{5, 1939}));
    EXPECT_EQ(log.entries()[2].tapCount, 2);
    EXPECT_EQ(log.entries()[2].x, 3.0f);
    EXPECT_EQ(log.entries()[3].ints.at("index"), 4);
    {
        // A log that is gone hears nothing and is not called.
        EventLog shortLived;
        shortLived.listen(*a);
    }
    a->dispatchEvent(6);
    EXPECT_EQ(log.count(6), 1u);
}

TEST_F(UiRigTest, RecordsCarryDeviceTypeIndexAndValues) {
    struct Row {
        const char* name;
        InputEvent event;
        int device, type, index, tapCount;
        float x, y, deltaX, deltaY;
        const char* action;
        bool analog;
    };
    const Row rows[] = {
        {"press", makePress(10, 20, 2), kInputDevicePointer, kInputPress, 2, 1, 10, 20, 10, 20, "", false},
        {"touch press", makePress(1, 2, 0, kInputDeviceTouch), kInputDeviceTouch, kInputPress, 0, 1, 1, 2, 1, 2, "",
         false},
        {"drag", makeDrag(10, 20, 3, -4), kInputDevicePointer, kInputDrag, 0, 0, 10, 20, 3, -4, "", false},
        {"tap", makeTap(10, 20, 2), kInputDevicePointer, kInputTap, 0, 2, 10, 20, 10, 20, "", false},
        {"release", makeRelease(10, 20, 1), kInputDevicePointer, kInputRelease, 1, 0, 10, 20, 10, 20, "", false},
        {"hover", makeHover(5, 6, 1, 1), kInputDevicePointer, kInputMove, 0, 0, 5, 6, 1, 1, "", false},
        {"wheel", makeWheel(5, 6, -2), kInputDevicePointer, kInputWheel, 0, 0, 5, 6, 0, -2, "", false},
        {"key down", makeKeyDown(12), kInputDeviceKeyboard, kInputKeyDown, 12, 0, 0, 0, 0, 0, "", false},
        {"key up action", makeKeyUp(12, "GenericCancel"), kInputDeviceKeyboard, kInputKeyUp, 12, 0, 0, 0, 0, 0,
         "GenericCancel", false},
        {"pad down", makePadDown(kPadA, "Confirm"), kInputDeviceGamePad, kInputPadButtonDown, kPadA, 0, 0, 0, 0, 0,
         "Confirm", false},
        {"pad up", makePadUp(kPadB), kInputDeviceGamePad, kInputPadButtonUp, kPadB, 0, 0, 0, 0, 0, "", false},
        {"axis", makeAxis("Move", 0.5f, -0.25f), kInputDeviceGamePad, kInputPadAxis, 0, 0, 0.5f, -0.25f, 0.5f,
         -0.25f, "Move", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.event.device, row.device);
        EXPECT_EQ(row.event.type, row.type);
        EXPECT_EQ(row.event.index, row.index);
        EXPECT_EQ(row.event.tapCount, row.tapCount);
        EXPECT_EQ(row.event.x, row.x);
        EXPECT_EQ(row.event.y, row.y);
        EXPECT_EQ(row.event.deltaX, row.deltaX);
        EXPECT_EQ(row.event.deltaY, row.deltaY);
        EXPECT_EQ(row.event.actionName, row.action);
        EXPECT_EQ(row.event.isAxis, row.analog);
    }
    EXPECT_EQ(makeForce(1, 2, 0.75f).value, 0.75f);
    EXPECT_EQ(makeForce(1, 2, 0.75f).type, kInputPressure);
}

TEST_F(UiRigTest, HitTestsAndRoutingGoThroughTheLayersCamera) {
    // One UI unit is one stage unit: a sprite at (100, 50), 40 x 20.
    auto* sprite = addToLayer<Sprite>();
    sprite->setUntextured(true);
    sprite->setDimensions(40, 20);
    sprite->setPosition(100, 50, 0);
    EXPECT_TRUE(hits(*sprite, 101, 51));
    EXPECT_TRUE(hits(*sprite, 139, 69));
    EXPECT_FALSE(hits(*sprite, 141, 60));
    EXPECT_FALSE(hits(*sprite, 120, 71));
    EXPECT_FALSE(hits(*sprite, 99, 60));

    // A component that filters actions takes keys routed to the layer.
    auto* component = addToLayer<UIComponent>();
    EXPECT_FALSE(route(makeKeyDown(3)));
    component->filtersActions = true;
    EXPECT_TRUE(route(makeKeyDown(3)));
}

TEST_F(UiRigTest, SoundsPadAndPointerStandInWhileTheTestRuns) {
    uiSounds().play("click.wav");
    uiSounds().playThrottled("tick.wav", "slider", 0.05f);
    uiSounds().stop("click.wav");
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play click.wav", "throttled tick.wav slider 0.05",
                                                      "stop click.wav"}));
    {
        UiSoundRecorder inner;
        uiSounds().play("inner.wav");
        EXPECT_EQ(inner.calls.size(), 1u);
    }
    uiSounds().play("after.wav");
    EXPECT_EQ(sounds.calls.back(), "play after.wav");

    EXPECT_FALSE(IGamePad::current()->isConnected(0));
    connectGamePad();
    EXPECT_TRUE(IGamePad::current()->isConnected(0));

    const InputEvent report = pointerReport(kPointerPress, 30, 40, 0);
    EXPECT_EQ(report.device, kInputDevicePointer);
    EXPECT_EQ(report.type, kInputPress);
    EXPECT_EQ(Mouse::current()->pointerX, 30.0f);
    movePointer(60, 70);
    EXPECT_EQ(Mouse::current()->pointerY, 70.0f);

    setDeviceClass(2);
    useGamePadInput();
    EXPECT_EQ(Device::deviceClass(), 2);
    EXPECT_EQ(Device::inputMode(), 2);
}

// The state the test above changed is back to the start in the next one.
TEST_F(UiRigTest, EachTestStartsFromTheSameState) {
    EXPECT_FALSE(IGamePad::current()->isConnected(0));
    EXPECT_EQ(Device::deviceClass(), 0);
    EXPECT_EQ(Device::inputMode(), 1);
    EXPECT_EQ(pointerInputMode(), 1);
    EXPECT_EQ(frames().framesRun(), 0);
    EXPECT_EQ(frameCounter(), 0u);
    EXPECT_EQ(stageWidth(), 480.0f);
    EXPECT_EQ(layer->width, 480.0f);
    EXPECT_EQ(layer->height, 320.0f);
}

}  // namespace
}  // namespace keld::testing
