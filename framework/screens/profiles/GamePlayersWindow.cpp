// The profile chooser: building, the list of profiles, typed names, the
// prompts and their answers, deleting a profile.
#include "framework/screens/profiles/GamePlayersWindow.h"

#include <cstdio>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/ListLabelButton.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/TextViewPlatform.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/screens/profiles/PlayerNames.h"

namespace keld {

namespace {

constexpr std::string_view kProfilesDocument = "profiles";
constexpr std::string_view kProfilesLookScene = "profiles_look";
// The text field sits off screen until the window has opened.
constexpr float kFieldParkedY = 10000.0f;

ScreenLook profilesLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kProfilesDocument, kProfilesLookScene, templateName, part);
}

UILayer2D* playersTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

TextField* makeLabel(const std::string& text, const ScreenLook& look, float width) {
    auto* label = new TextField(look.text("font", "Arial.ttf"), int32_t(look.number("size", 8.0f)));
    // A text field lays its text out in its box.
    label->width = width;
    label->height = look.number("h", 20.0f);
    label->setColorHex(look.rgb("color", 0xFFFFFF), -1.0f);
    label->setText(text);
    return label;
}

}  // namespace

// --- Life ------------------------------------------------------------------------------------------

GamePlayersWindow::GamePlayersWindow() {
    // 1.
    className_ = "GamePlayersWindow";
    // 2. The screen in UI units, less a margin: pixels would overflow the
    // stage wherever the drawable is larger than it.
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float margin = profilesLook("playersWindow", "self").number("margin", 20.0f);
    setSize(bounds.getScreenWidth() - margin, bounds.getScreenHeight() - margin);

    // 3-5. The labels and the entry box, from the top down (y up).
    const ScreenLook labelLook = profilesLook("playersWindow", "label");
    TextField* create = makeLabel("Create a new profile", labelLook, width - 20.0f);
    create->setPosition(10.0f, height - 50.0f, 0.0f);
    addChild(create);
    createLabel.reset(create);

    const ScreenLook boxLook = profilesLook("playersWindow", "entryBox");
    auto* box = new Fill(boxLook.rgb("color", 0x000000), width - 20.0f, boxLook.number("h", 40.0f),
                         boxLook.number("a", 1.0f));
    box->setPosition(10.0f, create->y - box->height - 10.0f, 0.0f);
    addChild(box);
    entryBox.reset(box);
    TextField* typed = makeLabel("", labelLook, box->width - 20.0f);
    typed->setPosition(box->x + 10.0f, box->y + (box->height - typed->height) * 0.5f, 0.0f);
    addChild(typed);
    typedText_.reset(typed);

    TextField* choose = makeLabel("Choose a profile below", labelLook, width - 20.0f);
    choose->setPosition(10.0f, create->y - 80.0f, 0.0f);
    addChild(choose);
    chooseLabel.reset(choose);

    // 6. The list below the second label.
    const ScreenLook listLook = profilesLook("playersWindow", "list");
    auto* list = new List(List::kVertical, 200.0f, 200.0f);
    list->setClipping(true);
    list->ownsItems = true;
    list->spacing = listLook.number("spacing", 2.0f);
    list->margin = listLook.number("margin", 2.0f);
    list->setSize(width - 20.0f, choose->y - 20.0f);
    list->setPosition(10.0f, choose->y - list->height - 10.0f, 0.0f);
    list->setChildColorAlpha(kBackgroundId, listLook.rgb("color", 0x000000), listLook.number("a", 0.6f), list->width,
                             list->height);
    addChild(list);
    playerList.reset(list);

    // 7. The platform's field, parked until the window has opened.
    const ScreenLook fieldLook = profilesLook("playersWindow", "field");
    nameField = new InputTextField(1, 0.0f, kFieldParkedY, box->width, box->height);
    nameField->setText("");
    nameField->setFont(int32_t(fieldLook.number("font", 1.0f)), int32_t(fieldLook.number("size", 20.0f)));
    nameField->setAppearance(2, 0, 0);
    nameField->setMaxLength(kMaxNameBytes);

    // 8.
    const ScreenLook closeLook = profilesLook("playersWindow", "closeButton");
    const float closeSide = closeLook.number("w", 30.0f);
    setChildColorAlpha(kCloseButtonId, closeLook.rgb("color", 0x990000), closeLook.number("a", 1.0f), closeSide,
                       closeLook.number("h", closeSide));
    const ScreenLook backLook = profilesLook("playersWindow", "background");
    setChildColorAlpha(kBackgroundId, backLook.rgb("color", 0x999999), backLook.number("a", 1.0f), width, height);
    layout();

    // 9. Every event heard goes to onEvent.
    const SpecificFunctor<DisplayObject, Event*> hook(this, &DisplayObject::onEvent);
    InputTextField::events().addEventListenerForAll(hook);
    setConfirmMessage(kInvalidNameKey, kInvalidNameText);
    setConfirmMessage(kNeedProfileKey, kNeedProfileText);
    setConfirmMessage(kGuestKey, kGuestText);
    setConfirmMessage(kDeleteKey, "");
    if (UILayer2D* top = playersTopLayer()) top->addEventListener(UILayer2D::ALERT_SHOWN, hook);
}

