#pragma once
// The 2D layer of a user interface beyond the plain layer: the stack of
// windows ordered by their child index, the shared backdrop (the window
// screen) directly below the topmost modal window, the objects kept above
// every window, the layout documents of the screen, and (UILayer2DOverlays.cpp)
// the alerts and prompts, the layer messages, fades, flashes and the frame
// of an item viewer. Windows open and close through it: Window::open and
// Window::close hand over to openWindow and closeWindow. The top layer and
// the game's UI layers derive from it.
//
// The sources: UILayer2D.cpp (life, topmost objects, the window stack, the
// backdrop, back requests, the hooks it installs), UILayer2DOverlays.cpp.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer2D.h"

namespace keld {

class Button;
class Fill;
class LabelBox;
class Layout;
class LayoutManager;
class Window;

class UILayer2D : public Layer2D {
public:
    // Dispatched on the layer, without data.
    static constexpr int WINDOW_OPENED = 21213;
    static constexpr int WINDOW_CLOSED = 21214;
    static constexpr int ALERT_SHOWN = 21215;
    static constexpr int ALERT_CLOSED = 21216;

    // Message modes (showLayerMessageWithMode).
    static constexpr int32_t kMessageRefreshNewest = 110000;
    static constexpr int32_t kMessageRefreshAny = 110001;
    // The layer messages' text child.
    static constexpr int32_t kMessageTextId = 1001;
    // The window screen's name, and the layer messages' entry in the layout manager.
    static constexpr const char* kWindowScreenName = "windowScreen";
    static constexpr const char* kLayerMessagesName = "layerMessages";

    struct TopmostEntry {
        TypedReference<DisplayObject> object;
        bool enabled = true;
    };

    // The plain layer, then the window screen (disabled and transparent),
    // the column of layer messages (kept on top) and the back request.
    UILayer2D();
    // Windows, window screen and messages go with the layer.
    ~UILayer2D() override;

    // --- Overrides -----------------------------------------------------------------------
    // The base, then the top window and the topmost objects raised again.
    DisplayObject* addChild(DisplayObject* child) override;
    // Backdrop taps: a click of the window screen closes a top window of
    // mode 3 or 5, animated.
    void onEvent(Event* event) override;
    // Routed to the item viewer's objects while it is open.
    bool dispatchInput(InputEvent& event) override;
    // The base, then the window screen sized and centred again.
    void setSize(float newWidth, float newHeight) override;

    // --- Virtual operations: the window stack, in slot order ---------------------------------
    virtual void loadLayout(const std::string& name, const std::string& argument);
    virtual void onLayoutEvent(Event* event) {}
    // A point relative to the view's centre in layer coordinates, z from the
    // plane the 45-degree camera shows at full size.
    virtual Vector3 viewToLayer(float px, float py, float pz) const;
    virtual void addTopmostObject(DisplayObject* object);
    virtual void removeTopmostObject(DisplayObject* object);
    virtual void enableTopmostObject(DisplayObject* object);
    virtual void disableTopmostObject(DisplayObject* object);
    virtual void onTopmostObjectDeleted(Event* event);
    virtual void raiseTopmostObjects();
    // A window of no layer joins this one: child, transparent, heard.
    virtual Window* addWindow(Window* window);
    virtual void removeWindow(Window* window);
    // Out of the list and the tree, deleted deferred.
    virtual void destroyWindow(Window* window);
    virtual void removeAllWindows();
    virtual void destroyAllWindows();
    virtual Window* getTopWindow() const;
    virtual bool hasOpenWindow(bool includePending) const;
    virtual bool hasOpenMarkedWindow(bool includeOpening) const;
    // A size of 0 or less is 0.75 of the UI bounds' size.
    virtual bool hasLargeOpenWindow(bool any, float minWidth, float minHeight) const;
    virtual void bringWindowToFront(Window* window);
    virtual void sendWindowToBack(Window* window);
    virtual bool isWindowScreenEnabled() const;
    virtual Button* getWindowScreen() const;
    virtual void fadeInWindowScreen(Window* window);
    virtual void fadeOutWindowScreen();
    virtual Window* getWindowById(int32_t id) const;
    virtual Window* getWindowByName(std::string_view name) const;
    virtual Window* getWindowBelow(const Window* window) const;
    // A mode below 0 keeps the window's own; only windows of this layer open.
    virtual void openWindow(Window* window, int32_t mode, bool animated);
    // Without animation the close ends at once (Window::finishCloseAtOnce).
    virtual void closeWindow(Window* window, bool animated);
    virtual void closeAllWindows();
    virtual void closeAllWindowsExcept(Window* window);
    virtual std::vector<TypedReference<Window>> getWindows() const { return windows; }
    virtual bool isInputUnblocked() const { return !isInputBlocked(); }
    virtual bool isInputBlocked() const { return inputBlockCount > 0; }
    virtual void suspendWindowClosing(float seconds);
    virtual void resumeWindowClosing();
    virtual void updateWindowScreen();
    virtual void onBackRequest(Event* event);

