// Cross-promotion records and the helpers shared with the game's window.
#include "framework/online/CrossPromoRecords.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "framework/currency/GameCurrency.h"

namespace keld {

namespace {

struct KeywordLabel {
    const char* keyword;
    int labelId;
};

// The action button's labels; anything else is "View".
constexpr KeywordLabel kActionLabels[] = {
    {"ok", 0}, {"view", 183}, {"download", 177}, {"preorder", 980}, {"wishlist", 979}, {"get", 978}, {"get_it_now", 541},
};
constexpr int kViewLabel = 183;

// Messages without an argument, and the two that take the store badge.
constexpr KeywordLabel kMessageLabels[] = {
    {"check_out_from_rk", 1354}, {"coming_soon_steam", 1356}, {"available_now", 1350},
    {"new_from_rk", 1353},       {"coming_soon", 1218},       {"available_now_steam", 1355},
};
constexpr KeywordLabel kBadgeMessageLabels[] = {{"coming_soon_x", 1358}, {"available_now_x", 1357}};

constexpr const char* kMakerName = "Ruskell";
constexpr const char* kLogoMarkup = "[{ruskell_logo:size:auto}]";

// Reward messages: 0 the maker's name, 1 the logo, 2 the title.
struct RewardMessageLabel {
    const char* keyword;
    int labelId;
    int argument;
};
constexpr RewardMessageLabel kRewardMessageLabels[] = {
    {"enjoy_reward_rk", 1362, 0},    {"enjoy_reward_rklogo", 1362, 1}, {"thank_you_download", 1359, 2},
    {"thank_you_wishlist", 1360, 2}, {"thank_you_preorder", 1361, 2},  {"here_reward_rk", 1363, 0},
    {"here_reward_rklogo", 1363, 1},
};

template <class Table>
const auto* findKeyword(const Table& table, const std::string& lowered) {
    for (const auto& row : table) {
        if (lowered == row.keyword) return &row;
    }
    return static_cast<decltype(&table[0])>(nullptr);
}

}  // namespace

int32_t crossPromoPlatformOf(std::string_view text) {
    if (text == "mobile") return CROSS_PROMO_PLATFORM_MOBILE;
    if (text == "desktop") return CROSS_PROMO_PLATFORM_DESKTOP;
    if (text == "steam") return CROSS_PROMO_PLATFORM_STEAM;
    if (text == "macappstore") return CROSS_PROMO_PLATFORM_MACAPPSTORE;
    return CROSS_PROMO_PLATFORM_OTHER;
}

void addCrossPromoRewardEntry(std::vector<CrossPromoRewardEntry>& entries, const std::string& currency,
                              const std::string& text, float multiplier) {
    const GameCurrency* found = GameCurrency::findCurrency(currency);
    if (!found) return;
    std::string richText;
    if (startsWith(text, "[{")) {
        richText = text;
    } else {
        richText = "[{" + found->icon + (text.empty() ? std::string() : ":" + text) + "}]";
    }
    entries.push_back(CrossPromoRewardEntry{currency, multiplier, std::move(richText)});
}

bool textIsNumber(std::string_view text) { return isNumber(text); }

bool crossPromoRewardIsValid(std::string_view reward) {
    if (reward.empty()) return false;
    if (!isNumber(reward)) return true;
    return std::strtod(std::string(reward).c_str(), nullptr) > 0.0;
}

double crossPromoRewardAmount(std::string_view reward, float multiplier) {
    const double base = isNumber(reward) ? std::strtod(std::string(reward).c_str(), nullptr) : 0.0;
    const double amount = std::round(base * double(multiplier));
    // NaN fails both comparisons and ends at the floor.
    if (!(amount >= 1.0)) return 1.0;
    return amount > kMaxCrossPromoRewardAmount ? kMaxCrossPromoRewardAmount : amount;
}

std::string crossPromoActionText(std::string_view keyword) {
    if (keyword.empty()) return {};
    const auto* row = findKeyword(kActionLabels, toLowerCase(keyword));
    return getLabel(row ? row->labelId : kViewLabel);
}

std::string crossPromoMessageText(std::string_view keyword) {
    if (keyword.empty()) return {};
    const std::string lowered = toLowerCase(keyword);
    if (const auto* row = findKeyword(kMessageLabels, lowered)) return getLabel(row->labelId);
    if (const auto* row = findKeyword(kBadgeMessageLabels, lowered)) {
        const std::string badge = "[{apple-appstore-badge_" + languageCode(getLanguage()) + ":size:auto}]";
        return getLabel(row->labelId, badge.c_str());
    }
    return escapeLabelArgument(keyword);
}

std::string crossPromoRewardMessageText(std::string_view keyword, std::string_view title) {
    if (keyword.empty()) return {};
    const auto* row = findKeyword(kRewardMessageLabels, toLowerCase(keyword));
    if (!row) return escapeLabelArgument(keyword);
    std::string argument;
    switch (row->argument) {
        case 0: argument = kMakerName; break;
        case 1: argument = kLogoMarkup; break;
        default: argument = escapeLabelArgument(title); break;
    }
    return getLabel(row->labelId, argument.c_str());
}

}  // namespace keld
