#pragma once
// The chat word filter: a built-in list of banned words, matched anywhere in a
// text regardless of letter case (ASCII letters).

#include <string>

namespace keld {

// Builds the process-wide set of banned words; later calls do nothing. The
// checks below build it on first use too, so calling this is optional.
void initChatWordFilter();

// True when the text contains a banned word anywhere, as a substring, in any
// letter case.
bool containsBannedWord(const std::string& text);

// The text with every byte of every banned word it contains (in any letter
// case) replaced by '*'; everything else is kept as it is.
std::string censorText(const std::string& text);

}  // namespace keld
