#pragma once
// The built-in English vocabulary: labels 0-1468, their input-device variants
// and the names of the generic input-action layers (group 106).
namespace keld {

struct BuiltInLabelRow {
    int id;
    const char* key;
    const char* text;
};

// Ids 0-1106 (LABEL_) and 1107-1468 (MESSAGE_, CONFIRM_, MULTIPLAYER_,
// SERVER_, ERROR); 237 is not among them.
extern const BuiltInLabelRow builtInLabelTexts[];
extern const int builtInLabelTextsCount;
extern const BuiltInLabelRow builtInMessageTexts[];
extern const int builtInMessageTextsCount;

constexpr int builtInLabelCount = 1469;
constexpr int currencySymbolsLabel = 237;
constexpr int inputActionLayerGroup = 106;

// Registers every built-in text, variant and grouped label; nothing else.
// Runs at start-up, on every language switch and in capture mode.
void registerBuiltInLabels();

}  // namespace keld
