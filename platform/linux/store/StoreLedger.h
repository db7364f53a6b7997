#pragma once
// The local store's purchase ledger, "store_ledger.json" in a records folder:
// one record per transaction (number, product id, quantity, state, whether it
// was finished, time), written whole through a temporary file and a rename at
// every change, so it survives restarts and interrupted writes.
//
// The file is outside bytes. One that cannot be read whole is kept aside as
// "store_ledger.json.damaged" (a name already taken is never overwritten: the
// next free ".damaged.N" is used) and the records still readable in it are
// used. A record with an unknown state, a quantity below 1, no product id or
// a number below 1 or seen before is skipped with a log line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld::linux_platform {

// The payment queue's transaction states, as the platform store numbers them.
enum class LedgerState : int { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };

struct LedgerRecord {
    int64_t number = 0;
    std::string productId;
    int32_t quantity = 1;
    LedgerState state = LedgerState::Purchasing;
    bool finished = false;
    // Unix seconds.
    int64_t time = 0;
};

class StoreLedger {
public:
    static constexpr const char* kFileName = "store_ledger.json";
    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr int kVersion = 1;
    // A larger file is damaged; only its readable prefix is scanned.
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    // Numbers above this are refused, so "tx<number>" keys stay short.
    static constexpr int64_t kMaxNumber = (int64_t{1} << 53);

    // The folder holds the file (a missing trailing "/" is added); without a
    // folder the ledger is kept in memory only.
    explicit StoreLedger(std::string folder);

    // Reads the file; a missing one is an empty ledger. False when the file
    // was damaged (and set aside).
    bool load();
    // Writes every record; false when the write failed (the old file stays).
    bool save() const;

    // A new record with the next number; the caller saves.
    LedgerRecord& add(std::string productId, int32_t quantity, LedgerState state, int64_t time);
    LedgerRecord* find(int64_t number);
    const std::vector<LedgerRecord>& records() const { return records_; }
    std::vector<LedgerRecord>& records() { return records_; }
    int64_t nextNumber() const { return nextNumber_; }

    const std::string& path() const { return path_; }
    // Where the last damaged file was set aside; empty when none was.
    const std::string& damagedPath() const { return damagedPath_; }

    // The records of a ledger text. `whole` tells whether the text was a
    // ledger that reads whole; when it is not, every record object still
    // readable in it is taken. Invalid records are skipped (logged).
    static std::vector<LedgerRecord> parse(std::string_view text, bool& whole);
    static std::string toJson(const std::vector<LedgerRecord>& records);
    static const char* stateName(LedgerState state);
    // False for an unknown name.
    static bool stateFromName(std::string_view name, LedgerState& state);

private:
    void setAside(std::string_view bytes);

    std::string folder_;
    std::string path_;
    std::string damagedPath_;
    std::vector<LedgerRecord> records_;
    int64_t nextNumber_ = 1;
};

}  // namespace keld::linux_platform
