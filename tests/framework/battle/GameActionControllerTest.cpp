#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "engine/network/LockstepRecords.h"
#include "framework/app/GameActionController.h"
#include "framework/app/GameApplication.h"
#include "tests/support/LockstepProbe.h"
#include "tests/support/ServiceDoubles.h"

namespace keld {
namespace {

using ChatBytes = std::vector<uint8_t>;

// The probe's match with names: players by number, this device's included.
class ChatNetwork : public test::LockstepProbeNetwork {
public:
    ChatNetwork(int local, std::initializer_list<int> others) : LockstepProbeNetwork(local, others) {}
    GameNetworkPlayer* findPlayerByNumber(int number, bool) override {
        const auto it = named.find(number);
        return it == named.end() ? nullptr : &it->second;
    }
    std::map<int, GameNetworkPlayer> named;
};

// One device (player 1, with player 2) whose lockstep is the installed one,
// the controller bound to it, the top layer recording.
struct ChatRig {
    ChatRig() : net(1, {2}), lock(&net), layer(&top) {
        resetFrameClock();
        GameNetworkPlayer ann;
        ann.playerId = "p2";
        ann.displayName = "Ann";
        net.named[2] = ann;
        setLockstep(&lock);
        lock.setLockstepApplication(&controller);
    }
    ~ChatRig() {
        lock.setLockstepApplication(nullptr);
        setLockstep(nullptr);
        resetFrameClock();
    }
    void toResendTick() {
        do {
            countFrame();
        } while (frameCounter() % static_cast<uint32_t>(frameRate()) != 0);
    }
    // The chat records written since the last take: (sequence, text of the body).
    std::vector<std::pair<int32_t, std::string>> takeChats() {
        const ChatBytes m = net.take();
        std::vector<std::pair<int32_t, std::string>> out;
        for (size_t o = 0; o + 20 <= m.size();) {
            const int32_t kind = lockstepwire::readInt(m.data() + o);
            if (kind != GameActionController::kChatMessage) break;
            const int32_t sequence = lockstepwire::readInt(m.data() + o + 8);
            const bool reliable = lockstepwire::readInt(m.data() + o + 12) != 0;
            const size_t head = reliable ? 20 : 16;
            const size_t length = reliable ? size_t(lockstepwire::readInt(m.data() + o + 16)) : m.size() - o - head;
            EXPECT_EQ(length, 64u);
            if (o + head + length > m.size()) break;
            const char* body = reinterpret_cast<const char*>(m.data() + o + head);
            out.emplace_back(sequence, std::string(body, strnlen(body, length)));
            o += head + length;
        }
        return out;
    }
    void ack(int32_t sequence) {
        ChatBytes in;
        test::lockstepAck(in, 2, sequence, 1);
        lock.receiveRecords(in.data(), int32_t(in.size()), 2);
    }
    ChatNetwork net;
    Lockstep lock;
    GameActionController controller;
    test::RecordingTopLayer top;
    test::TopLayerScope layer;
};

std::string repeatText(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(GameActionController, ChatLinesAreCutToWholeCharactersWithin63Bytes) {
    struct Case {
        std::string text;
        std::string sent;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const Case cases[] = {
        {repeatText("a", 63), repeatText("a", 63)},
        {repeatText("a", 64), repeatText("a", 63)},
        {repeatText(e, 40), repeatText(e, 31)},
        {repeatText("a", 62) + "\xE2\x82\xAC", repeatText("a", 62)},  // a three-byte character past the end
        {"ok\xC3", "ok"},                                          // cut short
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameActionController::cutChatText(c.text), c.sent) << c.text.size();
    }
}

TEST(GameActionController, ASentLineTravelsWholeAndIsShownAsYours) {
    ChatRig rig;
    rig.controller.sendChatMessage(repeatText("x", 70), true);
    const auto chats = rig.takeChats();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].second, repeatText("x", 63));
    ASSERT_EQ(rig.top.calls.size(), 1u);
    EXPECT_EQ(rig.top.calls[0], "message You: " + repeatText("x", 63) + " 65 5.0");

