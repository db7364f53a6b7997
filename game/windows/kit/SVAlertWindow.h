#pragma once
// The game's message box: a full-screen dark alert whose message lies on a
// translucent black band, with an optional title and its underline, a
// description line, a price, a picture and a "Continue" button. A tap
// anywhere closes it unless "Continue" is shown.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/AlertWindow.h"

namespace keld {

class DisplayObject;
class Event;
class GameCurrencyAmount;
class Layout;
class SVButton;
class Sprite;
class TextField;

class SVAlertWindow : public AlertWindow {
public:
    static constexpr int32_t kBackdropColor = 0x303034;
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kBandAlpha = 0.4f;
    static constexpr const char* kMessageStyle = "globalMessage";
    static constexpr const char* kSmallMessageStyle = "smallGlobalMessage";

    SVAlertWindow();
    ~SVAlertWindow() override;

    // --- Overrides, in slot order --------------------------------------------------------
    void layout() override;
    void onOpened() override;
    void onClosed() override;
    void finishClose(Event* event) override;

    // --- New virtual operations, in slot order ------------------------------------------
    // Pauses the battle once, however often it is called while open.
    virtual void pauseGame();
    // A price above the message: the amount (font `name`), or without one
    // the player's wallet in the currency style `name`.
    virtual void setPrice(const std::string& name, const GameCurrencyAmount* amount);
    virtual void setTitle(const std::string& text);
    virtual void setDescription(const std::string& text, int32_t color);
    virtual void useSmallMessage();
    virtual void addContinueButton();
    // An item's icon centred above the title; an empty name shows none.
    virtual void setPicture(const std::string& frame);

    // --- Fields ------------------------------------------------------------------------
    bool pausedByAlert = false;
    TypedReference<TextField> title;
    TypedReference<TextField> description;
    TypedReference<Sprite> titleUnderlay;
    TypedReference<Sprite> dimBand;
    TypedReference<SVButton> continueButton;
    TypedReference<DisplayObject> continueAccents;
    TypedReference<Layout> priceLayout;
    TypedReference<Sprite> picture;

private:
    void removeDecorations();
};

// Every build pane open in the battle redraws (a closed dialog may have
// changed what can be afforded).
void refreshBuildPanes();

}  // namespace keld
