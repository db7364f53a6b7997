#pragma once
// The atlas of a dynamic font on the CPU: 2048 pixels wide, growing downwards
// as texts bring characters it lacks. It keeps its pixels, so new glyphs are
// rendered alone and older ones are never rendered again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/resources/font/AtlasBitmap.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld {

class DynamicGlyphAtlas {
public:
    static constexpr int32_t kWidth = 2048;

    // The atlas never grows taller (or wider) than maxTextureSize.
    DynamicGlyphAtlas(int32_t margin, int32_t maxTextureSize);

    // Adds every character of the UTF-8 text that the set lacks and some face
    // has, searching the faces in list order (null and failed ones skipped).
    // With `rebuild` the atlas starts anew and holds the text's characters
    // only. True when the pixels changed: the texture must be made again. A
    // character no face has, or that would pass the maximum height, stays
    // absent and is tried again next time. Bad sequences are skipped; a
    // sequence cut short by the end ends the text. Text already present
    // returns false and allocates nothing.
    bool addGlyphs(std::span<FontFace* const> faces, FontGlyphSet& glyphs, std::string_view text, bool rebuild,
                   float& ascent);

    // Rebuilds the atlas with every character of `source` (which may be
    // `glyphs` itself).
    bool rebuildFrom(std::span<FontFace* const> faces, FontGlyphSet& glyphs, const FontGlyphSet& source,
                     float& ascent);

    // Every present code below 128, then every higher code point, present or
    // not, in code order, as UTF-8.
    static std::string glyphSetText(const FontGlyphSet& source);

    const AtlasBitmap& atlas() const { return atlas_; }
    const GlyphPacker& packer() const { return packer_; }

private:
    GlyphPacker packer_;
    AtlasBitmap atlas_;
    int32_t maxTextureSize_;
};

}  // namespace keld
