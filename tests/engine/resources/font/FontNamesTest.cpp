#include <gtest/gtest.h>

#include "engine/resources/font/FontNames.h"

namespace keld {
namespace {

TEST(FontNames, OutlineByLowerCasedExtension) {
    struct Case {
        const char* name;
        bool outline;
    } cases[] = {
        {"Arial.ttf", true}, {"x.TTF", true}, {"asian.otf", true}, {"x.OtF", true},  {"x.png", false},
        {"ttf", false},      {".ttf", true},  {"x.ttff", false},   {"x.tt", false},  {"x.ttf.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOutlineFontName(c.name), c.outline) << c.name;
}

TEST(FontNames, DynamicNamePrefixesOnce) {
    struct Case {
        const char* name;
        const char* dynamic;
    } cases[] = {
        {"Arial.ttf", "dyn_Arial.ttf"},
        {"dyn_Arial.ttf", "dyn_Arial.ttf"},
        {"dyn_", "dyn_dyn_"},  // not longer than the prefix: not a dynamic name
        {"", "dyn_"},
        {"dyn", "dyn_dyn"},
    };
    for (const Case& c : cases) EXPECT_EQ(dynamicFontName(c.name), c.dynamic) << c.name;
    EXPECT_TRUE(isDynamicFontName("dyn_x"));
    EXPECT_FALSE(isDynamicFontName("dyn_"));
    EXPECT_FALSE(isDynamicFontName("Dyn_x"));
}

}  // namespace
}  // namespace keld
