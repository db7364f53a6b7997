#pragma once
// Text drawn in a test: glyphs made for ASCII only at the given pixels per
// unit, and everything the fonts made let go of afterwards.
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"

namespace keld::test {

inline void useAsciiGlyphs(float screenPixelScale) {
    FontData::setScreenPixelScale(screenPixelScale);
    languageCharacters().clear();
    languageCharacters().addAscii();
}

inline void releaseAsciiGlyphs() {
    faceLists().clear();
    FontData::setScreenPixelScale(0.0f);
    languageCharacters().clear();
    FontFace::clearCache();
}

}  // namespace keld::test
