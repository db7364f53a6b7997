#pragma once
// A font resource: one font file drawn at one size through one texture. An
// outline font (".ttf" / ".otf" and a size above 0) renders its glyphs with
// FreeType into a glyph atlas; any other name is a bitmap font whose sheet
// texture holds a grid of 72 characters. Every size of a name shares the
// name's glyph set, and the largest loaded size owns the atlas the smaller
// ones draw from, scaled down.
//
// The per-font operations live in FontData.cpp, the font table (finding,
// acquiring, releasing, the global events) in FontTable.cpp, the dynamic
// "dyn_" fonts and style-font preloading in DynamicFonts.cpp. Everything
// runs on the game-and-render thread; GPU objects are made and their release
// queued under the graphics lock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld {

struct AtlasBitmap;
class DynamicGlyphAtlas;
class FontFace;
class FontSheet;
class FontUser;
class KdTexture;
class TextureSet;
struct FontRecord;

class FontData : public EventDispatcher {
public:
    // Events dispatched on the font itself.
    static constexpr int LOADED = 0;
    static constexpr int UNLOADED = 1;
    // The most faces one font searches (face lists never repeat a face).
    static constexpr int kMaxFaces = 16;

    // An outline font of a size; `characters` is the set its atlas is built
    // for (null for dynamic fonts, which grow from texts instead).
    FontData(std::string name, int32_t size, FontGlyphSet* glyphs, CharacterSet* characters,
             FontRecord* record = nullptr);
    // A bitmap font with a grid of rows × columns cells.
    FontData(std::string name, int32_t rows, int32_t columns, FontGlyphSet* glyphs, FontRecord* record = nullptr);
    // Unloads, then leaves its users' and its sheet's lists.
    ~FontData() override;

    // --- The font table (FontTable.cpp) -----------------------------------
    // Null for an empty name, a size of 0 or less or a name that is not
    // ".ttf"/".otf"; otherwise the table's font of that name and size (made
    // and loaded when missing, null when that fails) with one more use,
    // loaded again when its texture is not ready.
    static FontData* acquireOutline(std::string_view name, int32_t size);
    // The same for a bitmap font (size key 0); null for an empty or outline name.
    static FontData* acquireBitmap(std::string_view name, int32_t rows, int32_t columns);
    // The font of exactly that name and size; the size counts as 0 for a
    // name that is not ".ttf"/".otf". Allocates nothing.
    static FontData* find(std::string_view name, int32_t size);
    static FontData* getOrCreateOutline(std::string_view name, int32_t size, const CharacterSet& characters);
    static FontData* getOrCreateBitmap(std::string_view name, int32_t rows, int32_t columns);
    // An outline font made persistent without a use; null once quit was
    // requested or for a name that is not ".ttf"/".otf".
    static FontData* preload(std::string_view name, int32_t size, const CharacterSet& characters);
    // Empties the table. Fonts with no users and no uses are destroyed; the
    // rest are kept aside, unfindable, until their last user and use let go
    // (or RELEASE_RESOURCES). The flag no longer changes what happens: every
    // record leaves the table either way.
    static void releaseAll(bool onlyOutlineFonts);
    // The same for the language switch (the table is empty by then in the
    // program's order; whatever is left goes the same way).
    static void dropDynamicFonts();
    // The font text users fall back to (empty name, the placeholder
    // texture); made on the renderer's graphics-ready event, gone on
    // RELEASE_RESOURCES. Null outside that time.
    static FontData* defaultFont();
    // Fonts kept aside by releaseAll or dropDynamicFonts that still live.
    static int32_t retiredFontCount();
    // Device pixels per layout unit that faces rasterise at and atlas
    // margins follow: the renderer's content scale (1 before it has one),
    // or the value set here when above 0 (tests).
    static float screenPixelScale();
    static void setScreenPixelScale(float scale);

    // The listeners FontTable.cpp installs before main: the renderer's
    // graphics-ready event and the global events RELEASE_RESOURCES (8),
    // RELEASE_GPU_RESOURCES (39) and RESTORE_GPU_RESOURCES (41).
    static void onGraphicsReady();
    static void onReleaseResources();
    static void onReleaseGpuResources();
    static void onRestoreGpuResources();

    // --- Dynamic fonts (DynamicFonts.cpp) ---------------------------------
    // Puts every character of the UTF-8 text that a face of the dynamic
    // name's list has into the atlas of the name's largest size, which every
    // size then draws from. A name that is not a dynamic name or a size of 0
    // or less does nothing.
    static void ensureGlyphs(std::string_view name, int32_t size, std::string_view text);
    // Whether every character of the UTF-8 text is present in the glyph set
    // of the name's largest loaded size; false without one, true for "".
    // Allocates nothing.
    static bool canDraw(std::string_view name, std::string_view text);
    // Preloads every (font name, size) of the installed style-font provider,
    // largest size first, and gives each name's dynamic font the face list
    // {the name, fallbackA, fallbackB}.
    static void preloadStyleFonts(const std::string& fallbackA, const std::string& fallbackB);
    // Appends the faces a key's list lacks: primary, then the non-empty fallbacks.
    static void addFaceList(const std::string& key, const std::string& primary, const std::string& fallbackA,
                            const std::string& fallbackB);