GamePlayersWindow::~GamePlayersWindow() {
    stopFrames();
    InputTextField::events().removeEventListenersOf(this);
    if (UILayer2D* top = playersTopLayer()) top->removeEventListenersOf(this);
    if (nameField) nameField->destroy(true);
    nameField = nullptr;
}

// --- The list ----------------------------------------------------------------------------------------

ListLabelButton* GamePlayersWindow::createPlayerRow(const std::string& name, bool isGuest) {
    List* list = playerList.get();
    const float listWidth = list ? list->width - 2.0f * list->margin : width;
    const ScreenLook row = profilesLook("playerRow", "self");
    const ScreenLook label = profilesLook("playerRow", "label");
    auto* button = new ListLabelButton();
    button->setChildColorAlpha(kBackgroundId, row.rgb("color", 0x009900), row.number("a", 1.0f), listWidth,
                               row.number("h", 40.0f));
    button->setChildText(kLabelId, name, label.text("font", "Arial.ttf"), int32_t(label.number("size", 8.0f)),
                         label.rgb("color", 0xFFFFFF));
    for (int32_t i = 0; i < ListLabelButton::kActionCount; ++i) {
        Button* action = button->actionButton(i);
        if (!action) continue;
        if (i == 0 && !isGuest) {
            const ScreenLook remove = profilesLook("playerRow", "delete");
            const float w = remove.number("w", 40.0f), h = remove.number("h", 30.0f);
            action->setChildColorAlpha(kBackgroundId, remove.rgb("color", 0x990000), remove.number("a", 1.0f), w, h);
            action->setSize(w, h);
        } else {
            action->setVisible(0);
        }
    }
    button->layout();
    return button;
}

void GamePlayersWindow::refreshPlayerList() {
    List* list = playerList.get();
    if (!list) return;
    // 1.
    list->removeAllItems(true);
    guestRow.reset(nullptr);
    // 2.
    if (allowGuest) {
        ListLabelButton* guest = createPlayerRow("Guest", true);
        guest->addEventListener(Button::CLICKED,
                                SpecificFunctor<GamePlayersWindow, Event*>(this, &GamePlayersWindow::onPlayerChosen));
        list->addItem(guest, false);
        guestRow.reset(guest);
    }
    // 3.
    for (const std::string& name : Profile::allPlayerNames()) {
        ListLabelButton* row = createPlayerRow(name, false);
        row->setName(name);
        row->addEventListener(Button::CLICKED,
                              SpecificFunctor<GamePlayersWindow, Event*>(this, &GamePlayersWindow::onPlayerChosen));
        row->addEventListener(ListLabelButton::ACTION0_CLICKED,
                              SpecificFunctor<GamePlayersWindow, Event*>(this, &GamePlayersWindow::onDeleteRequested));
        list->addItem(row, false);
    }
    markCurrentPlayerRow();
    // 4.
    list->layout();
}

