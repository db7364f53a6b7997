// A sequence of the network's lobby events (284 to 308) with any reason,
// response, name and id, keys missing, and now and then a button, a row
// action, a change of the room or time passing, fed to an open lobby window
// over a scripted network. Each step takes a byte for the event (or the
// act, for 25 and above) and a byte of flags saying which payload values
// follow (each a byte, texts a length byte and up to 15 bytes). Whatever the
// bytes: no crash, the lobby state is always 7 to 14 once opened, and after
// the window closes none of the fourteen lobby listeners is left while the
// invitation listener (287) stays until the window is gone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Object.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/ScriptedGameNetwork.h"

namespace {

using namespace keld;

void lobbyCheck(bool ok) {
    if (!ok) std::abort();
}

struct LobbyBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string text() {
        size_t length = byte() & 0x0F;
        std::string out;
        while (length-- > 0 && more()) out.push_back(char(byte()));
        return out;
    }
};

void setUpLobbyFuzz() {
    static const bool ready = [] {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        return true;
    }();
    (void)ready;
}

bool lobbyListens(testing::ScriptedGameNetwork& network) {
    for (int id : GameMultiplayerWindow::kLobbyEvents) {
        if (network.listens(id)) return true;
    }
    return false;
}

void lobbyAct(GameMultiplayerWindow& window, testing::ScriptedGameNetwork& network, uint8_t act, uint8_t arg) {
    switch (act % 8) {
        case 0: window.onStart(); break;
        case 1: window.onCancel(); break;
        case 2: window.onAddPlayer(); break;
        case 3: window.onRemovePlayer(); break;
        case 4: {
            // A row's action, or the row itself when it has none.
            List* list = window.rowList.get();
            if (!list || list->items.empty()) break;
            auto* row = dynamic_cast<LobbyRowButton*>(list->items[arg % list->items.size()]);
            if (!row) break;
            LobbyRowButton* action = nullptr;
            for (int32_t i = 0; i < row->getNumChildren(); ++i) {
                if (auto* child = dynamic_cast<LobbyRowButton*>(row->getChildAt(i))) action = child;
            }
            window.onRowAction(action ? action : row);
            break;
        }
        case 5: {
            std::vector<std::string> ids;
            for (int i = 0; i < arg % 4; ++i) ids.push_back("p" + std::to_string(i));
            if (arg & 0x80) {
                network.connected = network.inRoom = false;
                network.others.clear();
            } else {
                network.enterRoom(ids);
            }
            network.roomHost = (arg & 0x40) != 0;
            break;
        }
        case 6:
            network.startState = arg % 5;
            network.pendingInvite = (arg & 0x10) != 0;
            network.startRequested = (arg & 0x20) != 0;
            network.linkQuality = arg;
            break;
        default: globalDelayObject().advance(float(arg % 32)); break;
    }
}

}  // namespace

KELD_FUZZ_TARGET(lobby_events)(const uint8_t* data, size_t size) {
    setUpLobbyFuzz();
    auto* network = new testing::ScriptedGameNetwork();
    network->addKnownPlayer("p1", "Ann");
    network->friendList = {{"f1", "Bob"}, {"p2", "Cy"}};
    IGameNetwork::setInstance(network);
    auto* window = new GameMultiplayerWindow();
    LobbyBytes bytes{data, size};
    const uint8_t setup = bytes.byte();
    window->quickMatch = (setup & 1) != 0;
    window->hideWhileWaiting = (setup & 2) != 0;
    window->fallbackGroup = (setup & 4) != 0 ? 7 : -1;
    window->waitForFullCount = (setup & 8) != 0;
    network->authenticated = (setup & 0x10) == 0;
    window->open(false, -1);

    int steps = 0;
    while (bytes.more() && steps++ < 64) {
        const uint8_t kind = bytes.byte();
        const uint8_t flags = bytes.byte();
        if (kind >= 25) {
            lobbyAct(*window, *network, kind, flags);
        } else {
            DataEvent& event = network->queue(284 + kind);
            if (flags & 1) event.setInt("reason", int8_t(bytes.byte()));
            if (flags & 2) event.setInt("response", int8_t(bytes.byte()));
            if (flags & 4) event.setString("name", bytes.text());
            if (flags & 8) event.setString("playerId", bytes.text());
            if (flags & 16) event.setString("error", bytes.text());
            if (flags & 32) event.setString("text", bytes.text());
            network->update();
        }
        // Rows dropped by a rebuild go at the frame's end.
        deleteDeferredObjects();
        const int16_t state = window->getState();
        lobbyCheck(state >= GameMultiplayerWindow::kStateReset && state <= GameMultiplayerWindow::kStateInRoom);
    }
    window->close(false);
    lobbyCheck(window->getState() == GameMultiplayerWindow::kStateReset);
    lobbyCheck(!lobbyListens(*network));
    lobbyCheck(network->listens(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED));
    window->destroy(false);
    lobbyCheck(!network->listens(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED));
    deleteDeferredObjects();
    globalDelayObject().cancelAll();
    IGameNetwork::resetInstance();
    return 0;
}
