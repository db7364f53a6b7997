#include "framework/online/CrossPromoWindow.h"

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/Layout.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"

namespace keld {

CrossPromoWindow::CrossPromoWindow(const CrossPromoData& data, RKServerCrossPromo* service)
    : campaign(data), service_(service) {
    className_ = "CrossPromoWindow";
    setName(RKServerCrossPromo::kWindowName);
    openMode = kOpenMode;
    if (!service_) service_ = RKServer::getInstance()->crossPromoService();

    Button* button = service_ ? service_->createPromoButton(campaign) : new Button();
    promoButton = button;
    const IUIBounds* bounds = uiBounds();
    const float scale = imageScale(button->width, button->height, bounds ? bounds->width() : 0.0f,
                                   bounds ? bounds->height() : 0.0f);
    button->setScale(scale, scale, scale);
    setSize(scale * button->width, scale * button->height);
    addChild(button);
    button->centerIn(this, false);
}

CrossPromoWindow::~CrossPromoWindow() = default;

float CrossPromoWindow::imageScale(float imageWidth, float imageHeight, float boundsWidth, float boundsHeight) {
    // An undecoded picture has no size: nothing to fit.
    if (!(imageWidth > 0.0f) || !(imageHeight > 0.0f) || !(boundsWidth > 0.0f) || !(boundsHeight > 0.0f))
        return 1.0f;
    if (boundsWidth / boundsHeight > imageWidth / imageHeight) return kImageShare * boundsHeight / imageHeight;
    return kImageShare * boundsWidth / imageWidth;
}

std::vector<const char*> CrossPromoWindow::badgesOf(int32_t platform) {
    switch (platform) {
        case CROSS_PROMO_PLATFORM_MOBILE:
            return {kAppStoreBadge};
        case CROSS_PROMO_PLATFORM_DESKTOP:
            return {kMacAppStoreBadge, kSteamBadge};
        case CROSS_PROMO_PLATFORM_STEAM:
            return {kSteamBadge};
        case CROSS_PROMO_PLATFORM_MACAPPSTORE:
            return {kMacAppStoreBadge};
        default:
            return {};
    }
}

void CrossPromoWindow::onOpened() {
    if (!actionButton) {
        if (campaign.showStoreBadges) addBadgeStrip();
        UIComponent* action = createActionButton(campaign.actionText, campaign.reward);
        actionButton = action;
        if (action) {
            addChild(action);
            if (service_) service_->attachCampaignToButton(action, campaign);
        }
        if (!campaign.message.empty()) showMessage(campaign.message);
    }
    Window::onOpened();
}

// The stage's y grows upwards: the strip's top edge is the window's.
void CrossPromoWindow::addBadgeStrip() {
    // The whole texture stretched over the strip (a requested size would
    // crop or repeat it instead).
    auto* gradient = new Sprite(kGradientTexture, 0.0f, 0.0f);
    gradient->setDimensions(width, kGradientHeight);
    gradient->setColorHex(0x000000);
    gradient->setPosition(0.0f, height - kGradientHeight, gradient->z);
    addChild(gradient);
    badgeGradient_ = gradient;

    auto* strip = new Layout(1, 0.0f, kBadgeSpacing);
    strip->setDimensions(strip->width, kBadgeStripShare * height);
    strip->setInputEnabled(false);
    const float stripHeight = strip->height;
    for (const char* texture : badgesOf(campaign.platform)) {
        auto* badge = new Sprite(texture, 0.0f, 0.0f);
        badge->scaleToFit(false, kBadgeMaxWidth, stripHeight);
        strip->addChild(badge);
    }
    strip->arrange();
    strip->setPosition(width - strip->width - kBadgeInset, height - strip->height - kBadgeInset, strip->z);
    addChild(strip);
    badgeStrip_ = strip;
}

UIComponent* CrossPromoWindow::createActionButton(const std::string&, const std::string&) {
    auto* button = new LabelButton();
    if (TextField* label = button->label()) label->enableRichText();
    return button;
}

Button* CrossPromoWindow::getPromoButton() const { return promoButton.get(); }

UIComponent* CrossPromoWindow::getActionButton() const { return actionButton.get(); }

Sprite* CrossPromoWindow::getBadgeGradient() const { return badgeGradient_.get(); }

Layout* CrossPromoWindow::getBadgeStrip() const { return badgeStrip_.get(); }

}  // namespace keld
