#pragma once
// The sprite every widget, window, list and layout of the UI derives from.
// On top of the textured quad it keeps parts as children under integer ids
// and addresses them by id (a sprite part is re-textured or recoloured, a
// text part gets text, a button-like part passes the request on to its own
// background 1000 or label 1001), an enabled flag that can flip back after a
// while, pass-through flags and an action filter for input, a repeating
// scale pulse and the layout hooks.
//
// Its static operations read layout documents: layout values in the unit
// language of positions and sizes (LayoutValues.cpp), values that carry an
// entrance animation, nine-slice insets and aspect fitting
// (StyleValues.cpp). The child setters are in ComponentChildren.cpp.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

class Data;

// Nine-slice insets as a layout entry gives them, before the sprite holds
// them inside its size.
struct NineSliceInsets {
    float horizontalFirst = 0.0f;
    float horizontalSecond = 0.0f;
    float verticalFirst = 0.0f;
    float verticalSecond = 0.0f;
    bool any() const {
        return horizontalFirst != 0.0f || horizontalSecond != 0.0f || verticalFirst != 0.0f || verticalSecond != 0.0f;
    }
};

class UIComponent : public Sprite {
public:
    // The parts the child setters pass requests on to: the background of a
    // button, window, progress bar or label box, and the label of a label
    // button, label box or progress bar.
    static constexpr int32_t kBackgroundId = 1000;
    static constexpr int32_t kLabelId = 1001;

    // The default label font: the file the labels of the UI load (the
    // bundle holds Liberation Sans under this name).
    static constexpr std::string_view kDefaultLabelFont = "Arial.ttf";

    UIComponent();
    // Forgets the ids, then queues every child for deferred deletion.
    ~UIComponent() override;

    // Class name "UIComponent", kind code 10 and the flags' defaults; the
    // ids and pass actions are kept. Subclasses that set themselves up
    // anew call it first and then set their own name and code.
    void initComponentDefaults();

    bool isUIComponent() const override { return true; }
    // Scroll panes answer true: buttons in one pane share its pointer.
    virtual bool isScrollPane() const { return false; }
    // The button classes' is-a queries.
    virtual bool isLabelButton() const { return false; }
    virtual bool isToggleButton() const { return false; }
    virtual bool isLabelToggle() const { return false; }
    virtual bool isDropDown() const { return false; }

    // --- Layout entries (ComponentProperties.cpp) ---------------------------
    // Configures the component from one entry of a layout document: object
    // type, texture, a scene object built into it, alpha, position, size,
    // scale, pivot, rotation, colour, anchoring, "type" "sprite". Only the
    // keys present change anything (scale y is always written). None of the
    // bases' attribute keys are read. Widgets override it and run it first.
    void setProperties(const Data& entry) override;
    // The display list's attribute hook is this same reading for components.
    void applyAttributes(const Data& node) final { setProperties(node); }
    // The sprite's dispatch (drag, children, handlers), but consumed (false)
    // whatever it answered when the action filter blocks the event.
    bool dispatchInput(InputEvent& event) override;
    // A focus manager's confirm: on a component shown on screen and enabled,
    // FOCUS_CONFIRMED on itself and the answer passFocusConfirm (false: the
    // confirm was taken); otherwise true, nothing dispatched.
    bool activateFocus() override;

    // --- Input pass-through -----------------------------------------------
    virtual void setInputPassThrough(bool on);
    // passFocusConfirm and the four pass flags at once.
    virtual void setPassThrough(bool on);

    // --- Layout -------------------------------------------------------------
    // Arranges the children after a change of size or content; empty here.
    virtual void layout() {}
    virtual void refreshLayout();

    // --- The action filter --------------------------------------------------
    // With filtersActions: true for a key or pad button event or a named
    // action whose action name is not in passActions. Pointer events never.
    virtual bool blocksInput(const InputEvent& event) const;

    // --- Enabling -------------------------------------------------------------
    virtual bool isEnabled() const { return enabled; }
    virtual void enable(float delay = 0.0f);
    virtual void disable(float delay = 0.0f);
    // Takes the value now; with a delay above 0 it flips back after that
    // many seconds. A pending flip is cancelled by every call.
    virtual void setEnabled(bool value, float delay = 0.0f);
    virtual void toggleEnabled();

