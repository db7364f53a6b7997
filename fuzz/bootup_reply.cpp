// Any bytes as the web service's boot-up reply: read by the client (time,
// messages, the campaign), then the campaign taken with its picture. The
// picture limits must hold for whatever was loaded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/NetworkingRequest.h"
#include "engine/core/object/Event.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/texture/TextureData.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(bootup_reply)(const uint8_t* data, size_t size) {
    static keld::RKServer* const client = [] {
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        return new keld::RKServer();
    }();
    auto* request = new keld::NetworkingRequest();
    request->responseText.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    keld::Event done(keld::NetworkingRequest::COMPLETE, request, nullptr);
    client->onBootUp(&done);
    delete request;

    keld::RKServerCrossPromo* promo = client->crossPromo;
    if (promo->hasCampaign()) {
        const keld::CrossPromoData taken = promo->takeCampaign();
        if (taken.textureName != keld::RKServerCrossPromo::kTextureName || promo->hasCampaign()) std::abort();
        const keld::TextureData* texture = keld::TextureData::find(keld::RKServerCrossPromo::kTextureName);
        if (texture && texture->persistent &&
            (texture->imageWidth > keld::RKServerCrossPromo::kMaxImageSide ||
             texture->imageHeight > keld::RKServerCrossPromo::kMaxImageSide)) {
            std::abort();
        }
        keld::TextureData::dropPersistence(keld::RKServerCrossPromo::kTextureName);
    }
    // Views keep growing over a run; start each input afresh.
    promo->campaignViews.clear();
    return 0;
}
