#include "engine/resources/font/DynamicFonts.h"

#include <algorithm>
#include <set>

#include "engine/resources/font/DynamicGlyphAtlas.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"
#include "engine/resources/font/FontTable.h"

namespace keld {

namespace {

StyleFontProvider& styleFontProvider() {
    static auto* provider = new StyleFontProvider();
    return *provider;
}

void appendFace(std::vector<std::string>& list, const std::string& face) {
    if (!face.empty() && std::find(list.begin(), list.end(), face) == list.end()) list.push_back(face);
}

}  // namespace

void setStyleFontProvider(StyleFontProvider provider) { styleFontProvider() = std::move(provider); }

FaceLists& faceLists() {
    static auto* lists = new FaceLists();
    return *lists;
}

const std::vector<std::string>* faceNamesFor(std::string_view name) {
    FaceLists& lists = faceLists();
    if (auto it = lists.find(name); it != lists.end()) return &it->second;
    if (!isDynamicFontName(name)) return nullptr;
    std::vector<std::string>& list = lists[std::string(name)];
    appendFace(list, std::string(name.substr(4)));
    appendFace(list, "asian.otf");
    appendFace(list, "cyrillic.ttf");
    return &list;
}

void FontData::addFaceList(const std::string& key, const std::string& primary, const std::string& fallbackA,
                           const std::string& fallbackB) {
    std::vector<std::string>& list = faceLists()[key];
    appendFace(list, primary);
    appendFace(list, fallbackA);
    appendFace(list, fallbackB);
}

bool FontData::growAsDynamicFont(std::string_view text) {
    if (dynamic_) return growAtlas(text, false);
    // A new font, or one built statically (a "dyn_" name acquired as an
    // outline font): it becomes dynamic, holding every glyph its set has.
    startDynamicAtlas();
    std::string all = DynamicGlyphAtlas::glyphSetText(*glyphs);
    all.append(text);
    return growAtlas(all, true);
}

void FontData::ensureGlyphs(std::string_view name, int32_t size, std::string_view text) {
    if (size <= 0 || !isDynamicFontName(name)) return;
    FontRecord& record = fontRecordFor(name);
    FontData*& slot = record.sizes[size];
    if (!slot) {
        slot = new FontData(std::string(name), size, record.glyphs.get(), nullptr, &record);
        slot->setPersistent();
    }
    FontData* font = slot;

    // A larger size owns the atlas: the text goes there.
    for (auto it = record.sizes.upper_bound(size); it != record.sizes.end(); ++it) {
        FontData* owner = it->second;
        if (!owner->ownsAtlas) continue;
        if (owner->growAsDynamicFont(text)) {
            owner->tellReady();
            owner->shareWithSmallerSizes(false);
        } else if (font->atlasOwner_ != owner) {
            font->shareAtlas(owner);
        }
        return;
    }
    // This is the largest: it owns the atlas, holding every glyph the name has.
    if (font->growAsDynamicFont(text)) {
        font->tellReady();
        font->shareWithSmallerSizes(false);
    }
}

bool FontData::canDraw(std::string_view name, std::string_view text) {
    const FontTable& table = fontTable();
    auto it = table.find(name);
    if (it == table.end()) return false;
    for (auto s = it->second->sizes.rbegin(); s != it->second->sizes.rend(); ++s) {
        const FontData* font = s->second;
        if (font->loaded) return font->glyphs && font->glyphs->covers(text);
    }
    return false;
}

void FontData::preloadStyleFonts(const std::string& fallbackA, const std::string& fallbackB) {
    const StyleFontProvider& provider = styleFontProvider();
    if (!provider) return;
    std::map<std::string, std::set<int32_t>> sizesByName;
    for (const StyleFontSizes& style : provider()) {
        if (style.name.empty()) continue;
        std::set<int32_t>& sizes = sizesByName[style.name];
        for (int32_t size : style.sizes) {
            if (size > 0) sizes.insert(size);
        }
    }
    // Largest first: the atlas is built once, and the smaller sizes share it.
    for (const auto& [name, sizes] : sizesByName) {
        for (auto size = sizes.rbegin(); size != sizes.rend(); ++size) preload(name, *size, languageCharacters());
    }
    for (const auto& [name, sizes] : sizesByName) {
        if (sizes.empty()) continue;
        const FaceLists& lists = faceLists();
        auto own = lists.find(name);
        const std::string primary = own != lists.end() && !own->second.empty() ? own->second.front() : name;
        addFaceList(dynamicFontName(name), primary, fallbackA, fallbackB);
    }
}

}  // namespace keld
