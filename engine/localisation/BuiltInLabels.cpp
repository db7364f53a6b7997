#include "engine/localisation/BuiltInLabels.h"

#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

struct VariantRow {
    int variant;
    int id;
    const char* key;
    const char* text;
};

// After their base rows; for 1119 and 1166 the game-pad text comes last, so
// it is the one the built-in English lookup returns.
constexpr VariantRow variantRows[] = {
    {INPUT_DEVICE_COMPUTER, 368, "LABEL_TAP_HERE", "[[MouseLeft]] Here"},
    {INPUT_DEVICE_COMPUTER, 681, "LABEL_TAP_TO_ACTIVATE", "[[MouseLeft]] to Activate"},
    {INPUT_DEVICE_COMPUTER, 736, "LABEL_TAP_AGAIN_TO_ACTIVATE", "[[MouseLeft]] again to activate"},
    {INPUT_DEVICE_COMPUTER, 749, "LABEL_TAP_AGAIN_TO_CONFIRM", "[[MouseLeft]] again to confirm"},
    {INPUT_DEVICE_COMPUTER, 1119, "MESSAGE_TAP_TO_CONTINUE", "[[MouseLeft]] to Continue."},
    {INPUT_DEVICE_GAMEPAD, 1119, "MESSAGE_TAP_TO_CONTINUE", "Press [[GenericConfirm]] to Continue."},
    {INPUT_DEVICE_COMPUTER, 1166, "MESSAGE_TAP_TO_CANCEL", "[[MouseLeft]] to Cancel."},
    {INPUT_DEVICE_GAMEPAD, 1166, "MESSAGE_TAP_TO_CANCEL", "Press [[GenericCancel]] to Cancel."},
    {INPUT_DEVICE_NOT_TOUCH, 1233, "MESSAGE_TAP_TO_COLLECT", "Collect"},
    {INPUT_DEVICE_NOT_TOUCH, 1313, "MESSAGE_TAP_FOR_INFO", "Select for info"},
};

// The generic input-action layers by number; the input code also derives each
// layer's identifier from these English names.
constexpr const char* inputActionLayers[][2] = {
    {"InputActionGroup::LAYER_GENERIC_CONFIRM", "Confirm"},
    {"InputActionGroup::LAYER_GENERIC_CANCEL", "Cancel"},
    {"InputActionGroup::LAYER_GENERIC_MENU_TRAVERSAL", "Menu Traversal"},
    {"InputActionGroup::LAYER_GENERIC_SECONDARY_MENU_TRAVERSAL", "Secondary Menu Traversal"},
    {"InputActionGroup::LAYER_GENERIC_LIST_SELECTION", "List Item Selection"},
    {"InputActionGroup::LAYER_GENERIC_UI_SCROLL", "Scroll UI"},
    {"InputActionGroup::LAYER_GENERIC_MOVE_CURSOR", "Move Cursor"},
    {"InputActionGroup::LAYER_GENERIC_MOUSE_MODE", "Mouse Mode"},
};

}  // namespace

void registerBuiltInLabels() {
    int kind = defaultInputDeviceKind();
    for (int i = 0; i < builtInLabelTextsCount; ++i) {
        const BuiltInLabelRow& row = builtInLabelTexts[i];
        registerLabel(kind, row.id, row.key, row.text);
    }
    for (int i = 0; i < builtInMessageTextsCount; ++i) {
        const BuiltInLabelRow& row = builtInMessageTexts[i];
        registerLabel(kind, row.id, row.key, row.text);
    }
    for (const VariantRow& row : variantRows) registerLabel(row.variant, row.id, row.key, row.text);
    int item = 0;
    for (const auto& layer : inputActionLayers) {
        registerGroupLabel(kind, inputActionLayerGroup, "FOR_INPUT_ACTION_LAYER", item++, layer[0], 0, "NAME", layer[1]);
    }
}

}  // namespace keld