void GamePlayersWindow::markCurrentPlayerRow() {
    List* list = playerList.get();
    if (!list) return;
    const ScreenLook row = profilesLook("playerRow", "self");
    const std::string current = Profile::currentPlayerName();
    const float listWidth = list->width - 2.0f * list->margin;
    const float rowHeight = row.number("h", 40.0f);
    for (int32_t i = 0; i < list->getItemCount(); ++i) {
        auto* item = dynamic_cast<ListLabelButton*>(list->getItemAt(i));
        if (!item) continue;
        // The guest row has no name: it is current while no player is.
        const bool isCurrent = item->getName() == current;
        const int32_t rgb = isCurrent ? row.rgb("color_current", 0x008000) : row.rgb("color", 0x444444);
        item->setChildColorAlpha(kBackgroundId, rgb, row.number("a", 1.0f), listWidth, rowHeight);
    }
}

// --- Choosing and deleting ------------------------------------------------------------------------------

void GamePlayersWindow::onPlayerChosen(Event* event) {
    const auto* row = event ? dynamic_cast<const DisplayObject*>(event->target) : nullptr;
    if (!row) return;
    if (!row->getName().empty()) {
        // Rows hold saved names only; a refused one leaves the window open.
        if (Profile::setName(row->getName())) close(true);
        return;
    }
    showPlayerPrompt(kGuestKey, true);
}

void GamePlayersWindow::onDeleteRequested(Event* event) {
    const auto* row = event ? dynamic_cast<const DisplayObject*>(event->target) : nullptr;
    if (!row || row->getName().empty()) return;
    pendingDelete = row->getName();
    // The prompt shows the key's stored text: the message goes there first.
    char message[256];
    std::snprintf(message, sizeof message, kDeleteFormat, pendingDelete.c_str());
    setConfirmMessage(kDeleteKey, message);
    showPlayerPrompt(kDeleteKey, true);
}

void GamePlayersWindow::deletePendingPlayer() {
    if (pendingDelete.empty()) return;
    const std::string name = pendingDelete;
    DataManager::beginBatch();
    if (Profile::currentPlayerName() == name) Profile::setName("");
    Profile::deletePlayer(name);
    DataManager::endBatch();
    pendingDelete.clear();
    refreshPlayerList();
}

Window* GamePlayersWindow::showPlayerPrompt(const std::string& key, bool withCancel) {
    UILayer2D* top = playersTopLayer();
    if (!top) return nullptr;
    Window* prompt = top->showPromptText(key, withCancel, withCancel ? 1 : 3);
    if (!prompt) return nullptr;
    // Prompt windows are reused: one listener, whatever was shown before.
    prompt->removeEventListenersOf(this);
    prompt->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
    return prompt;
}

// --- Opening and closing ------------------------------------------------------------------------------

void GamePlayersWindow::onOpened() {
    Window::onOpened();
    pendingDelete.clear();
    refreshPlayerList();
}

void GamePlayersWindow::finishOpen(Event* event) {
    Fill* box = entryBox.get();
    if (nameField && box) {
        const Vector3 corner = localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
        nameField->setPosition(corner.x + box->x + box->width * 0.5f + fieldOffsetX, corner.y + box->y + fieldOffsetY);
        nameField->activate();
        // Typing goes to the field without a tap on it first.
        nameField->requestFocus();
    }
    if (!hearsFrames_) {
        hearsFrames_ = GlobalEvents::addEventListener(
            GlobalEvents::UPDATE_SCENE, SpecificFunctor<GamePlayersWindow, Event*>(this, &GamePlayersWindow::onFrame));
    }
    Window::finishOpen(event);
}

