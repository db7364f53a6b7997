#include "engine/resources/font/GlyphSet.h"

#include "engine/core/string/Utf8.h"

namespace keld {

FontGlyphSet::FontGlyphSet() {
    for (int32_t c = 0; c < 128; ++c) ascii[c].code = c;
}

const GlyphRecord* FontGlyphSet::find(uint32_t code) const {
    if (code < 128) return &ascii[code];
    auto it = codePoints.find(code);
    return it == codePoints.end() ? nullptr : &it->second;
}

GlyphRecord* FontGlyphSet::find(uint32_t code) {
    return const_cast<GlyphRecord*>(static_cast<const FontGlyphSet*>(this)->find(code));
}

GlyphRecord& FontGlyphSet::record(uint32_t code) {
    if (code < 128) return ascii[code];
    auto [it, made] = codePoints.try_emplace(code);
    if (made) it->second.code = int32_t(code);
    return it->second;
}

bool FontGlyphSet::isPresent(uint32_t code) const {
    const GlyphRecord* r = find(code);
    return r && r->present;
}

bool FontGlyphSet::covers(std::string_view text) const {
    size_t at = 0;
    uint32_t code = 0;
    while (nextUtf8CodePoint(text, at, code)) {
        if (!isPresent(code)) return false;
    }
    return true;
}

}  // namespace keld
