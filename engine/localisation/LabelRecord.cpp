#include "engine/localisation/LabelRecord.h"

#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace keld {

namespace {

// A conversion is at most this long, '%' included.
constexpr size_t maxSpecifierLength = 8;

bool isConversion(char c) { return c != 0 && std::strchr("AEFGXacdefginopsux", c) != nullptr; }

// The run of '%' starting at `at`.
size_t percentRun(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] == '%') ++end;
    return end - at;
}

// Calls `found(start, length)` for every conversion of the text, in order.
template <typename Found>
void forEachSpecifier(std::string_view text, Found&& found) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '%') {
            ++at;
            continue;
        }
        size_t run = percentRun(text, at);
        size_t last = at + run - 1;
        if (run % 2 == 1) {
            size_t length = specifierAt(text, last);
            if (length > 0) {
                found(last, length);
                at = last + length;
                continue;
            }
        }
        at += run;
    }
}

void appendPiece(std::vector<std::string>& pieces, std::string_view piece) {
    pieces.push_back(piece.find("%%") == std::string_view::npos ? std::string(piece) : replaceAll("%%", "%", piece));
}

// True when snprintf can format the conversion with exactly one argument of
// the type its conversion names: no '*' widths, no positional '$', no wide or
// long-double modifiers.
bool formatsOneArgument(std::string_view conversionText) {
    char conversion = conversionText.back();
    for (size_t i = 1; i + 1 < conversionText.size(); ++i) {
        char c = conversionText[i];
        bool digitOrFlag = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || c == '#' || c == '.';
        bool length = c == 'h' || c == 'l' || c == 'j' || c == 'z' || c == 't';
        if (!digitOrFlag && !length) return false;
        if (length && (conversion == 's' || conversion == 'c')) return false;
    }
    return true;
}

void store(FormattedArguments& out, int index, int written) {
    if (written < 0) written = 0;
    if (written > labelArgumentBufferSize - 1) written = labelArgumentBufferSize - 1;
    out.length[index] = written;
}

}  // namespace

// A conversion starts at a '%' ending an odd run of '%' that is followed by
// another character, and runs to its first conversion character, at most eight
// bytes in all. A '%' before the conversion character ends it early, also in
// the ninth place (the eight bytes before it are the conversion). One that
// reaches the end of the text or grows too long is literal text.
size_t specifierAt(std::string_view text, size_t at) {
    if (at >= text.size() || text[at] != '%') return 0;
    for (size_t end = at + 1; end < text.size() && end - at <= maxSpecifierLength; ++end) {
        char c = text[end];
        if (c == '%') return end - at > 1 ? end - at : 0;
        if (isConversion(c)) return end - at < maxSpecifierLength ? end - at + 1 : 0;
    }
    return 0;
}

void parseSpecifiers(std::vector<std::string>& specifiers, std::vector<int>* order, std::vector<std::string>* icons,
                     std::string_view text) {
    std::vector<bool> taken(order ? specifiers.size() : 0, false);
    size_t specifiersBefore = 0;  // found so far, for the markers inside an icon
    size_t iconSearch = 0;
    auto copyIconsUpTo = [&](size_t limit) {
        while (icons) {
            size_t open = text.find("[{", iconSearch);
            if (open == std::string_view::npos || open >= limit) return;
            size_t close = text.find('}', open + 2);
            size_t end = close == std::string_view::npos ? text.size() : std::min(close + 2, text.size());
            std::string_view markup = text.substr(open, end - open);
            std::string copy;
            size_t copied = 0;
            size_t marker = specifiersBefore;
            forEachSpecifier(markup, [&](size_t start, size_t length) {
                copy.append(markup.substr(copied, start - copied));
                copy += "[[" + std::to_string(marker++) + "]]";
                copied = start + length;
            });
            copy.append(markup.substr(copied));
            icons->push_back(std::move(copy));
            iconSearch = open + 2;
        }
    };
    forEachSpecifier(text, [&](size_t start, size_t length) {
        copyIconsUpTo(start);
        std::string_view conversionText = text.substr(start, length);
        if (!order) {
            specifiers.emplace_back(conversionText);
        } else {
            for (size_t i = 0; i < specifiers.size(); ++i) {
                if (!taken[i] && specifiers[i] == conversionText) {
                    taken[i] = true;
                    order->push_back(int(i));
                    break;
                }
            }
        }
        ++specifiersBefore;
    });
    copyIconsUpTo(text.size());
}

