#include "engine/display/text/RichTextParser.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string/TextParse.h"

namespace keld {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The number after the first `sign`, or nothing (false) when the sign is
// absent. An empty rest reads as "no number" (0 with `present` false).
bool numberAfter(std::string_view value, char sign, bool& present, float& number) {
    const size_t at = value.find(sign);
    if (at == std::string_view::npos) return false;
    const std::string_view rest = value.substr(at + 1);
    present = !rest.empty();
    number = present ? toFloat(rest) : 0.0f;
    return true;
}

}  // namespace

size_t RichTextParser::fieldEnd(std::string_view markup, size_t from, std::string_view close) {
    for (size_t p = from; p < markup.size(); ++p) {
        if (markup[p] == ':') return p;
        if (!close.empty() && markup.compare(p, close.size(), close) == 0) return p;
    }
    return markup.size();
}

bool RichTextParser::readNumber(std::string_view value, float lineHeight, float& out) {
    float result;
    if (startsWith(value, "auto")) {
        result = lineHeight;
        bool present = false;
        float number = 0.0f;
        if (numberAfter(value, '+', present, number)) {
            if (present) result = lineHeight + number;
        } else if (numberAfter(value, '*', present, number)) {
            if (present) result = lineHeight * number;
        } else if (numberAfter(value, '-', present, number)) {
            if (present) result = lineHeight - number;
        }
    } else {
        result = toFloat(value);
    }
    // Markup may come from outside: an infinity or NaN would spread through
    // the layout.
    if (!std::isfinite(result)) return false;
    out = result;
    return true;
}

int32_t RichTextParser::readColor(std::string_view value) {
    if (startsWith(value, "0x") || startsWith(value, "0X")) value.remove_prefix(2);
    return int32_t(parseHex(value.data(), value.size()) & 0xFFFFFFu);
}

int32_t RichTextParser::readCopyCount(std::string_view value, int32_t maxCopies) {
    return std::clamp(parseDecimalInt(value.data(), value.size()), 0, maxCopies);
}

int32_t RichTextParser::countCharacters(std::string_view text) {
    int32_t count = 0;
    for (char c : text) count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

void RichTextParser::rewriteLabel(std::string_view label, std::string_view open, std::string_view close,
                                  RichLabelText& out) {
    out.keyCap = out.dark = out.hasImages = false;
    if (startsWith(label, "HK.")) {
        out.keyCap = true;
        label.remove_prefix(3);
        if (startsWith(label, "DARK.")) {
            out.dark = true;
            label.remove_prefix(5);
        }
    }
    out.text.clear();
    if (label.find("IMG.") == std::string_view::npos) {
        out.text.assign(label.data(), label.size());
        return;
    }
    out.hasImages = true;
    for (size_t p = 0; p < label.size();) {
        if (label.compare(p, 4, "IMG.") == 0) {
            out.text.append(open);
            p += 4;
        } else if (label.compare(p, 4, ".END") == 0) {
            out.text.append(close);
            p += 4;
        } else {
            out.text += label[p] == ',' ? ':' : label[p];
            ++p;
        }
    }
}

}  // namespace keld
