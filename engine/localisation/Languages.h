#pragma once
// The twelve languages, the start-up of the localisation and the language
// switch. Language index: 0 en, 1 ar, 2 zh-hant, 3 zh-hans, 4 fr, 5 de, 6 ja,
// 7 ko, 8 ru, 9 es, 10 it, 11 pt.
#include <string>
#include <string_view>

namespace keld {

constexpr int languageCount = 12;


struct LanguageInfo {
    int index;
    int nameLabelId;
    const char* code;
    const char* flagImage;
};

// The entry of a language index; index 0 (English) outside 0-11.
const LanguageInfo& languageInfo(int language);

// The application's hooks into the localisation; owned by it once installed.
class Text {
public:
    // After start-up registered the built-in texts and queued the tables.
    virtual void labelsLoaded() {}
    // After every registration pass: the application registers its own texts.
    virtual void registerLabels() {}
    virtual ~Text() = default;
};

// Installs the Text object, registers the built-in texts, queues the tables and
// selects the device's preferred language.
void initLocalization(Text* text);

// Selects a language: English texts again, then that language's tables, then
// the language and font events. An unsupported or unknown language is English;
// -1 and the current language change nothing.
void setLanguage(int language);

// The current language index; -1 before start-up.
int getLanguage();

// "en", "zh-hans" ...; "en" outside 0-11.
std::string languageCode(int language);

// A platform language identifier ("en-GB", "zh_TW", "pt-BR") as a language
// index; English when none matches.
int languageIndexForCode(std::string_view identifier);

// How many languages the application ships (Device::isLanguageSupported).
int supportedLanguageCount();

// When the application ships at most one language, its text can only be drawn
// in a font made for that one: typographic quotes become ASCII quotes and every
// other non-ASCII character "?". Otherwise the text stays as it is.
void simplifyTextForSingleLanguage(std::string& text);

// Deletes the installed Text object (on application shutdown).
void destroyLocalizationText();

// Back to the state before start-up: empty stores, no tables queued, no
// language (tests).
void resetLocalization();

}  // namespace keld
