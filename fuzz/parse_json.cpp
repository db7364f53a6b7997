// JSON reader on arbitrary bytes; whatever it accepts must survive a write and
// a second read unchanged, and the markup tree built from it must survive the
// markup writer and reader.
#include "engine/data/Data.h"
#include "engine/data/Data2.h"
#include "fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

KELD_FUZZ_TARGET(parse_json)(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    keld::Data2 value;
    if (!value.parse(text)) {
        if (!value.isNull()) std::abort();
        return 0;
    }
    keld::Data2 again;
    if (!again.parse(value.toJson()) || again.toJson() != value.toJson()) std::abort();
    value.toString(2);
    keld::Data tree;
    if (!tree.fromJson(text)) std::abort();
    // The markup writer takes what JSON built, unless a key is no markup name.
    std::string markup = tree.toMarkup("root");
    keld::Data back;
    if (!markup.empty() && (!back.parseMarkup(markup) || !(back == tree))) std::abort();
    return 0;
}
