#pragma once
// One label's text, split for fast formatting, and the operations that build
// and fill it. Shared by plain labels and grouped labels.
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// The input device a text is written for.
enum InputDeviceKind : int {
    INPUT_DEVICE_UNDEFINED = 0,
    INPUT_DEVICE_TOUCH = 1,
    INPUT_DEVICE_GAMEPAD = 2,
    INPUT_DEVICE_COMPUTER = 3,
    INPUT_DEVICE_VR = 4,
    INPUT_DEVICE_NOT_TOUCH = 5,
};

// Most arguments one lookup fills; further conversions read as empty text.
constexpr int maxLabelArguments = 9;
// Each formatted argument is cut to this many bytes minus one.
constexpr int labelArgumentBufferSize = 2048;

struct LabelVariant;

struct LabelRecord {
    std::string key;                      // stored key; empty while never registered
    std::string text;                     // English, or the applied translation
    std::vector<std::string> pieces;      // literal text around the argument positions
    std::vector<std::string> specifiers;  // conversions of the English text, in order
    std::vector<std::string> icons;       // "[{...}]" markups of the English text, conversions as "[[k]]"
    std::vector<int> order;               // translation's argument order; empty = natural
    std::vector<LabelVariant> variants;   // texts for other input devices
};

struct LabelVariant {
    int variant = INPUT_DEVICE_UNDEFINED;
    LabelRecord record;
};

// Length in bytes of the conversion whose '%' is at `at`, or 0
// when none starts there (see the grammar in LabelRecord.cpp).
size_t specifierAt(std::string_view text, size_t at);

// Registration (order null): appends the text's conversions to `specifiers`
// and, when `icons` is given, its icon markups. Matching (order given): appends
// to `order` the index of the first untaken English specifier equal to each
// conversion of the text.
void parseSpecifiers(std::vector<std::string>& specifiers, std::vector<int>* order,
                     std::vector<std::string>* icons, std::string_view text);

// The literal pieces around the text's conversions, "%%" read as "%".
void splitAtSpecifiers(std::vector<std::string>& pieces, std::string_view text);

// Formatted arguments of one lookup, in reused fixed buffers.
struct FormattedArguments {
    int count = 0;
    int length[maxLabelArguments] = {};
    char text[maxLabelArguments][labelArgumentBufferSize];
    std::string_view at(int index) const {
        return index >= 0 && index < count ? std::string_view(text[index], size_t(length[index])) : std::string_view();
    }
};

// Takes one variadic argument per specifier, of the type its conversion asks
// for, and formats it alone. `out.count` becomes min(n, nine).
void formatLabelArguments(va_list arguments, const std::vector<std::string>& specifiers, FormattedArguments& out);

// pieces[0], argument, pieces[1], ... pieces[n] appended to `out`; argument i is
// order[i] when `useOrder` and the order is not empty.
void assembleLabelText(const FormattedArguments& arguments, int n, const std::vector<std::string>& pieces,
                       const std::vector<int>& order, bool useOrder, std::string& out);

}  // namespace keld
