#include "engine/resources/font/FontFace.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include FT_OUTLINE_H

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"

namespace keld {

namespace {

constexpr float kBaseResolution = 163.0f;

using FaceCache = std::map<std::string, std::unique_ptr<FontFace>, std::less<>>;

// Made on first use and never destroyed, like the other registries.
FaceCache& faceCache() {
    static FaceCache* cache = new FaceCache();
    return *cache;
}

bool tooLarge(FT_Pos size26_6) { return size26_6 > FT_Pos(FontFace::kMaxGlyphPixels) * 64; }

}  // namespace

float FontFace::rasterScaleFor(std::string_view fileName, float screenPixelScale) {
    float s = screenPixelScale > 0.0f ? std::min(screenPixelScale, 4.0f) : 1.0f;
    if (fileName == "asian.otf") s *= 0.75f;
    return s;
}

FontFace& FontFace::acquire(const std::string& fileName, int32_t pixelSize, float screenPixelScale) {
    FaceCache& cache = faceCache();
    auto it = cache.find(fileName);
    if (it == cache.end()) it = cache.emplace(fileName, std::make_unique<FontFace>(fileName)).first;
    FontFace& face = *it->second;
    if (!face.opened || face.retryDue()) face.open(File::readAll(fileName, kLocationBundle));
    face.setSize(pixelSize, rasterScaleFor(fileName, screenPixelScale));
    return face;
}

void FontFace::clearCache() { faceCache().clear(); }

FontFace::FontFace(std::string name) : name(std::move(name)) {}

FontFace::~FontFace() { close(); }

void FontFace::close() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    face = nullptr;
    library = nullptr;
    glyphSlot = nullptr;
}

bool FontFace::retryDue() const {
    if (!opened || !failed()) return false;
    return processClock().steadySeconds() - failedAt_ >= kRetrySeconds || File::resourceRoot() != failedRoot_;
}

void FontFace::fail() {
    failedAt_ = processClock().steadySeconds();
    failedRoot_ = File::resourceRoot();
    pixelSize = 0;
}

bool FontFace::open(FileBuffer bytes) {
    if (opened && !retryDue()) return !failed();
    opened = true;
    ++openAttempts;
    error = 0;
    if (!bytes) {
        error = FT_Err_Cannot_Open_Resource;
        if (!std::exchange(failureLogged_, true)) KELD_LOG_ERROR("cannot read font file %s", name.c_str());
        fail();
        return false;
    }
    file = std::move(bytes);
    error = FT_Init_FreeType(&library);
    if (error == 0) error = FT_New_Memory_Face(library, file.data(), FT_Long(file.length()), 0, &face);
    if (error != 0) {
        if (!std::exchange(failureLogged_, true))
            KELD_LOG_ERROR("cannot open font %s (FreeType error %d)", name.c_str(), int(error));
        close();
        file.reset();
        fail();
        return false;
    }
    glyphSlot = face->glyph;
    hasKerning_ = FT_HAS_KERNING(face);
    for (int i = 0; i < 96; ++i) kerningLeft_[i] = FT_Get_Char_Index(face, FT_ULong(32 + i));
    return true;
}

void FontFace::setSize(int32_t size, float scale) {
    if (!face) return;
    if (size == pixelSize && scale == rasterScale) return;
    pixelSize = size;
    rasterScale = scale;
    inverseScale = 1.0f / scale;
    resolution = kBaseResolution * scale;
    if (size <= 0) {
        sizeError = FT_Err_Invalid_Pixel_Size;
        return;
    }
    const FT_F26Dot6 charSize = FT_F26Dot6(size) * 64;
    const FT_UInt dpi = FT_UInt(resolution);
    sizeError = FT_Set_Char_Size(face, charSize, charSize, dpi, dpi);
    glyphSlot = face->glyph;
}

uint32_t FontFace::glyphIndex(uint32_t code) const {
    return usable() ? FT_Get_Char_Index(face, FT_ULong(code)) : 0;
}

FT_GlyphSlot FontFace::renderGlyph(uint32_t index) {
    if (!usable() || index == 0) return nullptr;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Refuse what would rasterise into an absurd bitmap before FreeType
        // allocates it.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        if (tooLarge(box.xMax - box.xMin) || tooLarge(box.yMax - box.yMin)) return nullptr;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    if (slot->bitmap.width > unsigned(kMaxGlyphPixels) || slot->bitmap.rows > unsigned(kMaxGlyphPixels)) return nullptr;
    return slot;
}

long FontFace::kerningX(int i, uint32_t index) const {
    if (!hasKerning_ || !usable() || i < 0 || i >= 96 || kerningLeft_[i] == 0) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, kerningLeft_[i], index, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return long(delta.x);
}

}  // namespace keld
