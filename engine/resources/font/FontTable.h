#pragma once
// The process-wide font table: one record per font name, holding the
// character set and glyph set every size of the name shares and the fonts of
// each size. Records that leave the table while a font of theirs is still in
// use are kept aside ("retired") until nothing uses them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld {

class FontData;

struct FontRecord {
    CharacterSet characters;
    std::unique_ptr<FontGlyphSet> glyphs = std::make_unique<FontGlyphSet>();
    std::string name;
    // The fonts by size (bitmap fonts under 0); the record owns them.
    std::map<int32_t, FontData*> sizes;
    // Out of the table, kept for fonts still in use.
    bool retired = false;

    FontRecord() = default;
    FontRecord(const FontRecord&) = delete;
    FontRecord& operator=(const FontRecord&) = delete;
};

// Ordered by name, byte-wise.
using FontTable = std::map<std::string, std::unique_ptr<FontRecord>, std::less<>>;
FontTable& fontTable();

// The record of a name, made (empty) when missing.
FontRecord& fontRecordFor(std::string_view name);

// Calls visit(record) for every record in the table, then for every retired one.
template <typename Visit>
void forEachFontRecord(Visit&& visit);

namespace font_table_detail {
std::vector<std::unique_ptr<FontRecord>>& retiredRecords();
}

template <typename Visit>
void forEachFontRecord(Visit&& visit) {
    for (auto& [name, record] : fontTable()) visit(*record);
    // By index: a visit may retire more records.
    auto& retired = font_table_detail::retiredRecords();
    for (size_t i = 0; i < retired.size(); ++i) visit(*retired[i]);
}

// While one lives, fonts kept aside are not destroyed (walks over the table
// stay valid); the last one to go destroys what has become unused.
class RetiredFontSweepGuard {
public:
    RetiredFontSweepGuard();
    ~RetiredFontSweepGuard();
    RetiredFontSweepGuard(const RetiredFontSweepGuard&) = delete;
    RetiredFontSweepGuard& operator=(const RetiredFontSweepGuard&) = delete;
};

// Destroys every retired font that nothing uses any more, and every retired
// record left without fonts (deferred while a guard lives).
void sweepRetiredFonts();

}  // namespace keld
