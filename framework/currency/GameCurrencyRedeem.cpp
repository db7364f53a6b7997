// The redeem listener of the currency module: a reply of the maker's web
// service credits currencies by name. The reply is outside input: only a
// finite number in [0, kMaxRedeemCredit] is credited, truncated; anything
// else credits nothing for that currency and is logged by name.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/data/Profile.h"
#include "framework/currency/GameCurrency.h"

namespace keld {

namespace {

// The whole text as a number; false when it is not one from end to end.
bool readRedeemNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = strtod_l(text.c_str(), &end, classicLocale());
    return end == text.c_str() + text.size();
}

// The credit of one currency (0 when the reply has none); false when the
// reply's value is refused.
bool redeemCreditOf(const Data* rewards, const std::string& name, int64_t& credit) {
    credit = 0;
    const Data* node = rewards ? rewards->find(name) : nullptr;
    if (!node) return true;
    // An object or an array is no amount.
    if (!node->children().empty() || node->count() > 1) return false;
    double value = 0.0;
    if (!readRedeemNumber(node->text(), value) || !std::isfinite(value) || value < 0.0 ||
        value > double(GameCurrency::kMaxRedeemCredit)) {
        return false;
    }
    credit = static_cast<int64_t>(value);
    return true;
}

}  // namespace

void GameCurrency::onRedeemSuccess(Event*) {
    const Data& reply = INetworking::getInstance()->data();
    const Data* redeem = reply.find("redeem");
    const Data* rewards = redeem ? redeem->find("data") : nullptr;
    // The registry's name order; a copy, as a listener may register anew.
    const std::vector<std::string> names(registrationOrder());
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) {
        int64_t credit = 0;
        if (!redeemCreditOf(rewards, name, credit)) {
            logMessage("GameCurrency::onRedeemSuccess: the reward of \"%s\" is not a number from 0 to %lld; "
                       "nothing credited",
                       name.c_str(), static_cast<long long>(kMaxRedeemCredit));
            continue;
        }
        addAmount(name, credit, CURRENT_WALLET);
    }
    Profile::saveCurrent();
}

void GameCurrency::installRedeemListener() {
    removeRedeemListener();
    INetworking::getInstance()->addEventListener(INetworking::REDEEM_SUCCESS,
                                                 FunctionFunctor<Event*>(&GameCurrency::onRedeemSuccess));
}

void GameCurrency::removeRedeemListener() {
    INetworking::getInstance()->removeEventListener(INetworking::REDEEM_SUCCESS,
                                                    FunctionFunctor<Event*>(&GameCurrency::onRedeemSuccess));
}

}  // namespace keld
