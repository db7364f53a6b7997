#pragma once
// The UI test rig: what every test of engine/ui stands on.
//
//   UiTest              a fixture: the recording back end on a 480 x 320
//                       screen (one stage unit, one UI unit and one pixel
//                       alike), the UI bounds on the whole screen, an
//                       application whose 2D layer is a real Layer2D (hit
//                       tests go through its camera), a FrameStepper at 30
//                       frames a second on a fake process clock, a fresh
//                       pointer, the UI's sounds recorded, fonts that lay
//                       out ASCII at a pixel a unit, and everything undone
//                       at the end (objects, delayed calls, fonts, textures,
//                       data files, global UI variables, the input state).
//   FrameStepper        runs whole frames: phases 19, 20, 21, 22, the
//                       deferred deletes and 24, each 1/fps seconds long.
//   EventLog            hears every event of the dispatchers it listens to;
//                       compare its ids() or lines() with a table.
//   makePress ... makeAction
//                       input records: pointer (device 27, types 0-6), keys
//                       (28, types 7 and 8), pads (29, types 9-11), named
//                       actions with the analog flag.
//   UiSoundRecorder     takes the place of uiSounds() while it lives.
//   ConnectedGamePad    a pad service that reports a connected pad.
//   FixedUIBounds       UI bounds of chosen values, for layout values.
//
// A typical test (route answers true when something consumed the record):
//
//   class PanelTest : public UiTest {};
//   TEST_F(PanelTest, KeysStopAtAFilteringPanel) {
//       auto* panel = addToLayer<UIComponent>();
//       panel->setSize(100, 40);
//       panel->filtersActions = true;
//       EventLog log;
//       log.listen(*panel, "panel");
//       EXPECT_TRUE(route(makeKeyDown(3)));
//       EXPECT_FALSE(route(makeTap(10, 10)));
//       panel->activateFocus();
//       frames().run(0.5);
//       EXPECT_EQ(log.lines(), (std::vector<std::string>{"panel 3019"}));
//       EXPECT_TRUE(sounds.calls.empty());
//   }
//
// Device class 2 (the desktop) changes tooltips, the hold ring, toggle
// previews and flings: tests of those run at classes 0 and 2
// (setDeviceClass). Input modes are Device::inputMode()'s: 0 pointer,
// 1 touch, 2 game pad.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/PngCodec.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/GamePad.h"
#include "engine/input/Mouse.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/focus/FocusManager.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {

// --- Frames --------------------------------------------------------------------------------------

// Runs the application's frames on a fake process clock: each step moves
// the clock on by 1/fps, computes the step (exactly 1/fps), runs
// KeldApplication::update (UPDATE 19 with the delayed calls, the animation
// phase 20, UPDATE_LATE 21, the top layer, SCENE 22 unless the top layer
// blocks, the 2D and 3D layers), the deferred deletes and postUpdate
// (FRAME 18, POST_UPDATE 24, UPDATE_END 25). No input phase and no draw:
// tests feed input themselves.
class FrameStepper {
public:
    explicit FrameStepper(KeldApplication& application, float framesPerSecond = 30.0f) : application_(application) {
        resetFrameClock();
        setRate(framesPerSecond);
    }
    ~FrameStepper() { resetFrameClock(); }
    FrameStepper(const FrameStepper&) = delete;
    FrameStepper& operator=(const FrameStepper&) = delete;

    // The frame rate from the next frame on (setFrameRate).
    void setRate(float framesPerSecond) {
        rate_ = framesPerSecond;
        setFrameRate(framesPerSecond);
    }
    float rate() const { return rate_; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.clock.advance(1.0 / double(rate_));
            application_.tick();
            application_.update();
            application_.runDeferredDeletes();
            application_.postUpdate();
            ++framesRun_;
        }
    }
    // The whole frames nearest to `seconds` (60 frames for 2 s at 30 fps);
    // returns how many ran. Say "after 2 s" as run(1.9) then run(0.2): a
    // countdown summed in floats may end a frame either side of the mark.
    int run(double seconds) {
        const int frames = int(seconds * double(rate_) + 0.5);
        step(frames);
        return frames;
    }
    int framesRun() const { return framesRun_; }
    // The application clock (the sum of the steps run).
    double now() const { return currentTime(); }
    FakeClock& clock() { return clock_.clock; }

