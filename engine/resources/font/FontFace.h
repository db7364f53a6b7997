#pragma once
// A FreeType face over a whole font file held in memory, with a FreeType
// library of its own, and the process-wide cache of faces by file name.
//
// A face rasterises at 163 dpi times its raster scale: min(screen pixel scale,
// 4), three quarters of that for "asian.otf". Metrics come back in layout
// units (pixels times inverseScale), so the smaller CJK raster measures the
// same as the others. A face whose file is missing or does not open keeps its
// error and is logged once by name; it is tried again when asked for once the
// failure is kRetrySeconds old on the process clock, or at once when the
// resource root changed, so a font that arrives later is found without a
// storm of opens. Until then nothing asks FreeType about it.
#include <cstdint>
#include <string>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/string/FileBuffer.h"

namespace keld {

class FontFace {
public:
    // The largest glyph, in pixels either way, that a face renders; larger
    // ones (hostile or absurd sizes) count as absent.
    static constexpr int32_t kMaxGlyphPixels = 4096;
    // How old a failed open must be before the face is tried again.
    static constexpr double kRetrySeconds = 1.0;

    // The cached face of a bundle font file (location 0), opened on the first
    // request (and again while failed, as above), set to pixelSize at the
    // raster scale for screenPixelScale.
    static FontFace& acquire(const std::string& fileName, int32_t pixelSize, float screenPixelScale);
    // Closes every cached face and empties the cache (RELEASE_RESOURCES).
    static void clearCache();
    // min(screenPixelScale, 4); three quarters of that for "asian.otf".
    static float rasterScaleFor(std::string_view fileName, float screenPixelScale);

    explicit FontFace(std::string name);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens face 0 of the file bytes, which the face keeps; once only, unless
    // it failed and retryDue() says so. No buffer is a missing file: FreeType
    // is not asked. False with the error kept on failure, logged the first
    // time only.
    bool open(FileBuffer bytes);
    // A failed face whose failure is kRetrySeconds old, or that failed under
    // another resource root.
    bool retryDue() const;
    // Sets the character size when it or the raster scale changed.
    void setSize(int32_t pixelSize, float rasterScale);

    bool failed() const { return error != 0; }
    // Opened without error and set to a size it can render.
    bool usable() const { return face != nullptr && sizeError == 0; }

    // The glyph index of a character; 0 when absent or the face is not usable.
    uint32_t glyphIndex(uint32_t code) const;
    // Loads and renders a glyph into the glyph slot; the slot, or null when
    // the glyph cannot be loaded, rendered, or is larger than kMaxGlyphPixels.
    FT_GlyphSlot renderGlyph(uint32_t index);
    // FreeType's kerning of the pair (32 + i, glyph), in 26.6 pixels; 0
    // without kerning.
    long kerningX(int i, uint32_t index) const;

    std::string name;
    // Error of the last FreeType initialisation or open, or
    // FT_Err_Cannot_Open_Resource for a file that cannot be read; 0 when fine.
    int32_t error = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_GlyphSlot glyphSlot = nullptr;
    FileBuffer file;
    // Device pixels per layout unit for rasterising, and its inverse.
    float rasterScale = 1.0f;
    float inverseScale = 1.0f;
    // 163 × rasterScale: dots per inch given to FreeType (truncated).
    float resolution = 163.0f;
    // The 26.6 fixed-point unit of FreeType metrics.
    float subpixelUnits = 64.0f;
    // The size last set; 0 after a failed open.
    int32_t pixelSize = 0;
    bool opened = false;
    // Opens tried, the first one included.
    int32_t openAttempts = 0;
    // Error of the last FT_Set_Char_Size (or no size yet); the face renders
    // nothing while set.
    int32_t sizeError = FT_Err_Invalid_Pixel_Size;

private:
    void close();
    void fail();

    // When and under which resource root the last open failed.
    double failedAt_ = 0.0;
    std::string failedRoot_;
    bool failureLogged_ = false;

    // Glyph indices of characters 32 to 127, the left sides of kerning pairs.
    uint32_t kerningLeft_[96] = {};
    bool hasKerning_ = false;
};

}  // namespace keld
