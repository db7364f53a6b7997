// Three texts cut from the input (at zero bytes) as the save store's pending
// reward ids, messages and contents: read back, only rewards with content
// come, no more than the content list holds; written back in one batch.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data/DataManager.h"
#include "framework/online/RKServerCrossPromo.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(pending_rewards)(const uint8_t* data, size_t size) {
    static keld::RKServerCrossPromo* const promo = new keld::RKServerCrossPromo(nullptr);
    const std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    std::string_view texts[3];
    size_t at = 0;
    for (std::string_view& text : texts) {
        const size_t end = std::min(input.find('\0', at), input.size());
        text = at < input.size() ? input.substr(at, end - at) : std::string_view();
        at = end + 1;
    }
    keld::DataManager::beginBatch();
    keld::DataManager::setValue("pRewIds", texts[0], keld::RKServerCrossPromo::kSection);
    keld::DataManager::setValue("pRewMessages", texts[1], keld::RKServerCrossPromo::kSection);
    keld::DataManager::setValue("pRewContent", texts[2], keld::RKServerCrossPromo::kSection);
    keld::DataManager::endBatchWithoutSave();

    promo->pendingRewards.clear();
    promo->pendingRewardsLoaded = false;
    promo->loadPendingRewards();
    const size_t pieces = texts[2].empty() ? 0 : size_t(std::count(texts[2].begin(), texts[2].end(), '|')) + 1;
    if (promo->pendingRewards.size() > pieces) std::abort();
    for (const keld::CrossPromoPendingReward& reward : promo->pendingRewards) {
        if (reward.content.empty() || reward.time != 0) std::abort();
    }
    promo->savePendingRewards();
    return 0;
}
