#include "engine/resources/font/FontTable.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/FontNames.h"

namespace keld {

namespace {

FontData* theDefaultFont = nullptr;
int sweepHolds = 0;
bool sweeping = false;

void eraseIfEmpty(std::string_view name) {
    FontTable& table = fontTable();
    auto it = table.find(name);
    if (it != table.end() && it->second->sizes.empty()) table.erase(it);
}

// Takes a new font into its record when it loads; destroys it otherwise,
// with its record when that has no other font.
FontData* enterLoaded(FontRecord& record, FontData* font, int32_t key) {
    if (font->load()) {
        record.sizes[key] = font;
        return font;
    }
    delete font;
    eraseIfEmpty(record.name);
    return nullptr;
}

// Every record leaves the table for the retired list; the guard's end
// destroys the fonts nothing uses.
void retireAllRecords() {
    RetiredFontSweepGuard hold;
    FontTable& table = fontTable();
    auto& retired = font_table_detail::retiredRecords();
    for (auto& [name, record] : table) {
        record->retired = true;
        retired.push_back(std::move(record));
    }
    table.clear();
}

// RELEASE_RESOURCES: whatever was kept aside goes now, used or not. Sharing
// fonts are smaller than their atlas owners, so ascending order destroys
// them first.
void destroyRetiredFonts() {
    auto& retired = font_table_detail::retiredRecords();
    sweeping = true;
    while (!retired.empty()) {
        std::unique_ptr<FontRecord> record = std::move(retired.back());
        retired.pop_back();
        while (!record->sizes.empty()) {
            FontData* font = record->sizes.begin()->second;
            record->sizes.erase(record->sizes.begin());
            delete font;
        }
    }
    sweeping = false;
}

void onGraphicsReadyEvent(Event*) { FontData::onGraphicsReady(); }

void addFontTableListeners() {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                          FunctionFunctor<Event*>(&onGraphicsReadyEvent));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&FontData::onReleaseResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES,
                                   FunctionFunctor<>(&FontData::onReleaseGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES,
                                   FunctionFunctor<>(&FontData::onRestoreGpuResources));
}

void removeFontTableListeners() {
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                             FunctionFunctor<Event*>(&onGraphicsReadyEvent));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES,
                                      FunctionFunctor<>(&FontData::onReleaseResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES,
                                      FunctionFunctor<>(&FontData::onReleaseGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES,
                                      FunctionFunctor<>(&FontData::onRestoreGpuResources));
}

}  // namespace

INITIALIZER(addFontTableListeners, removeFontTableListeners);

FontTable& fontTable() {
    static auto* table = new FontTable();
    return *table;
}

namespace font_table_detail {
std::vector<std::unique_ptr<FontRecord>>& retiredRecords() {
    static auto* retired = new std::vector<std::unique_ptr<FontRecord>>();
    return *retired;
}
}  // namespace font_table_detail

FontRecord& fontRecordFor(std::string_view name) {
    FontTable& table = fontTable();
    auto it = table.find(name);
    if (it == table.end()) {
        auto record = std::make_unique<FontRecord>();
        record->name = std::string(name);
        std::string key = record->name;
        it = table.emplace(std::move(key), std::move(record)).first;
    }
    return *it->second;
}

RetiredFontSweepGuard::RetiredFontSweepGuard() { ++sweepHolds; }

RetiredFontSweepGuard::~RetiredFontSweepGuard() {
    if (--sweepHolds == 0) sweepRetiredFonts();
}

void sweepRetiredFonts() {
    if (sweepHolds > 0 || sweeping) return;
    sweeping = true;
    auto& retired = font_table_detail::retiredRecords();
    // Destroying a font gives back its use of its atlas owner, which may
    // leave that one unused too: go round until nothing more goes.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < retired.size();) {
            FontRecord& record = *retired[i];
            for (auto s = record.sizes.begin(); s != record.sizes.end();) {
                FontData* font = s->second;
                if (font->inUse()) {
                    ++s;
                    continue;
                }
                s = record.sizes.erase(s);
                delete font;
                changed = true;
            }
            if (record.sizes.empty()) retired.erase(retired.begin() + std::ptrdiff_t(i));
            else ++i;
        }
    }
    sweeping = false;
}

// --- Finding and taking fonts ---------------------------------------------------

