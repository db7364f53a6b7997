#include "engine/localisation/GroupLabels.h"

#include "engine/core/string/Strings.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationState.h"

namespace keld {

std::string makeGroupLabelKey(int variant, std::string_view groupName, std::string_view itemName,
                              std::string_view slotName) {
    std::string key;
    if (variant != defaultInputDeviceKind()) key = inputDeviceKeyPrefix(variant);
    key += normalizeLabelKey(groupName);
    key += ':';
    key += normalizeLabelKey(itemName);
    key += ':';
    key += normalizeLabelKey(slotName);
    return key;
}

void registerGroupLabel(int variant, int group, std::string_view groupName, int item, std::string_view itemName,
                        int slot, std::string_view slotName, const char* text) {
    LocalisationState& state = localisationState();
    if (state.capturing) {
        if (group == state.capturedGroup && item == state.capturedItem && slot == state.capturedSlot) {
            state.capturedText = text ? text : "";
        }
        return;
    }
    if (slot < 0 || slot >= groupLabelSlots) return;
    GroupLabelItem& entry = state.groups[group][item];
    entry.group = group;
    entry.item = item;
    LabelRecord& base = entry.slots[slot];
    bool isBase = variant == INPUT_DEVICE_UNDEFINED || variant == defaultInputDeviceKind();
    fillLabelRecord(isBase ? base : variantRecord(base, variant),
                    makeGroupLabelKey(variant, groupName, itemName, slotName), text);
}

GroupLabelItem* findGroupLabelItem(int group, int item) {
    LocalisationState& state = localisationState();
    auto groupAt = state.groups.find(group);
    if (groupAt == state.groups.end()) return nullptr;
    auto itemAt = groupAt->second.find(item);
    return itemAt == groupAt->second.end() ? nullptr : &itemAt->second;
}

std::string getGroupLabelV(int group, int item, int slot, va_list arguments) {
    GroupLabelItem* entry = findGroupLabelItem(group, item);
    if (!entry || slot < 0 || slot >= groupLabelSlots) return std::string();
    const LabelRecord& record = selectLabelVariant(entry->slots[slot]);
    if (record.key.empty()) return std::string();
    std::string out;
    formatLabelRecord(record, arguments, out);
    return out;
}

std::string getGroupLabel(int group, int item, int slot, ...) {
    va_list arguments;
    va_start(arguments, slot);
    std::string text = getGroupLabelV(group, item, slot, arguments);
    va_end(arguments);
    return text;
}

std::string getDefaultGroupLabel(int group, int item, int slot, ...) {
    va_list arguments;
    va_start(arguments, slot);
    std::string text = captureDefaultText(-1, group, item, slot, arguments);
    va_end(arguments);
    return text;
}

}  // namespace keld
