#pragma once
// The profile chooser: a field for a new profile's name above a list with a
// "Guest" row and one row per saved profile, each with a delete button.
// Choosing a row or entering a good name makes that profile current and
// closes the window; deleting asks first. The window is left only with a
// current profile, or as a guest after a warning. Its prompts live in the
// top layer's prompt table under the keys below; a prompt window carries
// its key as its name, which tells their answers apart. Its look comes
// from the bundle's "profiles.keld". Game thread only.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Event;
class Fill;
class InputTextField;
class List;
class ListLabelButton;
class TextField;

class GamePlayersWindow : public Window {
public:
    static constexpr const char* kInvalidNameKey = "GamePlayersWindow.invalidName";
    static constexpr const char* kNeedProfileKey = "GamePlayersWindow.needProfile";
    static constexpr const char* kGuestKey = "GamePlayersWindow.guest";
    static constexpr const char* kDeleteKey = "GamePlayersWindow.delete";
    static constexpr const char* kInvalidNameText = "This profile name is invalid, please try again.";
    static constexpr const char* kNeedProfileText = "You must create or select a profile first.";
    static constexpr const char* kGuestText = "Please note, if you play as a guest your progress will not be saved.";
    static constexpr const char* kDeleteFormat = "Are you sure you want to permanently delete the profile: %s?";
    static constexpr int32_t kMaxNameBytes = 16;

    // Built closed; the prompt texts registered again.
    GamePlayersWindow();
    // Leaves the text-input dispatcher and the top layer, destroys the field.
    ~GamePlayersWindow() override;

    // --- Overrides ----------------------------------------------------------------------
    void onEvent(Event* event) override;
    void onOpened() override;
    // The field placed over the entry box and activated, then the base.
    void finishOpen(Event* event) override;
    void onClosed() override;
    void finishClose(Event* event) override;
    void onCloseButton(Event* event) override;

    // --- Virtual operations, in slot order ----------------------------------------------------
    // Shows the prompt of the key, as a confirmation (mode 1) or a plain
    // alert (mode 3), and hears each of its events once; null without a
    // top layer or text.
    virtual Window* showPlayerPrompt(const std::string& key, bool withCancel);
    virtual void onPlayerChosen(Event* event);
    virtual void onDeleteRequested(Event* event);
    // Deletes pendingDelete in one save batch (the guest made current first
    // when it is the current player), then rebuilds the list.
    virtual void deletePendingPlayer();
    virtual ListLabelButton* createPlayerRow(const std::string& name, bool isGuest);
    virtual void refreshPlayerList();
    // The current player's row in the look's "color_current", the others in
    // its "color".
    void markCurrentPlayerRow();

    InputTextField* getNameField() const { return nameField; }
    List* getPlayerList() const { return playerList.get(); }
    ListLabelButton* getGuestRow() const { return guestRow.get(); }
    Fill* getEntryBox() const { return entryBox.get(); }
    TextField* getCreateLabel() const { return createLabel.get(); }
    TextField* getChooseLabel() const { return chooseLabel.get(); }
    // What the field holds, drawn in the entry box while the platform's
    // view draws nothing of its own.
    TextField* getTypedText() const { return typedText_.get(); }

    // --- Fields, in order ---------------------------------------------------------------------
    InputTextField* nameField = nullptr;
    std::string pendingDelete;
    bool allowGuest = true;
    float fieldOffsetX = 0.0f;
    float fieldOffsetY = 0.0f;
    TypedReference<Fill> entryBox;
    TypedReference<List> playerList;
    TypedReference<ListLabelButton> guestRow;
    TypedReference<TextField> createLabel;
    TypedReference<TextField> chooseLabel;

private:
    void onFrame(Event* event);
    void stopFrames();
    // A typed name's end (events 1 and 2 of the text-input dispatcher).
    void takeTypedName(Event* event);
    void onPromptEvent(Window& prompt, Event* event);

    TypedReference<TextField> typedText_;
    bool hearsFrames_ = false;
};

}  // namespace keld
