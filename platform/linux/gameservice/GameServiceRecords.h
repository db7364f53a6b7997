#pragma once
// What this machine's game service remembers, in "game_service.json" in the
// account folder: the local player's id, and per player id the friends the
// player listed, achievement progress and best scores per category with
// their times. Writes go through a temporary file and a rename. A file that
// cannot be read is kept aside as "game_service.json.damaged" and the
// records start empty.
//
// Scores: per category the best of each day (UTC) for the last week, and
// the best of all time, which is enough for the leaderboard's three scopes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld::linux_platform {

struct GameServiceFriend {
    std::string id;
    std::string alias;
};

struct GameServiceScore {
    int64_t value = 0;
    int64_t time = 0;  // seconds since 1970
};

struct GameServicePlayerRecords {
    std::vector<GameServiceFriend> friends;
    std::map<std::string, float> achievements;
    // Category -> the best of all time first, then the best of each recent day.
    std::map<std::string, std::vector<GameServiceScore>> scores;
};

class GameServiceRecords {
public:
    static constexpr const char* kFileName = "game_service.json";
    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr int kVersion = 1;
    // A larger file is not read.
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int64_t kDaySeconds = 86400;
    static constexpr int kWeekDays = 7;
    enum Scope { kToday = 0, kWeek = 1, kAllTime = 2 };

    // The folder ends with "/" (or is empty: the working folder).
    explicit GameServiceRecords(std::string folder);

    // Reads the file (a missing one is empty records). False when it could
    // not be read: it was moved aside and the records are empty.
    bool load();
    // Writes the file atomically; false when it failed (the old one stays).
    bool save() const;
    // The records from the file's text; false (records empty) when it is
    // not a records file.
    bool parse(std::string_view json);
    std::string toJson() const;

    const std::string& path() const { return path_; }
    const std::string& localPlayerId() const { return localPlayerId_; }
    void setLocalPlayerId(std::string id) { localPlayerId_ = std::move(id); }

    GameServicePlayerRecords& player(const std::string& id) { return players_[id]; }
    const GameServicePlayerRecords* findPlayer(const std::string& id) const;

    // Keeps the score when it is a best of its day or of all time; false
    // when nothing changed.
    bool addScore(const std::string& id, const std::string& category, int64_t value, int64_t time);
    // The best score of the scope as seen at `now`; false when there is none.
    bool bestScore(const std::string& id, const std::string& category, int scope, int64_t now,
                   GameServiceScore& out) const;

private:
    std::string path_;
    std::string localPlayerId_;
    std::map<std::string, GameServicePlayerRecords> players_;
};

}  // namespace keld::linux_platform
