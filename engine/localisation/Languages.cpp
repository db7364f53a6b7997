#include "engine/localisation/Languages.h"

#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"

#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/localisation/LocalisationState.h"
#include "engine/localisation/TranslationTables.h"

namespace keld {

namespace {

constexpr LanguageInfo languages[languageCount] = {
    {0, 225, "en", "language_flag_en.png"},
    {1, 226, "ar", "language_flag_ar.png"},
    {2, 227, "zh-hant", "language_flag_zh-hant.png"},
    {3, 228, "zh-hans", "language_flag_zh-hans.png"},
    {4, 229, "fr", "language_flag_fr.png"},
    {5, 230, "de", "language_flag_de.png"},
    {6, 231, "ja", "language_flag_ja.png"},
    {7, 232, "ko", "language_flag_ko.png"},
    {8, 233, "ru", "language_flag_ru.png"},
    {9, 234, "es", "language_flag_es.png"},
    {10, 235, "it", "language_flag_it.png"},
    {11, 236, "pt", "language_flag_pt.png"},
};

// Number of the last language table.
constexpr int stringTableVersions = 35;
// Records the store starts with.
constexpr int initialStoreSize = 3000;

void registerAllLabels() {
    registerBuiltInLabels();
    if (Text* text = localisationState().text) text->registerLabels();
}

}  // namespace

const LanguageInfo& languageInfo(int language) {
    return languages[(language >= 0 && language < languageCount) ? language : 0];
}

std::string languageCode(int language) { return languageInfo(language).code; }

int languageIndexForCode(std::string_view identifier) {
    std::string code = toLowerCase(identifier);
    if (code.size() > 4 && (startsWith(code, "zh-cn") || startsWith(code, "zh_cn"))) return 3;
    if (code == "zh") return 3;
    if (code.size() > 4 && (startsWith(code, "zh-tw") || startsWith(code, "zh_tw"))) return 2;
    for (const LanguageInfo& language : languages) {
        if (startsWith(code, language.code)) return language.index;
    }
    return 0;
}

int getLanguage() { return localisationState().currentLanguage; }

void initLocalization(Text* text) {
    LocalisationState& state = localisationState();
    if (state.text && state.text != text) delete state.text;
    state.text = text;
    LocalisationHooks& hooks = localisationHooks();
    hooks.dispatchGlobalEvent(GlobalEventIds::LOCALIZATION_INIT);
    if (state.store.empty()) growLabelStore(initialStoreSize);
    registerAllLabels();
    registerLabel(defaultInputDeviceKind(), currencySymbolsLabel, "LABEL_CURRENCY_SYMBOLS", "$");
    state.specifiersFrozen = true;
    addStringTable(std::string("language_labels") + "_universal");
    for (int version = 1; version <= stringTableVersions; ++version) {
        addStringTable("keld_strings_v" + std::to_string(version));
    }
    if (state.text) state.text->labelsLoaded();
    setLanguage(hooks.preferredLanguage());
}

void setLanguage(int language) {
    if (language == -1) return;
    LocalisationHooks& hooks = localisationHooks();
    if (!hooks.isLanguageSupported(language)) language = 0;
    if (language < 0 || language >= languageCount) language = 0;
    LocalisationState& state = localisationState();
    if (language == state.currentLanguage) return;
    state.currentLanguage = language;
    registerAllLabels();
    languageCharacters().clear();
    languageCharacters().addAscii();
    loadStringTables();
    hooks.dispatchGlobalEvent(GlobalEventIds::LANGUAGE_CHANGED);
    hooks.dispatchGlobalEvent(GlobalEventIds::LANGUAGE_CHANGED_LATE);
    hooks.dropDynamicFonts();
    hooks.applyLanguageFonts(language);
    hooks.dispatchGlobalEvent(GlobalEventIds::LANGUAGE_FONTS_CHANGED);
    hooks.dispatchGlobalEvent(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE);
}

int supportedLanguageCount() {
    LocalisationHooks& hooks = localisationHooks();
    int count = 0;
    for (int language = 0; language < languageCount; ++language) count += hooks.isLanguageSupported(language) ? 1 : 0;
    return count;
}

void simplifyTextForSingleLanguage(std::string& text) {
    if (supportedLanguageCount() <= 1) text = toAsciiText(text);
}

void destroyLocalizationText() {
    LocalisationState& state = localisationState();
    delete state.text;
    state.text = nullptr;
}

namespace {
void addDestroyListener() {
    GlobalEvents::addEventListener(GlobalEventIds::APPLICATION_DESTROYING, FunctionFunctor<>(&destroyLocalizationText));
}
void removeDestroyListener() {
    GlobalEvents::removeEventListener(GlobalEventIds::APPLICATION_DESTROYING,
                                      FunctionFunctor<>(&destroyLocalizationText));
}
}  // namespace

// The text object goes with the application.
INITIALIZER(addDestroyListener, removeDestroyListener);

void resetLocalization() {
    destroyLocalizationText();
    LocalisationState& state = localisationState();
    state = LocalisationState();
    languageCharacters().clear();
}

}  // namespace keld
