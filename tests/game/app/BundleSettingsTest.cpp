// The bundle settings file: the identifier and the store id it must hold,
// and what it refuses (the store's prefix then stays the store's own).
#include <gtest/gtest.h>

#include <string>

#include "game/app/BundleSettings.h"

namespace keld::testing {
namespace {

using game::BundleSettings;

TEST(BundleSettings, AnIdentifierAndAStoreIdOrNothing) {
    struct Row {
        const char* name;
        std::string text;
        bool read;
    };
    const Row rows[] = {
        {"both", R"({"bundleIdentifier": "org.keld.skarnveld", "storeAppId": 123456789})", true},
        {"the largest id", R"({"bundleIdentifier": "a-b.c9", "storeAppId": 2147483647})", true},
        {"no identifier", R"({"storeAppId": 1})", false},
        {"an empty identifier", R"({"bundleIdentifier": "", "storeAppId": 1})", false},
        {"a slash in it", R"({"bundleIdentifier": "org/keld", "storeAppId": 1})", false},
        {"a space in it", R"({"bundleIdentifier": "org keld", "storeAppId": 1})", false},
        {"too long", R"({"bundleIdentifier": ")" + std::string(156, 'a') + R"(", "storeAppId": 1})", false},
        {"no id", R"({"bundleIdentifier": "org.keld"})", false},
        {"a negative id", R"({"bundleIdentifier": "org.keld", "storeAppId": -1})", false},
        {"an id past 32 bits", R"({"bundleIdentifier": "org.keld", "storeAppId": 2147483648})", false},
        {"a fraction", R"({"bundleIdentifier": "org.keld", "storeAppId": 1.5})", false},
        {"an id as text", R"({"bundleIdentifier": "org.keld", "storeAppId": "1"})", false},
        {"a list", R"(["org.keld", 1])", false},
        {"cut short", R"({"bundleIdentifier": "org.keld", "store)", false},
        {"past the size limit", R"({"bundleIdentifier": "org.keld", "storeAppId": 1, "pad": ")" +
                                    std::string(BundleSettings::kMaxFileBytes, 'x') + R"("})",
         false},
    };
    for (const Row& row : rows) {
        BundleSettings settings;
        settings.bundleIdentifier = "before";
        settings.storeAppId = 7;
        EXPECT_EQ(BundleSettings::parse(row.text, settings), row.read) << row.name;
        if (!row.read) {
            EXPECT_EQ(settings.bundleIdentifier, "before") << row.name;
            EXPECT_EQ(settings.storeAppId, 7) << row.name;
        }
    }
    BundleSettings settings;
    ASSERT_TRUE(BundleSettings::parse(rows[0].text, settings));
    EXPECT_EQ(settings.bundleIdentifier, "org.keld.skarnveld");
    EXPECT_EQ(settings.storeAppId, 123456789);
}

}  // namespace
}  // namespace keld::testing