FontData* FontData::find(std::string_view name, int32_t size) {
    const FontTable& table = fontTable();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    const auto& sizes = it->second->sizes;
    auto s = sizes.find(isOutlineFontName(name) ? size : 0);
    return s == sizes.end() ? nullptr : s->second;
}

FontData* FontData::getOrCreateOutline(std::string_view name, int32_t size, const CharacterSet& characters) {
    if (name.empty() || size <= 0 || !isOutlineFontName(name)) return nullptr;
    if (FontData* font = find(name, size)) return font;
    FontRecord& record = fontRecordFor(name);
    record.characters = characters;
    auto* font = new FontData(std::string(name), size, record.glyphs.get(), &record.characters, &record);
    return enterLoaded(record, font, size);
}

FontData* FontData::getOrCreateBitmap(std::string_view name, int32_t rows, int32_t columns) {
    // An outline name here would share, and spoil, the outline fonts' record.
    if (name.empty() || isOutlineFontName(name)) return nullptr;
    if (FontData* font = find(name, 0)) return font;
    FontRecord& record = fontRecordFor(name);
    record.characters.clear();
    record.characters.add(' ');
    auto* font = new FontData(std::string(name), rows, columns, record.glyphs.get(), &record);
    return enterLoaded(record, font, 0);
}

FontData* FontData::acquireOutline(std::string_view name, int32_t size) {
    FontData* font = getOrCreateOutline(name, size, languageCharacters());
    if (!font) return nullptr;
    ++font->useCount;
    if (!font->textureReady()) font->load();
    return font;
}

FontData* FontData::acquireBitmap(std::string_view name, int32_t rows, int32_t columns) {
    FontData* font = getOrCreateBitmap(name, rows, columns);
    if (!font) return nullptr;
    ++font->useCount;
    if (!font->textureReady()) font->load();
    return font;
}

FontData* FontData::preload(std::string_view name, int32_t size, const CharacterSet& characters) {
    if (isQuitRequested() || !isOutlineFontName(name)) return nullptr;
    FontData* font = getOrCreateOutline(name, size, characters);
    if (font) font->setPersistent();
    return font;
}

void FontData::releaseAll(bool onlyOutlineFonts) {
    (void)onlyOutlineFonts;
    retireAllRecords();
}

void FontData::dropDynamicFonts() { retireAllRecords(); }

FontData* FontData::defaultFont() { return theDefaultFont; }

int32_t FontData::retiredFontCount() {
    int32_t count = 0;
    for (const auto& record : font_table_detail::retiredRecords()) count += int32_t(record->sizes.size());
    return count;
}

// --- The listeners ----------------------------------------------------------------

void FontData::onGraphicsReady() {
    if (!theDefaultFont) theDefaultFont = new FontData(std::string(), 0, 0, nullptr);
}

void FontData::onReleaseResources() {
    releaseAll(false);
    destroyRetiredFonts();
    delete theDefaultFont;
    theDefaultFont = nullptr;
    FontFace::clearCache();
}

void FontData::onReleaseGpuResources() {
    RetiredFontSweepGuard hold;
    forEachFontRecord([](FontRecord& record) {
        if (isDynamicFontName(record.name)) {
            // The atlas owner keeps its pixels and ownership for the restore.
            for (auto it = record.sizes.rbegin(); it != record.sizes.rend(); ++it) {
                FontData* font = it->second;
                font->releaseOwnTextures();
                font->tellUsersReleased();
            }
        } else {
            for (auto& [size, font] : record.sizes) font->unload();
        }
    });
}

void FontData::onRestoreGpuResources() {
    RetiredFontSweepGuard hold;
    forEachFontRecord([](FontRecord& record) {
        if (isDynamicFontName(record.name)) {
            FontData* owner = nullptr;
            for (auto it = record.sizes.rbegin(); it != record.sizes.rend(); ++it) {
                FontData* font = it->second;
                if (font->ownsAtlas) {
                    // A static atlas (a "dyn_" name acquired as an outline
                    // font) has no glyphs kept to grow from: built again.
                    if (font->dynamic_) font->rebuildFrom(*font->glyphs);
                    else font->load();
                    owner = font;
                } else if (owner) {
                    font->shareAtlas(owner);
                }
            }
        } else {
            for (auto it = record.sizes.rbegin(); it != record.sizes.rend(); ++it) {
                FontData* font = it->second;
                if (font->persistent || font->inUse()) font->load();
            }
        }
    });
}

}  // namespace keld
