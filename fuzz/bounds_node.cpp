// Builds boundary walls from a data node's Base64 "data" text. The first
// byte picks what the rest is: 0 the text itself (mutations reach the
// decoder), 1 the stream's bytes, encoded here (mutations reach the loader).
// Text that does not decode, or a stream that does not hold its count, gives
// no walls.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/string/Base64.h"
#include "engine/data/Data.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(bounds_node)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = data[0] % 2 == 0 ? std::string(rest) : keld::base64Encode(rest);
    keld::Data node;
    node.child("data").setText(text);
    const keld::BoundingGeometry2D walls(node);
    const keld::FileBuffer bytes = keld::base64Decode(text);
    if (bytes.size() < 4 && !walls.segments().empty()) std::abort();
    if (!walls.segments().empty() && walls.segments().size() > size_t(bytes.size() - 4) / 16) std::abort();
    return 0;
}
