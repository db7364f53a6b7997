#pragma once
// The game's two-button question: a full-screen dark dialog with a title,
// the message on a black band, "Yes" and "No" with diamond ornaments, and
// optionally a "You have " row with the player's balance.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/ConfirmWindow.h"

namespace keld {

class DisplayObject;
class Event;
class Layout;
class Sprite;
class TextField;

class SVConfirmWindow : public ConfirmWindow {
public:
    static constexpr const char* kOpenSound = "menu_button_open.wav";
    static constexpr const char* kCollectSound = "cinematic-impact4.wav";
    static constexpr const char* kCollectQuestion = "Do you want to collect it?";
    static constexpr int32_t kDismissedCue = 89;

    SVConfirmWindow();
    ~SVConfirmWindow() override;

    // --- Overrides ---------------------------------------------------------------------
    void layout() override;
    void onOpened() override;
    void onClosed() override;
    void finishClose(Event* event) override;

    // --- New virtual operations, in slot order ------------------------------------------
    // Pauses the game until the close, once however often it is called.
    virtual void pauseWhileOpen();
    // A row "You have " and the wallet in the currency style above the message.
    virtual void showBalance(const std::string& currencyStyle);
    virtual void setTitle(const std::string& text);

    // --- Fields ------------------------------------------------------------------------
    bool pausedByWindow = false;
    TypedReference<TextField> titleLabel;
    TypedReference<Sprite> titleUnderlay;
    TypedReference<Sprite> band;
    TypedReference<DisplayObject> accents;
    TypedReference<Layout> infoRow;

protected:
    void removeInfoRow();
};

}  // namespace keld
