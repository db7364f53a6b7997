#pragma once
// The label registry: every user-visible text by numeric id (0-9999), with its
// key for the translation tables, printf-style arguments, the argument order of
// the current translation and texts for other input devices. Game thread only.
#include "engine/localisation/LabelRecord.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// Ids of this value and above are never stored and read as "?".
constexpr int maxLabelId = 10000;

// Stores (or replaces) the text of a label for an input device. Kind 0 and the
// default kind set the base text; other kinds set a variant.
void registerLabel(int variant, int id, const char* key, const char* text);

// The label's text for the current language and input device, formatted with
// printf-style arguments; "?" for an id that holds no text.
std::string getLabel(int id, ...);
std::string getLabelV(int id, va_list arguments);
// As getLabel, into a string the caller keeps: no allocation once it is large
// enough. For texts shown every frame.
void getLabelInto(std::string& out, int id, ...);
void getLabelIntoV(std::string& out, int id, va_list arguments);

// The built-in English text of a label, formatted, whatever the language and
// input device (the last registration of the id in the built-in pass).
std::string getDefaultLabel(int id, ...);

// Shows the label's text in an alert; an empty text shows nothing.
void showLabelMessage(int id, ...);

// a, c, one blank, b.
std::string joinWithSpace(const std::string& a, const std::string& b, const std::string& c);

// The record to show for the current input device: the base record or one of
// its variants.
const LabelRecord& selectLabelVariant(const LabelRecord& record);

// The input-device kind the built-in texts are registered under.
int defaultInputDeviceKind();

// The stored key: the variant's prefix (kinds 1-5 other than the default kind)
// and the normalised key.
std::string makeLabelKey(int variant, std::string_view key);
// "input_device_touch:" and the like; empty for kinds without a prefix.
std::string_view inputDeviceKeyPrefix(int variant);

// The stored record of an id, or null (translation tables, tests).
LabelRecord* findLabelRecord(int id);
// Number of records in the label store (0 before start-up).
int labelStoreSize();
// Makes the store at least `size` records long.
void growLabelStore(int size);

// Names a text: a plain label (item and slot -1) or a grouped label (both set).
struct LabelRef {
    int labelId = -1;
    int item = -1;
    int slot = -1;
    uint8_t argumentCount = 0;
    int arguments[3] = {0, 0, 0};

    std::string text() const;
};

// Outside text (player and device names, anything from peers or the cloud)
// made safe to pass as a label argument: it cannot open input tokens or
// rich-text markup, since '[' and ']' become '(' and ')'.
std::string escapeLabelArgument(std::string_view text);

}  // namespace keld
