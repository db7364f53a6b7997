#pragma once
// The game's 53 style names and 501 frame names taken out of the engine's
// registries for a test, and what was under those names put back after it:
// a frame name left behind would turn a later test's icon ("taunt", "heal")
// into a tile of a sheet, and a style left behind would keep its serial.

#include <map>
#include <string>
#include <vector>

#include "engine/display/text/TextStyle.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"

namespace keld::test {

class GameTablesScope {
public:
    GameTablesScope() {
        for (const game::TextStyleRow& row : game::TextStyleTable::rows()) {
            if (const TextStyle* style = findTextStyle(row.name)) styles_.emplace(row.name, *style);
        }
        for (const game::AtlasFrameEntry& entry : game::AtlasFrameTable::entries()) {
            if (const AtlasFrame* frame = findAtlasFrame(entry.name)) frames_.push_back(*frame);
        }
        clear();
    }
    ~GameTablesScope() {
        clear();
        for (const auto& [name, style] : styles_) textStyleTable().emplace(name, style);
        for (const AtlasFrame& f : frames_) {
            const AtlasFrameLayout layout{f.frameCount, f.rows,        f.columns,    f.hasNineSlice,
                                          f.insetTop,   f.insetRight, f.insetBottom, f.insetLeft};
            registerAtlasFrame(f.name, f.sheet, f.width, f.height, float(f.x), float(f.y), 1.0f / f.inverseScale,
                               layout);
        }
    }
    GameTablesScope(const GameTablesScope&) = delete;
    GameTablesScope& operator=(const GameTablesScope&) = delete;

    // Both registries without the game's names.
    static void clear() {
        for (const game::TextStyleRow& row : game::TextStyleTable::rows()) {
            textStyleTable().erase(std::string(row.name));
        }
        for (const game::AtlasFrameEntry& entry : game::AtlasFrameTable::entries()) removeAtlasFrame(entry.name);
    }

private:
    std::map<std::string, TextStyle> styles_;
    std::vector<AtlasFrame> frames_;
};

}  // namespace keld::test
