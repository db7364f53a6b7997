#include "engine/resources/font/FontData.h"

#include <algorithm>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/font/BitmapGrid.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/DynamicGlyphAtlas.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/FontNames.h"
#include "engine/resources/font/FontSheet.h"
#include "engine/resources/font/FontTable.h"
#include "engine/resources/font/FontUser.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/StaticGlyphAtlas.h"

namespace keld {

namespace {

// One 8-bit alpha channel per pixel.
constexpr uint8_t kAlphaFormat = 2;
// KdTexture sizes are 16-bit, and no reader defines more than this.
constexpr int32_t kLargestTexture = 16384;

float pixelScaleOverride = 0.0f;

int32_t maxAtlasSize() {
    KdGraphicsDriver* driver = graphicsDriver();
    const int32_t size = driver ? driver->maxTextureSize : 2048;
    return std::clamp(size, 1, kLargestTexture);
}

// Queues GPU objects for the renderer's deferred release; without a renderer
// nothing can still draw with them.
void releaseLater(KdTexture* texture, TextureSet* set) {
    if (!texture && !set) return;
    GraphicsLockGuard hold;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->releaseTexture(texture);
        graphics->releaseTextureSet(set);
    } else {
        delete texture;
        delete set;
    }
}

TextureSet* makeTextureSet(KdTexture* texture) {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return nullptr;
    GraphicsLockGuard hold;
    TextureSet* set = factory->createTextureSet();
    set->textureIds[0] = texture ? texture->registryId : 0;
    return set;
}

}  // namespace

float FontData::screenPixelScale() {
    if (pixelScaleOverride > 0.0f) return pixelScaleOverride;
    const float scale = contentScale();
    return scale > 0.0f ? scale : 1.0f;
}

void FontData::setScreenPixelScale(float scale) { pixelScaleOverride = scale; }

FontData::FontData(std::string name, int32_t size, FontGlyphSet* glyphs, CharacterSet* characters, FontRecord* record)
    : size(size), characters(characters), glyphs(glyphs), record_(record) {
    setName(std::move(name));
}

FontData::FontData(std::string name, int32_t rows, int32_t columns, FontGlyphSet* glyphs, FontRecord* record)
    : gridRows(rows), gridColumns(columns), glyphs(glyphs), record_(record) {
    setName(std::move(name));
}

FontData::~FontData() {
    unload();
    dynamic_.reset();
    while (FontUser* user = firstUser_) {
        firstUser_ = user->nextFontUser_;
        user->fontList_ = nullptr;
        user->previousFontUser_ = user->nextFontUser_ = nullptr;
    }
    lastUser_ = nullptr;
    userCount_ = 0;
    sheetLink_.reset();
}

bool FontData::isOutline() const { return size > 0 && isOutlineFontName(getName()); }

KdTexture* FontData::atlasTexture() const {
    if (atlasOwner_) return atlasOwner_->atlasTexture();
    return atlasTexture_ ? atlasTexture_ : KdTexture::defaultTexture();
}

TextureSet* FontData::textureSet() const { return atlasOwner_ ? atlasOwner_->textureSet() : textureSet_; }

FontSheet* FontData::sheet() const { return sheetLink_.get() ? sheet_ : nullptr; }

KdTexture* FontData::texture() const {
    if (FontSheet* s = sheet()) return s->texture();
    return atlasTexture();
}

bool FontData::textureReady() const {
    const KdTexture* atlas = atlasTexture();
    if (atlas && atlas->isReady()) return true;
    const FontSheet* s = sheet();
    const KdTexture* sheetTexture = s ? s->texture() : nullptr;
    return sheetTexture && sheetTexture->isReady();
}

// --- Users ------------------------------------------------------------------

void FontData::addUser(FontUser* user) {
    if (!user || user->fontList_) return;
    user->fontList_ = this;
    user->previousFontUser_ = lastUser_;
    user->nextFontUser_ = nullptr;
    if (lastUser_) lastUser_->nextFontUser_ = user;
    else firstUser_ = user;
    lastUser_ = user;
    ++userCount_;
}

void FontData::removeUser(FontUser* user) {
    if (!user || user->fontList_ != this) return;
    if (user->previousFontUser_) user->previousFontUser_->nextFontUser_ = user->nextFontUser_;
    else firstUser_ = user->nextFontUser_;
    if (user->nextFontUser_) user->nextFontUser_->previousFontUser_ = user->previousFontUser_;
    else lastUser_ = user->previousFontUser_;
    user->fontList_ = nullptr;
    user->previousFontUser_ = user->nextFontUser_ = nullptr;
    --userCount_;
    collectIfRetired();
}

void FontData::tellReady() {
    for (FontUser* user = firstUser_; user;) {
        FontUser* next = user->nextFontUser_;
        user->fontReady();
        user = next;
    }
    dispatchEvent(LOADED);
}

void FontData::tellUsersReleased() {
    for (FontUser* user = firstUser_; user;) {
        FontUser* next = user->nextFontUser_;
        user->onGlyphTextureReleased();
        user = next;
    }
}

