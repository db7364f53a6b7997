#pragma once
// The base of every dialog, panel and screen: a component with a background
// sprite (1000), a title text field (1001) and a close button (1002), an
// embedded focus manager rooted at the window, and the open and close
// protocol: the closed, opening, open and closing states with their
// transitions, the open modes 0-5, the sounds, the window events, focus
// activation, input-action layers, the global counts of open and pending
// windows, destruction after closing and re-centring when the screen
// changes.
//
// A window normally belongs to a UI layer (UILayer2D) that keeps the window
// stack and the backdrop, and opens and closes it; until it is added to one
// (`layer` empty) it is opened and closed directly: shown at once, no
// backdrop, no stack.
//
// The sources: Window.cpp (life, the statics, open and close, show and
// hide, delayed calls, queries, layout documents), WindowTransitions.cpp (the transitions,
// the default pop-in and pop-out, centring), WindowInput.cpp (input by
// mode, layout, the input-action layers).

#include <cstdint>
#include <set>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

class Button;
class Event;
class FocusManager;
class LayoutManager;
class TextField;
class UILayer2D;

class Window : public UIComponent {
public:
    // Events on the window; 5500 and 5501 also on applicationEvents() with
    // the window as data while broadcastEvents is set.
    static constexpr int CLOSED = 5500;
    static constexpr int OPENED = 5501;
    // The close button was used, before the close starts.
    static constexpr int CLOSE_BUTTON_USED = 5502;

    static constexpr int32_t kTitleId = 1001;
    static constexpr int32_t kCloseButtonId = 1002;
    // The input action the close button and modes 3 and 5 answer.
    static constexpr const char* kCancelAction = "GenericCancel";

    Window();
    ~Window() override;

    // --- Statics ---------------------------------------------------------------------
    // Windows open now; follows every window's `opened` flag.
    static int32_t openWindowCount;
    // Windows with an openAfterDelay scheduled.
    static int32_t pendingOpenCount;
    // Played when a window's own sound name is empty.
    static std::string& defaultOpenSound();
    static std::string& defaultCloseSound();
    // The transitions animateIn / animateOut run when the layout has none of
    // its own. Each must end by calling finishOpen (finishClose).
    using Transition = void (*)(Window& window);
    static Transition openTransition;
    static Transition closeTransition;
    static void defaultPopIn(Window& window);
    static void defaultPopOut(Window& window);
    // Copied into focusEnabled at construction.
    static bool defaultFocusEnabled;

    // --- Overrides -----------------------------------------------------------------------
    // By open mode; false when consumed.
    bool dispatchInput(InputEvent& event) override;
    // Size from a sized background, the title, the close button in the far
    // corner.
    void layout() override;
    FocusManagerBase* getFocusManager() const override;
    // The filter lets a released "GenericCancel" through in modes 3 and 5:
    // the window's own rule closes on it once no child took it.
    bool blocksInput(const InputEvent& event) const override;

    // --- Virtual operations, in slot order -----------------------------------------------
    // Fills the window from a layout document (an empty data file name: the
    // current file): the window the bounds' size with an unsized
    // background, the components in the layout manager's container, every
    // event of the manager to onLayoutEvent, the style animations played
    // back (animateIn plays them forward), a "closeBtn" bound to
    // "GenericCancel" with its prompt off.
    virtual void loadLayout(const std::string& name, const std::string& dataFileName);
    // With a layer, the layer opens it (UILayer2D::openWindow). A mode below
    // 0 is openMode. Without a layer: show, then finishOpen at
    // once (or when the layout's own animations end); the mode is not stored.
    virtual void open(bool animated, int32_t mode);
    // With a layer, the layer closes it (UILayer2D::closeWindow). Without a
    // layer: hide, then finishClose at once.
    virtual void close(bool animated);
    virtual bool isPendingOpen() const { return pendingOpen != 0; }
    // One pending open at a time; a second call reschedules it.
    virtual void openAfterDelay(float seconds);
    virtual void openAnimated() { open(true, -1); }
    virtual void openPending();
    // At the start of every show: listens to UPDATE_SCENE with updatesWhileOpen.
    virtual void onOpened();
    virtual void finishOpen(Event* event);
    // Keeps no state: two calls close twice.
    virtual void closeAfterDelay(float seconds);
    virtual void requestClose(Event* event) { close(true); }
    virtual void closeAnimated() { close(true); }
    virtual void onClosed();
    // The end of a close; with destroyOnClose a window not opened again is
    // destroyed (by its layer when it has one).
    virtual void finishClose(Event* event);
    virtual void onCloseEvent(Event* event) { close(true); }
    virtual void animateIn();
    virtual void animateOut();
    // The open bookkeeping: counts, focus, pointer, sound, layers, 5501.
    // Hides DisplayObject::show (visibility).
    virtual void show();
    // The close bookkeeping: counts, focus, pointer, 5500, sound, layers.
    // Hides DisplayObject::hide (visibility).
    virtual void hide();
    virtual bool isOpen() const { return opened != 0; }
    virtual bool isOpening() const { return isOpen() && opening != 0; }
    virtual bool isClosing() const { return closing != 0; }
    virtual bool isTopWindow() const;
    // Unless closeButtonBlocked: 5502, then close(true). Blocked, only a
    // released "GenericCancel" in modes 3 and 5 closes (no 5502).
    virtual void onCloseButton(Event* event);
    virtual void onLayoutEvent(Event* event) {}
    virtual void update(Event* event) {}
    virtual bool closesOnBack() const { return closeOnBack != 0; }
    // Back to the centre while open and centred; running x and y animations
    // are retargeted rather than jumped.
    virtual void centerOnScreen(Event* event);
    virtual bool isLandscape() const { return width >= height; }
    virtual bool isPortrait() const { return height > width; }
    // Layer 1 for a modal mode or a bound close button, then the extra layers.
    virtual void acquireInputLayers();
    virtual void addInputLayers(bool layer0, bool layer1, bool layer2, bool layer3);
    virtual void disableFocusAndInputLayers();

