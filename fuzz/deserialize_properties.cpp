// Loads arbitrary input into an object's saved properties. The first byte
// picks how the rest becomes the packed text: 0 as it is, 1 as the binary
// record (deflated and wrapped in base64 here, so the record parser and the
// value readers see the fuzz bytes), 2 as newline-separated key and value
// lines packed as a map (well-formed records with arbitrary values).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/string/Base64.h"
#include "engine/core/string/Compression.h"
#include "engine/core/string/StringMap.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct Saved : keld::Object {
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    double d = 0;
    std::string s;
    keld::BigNumber b;
    int32_t locked = 0;
    Saved() {
        using keld::PropertyFlags;
        bindIntProperty("i", &i, 1, PropertyFlags::Saved);
        bindInt64Property("l", &l, 2, PropertyFlags::Saved);
        bindFloat("f", &f, 3.0f, PropertyFlags::Saved);
        bindDoubleProperty("d", &d, 4.0, PropertyFlags::Saved);
        bindStringProperty("s", &s, "five", PropertyFlags::Saved);
        bindBigNumberProperty("b", &b, keld::BigNumber(6, 1), PropertyFlags::Saved);
        bindIntProperty("locked", &locked, 7, PropertyFlags::Saved | PropertyFlags::Locked);
        addIntProperty("loose", 8);
    }
};

void load(std::string_view text) {
    Saved parent, child;
    parent.bindChildObject("child", &child);
    child.bindChildObject("parent", &parent);  // a cycle
    parent.deserializeProperties(text);
    (void)parent.serializeProperties();
}

std::string packLines(std::string_view text) {
    std::map<std::string, std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view key = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        end = text.find('\n');
        std::string_view value = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        lines[std::string(key)] = std::string(value);
    }
    return keld::packStringMap(lines);
}

}  // namespace

KELD_FUZZ_TARGET(deserialize_properties)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: load(rest); break;
        case 1: {
            const std::vector<uint8_t> packed = keld::zlibCompress(rest.data(), rest.size());
            load(keld::base64Encode(packed.data(), packed.size()));
            break;
        }
        default: load(packLines(rest)); break;
    }
    return 0;
}
