#pragma once
// The four default fonts (slot 0 primary, 1 secondary, 2 third, 3 fourth) and
// each slot's font per language. Text styles name a default font by its
// English name; a language switch makes that language's fonts the current
// default fonts. Game thread only.
#include <string>

namespace keld {

inline constexpr int kDefaultFontSlots = 4;

// The current default font of a slot ("Arial.ttf" for all four at start);
// "" for any other slot.
const std::string& getDefaultFont(int slot);
// 0-3 when the name is one of the four current default fonts (the same
// string or an equal text), else -1.
int getDefaultFontSlot(const std::string& name);

// The font of a slot for one language ("" keeps the current default font).
// A name set here is locked: setDefaultFonts leaves that entry alone. An
// empty name clears and unlocks it.
void setLanguageFont(int slot, int language, const std::string& name);
const std::string& languageFont(int slot, int language);

// Writes the four names into every language entry that is not locked; an
// empty third name takes the secondary name, an empty fourth the third (or
// the secondary when that is empty too). Then selectLanguageFonts of the
// current language (English before the first language is set).
void setDefaultFonts(const std::string& primary, const std::string& secondary, const std::string& third,
                     const std::string& fourth);

// Each non-empty font of the language becomes the current default font of
// its slot; an empty entry keeps the current one. Nothing outside 0-11.
void selectLanguageFonts(int language);

// When the name is the English font of a slot, the current language's font
// of that slot; null otherwise, or when that language names none (the caller
// keeps its name).
const std::string* mapDefaultFontToLanguage(const std::string& name);

// Back to the start: "Arial.ttf" everywhere current, empty unlocked tables
// (tests).
void resetDefaultFonts();

}  // namespace keld