private:
    KeldApplication& application_;
    FakeClockScope clock_;
    float rate_ = 30.0f;
    int framesRun_ = 0;
};

// --- Events ----------------------------------------------------------------------------------------

// Every event of the dispatchers it listens to, in the order heard. Listens
// through ANY_TYPE listeners, which come before the type's own; stops
// hearing when destroyed.
class EventLog {
public:
    struct Entry {
        std::string source;
        int type = 0;
        void* data = nullptr;
        // A ButtonEvent's values.
        int32_t tapCount = 0;
        float x = 0.0f, y = 0.0f;
        // A DataEvent's maps.
        std::map<std::string, int32_t, std::less<>> ints;
        std::map<std::string, float, std::less<>> floats;
        std::map<std::string, std::string, std::less<>> strings;
    };

    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Hears every event of the dispatcher under the label.
    void listen(EventDispatcher& dispatcher, std::string label = "") {
        taps_.push_back(std::make_unique<Tap>(this, std::move(label)));
        dispatcher.addEventListenerForAll(SpecificFunctor<Tap, Event*>(taps_.back().get(), &Tap::hear));
    }

    const std::vector<Entry>& entries() const { return entries_; }
    // The event ids in order; with a label, of that source only.
    std::vector<int> ids(std::string_view source = {}) const {
        std::vector<int> out;
        for (const Entry& e : entries_) {
            if (source.empty() || e.source == source) out.push_back(e.type);
        }
        return out;
    }
    // "label id" per event ("id" without a label).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Entry& e : entries_) {
            out.push_back(e.source.empty() ? std::to_string(e.type) : e.source + " " + std::to_string(e.type));
        }
        return out;
    }
    size_t count(int type) const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.type == type ? 1 : 0;
        return n;
    }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    struct Tap : ReferenceObject {
        Tap(EventLog* log, std::string label) : log(log), label(std::move(label)) {}
        void hear(Event* event) {
            if (!event) return;
            Entry e;
            e.source = label;
            e.type = event->type;
            e.data = event->data;
            if (const auto* button = dynamic_cast<const ButtonEvent*>(event)) {
                e.tapCount = button->tapCount;
                e.x = button->x;
                e.y = button->y;
            }
            if (const auto* values = dynamic_cast<const DataEvent*>(event)) {
                for (const auto& [k, v] : values->ints) e.ints.emplace(k, v);
                for (const auto& [k, v] : values->floats) e.floats.emplace(k, v);
                for (const auto& [k, v] : values->strings) e.strings.emplace(k, v);
            }
            log->entries_.push_back(std::move(e));
        }
        EventLog* log;
        std::string label;
    };

    std::vector<std::unique_ptr<Tap>> taps_;
    std::vector<Entry> entries_;
};

// --- Input records -----------------------------------------------------------------------------------
// Positions are stage units, y up. A record is what the platform layer
// writes: deltas equal to the position unless a builder sets them.

