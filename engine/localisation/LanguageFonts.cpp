#include "engine/localisation/LanguageFonts.h"

#include <array>

#include "engine/localisation/Languages.h"

namespace keld {

namespace {

struct Entry {
    std::string name;
    bool locked = false;
};

struct Fonts {
    std::array<std::string, kDefaultFontSlots> current;
    std::array<std::array<Entry, languageCount>, kDefaultFontSlots> perLanguage;
    Fonts() { current.fill("Arial.ttf"); }
};

// Never destroyed: text styles may ask during exit.
Fonts& fonts() {
    static Fonts* f = new Fonts();
    return *f;
}

const std::string& emptyText() {
    static const std::string* empty = new std::string();
    return *empty;
}

bool validSlot(int slot) { return slot >= 0 && slot < kDefaultFontSlots; }
bool validLanguage(int language) { return language >= 0 && language < languageCount; }

// Before the first language is set the fonts are English ones.
int currentLanguage() {
    const int language = getLanguage();
    return validLanguage(language) ? language : 0;
}

}  // namespace

const std::string& getDefaultFont(int slot) { return validSlot(slot) ? fonts().current[slot] : emptyText(); }

int getDefaultFontSlot(const std::string& name) {
    const Fonts& f = fonts();
    for (int slot = 0; slot < kDefaultFontSlots; ++slot) {
        if (&f.current[slot] == &name || f.current[slot] == name) return slot;
    }
    return -1;
}

void setLanguageFont(int slot, int language, const std::string& name) {
    if (!validSlot(slot) || !validLanguage(language)) return;
    Entry& entry = fonts().perLanguage[slot][language];
    entry.name = name;
    entry.locked = !name.empty();
}

const std::string& languageFont(int slot, int language) {
    if (!validSlot(slot) || !validLanguage(language)) return emptyText();
    return fonts().perLanguage[slot][language].name;
}

void setDefaultFonts(const std::string& primary, const std::string& secondary, const std::string& third,
                     const std::string& fourth) {
    const std::string& thirdName = third.empty() ? secondary : third;
    const std::string& fourthName = !fourth.empty() ? fourth : thirdName;
    const std::array<const std::string*, kDefaultFontSlots> names = {&primary, &secondary, &thirdName, &fourthName};
    Fonts& f = fonts();
    for (int slot = 0; slot < kDefaultFontSlots; ++slot) {
        for (Entry& entry : f.perLanguage[slot]) {
            if (!entry.locked) entry.name = *names[slot];
        }
    }
    selectLanguageFonts(currentLanguage());
}

void selectLanguageFonts(int language) {
    if (!validLanguage(language)) return;
    Fonts& f = fonts();
    for (int slot = 0; slot < kDefaultFontSlots; ++slot) {
        const std::string& name = f.perLanguage[slot][language].name;
        if (!name.empty()) f.current[slot] = name;
    }
}

const std::string* mapDefaultFontToLanguage(const std::string& name) {
    if (name.empty()) return nullptr;
    const Fonts& f = fonts();
    const int language = currentLanguage();
    for (int slot = 0; slot < kDefaultFontSlots; ++slot) {
        if (f.perLanguage[slot][0].name != name) continue;
        const std::string& mapped = f.perLanguage[slot][language].name;
        return mapped.empty() ? nullptr : &mapped;
    }
    return nullptr;
}

void resetDefaultFonts() { fonts() = Fonts(); }

}  // namespace keld