    // --- One font (FontData.cpp) ------------------------------------------
    void setPersistent() { persistent = 1; }
    // Appends a user that is in no font's list.
    void addUser(FontUser* user);
    // Takes a user of this font's list out.
    void removeUser(FontUser* user);
    // Gives back one use: a font that is not persistent unloads when its
    // count falls from 1 to 0 with a ready texture.
    void release();
    // Builds the atlas (outline fonts), grows it again from the glyph set
    // (dynamic fonts) or loads the sheet (bitmap fonts); then the users hear
    // fontReady and LOADED is dispatched. False, with nobody told, on failure.
    bool load();
    // Queues its own texture and texture set for release, gives back its use
    // of an atlas owner and of its sheet; the users hear
    // onGlyphTextureReleased and UNLOADED is dispatched.
    void unload();
    // Draws from the atlas of a larger size of the same name (holding one use
    // of it) at size / its size.
    void shareAtlas(FontData* owner);
    // The outline path of load without telling anyone.
    bool buildAtlas();
    // Dynamic fonts: adds the characters of the UTF-8 text the glyph set
    // lacks (all of them anew with `rebuild`). True when the texture was made
    // again; text already present gives false and allocates nothing.
    bool addGlyphs(std::string_view text, bool rebuild);
    // Dynamic fonts: the atlas anew with every character of `source`.
    bool rebuildFrom(const FontGlyphSet& source);

    // ".ttf"/".otf" and a size above 0.
    bool isOutline() const;
    // The atlas it draws from: its own, its owner's, or the renderer's
    // placeholder texture (null without a renderer).
    KdTexture* atlasTexture() const;
    // The texture set its drawables bind: its own or its owner's; null
    // while it has none.
    TextureSet* textureSet() const;
    // The texture it draws with: the sheet's for a bitmap font, else the atlas.
    KdTexture* texture() const;
    bool textureReady() const;
    FontSheet* sheet() const;
    FontData* atlasOwner() const { return atlasOwner_; }
    int32_t userCount() const { return userCount_; }
    FontUser* firstUser() const { return firstUser_; }
    bool inUse() const { return useCount > 0 || userCount_ > 0; }
    // The dynamic atlas on the CPU; null for fonts that are not dynamic.
    const DynamicGlyphAtlas* dynamicAtlas() const { return dynamic_.get(); }
    FontRecord* record() const { return record_; }

    int32_t size = 0;
    bool loaded = false;
    // It made its atlas texture itself; false while sharing or without one.
    bool ownsAtlas = false;
    // The greatest glyph top above the baseline, in layout units.
    float ascent = 0;
    // Its own atlas's pixel size (0 while sharing or without one); a bitmap
    // font's sheet's uv size.
    int32_t atlasWidth = 0, atlasHeight = 0;
    int32_t gridRows = 8, gridColumns = 9;
    // Default advance factors of bitmap glyphs without their own.
    float lowercaseWidth = 0.5f, uppercaseWidth = 0.6f, otherWidth = 0.6f;
    CharacterSet* characters = nullptr;
    // 1, or own size / the atlas owner's size while sharing.
    float scale = 1.0f;
    FontGlyphSet* glyphs = nullptr;
    int32_t persistent = 0;
    int32_t useCount = 0;

private:
    bool loadSheet();
    void fillBitmapGlyphs(const FontSheet& sheet);
    // Shares without telling the users.
    void attachToOwner(FontData* owner);
    // An owner's use given back: unloads when it was the last, the owner is
    // not persistent and its texture is ready.
    void dropUse();
    // Gives back the use of the atlas owner, if any.
    void detachFromOwner();
    // Dynamic fonts: grows the atlas and makes its texture again; true when
    // it did.
    bool growAtlas(std::string_view text, bool rebuild);
    void startDynamicAtlas();
    // Adds the text to a dynamic font; a font without a dynamic atlas gets
    // one holding the glyphs its set has and the text.
    bool growAsDynamicFont(std::string_view text);
    // Every smaller size of the record shares this font's atlas; with
    // `onlyDiffering`, only those drawing from another texture.
    void shareWithSmallerSizes(bool onlyDiffering);
    // The font's faces at its size, primary first; the number filled.
    int collectFaces(FontFace* (&faces)[kMaxFaces]) const;
    bool uploadAtlas(const AtlasBitmap& pixels);
    void releaseOwnTextures();
    void tellReady();
    void tellReleased();
    void tellUsersReleased();
    // Destroys the font, and what else was kept aside, once nothing uses it.
    void collectIfRetired();

    KdTexture* atlasTexture_ = nullptr;
    TextureSet* textureSet_ = nullptr;
    FontData* atlasOwner_ = nullptr;
    FontSheet* sheet_ = nullptr;
    // Nulled when the sheet's object dies first.
    Reference sheetLink_;
    // The sheet holds a use of ours (given back on unload).
    bool sheetUsed_ = false;
    FontUser* firstUser_ = nullptr;
    FontUser* lastUser_ = nullptr;
    int32_t userCount_ = 0;
    std::unique_ptr<DynamicGlyphAtlas> dynamic_;
    FontRecord* record_ = nullptr;
};

}  // namespace keld