inline InputEvent makePointerRecord(int type, float x, float y, int index, int device) {
    InputEvent e;
    e.set(device, type, false, x, y);
    e.index = index;
    return e;
}
inline InputEvent makePress(float x, float y, int index = 0, int device = kInputDevicePointer) {
    InputEvent e = makePointerRecord(kInputPress, x, y, index, device);
    e.tapCount = 1;
    return e;
}
// A move with the button down, by (dx, dy) since the previous report.
inline InputEvent makeDrag(float x, float y, float dx, float dy, int index = 0, int device = kInputDevicePointer) {
    InputEvent e = makePointerRecord(kInputDrag, x, y, index, device);
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
}
// A release that counted as a tap (tapCount in a row); no release follows.
inline InputEvent makeTap(float x, float y, int tapCount = 1, int index = 0, int device = kInputDevicePointer) {
    InputEvent e = makePointerRecord(kInputTap, x, y, index, device);
    e.tapCount = tapCount;
    return e;
}
inline InputEvent makeRelease(float x, float y, int index = 0, int device = kInputDevicePointer) {
    return makePointerRecord(kInputRelease, x, y, index, device);
}
inline InputEvent makeForce(float x, float y, float force, int index = 0, int device = kInputDevicePointer) {
    InputEvent e = makePointerRecord(kInputPressure, x, y, index, device);
    e.value = force;
    return e;
}
// A move with no button down.
inline InputEvent makeHover(float x, float y, float dx = 0.0f, float dy = 0.0f, int index = 0) {
    InputEvent e = makePointerRecord(kInputMove, x, y, index, kInputDevicePointer);
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
}
// The wheel: the amount in deltaY, its sign the direction.
inline InputEvent makeWheel(float x, float y, float amount) {
    InputEvent e = makePointerRecord(kInputWheel, x, y, 0, kInputDevicePointer);
    e.deltaX = 0.0f;
    e.deltaY = amount;
    return e;
}
// A named input action's record: (action, type, device), with the analog
// flag for a stick or axis value, x and y its deflection.
inline InputEvent makeAction(std::string_view action, int type, int device = kInputDeviceKeyboard, bool analog = false,
                             float x = 0.0f, float y = 0.0f) {
    InputEvent e;
    e.setNamed(action, 0, device, type, analog, x, y);
    return e;
}
// A key (the engine's key code in index), with an action name when given.
inline InputEvent makeKeyDown(int key, std::string_view action = {}) {
    InputEvent e = makeAction(action, kInputKeyDown, kInputDeviceKeyboard);
    e.index = key;
    return e;
}
inline InputEvent makeKeyUp(int key, std::string_view action = {}) {
    InputEvent e = makeAction(action, kInputKeyUp, kInputDeviceKeyboard);
    e.index = key;
    return e;
}
// A pad button (kPadA ...), with an action name when given.
inline InputEvent makePadDown(int button, std::string_view action = {}) {
    InputEvent e = makeAction(action, kInputPadButtonDown, kInputDeviceGamePad);
    e.index = button;
    return e;
}
inline InputEvent makePadUp(int button, std::string_view action = {}) {
    InputEvent e = makeAction(action, kInputPadButtonUp, kInputDeviceGamePad);
    e.index = button;
    return e;
}
// An axis move of an action (type 11): analog, (x, y) the deflection.
inline InputEvent makeAxis(std::string_view action, float x, float y, int device = kInputDeviceGamePad,
                           bool analog = true) {
    return makeAction(action, kInputPadAxis, device, analog, x, y);
}

// --- Sounds -----------------------------------------------------------------------------------------------

// Installed as uiSounds() while it lives; each call a line:
// "play NAME", "throttled NAME KEY SECONDS" (seconds as %g), "stop NAME",
// "define NAME KEY SECONDS" (a defined sound: its cool-down key and time).
class UiSoundRecorder : public UiSounds {
public:
    UiSoundRecorder() : previous_(setUiSounds(this)) {}
    ~UiSoundRecorder() override { setUiSounds(previous_); }
    UiSoundRecorder(const UiSoundRecorder&) = delete;
    UiSoundRecorder& operator=(const UiSoundRecorder&) = delete;

    void play(const std::string& fileName) override { calls.push_back("play " + fileName); }
    void playThrottled(const std::string& fileName, const std::string& key, float seconds) override {
        char text[64];
        std::snprintf(text, sizeof text, "%g", double(seconds));
        calls.push_back("throttled " + fileName + " " + key + " " + text);
    }
    void stop(const std::string& fileName) override { calls.push_back("stop " + fileName); }
    void playDefinition(const SoundDefinition& sound) override {
        char text[64];
        std::snprintf(text, sizeof text, "%g", double(sound.cooldown));
        calls.push_back("define " + sound.fileName + " " + sound.cooldownKey + " " + text);
    }
    void clear() { calls.clear(); }

