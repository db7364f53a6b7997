// Every icon the glyph rules can name is a picture in the bundle, so no
// prompt draws an empty image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/input/actions/InputAction.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/input/glyphs/InputIcons.h"

namespace keld {
namespace {

TEST(GlyphIconBundle, EveryNamedIconIsBundled) {
    std::set<std::string> names{"key_icon_enter", "key_icon_arrow", "shadow"};
    for (const bool light : {false, true}) {
        for (const char* pause : {"", "Menu"}) {
            InputIcons::settings().light = light;
            InputIcons::settings().pauseLabel = pause;
            for (int device : {27, 28, 29}) {
                for (int code = -1; code <= 102; ++code) names.insert(InputIcons::iconName(device, code));
            }
        }
    }
    InputIcons::resetSettings();
    for (int kind = -1; kind <= 6; ++kind) {
        for (int button = -1; button <= 5; ++button) {
            InputAction action;
            action.mouseKind = kind;
            action.mouseButton = button;
            rebuildActionGlyphs(action);
            if (!action.mouseGlyph.icon.empty()) names.insert(action.mouseGlyph.icon);
        }
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(std::filesystem::exists(std::string(KELD_TEST_BUNDLE_DIR) + name + ".png")) << name;
    }
}

}  // namespace
}  // namespace keld
