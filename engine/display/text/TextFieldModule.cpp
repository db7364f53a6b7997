// What the text fields do together: the global events of a language switch
// and of an input-device change, registered once per process, and each
// field's hand-over of its font across a language switch.
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/localisation/Labels.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"

namespace keld {

namespace {

// The texts are about to change: styles and fields let go of their fonts
// (styles first, so that no field takes a style's old font), then the font
// table is emptied.
void onLanguageTextsChanged() {
    clearTextStyleFonts();
    for (TextField* field = TextField::allFields().head(); field;) {
        TextField* following = TextField::AllFields::next(field);
        field->saveFontForLanguageChange();
        field = following;
    }
    FontData::releaseAll(true);
}

// The new language's fonts are set: styles take them, the style fonts are
// prepared, and every field takes its font back.
void onLanguageFontsChangedLate() {
    restoreTextStyleFonts();
    for (TextField* field = TextField::allFields().head(); field;) {
        TextField* following = TextField::AllFields::next(field);
        field->restoreFontAfterLanguageChange();
        field = following;
    }
}

// Input-action glyphs are expanded for the device in use.
void onInputDeviceChanged() {
    for (TextField* field = TextField::allFields().head(); field;) {
        TextField* following = TextField::AllFields::next(field);
        if (!field->isSubField && field->hasInputGlyphs) {
            field->text = field->richSource;
            field->textChanged();
        }
        field = following;
    }
}

void addTextFieldModuleListeners() {
    installTextStyleFontProvider();
    GlobalEvents::addEventListener(GlobalEventIds::LANGUAGE_CHANGED, FunctionFunctor<>(&onLanguageTextsChanged));
    GlobalEvents::addEventListener(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE,
                                   FunctionFunctor<>(&onLanguageFontsChangedLate));
    GlobalEvents::addEventListener(GlobalEventIds::INPUT_DEVICE_CHANGED, FunctionFunctor<>(&onInputDeviceChanged));
}

void removeTextFieldModuleListeners() {
    GlobalEvents::removeEventListener(GlobalEventIds::LANGUAGE_CHANGED, FunctionFunctor<>(&onLanguageTextsChanged));
    GlobalEvents::removeEventListener(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE,
                                      FunctionFunctor<>(&onLanguageFontsChangedLate));
    GlobalEvents::removeEventListener(GlobalEventIds::INPUT_DEVICE_CHANGED,
                                      FunctionFunctor<>(&onInputDeviceChanged));
}

enum SavedFontKind : uint8_t {
    kSavedOther = 0,
    kSavedBitmap = 1,
    kSavedStyle = 2,
    kSavedDefault = 3,
    kSavedAsian = 4,
    kSavedDynamicDefault = 5,
    kSavedNone = 255,
};

}  // namespace

INITIALIZER(addTextFieldModuleListeners, removeTextFieldModuleListeners);

void TextField::saveFontForLanguageChange() {
    if (isGlyphOverlay) return;
    if (TextField* overlay = glyphOverlay.get()) {
        overlay->clearFont();
        glyphOverlay = nullptr;
        overlay->destroy(true);
    }
    savedFontKind = kSavedOther;
    savedFontSlot = 0;
    if (!fontName.empty() && !isOutlineFontName(fontName)) {
        // A bitmap font does not change with the language.
        savedFontKind = kSavedBitmap;
        return;
    }
    const int slot = getDefaultFontSlot(fontName);
    savedFontSlot = int8_t(slot);
    if (!styleName.empty()) {
        savedFontKind = kSavedStyle;
    } else if (slot < 0) {
        if (fontName == "asian.otf") {
            savedFontKind = kSavedAsian;
        } else if (isDynamicFontName(fontName)) {
            savedFontKind = kSavedDynamicDefault;
            savedFontSlot = int8_t(getDefaultFontSlot(fontName.substr(4)));
        } else {
            savedFontKind = kSavedOther;
        }
    } else {
        savedFontKind = kSavedDefault;
    }
    savedFontSize = int16_t(fontSize);
    appliedStyleStamp = -1;
    clearFont();
}

void TextField::restoreFontAfterLanguageChange() {
    if (isGlyphOverlay) return;
    if (savedFontKind != kSavedBitmap) {
        if (labelId != -1) {
            // Clearing the text must not forget which label it showed.
            const int16_t label = labelId;
            setText("");
            labelId = label;
        }
        if (!styleName.empty()) {
            if (const TextStyle* style = findTextStyle(styleName)) {
                if (style->serial != appliedStyleSerial || style->stamp != appliedStyleStamp) applyStyleRecord(*style);
            }
        } else if (savedFontKind == kSavedDynamicDefault && savedFontSlot >= 0) {
            setFont(dynamicFontName(getDefaultFont(savedFontSlot)), savedFontSize, 8, 9);
        } else if (savedFontKind == kSavedAsian) {
            setFont("asian.otf", savedFontSize, 8, 9);
        } else if (savedFontKind == kSavedDefault && savedFontSlot >= 0) {
            setFont(getDefaultFont(savedFontSlot), savedFontSize, 8, 9);
        }
        if (labelId != -1) {
            // The label's text in the new language.
            setLabel(labelId);
        }
    }
    savedFontSize = -1;
    savedFontKind = kSavedNone;
    savedFontSlot = 0;
}

}  // namespace keld