void GamePlayersWindow::onFrame(Event*) {
    TextField* typed = typedText_.get();
    if (!typed || !nameField || !isOpen()) return;
    typed->setText(textViewPlatform().drawsTextViews() ? std::string() : nameField->getText());
}

void GamePlayersWindow::stopFrames() {
    if (!hearsFrames_) return;
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<GamePlayersWindow, Event*>(this, &GamePlayersWindow::onFrame));
    hearsFrames_ = false;
}

void GamePlayersWindow::onClosed() {
    stopFrames();
    if (TextField* typed = typedText_.get()) typed->setText("");
    pendingDelete.clear();
    if (nameField) {
        nameField->setPosition(0.0f, kFieldParkedY);
        nameField->deactivate();
    }
    Window::onClosed();
}

void GamePlayersWindow::finishClose(Event* event) { Window::finishClose(event); }

void GamePlayersWindow::onCloseButton(Event*) {
    if (!Profile::currentPlayerName().empty()) {
        close(true);
    } else if (allowGuest) {
        showPlayerPrompt(kGuestKey, true);
    } else {
        showPlayerPrompt(kNeedProfileKey, false);
    }
}

// --- Events ----------------------------------------------------------------------------------------------

void GamePlayersWindow::onEvent(Event* event) {
    if (!event) return;
    const bool fromField = event->target == &InputTextField::events();
    UILayer2D* top = playersTopLayer();
    const bool fromTop = top && event->target == static_cast<EventDispatcher*>(top);
    auto* prompt = fromField || fromTop ? nullptr : dynamic_cast<Window*>(event->target);
    if (prompt) {
        const std::string& name = prompt->getName();
        if (prompt == this ||
            (name != kDeleteKey && name != kGuestKey && name != kInvalidNameKey && name != kNeedProfileKey)) {
            prompt = nullptr;
        }
    }
    if (!fromField && !fromTop && !prompt) {
        // 4. Everything else goes on.
        Window::onEvent(event);
        return;
    }
    // What it hears is for it only while it is open.
    if (!isOpen() || isClosing()) return;
    if (fromField) {
        // 2. The text-input dispatcher's events.
        if (event->type == InputTextField::EDITING_BEGAN) {
            setInputEnabled(false);
            if (nameField) nameField->setText("");
        } else if (event->type == InputTextField::CANCELLED || event->type == InputTextField::EDITING_ENDED) {
            takeTypedName(event);
        }
        return;
    }
    if (fromTop) {
        // 1. An alert of the top layer covers the field.
        if (event->type == UILayer2D::ALERT_SHOWN && nameField) nameField->deactivate();
        return;
    }
    // 3. The prompts' answers and their closing.
    onPromptEvent(*prompt, event);
}

void GamePlayersWindow::onPromptEvent(Window& prompt, Event* event) {
    const std::string& name = prompt.getName();
    if (event->type == CLOSED) {
        if (name == kDeleteKey) pendingDelete.clear();
        if (nameField) {
            nameField->activate();
            nameField->requestFocus();
        }
        return;
    }
    if (event->type != ConfirmWindow::CONFIRMED) return;
    if (name == kDeleteKey) {
        deletePendingPlayer();
    } else if (name == kGuestKey) {
        if (Profile::setName("")) close(true);
    }
}

void GamePlayersWindow::takeTypedName(Event* event) {
    setInputEnabled(true);
    std::string typed;
    if (event->type == InputTextField::EDITING_ENDED) {
        if (const auto* values = dynamic_cast<const DataEvent*>(event)) {
            if (auto found = values->strings.find("text"); found != values->strings.end()) typed = found->second;
        }
    }
    // A name the profile store would refuse, or broken UTF-8, would never
    // become a player: it is refused here, before anything is saved.
    if (!chooseTypedPlayerName(typed)) {
        showPlayerPrompt(kInvalidNameKey, false);
        if (nameField) nameField->setText("");
        return;
    }
    refreshPlayerList();
    close(true);
    if (nameField) nameField->setText("");
}

}  // namespace keld