    rig.top.calls.clear();
    rig.controller.sendChatMessage("[b]hi[/b]", false);
    const auto unreliable = rig.takeChats();
    ASSERT_EQ(unreliable.size(), 1u);
    EXPECT_EQ(unreliable[0], (std::pair<int32_t, std::string>{0, "[b]hi[/b]"}));
    EXPECT_EQ(rig.top.calls, (std::vector<std::string>{"message You: (b)hi(/b) 65 5.0"}));
    EXPECT_EQ(rig.controller.waitingChatLines(), 0u);
}

TEST(GameActionController, AReSentRecordRepeatsItsLineAndTheNextSequenceTakesTheNext) {
    ChatRig rig;
    rig.controller.sendChatMessage("first", true);
    const auto sent = rig.takeChats();
    ASSERT_EQ(sent.size(), 1u);
    const int32_t sequence = sent[0].first;
    EXPECT_NE(sequence, 0);
    EXPECT_EQ(sent[0].second, "first");

    // Not acknowledged: re-sent under the same sequence with the same line.
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    EXPECT_EQ(rig.takeChats(), sent);

    // A second line while the first is unacknowledged waits for it.
    rig.controller.sendChatMessage("second", true);
    EXPECT_TRUE(rig.takeChats().empty());
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    EXPECT_EQ(rig.takeChats(), sent);
    rig.ack(sequence);
    rig.net.clearMessage();
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    const auto next = rig.takeChats();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_GT(next[0].first, sequence);
    EXPECT_EQ(next[0].second, "second");
    rig.toResendTick();
    rig.lock.resendPendingMessage();
    EXPECT_EQ(rig.takeChats(), next);
    EXPECT_EQ(rig.controller.waitingChatLines(), 0u);
}

TEST(GameActionController, WithoutAMatchALineIsOnlyShownHere) {
    ChatRig rig;
    rig.net.inMatch = false;
    rig.controller.sendChatMessage("alone", true);
    EXPECT_TRUE(rig.net.take().empty());
    EXPECT_EQ(rig.controller.waitingChatLines(), 0u);
    EXPECT_EQ(rig.top.calls, (std::vector<std::string>{"message You: alone 65 5.0"}));
}

TEST(GameActionController, ReceivedChatIsBoundedValidAndEscaped) {
    struct Case {
        int sender;
        ChatBytes body;
        std::string shown;  // empty: nothing shown
    };
    auto body = [](const std::string& text, size_t size = 64) {
        ChatBytes b(text.begin(), text.end());
        if (b.size() < size) b.resize(size, 0);
        return b;
    };
    ChatBytes unterminated(64, 'z');
    ChatBytes longer = body(repeatText("y", 64), 64);
    longer.insert(longer.end(), {'t', 'a', 'i', 'l', 0});
    // Bytes past the body are never read, broken or not.
    ChatBytes brokenTail = body(repeatText("w", 64), 64);
    brokenTail.insert(brokenTail.end(), {0xFF, 0});
    const Case cases[] = {
        {2, body("hi"), "Ann: hi"},
        {7, body("hi"), "Player 7: hi"},
        {2, body("[{fill:num:1}]"), "Ann: ({fill:num:1})"},
        {2, ChatBytes{'a', 'b', 'c'}, "Ann: abc"},
        {2, unterminated, "Ann: " + repeatText("z", 63)},
        {2, longer, "Ann: " + repeatText("y", 63)},
        {2, brokenTail, "Ann: " + repeatText("w", 63)},
        {2, body("caf\xC3\xA9"), "Ann: caf\xC3\xA9"},
        {2, body("bad \xC3("), ""},
        {2, body("\xED\xA0\x80"), ""},  // a surrogate
        {2, body("\xC0\xAF"), ""},      // overlong
        {2, body(""), ""},
        {2, ChatBytes{}, ""},
    };
    for (const Case& c : cases) {
        ChatRig rig;
        rig.controller.receiveMessage(c.sender, GameActionController::kChatMessage, c.body.data(),
                                      int32_t(c.body.size()));
        const std::vector<std::string> expected =
            c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{"message " + c.shown + " 65 5.0"};
        EXPECT_EQ(rig.top.calls, expected) << c.shown;
    }
    // Names are outside text too.
    ChatRig rig;
    rig.net.named[2].displayName = "[red]Eve";
    const ChatBytes hi = body("hi");
    rig.controller.receiveMessage(2, GameActionController::kChatMessage, hi.data(), int32_t(hi.size()));
    EXPECT_EQ(rig.top.calls, (std::vector<std::string>{"message (red)Eve: hi 65 5.0"}));
    // A known peer without a name or an alias is shown by its number.
    ChatRig nameless;
    nameless.net.named[2].displayName.clear();
    nameless.net.named[2].alias.clear();
    nameless.controller.receiveMessage(2, GameActionController::kChatMessage, hi.data(), int32_t(hi.size()));
    EXPECT_EQ(nameless.top.calls, (std::vector<std::string>{"message Player 2: hi 65 5.0"}));
}

class KindRecorder : public GameActionController {
public:
    void readMessage(int sender, int kind, const uint8_t*, int32_t length) override {
        read.push_back({sender, kind, length});
    }
    std::vector<std::vector<int>> read;
};

TEST(GameActionController, OtherKindsGoToReadMessageAndNoActionIsHandled) {
    KindRecorder c;
    const uint8_t bytes[8] = {};
    c.receiveMessage(3, 500, bytes, 8);
    EXPECT_EQ(c.read, (std::vector<std::vector<int>>{{3, 500, 8}}));
    LockstepAction a;
    a.actionId = 100;
    EXPECT_FALSE(c.doAction(a));

    const std::unique_ptr<ILockstepController> made = GameApplication::createActionController();
    const auto* base = dynamic_cast<GameActionController*>(made.get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getClassName(), "GameActionController");
}

}  // namespace
}  // namespace keld
