#include "platform/linux/store/StoreLedger.h"

#include <set>
#include <utility>

#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"

namespace keld::linux_platform {

namespace {

constexpr const char* kStateNames[] = {"purchasing", "purchased", "failed", "restored"};
// Further names tried when ".damaged" is taken.
constexpr int kMaxDamagedCopies = 100;

// The record of one ledger object; false (logged) when it is not a valid one.
bool ledgerRecordFrom(const Data2& value, LedgerRecord& record) {
    if (value.type() != Data2::Type::Object) return false;
    const Data2* number = value.find("number");
    if (!number || number->type() != Data2::Type::Int || number->intValue() < 1 ||
        number->intValue() > StoreLedger::kMaxNumber) {
        logMessage("Store ledger: skipping a record without a valid number");
        return false;
    }
    record.number = number->intValue();
    const std::string* productId = value.findString("productId");
    if (!productId || productId->empty()) {
        logMessage("Store ledger: skipping record %lld without a product id", static_cast<long long>(record.number));
        return false;
    }
    record.productId = *productId;
    const Data2* quantity = value.find("quantity");
    if (!quantity || quantity->type() != Data2::Type::Int || quantity->intValue() < 1 ||
        quantity->intValue() > INT32_MAX) {
        logMessage("Store ledger: skipping record %lld with a quantity below 1", static_cast<long long>(record.number));
        return false;
    }
    record.quantity = static_cast<int32_t>(quantity->intValue());
    const std::string* state = value.findString("state");
    if (!state || !StoreLedger::stateFromName(*state, record.state)) {
        logMessage("Store ledger: skipping record %lld with an unknown state", static_cast<long long>(record.number));
        return false;
    }
    const Data2* finished = value.find("finished");
    record.finished = finished && finished->intValue() != 0;
    const Data2* time = value.find("time");
    record.time = time ? time->intValue() : 0;
    return true;
}

void addLedgerRecord(const Data2& value, std::vector<LedgerRecord>& out, std::set<int64_t>& seen) {
    LedgerRecord record;
    if (!ledgerRecordFrom(value, record)) return;
    if (!seen.insert(record.number).second) {
        logMessage("Store ledger: skipping a second record %lld", static_cast<long long>(record.number));
        return;
    }
    out.push_back(std::move(record));
}

}  // namespace

StoreLedger::StoreLedger(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;  // kept in memory only
    if (folder_.back() != '/') folder_ += '/';
    path_ = folder_ + kFileName;
}

const char* StoreLedger::stateName(LedgerState state) {
    const int index = static_cast<int>(state);
    return index >= 0 && index < 4 ? kStateNames[index] : "unknown";
}

bool StoreLedger::stateFromName(std::string_view name, LedgerState& state) {
    for (int i = 0; i < 4; ++i) {
        if (name == kStateNames[i]) {
            state = static_cast<LedgerState>(i);
            return true;
        }
    }
    return false;
}

std::vector<LedgerRecord> StoreLedger::parse(std::string_view text, bool& whole) {
    std::vector<LedgerRecord> out;
    std::set<int64_t> seen;
    whole = false;
    Data2 root;
    if (text.size() <= kMaxFileBytes && root.parse(text) && root.type() == Data2::Type::Object) {
        const Data2* transactions = root.find("transactions");
        if (transactions && transactions->type() == Data2::Type::Array) {
            whole = true;
            for (const Data2& value : transactions->elements()) addLedgerRecord(value, out, seen);
            return out;
        }
    }
    // Not a ledger as a whole: every innermost object that still reads is a
    // candidate record. One pass, each object parsed once.
    if (text.size() > kMaxFileBytes) text = text.substr(0, kMaxFileBytes);
    size_t open = std::string_view::npos;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            open = i;
        } else if (c == '}' && open != std::string_view::npos) {
            Data2 candidate;
            if (candidate.parse(text.substr(open, i + 1 - open))) addLedgerRecord(candidate, out, seen);
            open = std::string_view::npos;
        }
    }
    return out;
}

std::string StoreLedger::toJson(const std::vector<LedgerRecord>& records) {
    Data2 root;
    root.member("version").setInt(kVersion);
    root.member("transactions").parse("[]");
    for (size_t i = 0; i < records.size(); ++i) {
        const LedgerRecord& record = records[i];
        Data2& value = root.member("transactions").element(static_cast<int>(i));
        value.member("number").setInt(record.number);
        value.member("productId").setString(record.productId);
        value.member("quantity").setInt(record.quantity);
        value.member("state").setString(stateName(record.state));
        value.member("finished").setInt(record.finished ? 1 : 0);
        value.member("time").setInt(record.time);
    }
    return root.toJson();
}

void StoreLedger::setAside(std::string_view bytes) {
    std::string target = path_ + kDamagedSuffix;
    for (int n = 1; File::exists(target); ++n) {
        if (n > kMaxDamagedCopies) {
            logMessage("Store ledger: too many damaged copies beside %s; this one is not kept", path_.c_str());
            return;
        }
        target = path_ + kDamagedSuffix + "." + std::to_string(n);
    }
    // An unreadable file is copied as it stands.
    const bool kept = bytes.empty() ? File::copyFile(path_, target) : File::replaceFile(target, bytes);
    if (kept) {
        damagedPath_ = target;
        logMessage("Store ledger: %s could not be read whole; kept as %s", path_.c_str(), target.c_str());
    } else {
        logMessage("Store ledger: %s could not be read whole and could not be kept aside", path_.c_str());
    }
}

bool StoreLedger::load() {
    records_.clear();
    nextNumber_ = 1;
    damagedPath_.clear();
    if (path_.empty() || !File::exists(path_)) return true;
    FileBuffer buffer = File::readAll(path_, kLocationAbsolute);
    const std::string_view bytes = buffer.view();
    bool whole = false;
    records_ = parse(bytes, whole);
    for (const LedgerRecord& record : records_) {
        if (record.number >= nextNumber_) nextNumber_ = record.number + 1;
    }
    if (!whole) setAside(bytes);
    return whole;
}

bool StoreLedger::save() const {
    if (path_.empty()) return true;
    if (!File::replaceFile(path_, toJson(records_))) {
        logMessage("Store ledger: could not write %s", path_.c_str());
        return false;
    }
    return true;
}

LedgerRecord& StoreLedger::add(std::string productId, int32_t quantity, LedgerState state, int64_t time) {
    LedgerRecord record;
    record.number = nextNumber_++;
    record.productId = std::move(productId);
    record.quantity = quantity;
    record.state = state;
    record.time = time;
    records_.push_back(std::move(record));
    return records_.back();
}

LedgerRecord* StoreLedger::find(int64_t number) {
    for (LedgerRecord& record : records_) {
        if (record.number == number) return &record;
    }
    return nullptr;
}

}  // namespace keld::linux_platform