    std::vector<std::string> calls;

private:
    UiSounds* previous_;
};

// --- Pads and bounds ---------------------------------------------------------------------------------------

// A pad service with a pad connected and attached.
class ConnectedGamePad : public IGamePad {
public:
    ConnectedGamePad() { controllersAvailable = true; }
    bool hasControllers() override { return true; }
    bool isConnected(int pad) override { return pad == 0; }
    bool isAttached(int pad) override { return pad == 0; }
};

// UI bounds of fixed values: the rectangle (x, y, width, height) in stage
// units, at `scale` stage units per UI unit, on a screen of
// screenWidth x screenHeight UI units.
struct FixedUIBounds : IUIBounds {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float screenW = 0.0f, screenH = 0.0f;
    float uiScale = 1.0f;
    float width() const override { return w; }
    float height() const override { return h; }
    void setWidth(float value) override { w = value; }
    void setHeight(float value) override { h = value; }
    float getX() const override { return x / uiScale; }
    float getY() const override { return y / uiScale; }
    float scale() const override { return uiScale; }
    void applySafeArea() override {}
    float getScreenWidth() const override { return screenW; }
    float getScreenHeight() const override { return screenH; }
    Vector2 toUIUnits(float px, float py) const override { return {(px - x) / uiScale, (py - y) / uiScale}; }
};

// --- The fixture ---------------------------------------------------------------------------------------------

class UiTest : public RecordingGraphicsTest {
protected:
    UiTest() {
        screenWidth = 480;
        screenHeight = 320;
    }

    void SetUp() override {
        // The safe area is the whole screen unless a test narrows it.
        safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        setUIBounds(&safeAreaBounds());
        RecordingGraphicsTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        // Labels lay out ASCII at one screen pixel a unit.
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
        DisplayObject::flushInvalidations();
        savedNavigationCount_ = FocusManager::navigationCount();
        Mouse::setCurrent(new Mouse());
        setPointerInputMode(1);
        application = makeApplication();
        layer = new Layer2D();
        application->set2DLayer(layer);
        stepper = std::make_unique<FrameStepper>(*application);
    }

