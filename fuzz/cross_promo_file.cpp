// Any bytes as "rk_cross_promo.dat": read, written in the current version
// and read again, the members must come back the same and the second
// reading must find every field.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/online/RKServerCrossPromo.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct PromoFileMembers {
    bool enabled;
    int64_t lastViewed;
    int64_t lastCreation;
    int32_t sessionsSince;
    int32_t sessions;
    int32_t resumes;
    int64_t start;
    std::map<std::string, keld::CrossPromoViewEntry> views;

    explicit PromoFileMembers(const keld::RKServerCrossPromo& promo)
        : enabled(promo.promoEnabled),
          lastViewed(promo.lastViewedTime),
          lastCreation(promo.lastViewedCampaignCreationTime),
          sessionsSince(promo.sessionsSinceLastView),
          sessions(promo.sessionCount),
          resumes(promo.resumeCount),
          start(promo.sessionClock.startSeconds()),
          views(promo.campaignViews) {}
    bool operator==(const PromoFileMembers&) const = default;
};

}  // namespace

KELD_FUZZ_TARGET(cross_promo_file)(const uint8_t* data, size_t size) {
    // No documents folder: nothing is read from or written to disk.
    static keld::RKServerCrossPromo* const promo = new keld::RKServerCrossPromo(nullptr);
    promo->readFileBytes(data, data ? size : 0);
    const PromoFileMembers first(*promo);
    const std::string written = promo->fileBytes();
    if (!promo->readFileBytes(reinterpret_cast<const uint8_t*>(written.data()), written.size())) std::abort();
    if (!(PromoFileMembers(*promo) == first)) std::abort();
    if (promo->fileBytes() != written) std::abort();
    return 0;
}
