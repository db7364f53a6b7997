#pragma once
// Which parts lead a log line.

#include <cstdint>

#include "relay/common/ToString.h"

namespace RelayKit::Common {

class LogFormatOptions : public ToString {
public:
    using ToString::toString;

    bool getAddTime() const { return addTime_; }
    bool getAddLevel() const { return addLevel_; }
    bool getAddFile() const { return addFile_; }
    bool getAddFunction() const { return addFunction_; }
    // Namespace levels kept before a function name; all bits set: all.
    uint32_t getMaxNamespaceLevels() const { return maxNamespaceLevels_; }
    bool getAddLine() const { return addLine_; }

    void setAddTime(bool on) { addTime_ = on; }
    void setAddLevel(bool on) { addLevel_ = on; }
    void setAddFile(bool on) { addFile_ = on; }
    void setAddFunction(bool on) { addFunction_ = on; }
    void setMaxNamespaceLevels(uint32_t levels) { maxNamespaceLevels_ = levels; }
    void setAddLine(bool on) { addLine_ = on; }

    RelayString& toString(RelayString& out, bool withTypes) const override;

private:
    bool addTime_ = true;
    bool addLevel_ = true;
    bool addFile_ = true;
    bool addFunction_ = true;
    uint32_t maxNamespaceLevels_ = UINT32_MAX;
    bool addLine_ = true;
};

}  // namespace RelayKit::Common
