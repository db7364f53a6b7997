// The cross-promotion file "rk_cross_promo.dat" (version 4 written, 1-3 read;
// little-endian, no magic) and the pending rewards and redeemed mark of the
// save section "Keld.CrossPromo".
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/string/Strings.h"
#include "engine/data/DataManager.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ReadStream.h"
#include "framework/online/RKServerCrossPromo.h"

namespace keld {

namespace {

constexpr const char* kIdsKey = "pRewIds";
constexpr const char* kMessagesKey = "pRewMessages";
constexpr const char* kContentKey = "pRewContent";
constexpr const char* kRedeemedKey = "redeemed";
// Versions 1 and 2 had no counts; they read as this.
constexpr int32_t kOldFileCount = 10;
// An entry's views and last viewing after its key.
constexpr int32_t kEntryValueBytes = 12;

template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace

void RKServerCrossPromo::resetCounters() {
    promoEnabled = false;
    lastViewedTime = 0;
    lastViewedCampaignCreationTime = 0;
    sessionsSinceLastView = kNoViewSessions;
    resumeCount = 1;
    sessionCount = 1;
    campaignViews.clear();
}

bool RKServerCrossPromo::readFileBytes(const uint8_t* bytes, size_t length) {
    ScopedLock hold(fileLock);
    resetCounters();
    ReadStream in(bytes, int32_t(std::min<size_t>(length, size_t(INT32_MAX))));
    const int32_t version = in.readInt();
    const bool old = version == 1 || version == 2;
    const bool current = !old && version != 3;
    promoEnabled = in.readUInt8() != 0;
    lastViewedTime = in.readInt64();
    if (current) lastViewedCampaignCreationTime = in.readInt64();
    sessionsSinceLastView = in.readInt();
    if (old) {
        sessionCount = kOldFileCount;
        resumeCount = kOldFileCount;
    } else {
        sessionCount = in.readInt();
        resumeCount = in.readInt();
    }
    sessionClock.setStartSeconds(in.readInt64());
    const int32_t count = in.readInt();

    // Reading stops where the data end, at a key without its zero within
    // the key limit, or at an entry cut short; nothing is set aside for the
    // count, which may claim anything.
    for (int32_t i = 0; i < count && !in.failed; ++i) {
        const int32_t left = in.remaining();
        const size_t window = std::min<size_t>(size_t(left), kMaxKeyBytes + 1);
        const void* zero = std::memchr(in.cursor, 0, window);
        if (!zero) break;
        const size_t keyLength = size_t(static_cast<const uint8_t*>(zero) - in.cursor);
        if (left - int32_t(keyLength) - 1 < kEntryValueBytes) break;
        std::string key = in.readString();
        CrossPromoViewEntry entry;
        entry.views = in.readInt();
        entry.lastViewedTime = in.readInt64();
        campaignViews.insert_or_assign(std::move(key), entry);
    }
    if (version == 1) {
        lastViewedTime = 0;
        sessionsSinceLastView = kNoViewSessions;
        campaignViews.clear();
    }
    return !in.failed;
}

std::string RKServerCrossPromo::fileBytes() const {
    std::string out;
    out.reserve(45 + campaignViews.size() * 32);
    put<int32_t>(out, kFileVersion);
    put<uint8_t>(out, promoEnabled ? 1 : 0);
    put<int64_t>(out, lastViewedTime);
    put<int64_t>(out, lastViewedCampaignCreationTime);
    put<int32_t>(out, sessionsSinceLastView);
    put<int32_t>(out, sessionCount);
    put<int32_t>(out, resumeCount);
    put<int64_t>(out, sessionClock.startSeconds());
    put<int32_t>(out, int32_t(campaignViews.size()));
    for (const auto& [key, entry] : campaignViews) {
        out.append(key.data(), key.size());
        out.push_back('\0');
        put<int32_t>(out, entry.views);
        put<int64_t>(out, entry.lastViewedTime);
    }
    return out;
}

void RKServerCrossPromo::load() {
    ScopedLock hold(fileLock);
    resetCounters();
    if (!File::existsInDocuments(kFileName)) return;
    const FileBuffer bytes = File::readAll(kFileName, kLocationDocuments);
    if (!bytes) return;
    readFileBytes(bytes.data(), size_t(bytes.length()));

    // The session rule at load.
    if (resumeThreshold() >= 0 && resumeCount >= resumeThreshold()) enable();
    if (sessionClock.startSeconds() == 0 || sessionClock.elapsedSeconds() >= double(kSessionGapSeconds)) {
        beginSession();
    }
}

bool RKServerCrossPromo::save() {
    ScopedLock hold(fileLock);
    std::string path;
    if (!File::locationPath(kFileName, kLocationDocuments, path) || File::documentsDirectory().empty()) return false;
    // Written beside and renamed over the old file, so a cut write keeps it.
    return File::replaceFile(path, fileBytes());
}

// --- The save store ------------------------------------------------------------------------------

void RKServerCrossPromo::loadPendingRewards() {
    if (pendingRewardsLoaded) return;
    pendingRewardsLoaded = true;
    const std::vector<std::string> ids = splitString(DataManager::getValue(kIdsKey, kSection), kKeySeparator);
    const std::vector<std::string> texts = splitString(DataManager::getValue(kMessagesKey, kSection), kKeySeparator);
    const std::vector<std::string> contents = splitString(DataManager::getValue(kContentKey, kSection), kKeySeparator);
    for (size_t i = 0; i < contents.size(); ++i) {
        if (contents[i].empty()) continue;
        // A damaged store may hold shorter id and message lists.
        pendingRewards.push_back(CrossPromoPendingReward{i < ids.size() ? ids[i] : std::string(),
                                                         i < texts.size() ? texts[i] : std::string(), 0,
                                                         contents[i]});
    }
}

void RKServerCrossPromo::savePendingRewards() {
    std::string ids;
    std::string texts;
    std::string contents;
    for (const CrossPromoPendingReward& reward : pendingRewards) {
        ids.append(reward.id).append(kKeySeparator);
        texts.append(reward.message).append(kKeySeparator);
        contents.append(reward.content).append(kKeySeparator);
    }
    DataManager::beginBatch();
    DataManager::setValue(kIdsKey, ids, kSection);
    DataManager::setValue(kMessagesKey, texts, kSection);
    DataManager::setValue(kContentKey, contents, kSection);
    DataManager::endBatch();
}

bool RKServerCrossPromo::isCampaignRedeemed(const std::string& gameId, const std::string& creationTimeText) {
    // The whole mark must match: a longer game id ending in this one is
    // another campaign.
    return DataManager::getValue(kRedeemedKey, kSection) == gameId + creationTimeText + kKeySeparator;
}

void RKServerCrossPromo::markCampaignRedeemed(const std::string& gameId, const std::string& creationTimeText) {
    DataManager::setValue(kRedeemedKey, gameId + creationTimeText + kKeySeparator, kSection);
}

}  // namespace keld
