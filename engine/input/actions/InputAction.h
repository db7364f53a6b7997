#pragma once
// One named, remappable command of the game ("GenericConfirm", "Move") in a
// numbered action layer: its key, pad and mouse bindings, the binding tests
// the input-action controller runs against each frame's records, whether and
// through which device it is held, its display name and its glyph records.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/input/actions/InputGlyph.h"
#include "engine/localisation/Labels.h"

namespace keld {

struct InputEvent;

// Seed of every input-name hash (action names, layer key names).
inline constexpr uint32_t kInputNameHashSeed = 222;

// Registration codes that stand for a whole up, down, left, right set.
inline constexpr int kKeySetWasd = 104;
inline constexpr int kKeySetArrows = 105;
inline constexpr int kKeySetPlusMinus = 106;
inline constexpr int kPadSetDpad = 19;

// Mouse binding kinds (mouseKind); -1 is no mouse binding.
inline constexpr int kMouseBindTap = 0;
inline constexpr int kMouseBindAny = 1;
inline constexpr int kMouseBindDrag = 2;
inline constexpr int kMouseBindWheelUp = 3;
inline constexpr int kMouseBindWheelDown = 4;
inline constexpr int kMouseBindWheel = 5;
inline constexpr int kMouseBindClick = 6;
inline constexpr int kMouseBindKindMax = 6;
// Mouse buttons of a binding: the pointer's slots, or -1 for any.
inline constexpr int kMouseBindButtonMax = 63;

// Layer ids shared with the controller and the widgets that acquire layers.
inline constexpr int kGlobalActionLayer = -1;
inline constexpr int kMouseModeActionLayer = 7;
inline constexpr int kBaseActionLayer = 8;

// Directions of the direction arrays.
enum ActionDirection : int { kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3 };

class InputAction : public ReferenceObject {
public:
    InputAction();
    ~InputAction() override;

    // Sets the name, layer, labels, primary bindings and menu flag, then the
    // configuration key and hash, and resolves the set codes (104-106 keys,
    // 19 pad) into direction arrays; sticks (8, 9) make it directional.
    void configure(std::string_view name, int layer, int labelGroup, int labelId, int key, int padButton,
                   int menuFlag);

    void setLabel(int labelId, int labelGroup = -1);
    void setComposedLabel(int labelId, int secondLabelId, int labelGroup = -1);
    // Any wheel movement (mouse button 2, kind 5).
    void bindMouseWheel();
    // Each non-negative argument joins the extra keys or extra pad buttons.
    void addBindings(int extraKey, int extraPadButton);
    // The current bindings become the defaults.
    void storeDefaults();

    // --- Binding tests ----------------------------------------------------
    // Inline: the frame matcher asks every stacked action for every record.
    bool isKeyBound(int code) const {
        if (code < 0) return false;
        if (code == key || (!extraKeys.empty() && extraKeys.count(code) != 0)) return true;
        return directional && inDirections(keyDirections, code);
    }
    bool isPadButtonBound(int button) const {
        // While pad navigation hides the cursor, the mouse-mode click must
        // not take the pad's buttons from the focused widget.
        if (layer == kMouseModeActionLayer && isClickHeldOffByNavigation()) return false;
        if (button < 0) return false;
        if (button == padButton || (!extraPadButtons.empty() && extraPadButtons.count(button) != 0)) return true;
        return directional && inDirections(padDirections, button);
    }
    bool matchesPointerEvent(const InputEvent& event) const {
        // Most actions have no mouse binding.
        return mouseKind >= 0 && mouseKind <= kMouseBindKindMax && matchesPointerKind(event);
    }
    // Whether an action of a higher layer takes this held action's binding over.
    bool padConflictsWith(const InputAction& higher) const;
    bool keyConflictsWith(const InputAction& higher) const;

    bool isActive() const { return active; }
    // At most one device flag: the first true of byPad, byKey, byMouse.
    void setActive(bool on, bool byPad, bool byKey, bool byMouse);

    // The pair scaled by its length raised to curveExponent, per axis scale
    // and multiplier.
    Vector2 applyResponseCurve(float x, float y) const;

    bool hasPadBinding() const;
    bool hasKeyBinding() const;
    bool hasMouseBinding() const;
    bool hasAnyBinding() const;
    bool hasBindingForCurrentDevice() const;

    // The localised name; deviceVariant asks a grouped label's device slot.
    std::string getDisplayName(bool deviceVariant = false) const;

    // Actions created so far.
    static int32_t createdCount();

    std::string name;
    LabelRef labelRef;
    int32_t labelId = -1;
    int32_t labelGroup = -1;
    int32_t secondLabelId = -1;
    int32_t labelArgument = -1;
    int32_t key = -1;
    int32_t padButton = -1;
    int32_t mouseButton = -1;
    int32_t mouseKind = -1;
    int32_t layer = -1;
    std::set<int32_t> extraKeys;
    std::set<int32_t> extraPadButtons;
    std::array<int32_t, 4> padDirections{-1, -1, -1, -1};
    std::array<int32_t, 4> keyDirections{-1, -1, -1, -1};
    uint8_t menuFlag = 1;
    uint8_t directional = 0;
    uint8_t remappable = 1;
    uint32_t hash = 0;
    int32_t serial = 0;
    std::string configKey;
    // The root of the saved-binding variables: configKey, or configKey and
    // "." + layer when another action's variables took configKey first.
    std::string savedKey;
    uint8_t freezesPointer = 0;
    uint8_t active = 0;
    uint8_t activeByPad = 0;
    uint8_t activeByKey = 0;
    uint8_t activeByMouse = 0;
    uint8_t suppressed = 0;
    float valueX = 0.0f;
    float valueY = 0.0f;
    std::string customPadIcon;
    float curveScaleX = 1.0f;
    float curveScaleY = 1.0f;
    float curveExponent = 1.0f;
    float curveMultiplier = 1.0f;
    int32_t defaultKey = -1;
    int32_t defaultPadButton = -1;
    int32_t defaultMouseButton = -1;
    int32_t defaultMouseKind = -1;
    std::array<int32_t, 4> defaultPadDirections{-1, -1, -1, -1};
    std::array<int32_t, 4> defaultKeyDirections{-1, -1, -1, -1};
    InputGlyph keyGlyph;
    InputGlyph mouseGlyph;
    InputGlyph padGlyph;

private:
    static bool inDirections(const std::array<int32_t, 4>& set, int value) {
        return set[0] == value || set[1] == value || set[2] == value || set[3] == value;
    }
    // matchesPointerEvent for a known kind.
    bool matchesPointerKind(const InputEvent& event) const;
    // The mouse-mode click while focus navigation hides the cursor.
    bool isClickHeldOffByNavigation() const;
};

// "legacy_" and the pad button's name; "legacy_" alone outside 0-17.
std::string legacyInputName(int button);
bool isLegacyInputName(std::string_view name);
// The first pad button whose name follows "legacy_"; -1 otherwise.
int legacyButtonIndex(std::string_view name);
// The hash of action names and layer key names.
uint32_t hashInputName(std::string_view name);

}  // namespace keld
