#pragma once
// The framework's action controller: what the lockstep hands the turns'
// actions and the free records to. This base carries the in-game chat and
// executes no action; the battle's controller and the game's derive from it.
//
// A chat line travels inside its record: every time the lockstep writes a
// chat record (first write, re-send, a record held back until now) the
// 64-byte body is written again. Lines wait in order; a reliable record's
// sequence (ILockstep::recordSequence()) takes the next waiting line the
// first time it is written and repeats that line at every re-send.
//
// Chat from peers is read within its bounds: at most 64 bytes, up to the
// first NUL; a line that is not valid UTF-8 is dropped; the text and the
// sender's name are shown through escapeLabelArgument, never as markup.
// Game thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IGameNetwork;

class GameActionController : public EventDispatcher, public ILockstepController {
public:
    // The chat record's kind.
    static constexpr int kChatMessage = 6798;
    static constexpr int32_t kChatBodyBytes = 64;
    // The longest line: the body keeps its NUL.
    static constexpr int32_t kChatTextBytes = kChatBodyBytes - 1;
    static constexpr float kChatSeconds = 5.0f;
    // Lines kept per queue: a record that never goes out does not pile up lines.
    static constexpr size_t kChatQueueLimit = 32;

    GameActionController();
    ~GameActionController() override;

    // --- Virtual operations, in slot order --------------------------------
    // Writes the payload of a record of the kind into the outgoing message:
    // here the chat body.
    void writeMessage(int kind) override;
    // A received record of a kind other than chat; `sender` is the player
    // the lockstep checked it came from. Nothing here.
    virtual void readMessage(int sender, int kind, const uint8_t* bytes, int32_t length) {}
    // Chat is shown; every other kind goes to readMessage.
    void receiveMessage(int sender, int kind, const uint8_t* bytes, int32_t length) override;
    // Sends the line (cut to 63 bytes of whole characters) as a chat record
    // and shows it as "You: ..." here.
    void sendChatMessage(const std::string& text, bool reliable) override;
    // Whether the action was handled; none here.
    virtual bool doAction(const LockstepAction& action) { return false; }

    // The lockstep's entry: runs doAction.
    void executeAction(const LockstepAction& action) override { doAction(action); }

    // --- Chat helpers (also for tests and fuzzing) ------------------------
    // The first 63 characters, then fewer until the line fits in 63 bytes;
    // a broken sequence at the cut is left out whole.
    static std::string cutChatText(std::string_view text);
    // The line a received body holds: at most min(length, 64) bytes up to the
    // first NUL, cut to 63 bytes of whole characters; false when it is not
    // valid UTF-8 or empty.
    static bool readChatText(const uint8_t* bytes, int32_t length, std::string& text);
    // Strict UTF-8: no overlong forms, surrogates, or code points past U+10FFFF.
    static bool isValidUtf8(std::string_view text);
    // The shown line of a peer's chat: "NAME: TEXT", or "Player N: TEXT" for
    // a sender the network does not know; name and text escaped.
    static std::string chatLineFrom(int sender, const std::string& text);

    // Lines still waiting for a record (reliable, unreliable).
    size_t waitingChatLines() const { return reliableLines_.size() + unreliableLines_.size(); }

protected:
    // The network the lockstep writes into: the installed lockstep's own, or
    // the current one.
    static IGameNetwork* lockstepNetwork();
    // A notification of chatNotificationKind for 5 s and the lockstep's chat
    // sound.
    void showChatLine(const std::string& line) const;

    // The kind chat lines are shown as; a game's controller picks its own.
    int chatNotificationKind = 65;

private:
    void writeChatBody(int32_t sequence);

    std::deque<std::string> reliableLines_;
    std::deque<std::string> unreliableLines_;
    // Reliable sequence -> its line, for re-sends.
    std::map<int32_t, std::string> sentLines_;
};

}  // namespace keld
