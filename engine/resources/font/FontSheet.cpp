#include "engine/resources/font/FontSheet.h"

#include <utility>

namespace keld {

namespace {
// Made on first use and never destroyed, like the other registries.
FontSheetSource& sheetSource() {
    static auto* source = new FontSheetSource();
    return *source;
}
}  // namespace

FontSheetSource setFontSheetSource(FontSheetSource source) { return std::exchange(sheetSource(), std::move(source)); }

FontSheet* acquireFontSheet(const std::string& name) {
    const FontSheetSource& source = sheetSource();
    return source ? source(name) : nullptr;
}

}  // namespace keld