void FontData::tellReleased() {
    tellUsersReleased();
    dispatchEvent(UNLOADED);
}

void FontData::collectIfRetired() {
    if (record_ && record_->retired && !inUse()) sweepRetiredFonts();
}

// --- Uses, loading and unloading -------------------------------------------

void FontData::release() {
    if (useCount <= 0) return;
    --useCount;
    if (useCount == 0 && !persistent && textureReady()) {
        loaded = false;
        unload();
    }
    collectIfRetired();
}

void FontData::dropUse() {
    if (useCount > 0) --useCount;
    if (useCount == 0 && !persistent && textureReady()) {
        loaded = false;
        unload();
    }
}

bool FontData::load() {
    bool ok;
    if (dynamic_) {
        // A dynamic atlas keeps its glyphs: grow it anew from them.
        growAtlas(DynamicGlyphAtlas::glyphSetText(*glyphs), true);
        ok = atlasTexture_ != nullptr;
    } else if (isOutline()) {
        ok = buildAtlas();
    } else {
        ok = loadSheet();
    }
    loaded = ok;
    if (ok) tellReady();
    return ok;
}

void FontData::unload() {
    {
        GraphicsLockGuard hold;
        releaseOwnTextures();
        ownsAtlas = false;
        detachFromOwner();
        if (FontSheet* s = sheet(); s && sheetUsed_) s->release();
        sheetUsed_ = false;
    }
    tellReleased();
}

void FontData::releaseOwnTextures() {
    releaseLater(atlasTexture_, textureSet_);
    atlasTexture_ = nullptr;
    textureSet_ = nullptr;
}

// --- Sharing ------------------------------------------------------------------

void FontData::detachFromOwner() {
    if (FontData* owner = atlasOwner_) {
        atlasOwner_ = nullptr;
        owner->dropUse();
    }
}

void FontData::shareAtlas(FontData* owner) {
    if (!owner || owner == this) return;
    attachToOwner(owner);
    tellReady();
}

void FontData::attachToOwner(FontData* owner) {
    // Glyph metrics are those of the font that made the atlas.
    while (owner->atlasOwner_) owner = owner->atlasOwner_;
    if (owner == this) return;
    dynamic_.reset();
    releaseOwnTextures();
    ownsAtlas = false;
    // The new use is taken before the old one is given back, so sharing the
    // same owner again never unloads it in between.
    FontData* previous = atlasOwner_;
    atlasOwner_ = owner;
    ++owner->useCount;
    if (previous) previous->dropUse();
    if (!owner->textureReady()) owner->load();
    atlasWidth = atlasHeight = 0;
    scale = float(size) / float(owner->size);
    ascent = owner->ascent * scale;
    loaded = owner->loaded;
}

void FontData::shareWithSmallerSizes(bool onlyDiffering) {
    if (!record_) return;
    const KdTexture* mine = atlasTexture();
    for (auto& [otherSize, other] : record_->sizes) {
        if (otherSize >= size) break;
        if (other == this || (onlyDiffering && other->atlasTexture() == mine)) continue;
        other->shareAtlas(this);
    }
}

// --- Outline fonts: the static build ------------------------------------------

int FontData::collectFaces(FontFace* (&faces)[kMaxFaces]) const {
    const float pixelScale = screenPixelScale();
    const std::vector<std::string>* names = faceNamesFor(getName());
    if (!names) {
        faces[0] = &FontFace::acquire(getName(), size, pixelScale);
        return 1;
    }
    int count = 0;
    for (const std::string& face : *names) {
        if (count == kMaxFaces) break;
        faces[count++] = &FontFace::acquire(face, size, pixelScale);
    }
    return count;
}

bool FontData::buildAtlas() {
    loaded = false;
    if (getName().empty() || size <= 0 || sheet()) return false;
    if (textureReady()) {
        loaded = true;
        if (!atlasOwner_ && !textureSet_) textureSet_ = makeTextureSet(atlasTexture_);
        return true;
    }
    releaseOwnTextures();
    atlasWidth = atlasHeight = 0;

    // A larger size with an atlas of its own: draw from it.
    if (record_) {
        for (auto it = record_->sizes.upper_bound(size); it != record_->sizes.end(); ++it) {
            if (it->second != this && it->second->ownsAtlas) {
                attachToOwner(it->second);
                return loaded;
            }
        }
    }
    detachFromOwner();
    // Dynamic fonts grow from texts; nothing says what to build without a set.
    if (!characters || !glyphs) return false;

    FontFace* faces[kMaxFaces] = {};
    const int faceCount = collectFaces(faces);
    AtlasBitmap pixels;
    const GlyphAtlasLimits limits{atlasMargin(screenPixelScale()), maxAtlasSize()};
    // A primary face that failed fails the build (it never reaches FreeType).
    if (faceCount == 0 ||
        !buildStaticAtlas(std::span<FontFace* const>(faces, size_t(faceCount)), *characters, *glyphs, limits, ascent,
                          pixels) ||
        !uploadAtlas(pixels)) {
        ownsAtlas = false;
        return false;
    }
    ownsAtlas = true;
    atlasWidth = pixels.width;
    atlasHeight = pixels.height;
    scale = 1.0f;
    loaded = true;
    shareWithSmallerSizes(true);
    return true;
}

