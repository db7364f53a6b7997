// Any bytes through the relay reader until it fails, then its text form of
// the same bytes. After each value read, writing it, reading that and
// writing again gives the first writing's bytes; the pooled blocks the
// values hold stay within a fixed multiple of the input's size, and none
// outlive them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "relay/common/DeSerializer.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/Serializer.h"

namespace {

size_t relayFuzzLiveBlocks() {
    return RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount();
}

}  // namespace

KELD_FUZZ_TARGET(relay_deserialize)(const uint8_t* data, size_t size) {
    namespace RC = RelayKit::Common;
    if (size > 1 << 16) return 0;
    const auto n = static_cast<unsigned int>(size);
    const size_t before = relayFuzzLiveBlocks();
    {
        RC::DeSerializer reader(data, n);
        RC::Object value;
        while (reader.pop(value)) {
            RC::Serializer first;
            if (!first.push(value)) std::abort();
            RC::DeSerializer again(first.getData(), first.getSize());
            RC::Object copy;
            if (!again.pop(copy) || again.bytesLeft() != 0) std::abort();
            RC::Serializer second;
            if (!second.push(copy)) std::abort();
            if (second.getSize() != first.getSize() ||
                std::memcmp(second.getData(), first.getData(), first.getSize()) != 0)
                std::abort();
            // Two trees and two buffers live here.
            if (relayFuzzLiveBlocks() - before > 16 * size + 64) std::abort();
        }
        const RC::DeSerializer text(data, n);
        text.toString(true);
    }
    if (relayFuzzLiveBlocks() != before) std::abort();
    return 0;
}
