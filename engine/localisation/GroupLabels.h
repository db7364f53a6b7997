#pragma once
// Grouped labels: texts addressed by group, item and slot (0-14) instead of one
// id, translated and looked up like plain labels.
#include "engine/localisation/LabelRecord.h"

#include <string>
#include <string_view>

namespace keld {

constexpr int groupLabelSlots = 15;

struct GroupLabelItem {
    int group = -1;
    int item = -1;
    LabelRecord slots[groupLabelSlots];
};

void registerGroupLabel(int variant, int group, std::string_view groupName, int item, std::string_view itemName,
                        int slot, std::string_view slotName, const char* text);

// The slot's text for the current language and input device; empty when the
// group, item or slot holds none.
std::string getGroupLabel(int group, int item, int slot, ...);
std::string getGroupLabelV(int group, int item, int slot, va_list arguments);

// The built-in English text of a slot, formatted.
std::string getDefaultGroupLabel(int group, int item, int slot, ...);

// variant prefix + normalised group, item and slot names joined by ":".
std::string makeGroupLabelKey(int variant, std::string_view groupName, std::string_view itemName,
                              std::string_view slotName);

// The stored item, or null.
GroupLabelItem* findGroupLabelItem(int group, int item);

}  // namespace keld
