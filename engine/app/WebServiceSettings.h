#pragma once
// The maker's web service as the bundle's "web_service.json" describes it:
// the site and application addresses, the signing salt and the mode-2
// constants, the support address and the pages the link operations open. No
// value lives in code. A file that is missing, too large, not an object, holds
// a value that is not text, or lacks a usable site or salt leaves the service
// switched off (one log line, never naming a value).
//
// Read on APP_CONFIG_LOADED (5); tests load a text of their own. Readers take
// a snapshot, so the transport's thread may sign while the settings change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace keld {

struct WebServiceValues {
    // True when the site and the salt are usable; every address below is then
    // filled from the file, else all are empty.
    bool usable = false;
    std::string site;  // "http://" or "https://" and a host, no trailing "/"
    std::string appUrl;
    std::string salt;  // 18 ASCII characters
    bool hasModeTwo = false;
    std::array<uint8_t, 8> modeTwoHead{};
    std::array<uint8_t, 8> modeTwoTail{};
    std::string supportEmail;
    std::string developerPage;
    std::string socialPage;
    std::string socialLink;
    std::string communityPage;
    std::string tweetPage;
    std::string mapSearch;
    std::string storeSearch;
};

class WebServiceSettings {
public:
    static constexpr const char* kFileName = "web_service.json";
    static constexpr std::size_t kSaltLength = 18;
    // A larger file is refused whole.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // Reads the bundle's file; false (service off, one log line) when unusable.
    static bool load();
    // Reads the text as the file's content; the same rules.
    static bool loadFromText(std::string_view json);
    // Switches the service off (no values).
    static void clear();

    // The values now; never null.
    static std::shared_ptr<const WebServiceValues> snapshot();
    static bool isUsable() { return snapshot()->usable; }

    // Addresses on the site; empty while the settings are unusable.
    static std::string redeemBaseUrl();
    static std::string genericActionUrl();
    static std::string bootUpUrl();
    static std::string timeUrl();
    static std::string crossPromoClickUrl();
    static std::string syncErrorReportUrl();
};

}  // namespace keld