    // --- Size and parts by id ----------------------------------------------------
    // Sets the size (dimensions marked changed), then layout.
    virtual void setSize(float newWidth, float newHeight);
    virtual void setChildSize(int32_t id, float newWidth, float newHeight);
    // The texture at its natural size, then a width (height) above 0: one
    // below 1 scales the natural size, any other replaces it.
    virtual void setChildImage(int32_t id, const std::string& textureName, float newWidth, float newHeight);
    // The texture at its natural size, scaled by each factor above 0.
    virtual void setChildImageScaled(int32_t id, const std::string& textureName, float factorX, float factorY);
    // A sprite part textured (white, alpha kept) at the size (0: natural),
    // showing the region from (regionX, regionY) when either is not 0.
    virtual void setChildTexture(int32_t id, const std::string& textureName, float newWidth, float newHeight,
                                 float regionX, float regionY);
    // A sprite part as a flat rectangle of the colour (0xRRGGBB, alpha kept).
    virtual void setChildColor(int32_t id, int32_t rgb, float newWidth, float newHeight);
    // setChildColor, then the alpha on the part (a button-like part's
    // background).
    virtual void setChildColorAlpha(int32_t id, int32_t rgb, float newAlpha, float newWidth, float newHeight);
    // A sprite part textured with a frame grid (one frame below 2 frames).
    virtual void setChildTextureFrames(int32_t id, const std::string& textureName, int32_t frameCount, int32_t rows,
                                       int32_t columns, int32_t frameWidth, int32_t frameHeight);
    // Runs at the end of setChildTexture, setChildColor and
    // setChildTextureFrames, whether or not a part has the id.
    virtual void onChildChanged(int32_t id) {}
    // A text field part: the font (size 1 or more) or style (size below 1)
    // when named, the text, the colour when 0 or more; then layout. A label
    // button or label box part gets the call for its label 1001.
    virtual void setChildText(int32_t id, const std::string& text, const std::string& fontOrStyle, int32_t size,
                              int32_t rgb);
    // As setChildText with the localised text of the label id.
    virtual void setChildLabel(int32_t id, int32_t labelId, const std::string& fontOrStyle, int32_t size, int32_t rgb);
    // Destroyed (deferred) or only taken off its parent; the id forgotten.
    virtual void removeChildWithId(int32_t id, bool destroy);
    // Added on top and recorded under the id; an earlier part under the id
    // stays a child, no longer reachable by id.
    virtual void addChildWithId(int32_t id, DisplayObject* child);
    // The part recorded under the id (not the serial id the display list's
    // look-up compares); null for an unknown id or a part deleted since.
    DisplayObject* getChildById(int32_t id) const override;

    // --- Pulse ----------------------------------------------------------------------
    virtual bool isPulsing() const { return pulsing; }
    // Grows the scale from its base by the factor, again and again from the
    // base, on the global animator. Nothing while a pulse runs.
    virtual void startPulse(int32_t easing, float factor, float duration, float delay);
    // Back to the base scale in 0.1 s; nothing without a pulse.
    virtual void stopPulse();

    // --- Typed properties -----------------------------------------------------
    // The float property's value; a missing one is created with the default.
    virtual float getFloatPropertyOr(std::string_view name, float fallback);
    // A builder made the child for this component; empty here.
    virtual void onChildBuilt(DisplayObject* child) {}

    // --- Layout documents (LayoutValues.cpp, StyleValues.cpp) --------------------
    // A layout text for a value kind (LayoutValueKind): x, y, width and height
    // in layout units against the UI bounds, the screen or the parent, with
    // inset offsets and comma terms; the other kinds as a plain number.
    // Never NaN or infinite. `component` gives the parent for "p".
    static float evaluateLayoutValue(int32_t kind, std::string_view text, const DisplayObject* component);
    // "final", "final{start" or "final{parameters{start": the final value,
    // and with an object a stored show transition of the property from the
    // start value (replacing the object's one of that kind). Kind 8 takes
    // the address of the int32 object type. Installed as the display list's
    // readAnimatedValue.
    static float readAnimatedValue(int32_t kind, std::string_view text, DisplayObject* object, float* property);
    // An easing code from its name ("boo" 17) or number (0-21; others 2).
    static int32_t easingFromName(std::string_view text);
    // The insets of the texts of "9h" and "9v": a value strictly between 0
    // and 1 is a share of the width (height).
    static NineSliceInsets readNineSliceInsets(std::string_view horizontal, std::string_view vertical, float width,
                                               float height);
    // The entry's "9h" + suffix and "9v" + suffix on the sprite's nine-slice
    // grid; true when some inset is not 0.
    static bool readNineSlice(Sprite* component, const Data& entry, std::string_view suffix);
    // The entry's "texture" keys on a part: the frame size, rows, columns and
    // frames ("anim" non-zero: two frames side by side at the texture's own
    // size), "texture_tile" and the nine-slice insets (ComponentProperties.cpp).
    static void readPartTexture(Sprite* part, const Data& entry);
    // Refits the size to the aspect of (oldWidth, oldHeight): fill covers the
    // box, fit stays inside it. True when the size changed.
    static bool fitAspect(DisplayObject* component, bool fill, float oldWidth, float oldHeight);
    // The UI bounds' size in layout units (the stage without bounds).
    static Vector2 layoutBoundsSize();

    // --- Fields ----------------------------------------------------------------------
    bool enabled = true;
    bool pulsing = false;
    bool filtersActions = false;
    bool passFocusConfirm = true;
    // Events the subclasses handled still reach what lies behind, by kind.
    bool passDrag = false;
    bool passPress = false;
    bool passRelease = false;
    bool passTap = false;
    float pulseBaseScaleX = 1.0f;
    float pulseBaseScaleY = 1.0f;
    // Action names the filter lets through.
    std::set<std::string, std::less<>> passActions;
    // Parts by id, held weakly: the display list owns them.
    std::map<int32_t, TypedReference<DisplayObject>> childrenById;

    // "rx" and "ry" of a layout entry: a share of the size from 0 to 1, else
    // units.
    void applyPivotEntry(const Data& entry);

private:
    // The part under the id and how the setters treat its class.
    enum class PartKind { None, Sprite, TextField, Button, LabelHolder, Other };
    PartKind partKind(DisplayObject* child) const;
    // A button-like part as a component, to pass a request on to.
    static UIComponent* asComponent(DisplayObject* child);
};

}  // namespace keld