    // --- What the layer reads -------------------------------------------------------------
    bool isPending() const { return isPendingOpen(); }
    bool isBackClosable() const { return closesOnBack(); }
    // No base window is marked.
    virtual bool isMarked() const { return false; }
    // A close through a layer without animation ends here: alpha 0 and
    // finishClose at once (a window never left closing and visible).
    void finishCloseAtOnce();
    // An open through a layer without animation ends here: alpha 1 and
    // finishOpen at once.
    void finishOpenAtOnce();

    // --- Parts --------------------------------------------------------------------------------
    Sprite* backgroundSprite() const { return background.get(); }
    Button* getCloseButton() const { return closeButton.get(); }
    TextField* getTitleField() const { return titleField.get(); }
    FocusManager* windowFocusManager() const { return focus_; }
    LayoutManager* getLayoutManager() const { return layout_; }
    // The centred position (x, y) for the UI bounds and the window's size,
    // pivot and centre offsets.
    Vector2 centredPosition() const;

    // --- Fields, in declaration order ------------------------------------------------------
    uint8_t opened = 0;
    uint8_t opening = 0;
    uint8_t pendingOpen = 0;
    uint8_t closing = 0;
    // The owning 2D UI layer; empty while the window is in none. Hides
    // DisplayObject::layer (the render layer).
    TypedReference<UILayer2D> layer;
    TypedReference<Sprite> background;
    TypedReference<Button> closeButton;
    TypedReference<TextField> titleField;
    int32_t windowId = -1;
    uint8_t updatesWhileOpen = 0;
    uint8_t destroyOnClose = 0;
    uint8_t centred = 1;
    uint8_t resetScaleOnResize = 0;
    uint8_t showsPointer = 1;
    uint8_t sizeToBackground = 1;
    uint8_t placeCloseButton = 1;
    uint8_t broadcastEvents = 1;
    uint8_t focusEnabled = 1;
    uint8_t closeOnBack = 1;
    uint8_t closeButtonBlocked = 0;
    // The close button's key cap hangs down from a close button with no size.
    uint8_t closeCapHung = 0;
    uint8_t inputLayersDisabled = 0;
    float marginX = 10.0f, marginY = 10.0f;
    float titleOffsetX = 0.0f, titleOffsetY = 0.0f;
    // Read only by transitions the application installs.
    float transitionScale = 1.6f;
    int32_t openMode = 0;
    uint8_t animatedTransitions = 1;
    float centreOffsetX = 0.0f, centreOffsetY = 0.0f;
    std::string openSound, closeSound;
    std::string layoutName;
    // Extra input-action layers acquired while the window is on top.
    std::set<int32_t> extraInputLayers;

protected:
    // The fields' initial values and the three parts (the constructor's).
    void init();
    // The root of the layout loaded into the window; null without one.
    DisplayObject* layoutRoot() const;
    // Alpha at once, stopping a running alpha animation.
    void setAlphaAtOnce(float value);

private:
    bool isCancelRelease(const InputEvent& event) const;
    void playSound(const std::string& own, const std::string& fallback);

    FocusManager* focus_ = nullptr;
    LayoutManager* layout_ = nullptr;
};

}  // namespace keld
