#include "platform/linux/gameservice/GameServiceRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/File.h"

namespace keld::linux_platform {

namespace {

int64_t dayOf(int64_t time) { return time >= 0 ? time / GameServiceRecords::kDaySeconds : -1 - (-1 - time) / GameServiceRecords::kDaySeconds; }

// A missing file reads as empty; false when it exists and cannot be read.
bool readFileText(const std::string& path, std::string& out, bool& exists) {
    struct stat info {};
    exists = ::stat(path.c_str(), &info) == 0;
    if (!exists) return true;
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > GameServiceRecords::kMaxFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return out.size() <= GameServiceRecords::kMaxFileBytes;
}

}  // namespace

GameServiceRecords::GameServiceRecords(std::string folder) : path_(std::move(folder) + kFileName) {}

const GameServicePlayerRecords* GameServiceRecords::findPlayer(const std::string& id) const {
    const auto found = players_.find(id);
    return found == players_.end() ? nullptr : &found->second;
}

bool GameServiceRecords::load() {
    std::string text;
    bool exists = false;
    const bool read = readFileText(path_, text, exists);
    if (!exists) {
        players_.clear();
        localPlayerId_.clear();
        return true;
    }
    if (read && parse(text)) return true;
    logMessage("GameServiceRecords: %s cannot be read; kept aside as %s%s, records start empty", path_.c_str(),
               path_.c_str(), kDamagedSuffix);
    File::renameFile(path_, path_ + kDamagedSuffix, true);
    return false;
}

bool GameServiceRecords::parse(std::string_view json) {
    players_.clear();
    localPlayerId_.clear();
    Data2 root;
    const Data2* version = nullptr;
    const Data2* players = nullptr;
    const Data2* local = nullptr;
    if (!root.parse(json) || root.type() != Data2::Type::Object || !(version = root.find("version")) ||
        version->type() != Data2::Type::Int || version->intValue() != kVersion || !(players = root.find("players")) ||
        players->type() != Data2::Type::Object || !(local = root.find("localPlayerId")) ||
        local->type() != Data2::Type::String) {
        return false;
    }
    localPlayerId_ = local->stringValue();
    // Entries of the wrong shape are skipped: the rest of the file is still good.
    for (const auto& [id, value] : players->members()) {
        if (value.type() != Data2::Type::Object) continue;
        GameServicePlayerRecords& records = players_[std::string(id)];
        if (const Data2* friends = value.find("friends")) {
            for (const Data2& item : friends->elements()) {
                const std::string* friendId = item.findString("id");
                const std::string* alias = item.findString("alias");
                if (friendId && alias && !friendId->empty()) records.friends.push_back({*friendId, *alias});
            }
        }
        if (const Data2* achievements = value.find("achievements")) {
            for (const auto& [name, percent] : achievements->members()) {
                if (percent.type() != Data2::Type::Int && percent.type() != Data2::Type::Double) continue;
                const double number = percent.doubleValue();
                if (!(number >= 0.0 && number <= 100.0)) continue;
                records.achievements[std::string(name)] = static_cast<float>(number);
            }
        }
        if (const Data2* scores = value.find("scores")) {
            for (const auto& [category, list] : scores->members()) {
                std::vector<GameServiceScore> kept;
                for (const Data2& item : list.elements()) {
                    const Data2* score = item.find("value");
                    const Data2* time = item.find("time");
                    if (!score || !time || score->type() != Data2::Type::Int || time->type() != Data2::Type::Int) continue;
                    kept.push_back({score->intValue(), time->intValue()});
                }
                if (!kept.empty() && !category.empty()) records.scores[std::string(category)] = std::move(kept);
            }
        }
    }
    return true;
}

std::string GameServiceRecords::toJson() const {
    Data2 root;
    root.member("version").setInt(kVersion);
    root.member("localPlayerId").setString(localPlayerId_);
    Data2& players = root.member("players");
    players.parse("{}");
    for (const auto& [id, records] : players_) {
        Data2& player = players.member(id);
        Data2& friends = player.member("friends");
        friends.parse("[]");
        for (size_t i = 0; i < records.friends.size(); ++i) {
            Data2& item = friends.element(static_cast<int>(i));
            item.member("id").setString(records.friends[i].id);
            item.member("alias").setString(records.friends[i].alias);
        }
        Data2& achievements = player.member("achievements");
        achievements.parse("{}");
        for (const auto& [name, percent] : records.achievements) achievements.member(name).setDouble(percent);
        Data2& scores = player.member("scores");
        scores.parse("{}");
        for (const auto& [category, list] : records.scores) {
            Data2& items = scores.member(category);
            for (size_t i = 0; i < list.size(); ++i) {
                Data2& item = items.element(static_cast<int>(i));
                item.member("value").setInt(list[i].value);
                item.member("time").setInt(list[i].time);
            }
        }
    }
    return root.toJson();
}

bool GameServiceRecords::save() const {
    if (!File::replaceFile(path_, toJson())) {
        KELD_LOG_ERROR("GameServiceRecords: cannot write %s", path_.c_str());
        return false;
    }
    return true;
}

bool GameServiceRecords::addScore(const std::string& id, const std::string& category, int64_t value, int64_t time) {
    if (category.empty()) return false;
    std::vector<GameServiceScore>& list = players_[id].scores[category];
    bool changed = false;
    if (list.empty()) {
        list.push_back({value, time});
        changed = true;
    } else if (value > list.front().value) {
        list.front() = {value, time};
        changed = true;
    }
    // The day's best, kept for a week.
    const int64_t day = dayOf(time);
    auto sameDay = std::find_if(list.begin() + 1, list.end(), [&](const GameServiceScore& s) { return dayOf(s.time) == day; });
    if (sameDay == list.end()) {
        list.push_back({value, time});
        changed = true;
    } else if (value > sameDay->value) {
        *sameDay = {value, time};
        changed = true;
    }
    const int64_t newest = std::max_element(list.begin() + 1, list.end(), [](const GameServiceScore& a, const GameServiceScore& b) {
                               return a.time < b.time;
                           })->time;
    const auto old = std::remove_if(list.begin() + 1, list.end(), [&](const GameServiceScore& s) {
        return dayOf(s.time) <= dayOf(newest) - kWeekDays;
    });
    if (old != list.end()) {
        list.erase(old, list.end());
        changed = true;
    }
    return changed;
}

bool GameServiceRecords::bestScore(const std::string& id, const std::string& category, int scope, int64_t now,
                                   GameServiceScore& out) const {
    const GameServicePlayerRecords* records = findPlayer(id);
    if (!records) return false;
    const auto found = records->scores.find(category);
    if (found == records->scores.end() || found->second.empty()) return false;
    const std::vector<GameServiceScore>& list = found->second;
    if (scope >= kAllTime || scope < 0) {
        out = list.front();
        return true;
    }
    const int64_t today = dayOf(now);
    const int64_t days = scope == kToday ? 1 : kWeekDays;
    bool any = false;
    for (size_t i = 1; i < list.size(); ++i) {
        const int64_t day = dayOf(list[i].time);
        if (day > today || day <= today - days) continue;
        if (!any || list[i].value > out.value) out = list[i];
        any = true;
    }
    return any;
}

}  // namespace keld::linux_platform
