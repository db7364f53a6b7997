#pragma once
// Receives the lines a Logger produces.

#include "relay/common/RelayString.h"

namespace RelayKit::Common {

class BaseListener {
public:
    virtual ~BaseListener() = default;
    virtual void debugOutput(int level, const RelayString& line) = 0;
};

}  // namespace RelayKit::Common
