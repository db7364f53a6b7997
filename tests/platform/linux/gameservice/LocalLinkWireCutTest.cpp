// Every cut of a well-formed announcement and hello, each in a heap block of
// exactly its size: the flag and port bytes after the texts are refused
// without reading the byte past the cut (AddressSanitizer reports such a
// read; a vector's spare capacity behind the cut would hide it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/gameservice/LocalLinkWire.h"

namespace keld::linux_platform {
namespace {
namespace wire_cut {

namespace wire = link_wire;

std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& whole, size_t size) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[std::max<size_t>(size, 1)]);
    std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size), block.get());
    return block;
}

TEST(LocalLinkWireCut, EveryCutOfTheFixedFieldsIsRefusedWithinItsBytes) {
    const std::vector<uint8_t> announcement = wire::encodeAnnouncement({"game1", "00ab", "Ann", true, 4000, 4001});
    const std::vector<uint8_t> hello = wire::encodeHello({"game1", "00ab", "Ann", 4000});
    ASSERT_FALSE(announcement.empty());
    ASSERT_FALSE(hello.empty());
    for (size_t cut = 0; cut <= announcement.size(); ++cut) {
        const auto block = exactCopy(announcement, cut);
        wire::Datagram read;
        EXPECT_EQ(wire::decodeDatagram(block.get(), cut, read), cut == announcement.size()) << "announcement " << cut;
    }
    for (size_t cut = 0; cut <= hello.size(); ++cut) {
        const auto block = exactCopy(hello, cut);
        wire::Hello read;
        EXPECT_EQ(wire::decodeHello(block.get(), cut, read), cut == hello.size()) << "hello " << cut;
    }
}

}  // namespace wire_cut
}  // namespace
}  // namespace keld::linux_platform
