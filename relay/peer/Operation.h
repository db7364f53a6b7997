#pragma once
// One whole message waiting in a TCP engine's queue: its own copy of the
// bytes.

#include <cstdint>
#include <vector>

#include "relay/common/Object.h"
#include "relay/common/ToString.h"

namespace RelayKit::Transport::Internal {

class Operation : public Common::Base {
public:
    using ToString::toString;

    Operation() = default;
    Operation(const Common::nByte* bytes, uint32_t size) : bytes_(bytes, bytes + size) {}

    Common::nByte* data() { return bytes_.data(); }
    const Common::nByte* data() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    // "{Operation. Size=" the size "}"
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    std::vector<Common::nByte> bytes_;
};

}  // namespace RelayKit::Transport::Internal
