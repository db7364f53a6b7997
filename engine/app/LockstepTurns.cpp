#include "engine/app/LockstepTurns.h"

#include <cstdarg>
#include <cstdio>

#include "engine/app/GameNetwork.h"

namespace keld {

namespace {

ILockstep*& installedLockstep() {
    static ILockstep* installed = nullptr;
    return installed;
}

}  // namespace

void ILockstep::log(const std::string& line) {
    // Trace lines only mean something in a match.
    if (!IGameNetwork::instance()->isInMatch()) return;
    if (lines_.size() >= static_cast<size_t>(kLockstepLogLines)) lines_.erase(lines_.begin());
    lines_.push_back(line);
}

void ILockstep::addSyncChecksum(int32_t value) { checksum_ += static_cast<uint32_t>(value); }

void ILockstep::clear() {
    checksum_ = 0;
    lines_.clear();
}

ILockstep& lockstep() {
    static auto* const fallback = new ILockstep();  // never destroyed
    ILockstep* installed = installedLockstep();
    return installed ? *installed : *fallback;
}

void setLockstep(ILockstep* turns) { installedLockstep() = turns; }

void lockstepLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    lockstep().log(line);
}

void addSyncChecksum(int32_t value) { lockstep().addSyncChecksum(value); }

int32_t lockstepChecksum() { return lockstep().checksum(); }

}  // namespace keld
