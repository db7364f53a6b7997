// Arbitrary input as the networking service's JSON reply, then its redeem
// success event. Every own counter must stay within [0, maximum] and none
// may be lowered.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app/Networking.h"
#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrency.h"
#include "fuzz/FuzzTarget.h"

namespace {

using keld::GameCurrency;

constexpr const char* kRedeemFuzzNames[] = {"skillPoints", "gold", "crystals"};

void redeemFuzzRegister() {
    GameCurrency::resetModule();
    keld::deleteDeferredObjects();
    GameCurrency::create("skillPoints", "Skill Points", "currency", "abilities_icon", 0, 0);
    GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999)->group = 10;
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0)->group = 9;
    GameCurrency::setAmount("gold", 500, GameCurrency::OWN_COUNTER);
    GameCurrency::setAmount("crystals", 7, GameCurrency::OWN_COUNTER);
}

}  // namespace

KELD_FUZZ_TARGET(redeem_reply)(const uint8_t* data, size_t size) {
    redeemFuzzRegister();
    keld::INetworking* networking = keld::INetworking::getInstance();
    if (!networking->data().fromJson(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    int64_t before[3];
    for (int i = 0; i < 3; ++i) before[i] = GameCurrency::getAmount(kRedeemFuzzNames[i], GameCurrency::OWN_COUNTER);
    networking->dispatchEvent(keld::INetworking::REDEEM_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        const int64_t after = GameCurrency::getAmount(kRedeemFuzzNames[i], GameCurrency::OWN_COUNTER);
        const int64_t maximum = GameCurrency::getMaximum(kRedeemFuzzNames[i]);
        if (after < before[i] || after < 0 || (maximum > 0 && after > maximum)) std::abort();
        if (after - before[i] > GameCurrency::kMaxRedeemCredit) std::abort();
    }
    networking->data().clear();
    return 0;
}