    void TearDown() override {
        deleteLooseObjects();
        // The application releases its layer and, with it, the layer's tree.
        delete application;
        application = nullptr;
        layer = nullptr;
        deleteDeferredObjects();
        stepper.reset();
        globalDelayObject().cancelAll();
        // A suspended navigation comes back through a delayed call, cancelled
        // with the others just now.
        while (FocusManager::navigationCount() < savedNavigationCount_) FocusManager::pushActive();
        while (FocusManager::navigationCount() > savedNavigationCount_) FocusManager::popActive();
        DisplayObject::flushInvalidations();
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        for (const std::string& name : textureNames_) TextureData::dropPersistence(name);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        textureNames_.clear();
        texturePictures_.clear();
        clearGlobalUIVariables();
        // Effect definitions are cached by the data file's nodes, which go
        // with the files: a node made later at the same address would find
        // the old definition.
        clearEffectDefinitionCache();
        clearDataFiles();
        IGamePad::resetCurrent();
        Mouse::resetCurrent();
        setPointerInputMode(1);
        clearQuitRequest();
        File::setResourceRoot("");
        RecordingGraphicsTest::TearDown();
        safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The rig's application; a fixture may make its own kind.
    virtual KeldApplication* makeApplication() { return new KeldApplication(); }

    // --- Objects ---------------------------------------------------------
    // A new T, deleted at the end of the test unless something else did.
    template <class T, class... Args>
    T* make(Args&&... args) {
        T* object = new T(std::forward<Args>(args)...);
        made_.emplace_back(object);
        return object;
    }
    // A new T on top of the parent's children.
    template <class T, class... Args>
    T* add(DisplayObject* parent, Args&&... args) {
        T* object = make<T>(std::forward<Args>(args)...);
        parent->addChild(object);
        return object;
    }
    template <class T, class... Args>
    T* addToLayer(Args&&... args) {
        return add<T>(layer, std::forward<Args>(args)...);
    }

    // --- Frames and input ---------------------------------------------------
    FrameStepper& frames() { return *stepper; }
    // Through the application as a frame routes it (top layer, then the 2D
    // layer with its objects on top first); true when consumed.
    bool route(InputEvent event) { return application->routeInputEvent(event); }
    // Into one object's dispatch; true when the event goes on.
    static bool dispatch(DisplayObject& object, InputEvent event) { return object.dispatchInput(event); }
    // The layer's hit test at a stage point.
    bool hits(DisplayObject& object, float x, float y) { return object.hitTestPoint(nullptr, true, x, y); }

    // --- Input state ---------------------------------------------------------
    // 0 phone, 1 tablet, 2 desktop.
    static void setDeviceClass(int deviceClass) { Device::setDeviceClass(deviceClass); }
    static void usePointerInput() { Device::switchToPointerInput(); }
    static void useTouchInput() { Device::switchToTouchInput(); }
    static void useGamePadInput() { Device::switchToGamePadInput(); }
    // Whether the latest input came from the pointer (1) or navigation (0).
    static void setPointerInput(bool fromPointer) { setPointerInputMode(fromPointer ? 1 : 0); }
    static void movePointer(float x, float y) { Mouse::current()->setPosition(x, y); }
    // A report of the pointer (kPointerPress ...) as the mouse makes it,
    // which also moves the pointer and its slots.
    static InputEvent pointerReport(int kind, float x, float y, int index = 0, float dx = 0.0f, float dy = 0.0f) {
        InputEvent record;
        int counter = 0;
        Mouse::current()->addPointerEvent(kind, index, &record, &counter, x, y, dx, dy);
        return record;
    }
    // A connected pad for the rest of the test.
    static ConnectedGamePad* connectGamePad() {
        auto* pad = new ConnectedGamePad();
        IGamePad::setCurrent(pad);
        return pad;
    }

    // --- Bundle content -----------------------------------------------------------
    // A registered texture of that name and size in pixels (texel (x, y) is
    // {x, y, 7}); the bundle's own files stay reachable.
    void addTexture(const std::string& name, int width, int height) {
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 7});
        }
        texturePictures_.push_back(std::make_unique<std::vector<uint8_t>>(encodePng(pixels.data(), width, height, false)));
        std::vector<uint8_t>& png = *texturePictures_.back();
        TextureData::loadWithOptions(name, png.data(), int64_t(png.size()), 0, 0, 0);
        textureNames_.push_back(name);
    }
    // A data file of that name holding `markup` (inside <keld>), made current.
    static void useDataFile(const std::string& name, const std::string& markup) {
        ASSERT_TRUE(installDataFile(name, "<keld>" + markup + "</keld>")) << name;
        loadDataFile(name);
    }

    KeldApplication* application = nullptr;
    Layer2D* layer = nullptr;
    std::unique_ptr<FrameStepper> stepper;
    UiSoundRecorder sounds;

private:
    // Deletes every object made here that is still alive and in no tree,
    // roots first (their children go with them or become roots).
    void deleteLooseObjects() {
        for (bool any = true; any;) {
            any = false;
            deleteDeferredObjects();
            for (auto& object : made_) {
                Object* o = object.get();
                if (!o || o->isReleased()) continue;
                const auto* d = o->isDisplayObject() ? static_cast<DisplayObject*>(o) : nullptr;
                if (d && d->parent) continue;
                delete o;
                any = true;
            }
        }
        made_.clear();
    }

    std::vector<TypedReference<Object>> made_;
    int32_t savedNavigationCount_ = 1;
    std::vector<std::string> textureNames_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> texturePictures_;
};

}  // namespace keld::testing
