// Loads arbitrary text into an object's saved properties: once as a packed
// string map as it is, once as newline-separated key and value lines packed
// first, so the value readers see arbitrary text too.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    load(text);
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
    load(keld::packStringMap(lines));
    return 0;
}
