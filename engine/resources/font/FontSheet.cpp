#include "engine/resources/font/FontSheet.h"

namespace keld {

namespace {
// Made on first use and never destroyed, like the other registries.
FontSheetSource& sheetSource() {
    static auto* source = new FontSheetSource();
    return *source;
}
}  // namespace

void setFontSheetSource(FontSheetSource source) { sheetSource() = std::move(source); }

FontSheet* acquireFontSheet(const std::string& name) {
    const FontSheetSource& source = sheetSource();
    return source ? source(name) : nullptr;
}

}  // namespace keld
