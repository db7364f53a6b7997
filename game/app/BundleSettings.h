#pragma once
// What the build's store registration gives the game, kept in the bundle's
// settings file: the bundle identifier (the store's product-id prefix) and
// the application's numeric store id (the rating request's).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld::game {

struct BundleSettings {
    static constexpr const char* kFileName = "bundle_settings.json";
    static constexpr size_t kMaxFileBytes = 16 * 1024;
    static constexpr size_t kMaxIdentifierBytes = 155;

    std::string bundleIdentifier;
    int32_t storeAppId = 0;

    // From the bundle file; false (one error logged, `out` untouched) when
    // it is missing or not usable.
    static bool load(BundleSettings& out, const std::string& name = kFileName);
    // {"bundleIdentifier": "org.example.game", "storeAppId": 0}: an
    // identifier of letters, digits, '.' and '-', an id from 0 to 2^31 - 1.
    static bool parse(std::string_view text, BundleSettings& out);
};

}  // namespace keld::game
