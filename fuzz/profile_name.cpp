// Bytes as the text a player typed for a new profile's name, as the profile
// chooser takes it: the name kept is a prefix of the text of at most 16
// bytes that never ends inside a character, and a refused name saves
// nothing (the player list and the current player stay as they were).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "framework/screens/profiles/PlayerNames.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

struct ProfileNameIO : IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

void profileNameCheck(bool holds) {
    if (!holds) std::abort();
}

void profileNameSetUp() {
    static const bool ready = [] {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<ProfileNameIO>());
        Profile::setSingleton(new Profile());
        return true;
    }();
    (void)ready;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

KELD_FUZZ_TARGET(profile_name)(const uint8_t* data, size_t size) {
    profileNameSetUp();
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const std::string kept = cutPlayerName(typed);
    profileNameCheck(kept.size() <= kPlayerNameMaxBytes && typed.substr(0, kept.size()) == kept);
    // The cut never leaves a character's lead without its continuation.
    if (kept.size() < typed.size()) profileNameCheck(!isContinuationByte(typed[kept.size()]) || !isWellFormedUtf8(typed));
    if (isWellFormedUtf8(typed)) profileNameCheck(isWellFormedUtf8(kept));

    Profile::setName("");
    for (const std::string& name : Profile::allPlayerNames()) Profile::deletePlayer(name);
    const std::vector<std::string> before = Profile::allPlayerNames();
    if (chooseTypedPlayerName(typed)) {
        profileNameCheck(isAcceptablePlayerName(kept) && Profile::currentPlayerName() == kept);
        profileNameCheck(Profile::allPlayerNames() == std::vector<std::string>{kept});
    } else {
        profileNameCheck(!isAcceptablePlayerName(kept));
        profileNameCheck(Profile::currentPlayerName().empty() && Profile::allPlayerNames() == before);
    }
    return 0;
}
