#pragma once
// The byte-level pieces of rich-text markup: attribute values (numbers with
// their "auto" forms relative to the line height, colours, copy counts),
// field ends, character counts and the rewrite of image labels. Everything
// here reads string views and allocates nothing except into the caller's
// label string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct RichLabelText {
    // The text to show, with "IMG." written as image markup.
    std::string text;
    // "HK.": a key-cap glyph; "HK.DARK.": in black.
    bool keyCap = false;
    bool dark = false;
    // The rewritten text holds image markup.
    bool hasImages = false;
};

class RichTextParser {
public:
    // The first ':' or closing delimiter at or after `from`; the size of the
    // markup when there is neither.
    static size_t fieldEnd(std::string_view markup, size_t from, std::string_view close);
    // A number, or "auto" (the line height) with an optional "+n", "*n" or
    // "-n" (tested in that order). False, leaving `out`, for a number that
    // is not finite.
    static bool readNumber(std::string_view value, float lineHeight, float& out);
    // Hexadecimal 0xRRGGBB; a "0x"/"0X" prefix is skipped only when present
    // (a second one is allowed). An invalid digit gives 0.
    static int32_t readColor(std::string_view value);
    // Decimal, kept to 0..maxCopies.
    static int32_t readCopyCount(std::string_view value, int32_t maxCopies);
    // Characters in UTF-8 text: bytes that are not continuation bytes.
    static int32_t countCharacters(std::string_view text);
    // "HK." and "DARK." prefixes, then "IMG." -> open, "," -> ":", ".END"
    // -> close when the label holds "IMG.".
    static void rewriteLabel(std::string_view label, std::string_view open, std::string_view close,
                             RichLabelText& out);
};

}  // namespace keld
