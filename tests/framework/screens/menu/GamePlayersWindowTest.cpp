// The profile chooser: typed names (cut, refused, accepted), the rows,
// choosing the guest, deleting with its prompt, and the close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuScreensSupport.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "framework/screens/profiles/PlayerNames.h"

namespace keld::testing {
namespace {

class GamePlayersWindowTest : public MenuScreensTest {
protected:
    void answer(const std::string& key, bool yes) {
        auto* confirm = dynamic_cast<ConfirmWindow*>(openAlert(key));
        ASSERT_NE(confirm, nullptr) << key;
        if (yes) confirm->confirm();
        else confirm->cancel();
        frames().step(20);
    }
};

TEST(PlayerNameChecks, CutsAtACharacterBoundaryAndRefusesWhatCannotBeAPlayer) {
    struct Cut {
        std::string typed;
        std::string kept;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const Cut cuts[] = {
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {e + e + e + e + e + e + e + e + e, e + e + e + e + e + e + e + e},
        {"abcdefghijklmno" + e, "abcdefghijklmno"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const Cut& c : cuts) EXPECT_EQ(cutPlayerName(c.typed), c.kept) << c.typed;

    struct Check {
        std::string name;
        bool acceptable;
    };
    const Check checks[] = {
        {"Tess", true},         {" Tess ", true},        {e, true},
        {"", false},            {"   ", false},          {"myFUCKname", false},
        {"a::b", false},        {":ab", false},          {"ab:", false},
        {"allNames", false},    {"a\xC3", false},        {"\xC0\x80", false},
        {"\xED\xA0\x80", false}, {std::string("a\0b", 3), false},
    };
    for (const Check& c : checks) EXPECT_EQ(isAcceptablePlayerName(c.name), c.acceptable) << c.name;
}

TEST_F(GamePlayersWindowTest, TypedNamesAreCutCheckedAndSavedOnlyWhenGood) {
    struct Row {
        const char* what;
        int type;
        std::string text;
        // Empty: refused with the invalid-name prompt.
        std::string becomes;
    };
    const std::string e = "\xC3\xA9";
    const Row rows[] = {
        {"plain", InputTextField::EDITING_ENDED, "Tess", "Tess"},
        {"twenty ASCII", InputTextField::EDITING_ENDED, "abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"nine two-byte", InputTextField::EDITING_ENDED, e + e + e + e + e + e + e + e + e, e + e + e + e + e + e + e + e},
        {"spaces around", InputTextField::EDITING_ENDED, " Tess ", " Tess "},
        {"spaces only", InputTextField::EDITING_ENDED, "   ", ""},
        {"cancelled", InputTextField::CANCELLED, "", ""},
        {"banned in capitals", InputTextField::EDITING_ENDED, "myFUCKname", ""},
        {"section separator", InputTextField::EDITING_ENDED, "a::b", ""},
        {"reserved", InputTextField::EDITING_ENDED, "allNames", ""},
        {"broken UTF-8", InputTextField::EDITING_ENDED, "ab\xFF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Profile::setName("");
        for (const std::string& name : Profile::allPlayerNames()) Profile::deletePlayer(name);
        GamePlayersWindow* window = openChooser();
        window->getNameField()->setText("typed");
        endEditing(row.type, row.text);
        if (row.becomes.empty()) {
            EXPECT_TRUE(window->isOpen());
            EXPECT_NE(openAlert(GamePlayersWindow::kInvalidNameKey), nullptr);
            EXPECT_EQ(Profile::currentPlayerName(), "");
            EXPECT_TRUE(Profile::allPlayerNames().empty());
            EXPECT_EQ(window->getNameField()->getText(), "");
            if (Window* alert = openAlert(GamePlayersWindow::kInvalidNameKey)) alert->close(false);
        } else {
            EXPECT_FALSE(window->isOpen());
            EXPECT_EQ(Profile::currentPlayerName(), row.becomes);
            EXPECT_EQ(Profile::allPlayerNames(), std::vector<std::string>{row.becomes});
        }
        frames().step(20);
        uiLayer->destroyWindow(window);
        deleteDeferredObjects();
    }
}

TEST_F(GamePlayersWindowTest, TheFieldFollowsTheWindowAndItsPrompts) {
    GamePlayersWindow* window = openChooser();
    InputTextField* field = window->getNameField();
    EXPECT_TRUE(field->isActive());
    EXPECT_EQ(field->getMaxLength(), 16);
    // Over the entry box, centred on it (the field's x is its centre).
    const Vector3 box = window->getEntryBox()->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(field->x, box.x + window->getEntryBox()->width * 0.5f, 0.5f);
    EXPECT_NEAR(field->y, box.y, 0.5f);
    // What the field holds shows in the entry box.
    field->setText("Ann");
    frames().step();
    EXPECT_EQ(window->getTypedText()->getText(), "Ann");
    // Typing stops the window's input; the end gives it back.
    endEditing(InputTextField::EDITING_BEGAN, "");
    EXPECT_FALSE(window->isInputEnabled());
    endEditing(InputTextField::EDITING_ENDED, "   ");
    EXPECT_TRUE(window->isInputEnabled());
    // The invalid-name alert covers the field; its close gives it back.
    EXPECT_FALSE(field->isActive());
    openAlert(GamePlayersWindow::kInvalidNameKey)->close(false);
    frames().step();
    EXPECT_TRUE(field->isActive());
    window->close(false);
    EXPECT_FALSE(field->isActive());
    // Closed, it hears nothing.
    endEditing(InputTextField::EDITING_ENDED, "Late");
    EXPECT_EQ(Profile::currentPlayerName(), "");
}

TEST_F(GamePlayersWindowTest, RowsListTheGuestThenEverySavedProfile) {
    Profile::setName("Ann");
    Profile::setName("Bo");
    GamePlayersWindow* window = openChooser();
    EXPECT_EQ(rowLabels(*window), (std::vector<std::string>{"Guest", "Ann", "Bo"}));
    ListLabelButton* guest = window->getGuestRow();
    ASSERT_NE(guest, nullptr);
    // The current player's row is marked: Bo's, the last one set.
    EXPECT_EQ(guest->getChildById(UIComponent::kBackgroundId)->getColor(), 0x444444);
    EXPECT_EQ(rowNamed(*window, "Ann")->getChildById(UIComponent::kBackgroundId)->getColor(), 0x444444);
    EXPECT_EQ(rowNamed(*window, "Bo")->getChildById(UIComponent::kBackgroundId)->getColor(), 0x008000);
    EXPECT_FALSE(guest->actionButton(0)->isVisibleInHierarchy());
    ListLabelButton* ann = rowNamed(*window, "Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->actionButton(0)->isVisibleInHierarchy());
    EXPECT_EQ(ann->actionButton(0)->getChildById(UIComponent::kBackgroundId)->getColor(), 0x990000);
    // A row makes its profile current and closes the window.
    ann->dispatchEvent(Button::CLICKED);
    frames().step(20);
    EXPECT_EQ(Profile::currentPlayerName(), "Ann");
    EXPECT_FALSE(window->isOpen());
}

TEST_F(GamePlayersWindowTest, DeletingAsksFirstAndTakesTheCurrentProfileToTheGuest) {
    Profile::setName("Keep");
    Profile::setName("Tess");
    // Tess's own setting, which must not pass to the guest.
    profile->musicEnabled = 0;
    Profile::saveCurrent();
    GamePlayersWindow* window = openChooser();

    // "No": every profile kept, nothing pending.
    rowNamed(*window, "Keep")->dispatchEvent(ListLabelButton::ACTION0_CLICKED);
    EXPECT_EQ(window->pendingDelete, "Keep");
    answer(GamePlayersWindow::kDeleteKey, false);
    EXPECT_EQ(window->pendingDelete, "");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"Keep", "Tess"}));

    // "Yes" on the current profile: the guest first, then the profile gone.
    rowNamed(*window, "Tess")->dispatchEvent(ListLabelButton::ACTION0_CLICKED);
    auto* prompt = dynamic_cast<AlertWindow*>(openAlert(GamePlayersWindow::kDeleteKey));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getMessage(), "Are you sure you want to permanently delete the profile: Tess?");
    answer(GamePlayersWindow::kDeleteKey, true);
    EXPECT_EQ(Profile::currentPlayerName(), "");
    EXPECT_EQ(profile->musicEnabled, 1) << "the guest's own settings, loaded before the delete";
    EXPECT_EQ(Profile::allPlayerNames(), std::vector<std::string>{"Keep"});
    EXPECT_EQ(DataManager::getValue("lastPlayer", "player"), "");
    EXPECT_EQ(rowLabels(*window), (std::vector<std::string>{"Guest", "Keep"}));
    EXPECT_EQ(window->pendingDelete, "");
    EXPECT_TRUE(window->isOpen());
}

TEST_F(GamePlayersWindowTest, TheGuestAndTheCloseButtonWarnBeforeLeaving) {
    struct Row {
        const char* what;
        bool viaCloseButton;
        bool allowGuest;
        std::string current;
        // The prompt shown ("" none), the answer, whether the window stays.
        const char* prompt;
        bool yes;
        bool staysOpen;
    };
    const Row rows[] = {
        {"guest row, yes", false, true, "", GamePlayersWindow::kGuestKey, true, false},
        {"guest row, no", false, true, "", GamePlayersWindow::kGuestKey, false, true},
        {"close, no profile, guests allowed", true, true, "", GamePlayersWindow::kGuestKey, false, true},
        {"close, no profile, no guests", true, false, "", GamePlayersWindow::kNeedProfileKey, true, true},
        {"close with a profile", true, true, "Tess", "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Profile::setName(row.current);
        GamePlayersWindow* window = openChooser();
        window->allowGuest = row.allowGuest;
        if (row.viaCloseButton) window->onCloseButton(nullptr);
        else window->getGuestRow()->dispatchEvent(Button::CLICKED);
        frames().step();
        if (*row.prompt) {
            Window* alert = openAlert(row.prompt);
            ASSERT_NE(alert, nullptr);
            if (auto* confirm = dynamic_cast<ConfirmWindow*>(alert)) {
                if (row.yes) confirm->confirm();
                else confirm->cancel();
            } else {
                alert->close(false);
            }
            frames().step(20);
        }
        EXPECT_EQ(window->isOpen(), row.staysOpen);
        EXPECT_EQ(Profile::currentPlayerName(), row.current);
        if (window->isOpen()) window->close(false);
        frames().step(20);
        uiLayer->destroyWindow(window);
        deleteDeferredObjects();
    }
}

}  // namespace
}  // namespace keld::testing
