#include "engine/resources/texture/AtlasFrames.h"

#include <cmath>
#include <limits>
#include <map>

namespace keld {

namespace {

std::map<std::string, AtlasFrame, std::less<>>& atlasFrames() {
    static auto* frames = new std::map<std::string, AtlasFrame, std::less<>>;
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
    AtlasFrame frame;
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
    atlasFrames().insert_or_assign(std::string(frameName), std::move(frame));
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