void splitAtSpecifiers(std::vector<std::string>& pieces, std::string_view text) {
    pieces.clear();
    size_t cut = 0;
    forEachSpecifier(text, [&](size_t start, size_t length) {
        appendPiece(pieces, text.substr(cut, start - cut));
        cut = start + length;
    });
    appendPiece(pieces, text.substr(cut));
}

void formatLabelArguments(va_list arguments, const std::vector<std::string>& specifiers, FormattedArguments& out) {
    int n = specifiers.size() < size_t(maxLabelArguments) ? int(specifiers.size()) : maxLabelArguments;
    out.count = n;
    if (n == 0) return;
    // Only floating-point conversions depend on the locale.
    std::optional<ScopedClassicLocale> classic;
    for (int i = 0; i < n; ++i) {
        const std::string& conversionText = specifiers[i];
        char* buffer = out.text[i];
        buffer[0] = 0;
        out.length[i] = 0;
        char conversion = conversionText.empty() ? 0 : conversionText.back();
        char lower = (conversion >= 'A' && conversion <= 'Z') ? char(conversion - 'A' + 'a') : conversion;
        bool safe = !conversionText.empty() && formatsOneArgument(conversionText);
        switch (lower) {
        case 's': {
            const char* value = va_arg(arguments, const char*);
            if (!safe || !value) break;
            if (conversionText.size() == 2) {  // plain "%s": a copy
                size_t length = strnlen(value, labelArgumentBufferSize - 1);
                std::memcpy(buffer, value, length);
                buffer[length] = 0;
                out.length[i] = int(length);
            } else {
                store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
            }
            break;
        }
        case 'p': {
            void* value = va_arg(arguments, void*);
            if (safe) store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
            break;
        }
        case 'a': case 'e': case 'f': case 'g': {
            double value = va_arg(arguments, double);
            if (safe && !classic) classic.emplace();
            if (safe) store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
            break;
        }
        case 'c': {
            int value = va_arg(arguments, int);
            if (safe) store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
            break;
        }
        case 'n':
            (void)va_arg(arguments, void*);  // never written through
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': {
            char before = conversionText.size() >= 2 ? conversionText[conversionText.size() - 2] : 0;
            if (before == 'j' || before == 'l' || before == 't' || before == 'z') {
                long long value = va_arg(arguments, long long);
                if (safe) store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
            } else {
                int value = va_arg(arguments, int);
                if (safe && conversionText == "%d") {  // the common counter: no printf needed
                    auto result = std::to_chars(buffer, buffer + labelArgumentBufferSize - 1, value);
                    *result.ptr = 0;
                    out.length[i] = int(result.ptr - buffer);
                } else if (safe) {
                    store(out, i, std::snprintf(buffer, labelArgumentBufferSize, conversionText.c_str(), value));
                }
            }
            break;
        }
        default:
            break;  // ended early by a '%': takes no argument, shows nothing
        }
    }
}

void assembleLabelText(const FormattedArguments& arguments, int n, const std::vector<std::string>& pieces,
                       const std::vector<int>& order, bool useOrder, std::string& out) {
    bool reorder = useOrder && !order.empty();
    for (int i = 0; i < n; ++i) {
        if (size_t(i) < pieces.size()) out += pieces[size_t(i)];
        int k = reorder ? (size_t(i) < order.size() ? order[size_t(i)] : 0) : i;
        out.append(arguments.at(k));
    }
    if (size_t(n) < pieces.size()) out += pieces[size_t(n)];
}

}  // namespace keld
