#pragma once
// The window of one cross-promotion campaign: the campaign's picture as a
// large button that fits in 80 % of the UI bounds, at the first opening a
// strip of store badges in the top right corner over a dark gradient (when
// the campaign asks for it) and an action button. The picture and the action
// button both run the campaign's click, which also closes the window. A base
// for the game's own window: createActionButton and showMessage are its
// hooks.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"
#include "framework/online/CrossPromoRecords.h"

namespace keld {

class Button;
class Layout;
class RKServerCrossPromo;
class Sprite;

class CrossPromoWindow : public Window {
public:
    static constexpr int32_t kOpenMode = 3;
    // The share of the UI bounds the picture may take.
    static constexpr float kImageShare = 0.8f;
    static constexpr const char* kGradientTexture = "gradient_alpha_vertical_strong";
    static constexpr float kGradientHeight = 24.0f;
    static constexpr float kBadgeStripShare = 0.12f;
    static constexpr float kBadgeSpacing = 5.0f;
    static constexpr float kBadgeInset = 5.0f;
    static constexpr float kBadgeMaxWidth = 150.0f;
    static constexpr const char* kAppStoreBadge = "get_on_app_store_sized.png";
    static constexpr const char* kMacAppStoreBadge = "get_on_mac_app_store_sized.png";
    static constexpr const char* kSteamBadge = "get_on_steam_light_sized.png";

    // `service` makes the buttons and runs their click; null is the
    // program's (RKServer::getInstance).
    explicit CrossPromoWindow(const CrossPromoData& campaign, RKServerCrossPromo* service = nullptr);
    ~CrossPromoWindow() override;

    // The picture's scale: it fits inside 80 % of the bounds, aspect kept. A
    // picture of no size scales by 1.
    static float imageScale(float imageWidth, float imageHeight, float boundsWidth, float boundsHeight);
    // The badge textures of a campaign platform, in order.
    static std::vector<const char*> badgesOf(int32_t platform);

    // The badges and the action button at the first opening, then the base.
    void onOpened() override;

    // --- Virtual operations, in slot order ---------------------------------------
    // A label button whose label takes rich-text markup; its text, place and
    // look are the subclass's.
    virtual UIComponent* createActionButton(const std::string& actionText, const std::string& rewardText);
    virtual void showMessage(const std::string& message) {}

    Button* getPromoButton() const;
    UIComponent* getActionButton() const;
    // Null without badges or before the first opening.
    Sprite* getBadgeGradient() const;
    Layout* getBadgeStrip() const;

    // --- Members, in order --------------------------------------------------------
    TypedReference<Button> promoButton;
    TypedReference<UIComponent> actionButton;
    CrossPromoData campaign;

private:
    void addBadgeStrip();

    RKServerCrossPromo* service_;
    TypedReference<Sprite> badgeGradient_;
    TypedReference<Layout> badgeStrip_;
};

}  // namespace keld