bool FontData::uploadAtlas(const AtlasBitmap& pixels) {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory || pixels.empty()) return false;
    GraphicsLockGuard hold;
    KdTexture* texture = factory->createTexture();
    texture->setFilterMode(KdTexture::kFilterLinear);
    texture->setWrapMode(KdTexture::kWrapClamp);
    texture->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, kAlphaFormat, uint16_t(pixels.width),
                   uint16_t(pixels.height), 1, 0);
    texture->upload(pixels.pixels.data(), 0, 0, 0, 0);
    TextureSet* set = makeTextureSet(texture);
    releaseOwnTextures();
    atlasTexture_ = texture;
    textureSet_ = set;
    return true;
}

// --- Dynamic fonts ------------------------------------------------------------

void FontData::startDynamicAtlas() {
    dynamic_ = std::make_unique<DynamicGlyphAtlas>(atlasMargin(screenPixelScale()), maxAtlasSize());
    loaded = true;
}

bool FontData::growAtlas(std::string_view text, bool rebuild) {
    if (!dynamic_ || !glyphs) return false;
    // Text already present: no face is touched and nothing allocated.
    if (!rebuild && atlasTexture_ && glyphs->covers(text)) return false;
    FontFace* faces[kMaxFaces] = {};
    const int faceCount = collectFaces(faces);
    const bool changed =
        dynamic_->addGlyphs(std::span<FontFace* const>(faces, size_t(faceCount)), *glyphs, text, rebuild, ascent);
    // Pixels kept through a release of the GPU objects still need a texture.
    if (!changed && atlasTexture_) return false;
    detachFromOwner();
    const AtlasBitmap& pixels = dynamic_->atlas();
    atlasWidth = pixels.width;
    atlasHeight = pixels.height;
    scale = 1.0f;
    ownsAtlas = true;
    return uploadAtlas(pixels);
}

bool FontData::addGlyphs(std::string_view text, bool rebuild) {
    if (!growAtlas(text, rebuild)) return false;
    tellReady();
    return true;
}

bool FontData::rebuildFrom(const FontGlyphSet& source) {
    if (!dynamic_) return false;
    return addGlyphs(DynamicGlyphAtlas::glyphSetText(source), true);
}

// --- Bitmap fonts -------------------------------------------------------------

bool FontData::loadSheet() {
    FontSheet* s = sheet();
    if (!s || !sheetUsed_) {
        // A sheet whose use went back on unload is acquired again, so uses
        // and releases stay paired.
        s = acquireFontSheet(getName());
        sheet_ = s;
        sheetLink_.reset(s ? s->sheetObject() : nullptr);
        sheetUsed_ = s != nullptr;
        if (!s) return false;
    }
    const KdTexture* sheetTexture = s->texture();
    if ((!sheetTexture || !sheetTexture->isReady()) && !s->load()) return false;
    sheetTexture = s->texture();
    if (!textureSet_) textureSet_ = makeTextureSet(nullptr);
    if (textureSet_) textureSet_->textureIds[0] = sheetTexture ? sheetTexture->registryId : 0;

    ownsAtlas = false;
    lowercaseWidth = 0.35f;
    uppercaseWidth = 0.5f;
    otherWidth = 0.5f;
    ascent = 0;
    atlasWidth = s->uvWidth();
    atlasHeight = s->uvHeight();
    if (glyphs) fillBitmapGlyphs(*s);
    return true;
}

void FontData::fillBitmapGlyphs(const FontSheet& s) {
    const bool gridUsable = gridColumns > 0 && gridRows > 0 && s.uvWidth() > 0 && s.uvHeight() > 0;
    const float cellWidth = gridUsable ? float(s.textureWidth()) / float(gridColumns) : 0.0f;
    const float cellHeight = gridUsable ? float(s.textureHeight()) / float(gridRows) : 0.0f;
    const float uvWidth = float(s.uvWidth()), uvHeight = float(s.uvHeight());
    for (uint32_t c = 0; c < 128; ++c) {
        GlyphRecord& glyph = glyphs->ascii[c];
        glyph = GlyphRecord();
        glyph.code = int32_t(c);
        glyph.widthFactor = bitmapOwnWidthFactor(c);
        const int32_t cell = bitmapGridCell(c);
        // The space has no cell but is drawn as an advance.
        glyph.present = (cell >= 0 && gridUsable) || c == ' ';
        // A code without a cell keeps an empty rectangle.
        if (cell < 0 || !gridUsable) continue;
        glyph.u = float(cell % gridColumns) * cellWidth / uvWidth;
        glyph.v = 1.0f - float(cell / gridColumns) * cellHeight / uvHeight;
        glyph.w = cellWidth / uvWidth;
        glyph.h = -(cellHeight / uvHeight);
    }
}

}  // namespace keld
