// JSON reader on arbitrary bytes; whatever it accepts must survive a write and
// a second read unchanged, and build a markup tree without trouble.
#include "engine/data/Data.h"
#include "engine/data/Data2.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    tree.fromJson(text);
    return 0;
}
