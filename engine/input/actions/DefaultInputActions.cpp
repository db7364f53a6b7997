#include "engine/input/actions/DefaultInputActions.h"

#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld {

namespace {

enum Labels : int { kPlain, kGrouped, kComposed };

struct ActionRow {
    int layer;
    const char* name;
    int key;
    int padButton;
    int menuFlag;
    int labelKind;
    int label;
    int second;  // group of a grouped label, second label of a composed one
    int extraPad;
    bool wheel;
    bool remappable;
};

constexpr int kNone = -1;
constexpr int kKeyH = kKeyA + ('H' - 'A');
constexpr int kLayerGroup = 106;

// Layer by layer, in registration order.
constexpr ActionRow kRows[] = {
    {0, "GenericConfirm", kKeySpace, kPadA, 1, kPlain, 0, kNone, kNone, false, true},
    {1, "GenericCancel", kKeyEscape, kPadB, 1, kPlain, 1, kNone, kNone, false, true},
    {2, "GenericPrimaryMenuMove", kKeySetWasd, kPadSetDpad, 1, kGrouped, 2, kLayerGroup, kPadLeftStick, false, true},
    {3, "GenericSecondaryMenuPrev", kNone, kPadLeftShoulder, 1, kComposed, 356, 8, kNone, false, true},
    {3, "GenericSecondaryMenuNext", kKeyTab, kPadRightShoulder, 1, kComposed, 356, 7, kNone, false, true},
    {5, "GenericUIScroll", kKeySetArrows, kPadRightStick, 0, kComposed, 1094, 663, kNone, true, true},
    {8, "Move", kKeySetWasd, kPadLeftStick, 0, kPlain, kNone, kNone, kNone, false, false},
    {8, "Look", kNone, kPadRightStick, 0, kPlain, kNone, kNone, kNone, false, false},
    {8, "Map", kKeyTab, kPadLeftTrigger, 1, kPlain, kNone, kNone, kNone, false, true},
    {8, "Razure", kKeyH, kPadRightTrigger, 1, kPlain, kNone, kNone, kNone, false, true},
    {8, "Interact", kKeySpace, kPadA, 0, kPlain, kNone, kNone, kNone, false, true},
    {8, "Run/Dash", kKeyShift, kPadB, 0, kPlain, kNone, kNone, kNone, false, true},
    {8, "Start Battle", kNone, kPadX, 1, kPlain, kNone, kNone, kNone, false, true},
    {8, "Quick Turn", kNone, kPadDpadDown, 0, kPlain, kNone, kNone, kNone, false, true},
    {8, "Pause", kKeyEscape, kPadStart, 0, kPlain, kNone, kNone, kNone, false, false},
    {9, "Attack", kNone, kPadRightShoulder, 0, kPlain, kNone, kNone, kNone, false, true},
    {9, "Block", kNone, kPadLeftShoulder, 0, kPlain, kNone, kNone, kNone, false, true},
    {9, "Heavy Attack", kNone, kPadA, 0, kPlain, kNone, kNone, kNone, false, true},
    {9, "Abilities", kNone, kPadX, 0, kPlain, kNone, kNone, kNone, false, true},
    {9, "Swap Weapon", kNone, kPadY, 0, kPlain, kNone, kNone, kNone, false, true},
    {9, "Unit", kNone, kPadRightTrigger, 1, kPlain, kNone, kNone, kNone, false, true},
    {9, "Research", kNone, kPadLeftTrigger, 1, kPlain, kNone, kNone, kNone, false, true},
    {9, "Quick Build1", kNone, kPadDpadUp, 1, kPlain, kNone, kNone, kNone, false, true},
    {9, "Quick Build2", kNone, kPadDpadRight, 1, kPlain, kNone, kNone, kNone, false, true},
    {9, "Quick Build3", kNone, kPadDpadLeft, 1, kPlain, kNone, kNone, kNone, false, true},
};

}  // namespace

void registerDefaultInputActions() {
    ActionLayer* layer = nullptr;
    for (const ActionRow& row : kRows) {
        if (!layer || layer->id() != row.layer) {
            // The base layer is the game's own: widgets never acquire it.
            layer = new ActionLayer(row.layer, row.layer != kBaseActionLayer);
            registerActionLayer(row.layer, layer);
        }
        InputAction* action = layer->addAction(row.name, row.key, row.padButton, row.menuFlag);
        if (row.labelKind == kGrouped) action->setLabel(row.label, row.second);
        if (row.labelKind == kComposed) action->setComposedLabel(row.label, row.second);
        if (row.labelKind == kPlain && row.label != kNone) action->setLabel(row.label);
        action->addBindings(kNone, row.extraPad);
        if (row.wheel) action->bindMouseWheel();
        action->remappable = row.remappable ? 1 : 0;
    }
    postProcessInputActions();
}

}  // namespace keld
