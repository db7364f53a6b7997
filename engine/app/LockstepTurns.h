#pragma once
// The lockstep turns' seam, as far as the framework writes to it: trace lines
// for the sync-error report and values added to the current turn's checksum.
// One replaceable ILockstep serves both (the multiplayer subsystem installs
// the real turns). The default adds to a 32-bit wrapping checksum and keeps
// trace lines, the newest kLockstepLogLines, only while
// IGameNetwork::isInMatch(). Game thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

inline constexpr int kLockstepLogLines = 1000;

class ILockstep {
public:
    virtual ~ILockstep() = default;
    // A formatted trace line.
    virtual void log(const std::string& line);
    virtual void addSyncChecksum(int32_t value);

    int32_t checksum() const { return static_cast<int32_t>(checksum_); }
    const std::vector<std::string>& logLines() const { return lines_; }
    // Checksum 0 and no lines.
    void clear();

private:
    uint32_t checksum_ = 0;
    std::vector<std::string> lines_;
};

// The installed lockstep, or the default (made on first use, never destroyed).
ILockstep& lockstep();
// The caller keeps ownership; null restores the default.
void setLockstep(ILockstep* turns);

// printf-style; the line goes to lockstep().log.
void lockstepLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void addSyncChecksum(int32_t value);
// The checksum the current lockstep holds.
int32_t lockstepChecksum();

}  // namespace keld
