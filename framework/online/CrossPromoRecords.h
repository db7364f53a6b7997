#pragma once
// The records of cross-promotion (a campaign, a view count, a pending reward,
// a line of a grant request) and the free helpers that the service and the
// game's window share: reward checks and amounts, grant lines, and the texts
// a campaign's keywords select.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

enum CrossPromoPlatform : int32_t {
    CROSS_PROMO_PLATFORM_OTHER = 0,
    CROSS_PROMO_PLATFORM_MOBILE = 1,
    CROSS_PROMO_PLATFORM_DESKTOP = 2,
    CROSS_PROMO_PLATFORM_STEAM = 3,
    CROSS_PROMO_PLATFORM_MACAPPSTORE = 4,
};

// "mobile" 1 ... "macappstore" 4, exact; anything else 0.
int32_t crossPromoPlatformOf(std::string_view text);

struct CrossPromoViewEntry {
    // 9999999 once the campaign was clicked.
    int32_t views = 0;
    // Server seconds of the last showing.
    int64_t lastViewedTime = 0;

    bool operator==(const CrossPromoViewEntry&) const = default;
};

struct CrossPromoData {
    std::string name;
    std::string textureName;
    std::string url;
    std::string game;
    std::string title;
    int32_t platform = CROSS_PROMO_PLATFORM_OTHER;
    uint64_t creationTime = 0;
    std::string message;
    std::string rewardMessage;
    std::string actionText;
    bool clickTracking = false;
    bool showStoreBadges = false;
    std::string reward;

    bool operator==(const CrossPromoData&) const = default;
};

struct CrossPromoPendingReward {
    std::string id;
    std::string message;
    // Wall-clock seconds of the click; 0 for rewards read back from the store.
    int64_t time = 0;
    std::string content;

    bool operator==(const CrossPromoPendingReward&) const = default;
};

struct CrossPromoRewardEntry {
    std::string currency;
    float multiplier = 1.0f;
    std::string richText;
};

// The largest amount one reward grants of one currency.
constexpr double kMaxCrossPromoRewardAmount = 2147483647.0;

// Appends {currency, multiplier, rich text} when the currency is registered:
// the text itself when it begins with "[{", else the currency's icon markup
// with the text as its options.
void addCrossPromoRewardEntry(std::vector<CrossPromoRewardEntry>& entries, const std::string& currency,
                              const std::string& text, float multiplier);
// Not empty, and either not a number or a number above 0.
bool crossPromoRewardIsValid(std::string_view reward);
bool textIsNumber(std::string_view text);
// The reward as a number (0 when not one) times the multiplier, rounded half
// away from zero, held within 1 ... kMaxCrossPromoRewardAmount: a server's
// number must not overflow a wallet.
double crossPromoRewardAmount(std::string_view reward, float multiplier);

// The localised texts a campaign's keywords select (compared lowered). A
// text that is no keyword comes from the server: it is escaped so that it
// cannot open rich-text markup. The message takes the store badge of the
// current language; the reward message the campaign's title.
std::string crossPromoActionText(std::string_view keyword);
std::string crossPromoMessageText(std::string_view keyword);
std::string crossPromoRewardMessageText(std::string_view keyword, std::string_view title);

}  // namespace keld
