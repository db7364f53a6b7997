#pragma once
// bootup_graphics_prefs.dat in the documents folder: the graphics options'
// value texts, kept across restarts. Text, one "key|value\n" line per entry
// in key order. Game thread only.

#include <map>
#include <string>
#include <string_view>

namespace keld {

using GraphicsPrefs = std::map<std::string, std::string>;

inline constexpr const char* kBootGraphicsPrefsFile = "bootup_graphics_prefs.dat";
// Lines longer than this are skipped whole.
inline constexpr size_t kMaxPrefsLine = 127;

// Loads the file when the map is empty (a missing or unreadable file leaves
// it empty) and returns the map. A map read or written under another
// documents folder is dropped first.
const GraphicsPrefs& readBootGraphicsPrefs();
// Replaces the map by `prefs` (unless it is that map) and replaces the file
// with its text in one piece; false when the file could not be written.
bool writeBootGraphicsPrefs(const GraphicsPrefs& prefs);

// Reads the file's text: lines end at a line feed, a carriage return or a
// zero byte; lines over 127 characters, blank lines and lines without a bar
// are skipped; the key is the text before the first bar, the value the rest;
// a later key replaces an earlier one.
void parseBootGraphicsPrefs(std::string_view text, GraphicsPrefs& out);
std::string formatBootGraphicsPrefs(const GraphicsPrefs& prefs);

// Forgets the loaded map (tests).
void resetBootGraphicsPrefs();

}  // namespace keld
