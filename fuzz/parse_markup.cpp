// Markup reader on arbitrary bytes; whatever it accepts must survive a write
// and a second read unchanged.
#include "engine/data/Data.h"
#include "fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

KELD_FUZZ_TARGET(parse_markup)(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    keld::Data tree;
    if (!tree.parseMarkup(text)) {
        if (!tree.empty()) std::abort();
        return 0;
    }
    std::string written = tree.toMarkup("root");
    keld::Data again;
    if (!again.parseMarkup(written) || !(again == tree)) std::abort();
    return 0;
}
