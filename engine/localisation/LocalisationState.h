#pragma once
// Module state shared by the localisation's source files; not for other modules.
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/LabelRecord.h"

#include <map>
#include <string>
#include <vector>

namespace keld {

class Text;

struct LocalisationState {
    std::vector<LabelRecord> store;
    std::map<int, std::map<int, GroupLabelItem>> groups;
    // Capture mode of getDefaultLabel and getDefaultGroupLabel.
    bool capturing = false;
    int capturedId = -1;
    int capturedGroup = -1;
    int capturedItem = -1;
    int capturedSlot = -1;
    std::string capturedText;
    // Set after the first registration pass: later passes keep specifiers and icons.
    bool specifiersFrozen = false;
    int defaultKind = -1;  // not asked yet
    int currentLanguage = -1;
    std::vector<std::string> tableQueue;
    Text* text = nullptr;
};

LocalisationState& localisationState();

// Sets key and text of a record that is being registered, clears its order and
// rebuilds its pieces (and, before the freeze, its specifiers and icons).
void fillLabelRecord(LabelRecord& record, std::string key, const char* text);

// The record for a variant kind inside a base record, appended when missing.
LabelRecord& variantRecord(LabelRecord& base, int variant);

// Formats, assembles and expands the text of an already selected record.
void formatLabelRecord(const LabelRecord& record, va_list arguments, std::string& out);

// Runs the built-in pass in capture mode and formats the captured text.
std::string captureDefaultText(int id, int group, int item, int slot, va_list arguments);

}  // namespace keld
