#pragma once
// Input tokens in label texts: "[[MouseLeft]]" and "[[GenericConfirm]]" become
// inline glyph markup for the current input device, and touch wording reads as
// pointer wording on a computer. "[[style:words]]" runs belong to the text
// field and pass through.
#include <string>
#include <string_view>

namespace keld {

// Vertical offset written into inline input-glyph markup.
extern const char* const inputGlyphOffsetY;

std::string expandInputTokens(std::string_view text);
// The same, editing the text where it is; leaves texts without tokens untouched
// and allocation-free.
void expandInputTokensInPlace(std::string& text);

// "[{glyph:size:...:y:...}]" for a pointer token such as "MouseLeft"; empty
// for any other token.
std::string pointerGlyphMarkup(std::string_view token);

// The C string followed by the string.
std::string prependText(const char* prefix, const std::string& text);

}  // namespace keld
