#include "engine/resources/texture/AtlasFrames.h"

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace keld {

namespace {

// Looked up by a string_view without a copy of the name.
struct FrameNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Nodes never move: display objects keep pointers to their frames. A game
// registers its whole table at start-up, hundreds of names at a time.
using AtlasFrameMap = std::unordered_map<std::string, AtlasFrame, FrameNameHash, std::equal_to<>>;

AtlasFrameMap& atlasFrames() {
    static auto* frames = [] {
        auto* made = new AtlasFrameMap;
        // Room for a game's table without a rehash while it registers.
        made->reserve(1024);
        return made;
    }();
    return *frames;
}

// Toward zero, saturated: frame tables are data, and an out-of-range float
// must not become undefined behaviour.
int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

}  // namespace

void registerAtlasFrame(std::string_view frameName, std::string_view sheetName, float width, float height, float x,
                        float y, float scale) {
    registerAtlasFrame(frameName, sheetName, width, height, x, y, scale, AtlasFrameLayout{});
}

void registerAtlasFrame(std::string_view frameName, std::string_view sheetName, float width, float height, float x,
                        float y, float scale, const AtlasFrameLayout& layout) {
    // One look-up; a name registered again is replaced in place, so its
    // pointer stays good.
    AtlasFrame& frame = atlasFrames().try_emplace(std::string(frameName)).first->second;
    frame.name = frameName;
    frame.sheet = sheetName;
    frame.width = width;
    frame.height = height;
    frame.x = truncateToInt(x);
    frame.y = truncateToInt(y);
    frame.inverseScale = float(1.0 / double(scale));
    frame.frameCount = layout.frameCount;
    frame.rows = layout.rows;
    frame.columns = layout.columns;
    frame.hasNineSlice = layout.hasNineSlice;
    frame.insetTop = layout.insetTop;
    frame.insetRight = layout.insetRight;
    frame.insetBottom = layout.insetBottom;
    frame.insetLeft = layout.insetLeft;
}

bool hasAtlasFrame(std::string_view name) { return findAtlasFrame(name) != nullptr; }

bool removeAtlasFrame(std::string_view name) {
    auto& frames = atlasFrames();
    const auto it = frames.find(name);
    if (it == frames.end()) return false;
    frames.erase(it);
    return true;
}

const AtlasFrame* findAtlasFrame(std::string_view name) {
    auto& frames = atlasFrames();
    const auto it = frames.find(name);
    return it == frames.end() ? nullptr : &it->second;
}

}  // namespace keld