    // --- Virtual operations: alerts, messages and overlays (UILayer2DOverlays.cpp) --------------
    virtual void setPromptLabel(const std::string& key, int32_t labelId);
    virtual void setPromptText(const std::string& key, const std::string& text);
    virtual Window* showAlertLabel(int32_t labelId, int32_t mode);
    virtual Window* showAlert(const std::string& text, int32_t mode);
    virtual Window* showConfirmLabel(int32_t labelId, const GenericFunctor& onConfirmed, int32_t mode);
    // Null for an empty text; the functor hears the window's 5600.
    virtual Window* showConfirm(const std::string& text, const GenericFunctor& onConfirmed, int32_t mode);
    virtual void onAlertShown(Window* window, bool confirm) {}
    virtual Window* showPrompt(const std::string& key, int32_t mode);
    virtual Window* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirmed, int32_t mode);
    virtual void removeAlertByName(const std::string& name);
    virtual void removeAlert(Window* window);
    virtual Window* getAlertByName(std::string_view name) const;
    // 21216 follows whether or not such an alert exists.
    virtual void closeAlertNamed(const std::string& name);
    virtual bool isAlertOpen(std::string_view name) const;
    virtual void releaseAllAlerts();
    virtual void closeAllAlerts();
    virtual bool hideLayerMessage(std::string_view text);
    virtual void hideAllLayerMessages(float seconds);
    // Null when the name is taken; added, not opened.
    virtual Window* createAlert(const std::string& name, const std::string& message, bool confirm);
    // The kind is for subclasses.
    virtual LabelBox* createLayerMessage(const std::string& text, int32_t kind);
    virtual LabelBox* showLayerMessage(const std::string& text, int32_t kind, float duration);
    virtual LabelBox* showLayerMessageDelayed(const std::string& text, int32_t kind, int32_t mode, float delay,
                                              float duration);
    virtual LabelBox* showLayerMessageWithMode(const std::string& text, int32_t kind, int32_t mode, float duration);
    // Nothing (null) while the key's interval runs, on the process clock.
    virtual LabelBox* showLayerMessageThrottled(const std::string& text, const std::string& key, int32_t kind,
                                                float interval, float duration);
    virtual LabelBox* showLayerMessageNow(const std::string& text, const std::string& key, int32_t kind,
                                          float interval, float duration);
    virtual void fadeIn(DisplayObject* object, float duration, float delay);
    // Removed from its parent and released once faded.
    virtual void fadeOut(DisplayObject* object, int32_t replace, float duration, float delay);
    virtual bool isViewerOpen() const { return false; }
    virtual void onViewerHook1(int32_t value) {}
    virtual bool showViewerItem(int32_t index) { return false; }
    virtual void onViewerHook2(int32_t value) {}
    virtual void showNextViewerItem();
    virtual void showPreviousViewerItem();
    virtual void closeViewerItem();
    virtual void onViewerItemClosed() {}
    virtual bool areFlashesVisible() const { return true; }
    virtual Fill* flash(int32_t rgb, float alpha, float fadeOutTime, float hold, float delay);
    virtual Fill* flashPulse(int32_t rgb, float alpha, float duration, float hold, float delay);
    virtual Window* showAlertText(const std::string& text, bool confirm, int32_t mode);
    virtual Window* showPromptText(const std::string& key, bool confirm, int32_t mode);
    virtual Window* findReusableAlert(bool confirm) const;

    // --- Window sounds -------------------------------------------------------------------------
    // Windows of this layer play their open sound only while no mute is held.
    bool windowSoundsEnabled() const { return windowSoundMutes <= 0; }
    void muteWindowSounds() { ++windowSoundMutes; }
    void unmuteWindowSounds() {
        if (windowSoundMutes > 0) --windowSoundMutes;
    }

    // True from the start of the destructor: windows dying with the layer
    // do not hand themselves back.
    bool isBeingDestroyed() const { return beingDestroyed_; }
    Layout* getLayerMessages() const { return layerMessages.get(); }
    const std::vector<TopmostEntry>& getTopmostObjects() const { return topmostObjects; }

    // --- Fields --------------------------------------------------------------------------------
    int32_t defaultWindowMode = 3;
    int32_t defaultMessageMode = kMessageRefreshNewest;
    // isInputBlocked while above 0; the layer never changes it.
    int32_t inputBlockCount = 0;
    TypedReference<Layout> layerMessages;
    // The layout documents of this layer (its target is the layer).
    LayoutManager* layoutManager = nullptr;
    std::vector<TopmostEntry> topmostObjects;
    bool windowClosingAllowed = true;
    TypedReference<Button> windowScreen;
    // In the order added; entries of windows that died read null.
    std::vector<TypedReference<Window>> windows;
    std::vector<TypedReference<Window>> alerts;
    std::map<std::string, std::string, std::less<>> promptTexts;
    std::map<std::string, int32_t, std::less<>> promptLabels;
    // Per key, the process clock's millisecond before which its message is
    // suppressed: 64 bits of a clock that neither saturates nor restarts.
    std::map<std::string, int64_t, std::less<>> messageThrottle;
    int32_t windowSoundMutes = 0;
    int32_t viewerIndex = -1;
    std::vector<std::string> viewerItems;
    TypedReference<DisplayObject> zoomTarget;
    TypedReference<DisplayObject> zoomControls;
    // Filled by subclasses that build a viewer; cleared on close.
    TypedReference<DisplayObject> viewerObject;
    float viewerValue1 = 0.0f;
    float viewerValue2 = 0.0f;

protected:
    // Places the window screen's background and centres it on the layer.
    void sizeWindowScreen();
    // The window's index among the layer's children, searched from the top
    // (where windows live); -1 when it is not a child.
    int32_t childIndexFromTop(const DisplayObject* child) const;
    // Fades a layer message in and out again, for showLayerMessageDelayed's
    // refresh and new-message times.
    LabelBox* showLayerMessageAt(const std::string& text, int32_t kind, int32_t mode, float delay, float duration);

private:
    bool beingDestroyed_ = false;
};

// The UI layer among the application's top layer (first) and 2D scene layer
// whose top window is open; null when neither has one.
Window* topmostApplicationWindow();

}  // namespace keld
